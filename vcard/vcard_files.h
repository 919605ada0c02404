#pragma once
// The two commands' work on files: a directory out to a vCard file, a vCard file into a
// directory. Failures raise DirectoryError (the directory's own texts) or VCardError.

#include "vcard_import.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace kalepo::vcard {

// A file that is not vCard. The text is the message for the user, in French.
class VCardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The vCard text of the directory stored at `outlinePath`.
std::string ExportDirectory(const std::string& outlinePath);

// Refuses (DirectoryError "Nom de fichier incorrect") an output that is the outline or the record
// file of the directory at `outlinePath`, under whatever name: writing it would destroy the
// directory being exported.
void RefuseDirectoryAsOutput(const std::string& outlinePath, const std::string& outputPath);

// Writes the bytes into a new file beside `path`, flushes it and only then puts it in place, so
// that a failure leaves a former file as it was. Something at `path` that is not a regular file
// (a named pipe, a device, /dev/stdout) is written into as it stands, never replaced.
void WriteFileSafely(const std::string& path, std::string_view bytes);

// Writes each entry's card into a file of its own, named after its UID ("UID.vcf"), in a new
// folder at `folderPath`, as contact folders and synchronising tools keep cards. The folder is
// made whole beside its place (vcard_split_work_folder.h), flushed to the disk and only then put
// there in one rename, so that a failure or a stop leaves nothing half-written; what runs that
// were killed left beside the same place is removed first. Something at `folderPath` is refused
// unless it is an empty folder, which is replaced: the files of a folder already in use are never
// touched. A link to a folder is followed: the cards go into the folder it points to, and the
// link stays. `progress`, when given, is asked now and then whether to go on, up to the last
// moment before the rename; it stops the export with Cancelled.
void ExportDirectoryToFolder(const std::string& outlinePath, const std::string& folderPath,
                             const Progress& progress = {});

std::string CannotCreateFolderText(std::string_view path);
std::string FolderNotEmptyText(std::string_view path);

// Adds the cards of the vCard file to the directory at `outlinePath` and saves it, creating the
// pair when neither of its files exists. The file is read whole before anything is written, so a
// file that is not vCard changes nothing. Saved only when something was added or the pair is new.
ImportResult ImportFile(const std::string& vcardPath, const std::string& outlinePath);

// The whole vCard file, read before anything is written; DirectoryError when it cannot be read.
std::string ReadVCardFile(const std::string& vcardPath);
// Adds the cards of a vCard file's bytes to `tree`; VCardError, naming the file, when they are not
// vCard.
ImportResult ImportVCardBytes(std::string_view bytes, const std::string& vcardPath,
                              DirectoryTree& tree, const Progress& progress = {});

// The title of the entry that takes the cards without CATEGORIES: the file's name without its
// extension, in the code page.
std::string FallbackTitle(std::string_view vcardPath);

std::string NotVCardText(std::string_view path, std::size_t line, std::string_view reason);

} // namespace kalepo::vcard
