#include "vcard_files.h"

#include "card_folder_writer.h"
#include "directory/directory_error.h"
#include "directory/directory_file.h"
#include "directory/file_io.h"
#include "vcard_controls.h"
#include "vcard_export.h"
#include "vcard_reader.h"
#include "vcard_split_work_folder.h"
#include "vcard_text.h"

#include <cerrno>
#include <memory>
#include <new>

namespace kalepo::vcard {

std::string ExportDirectory(const std::string& outlinePath) {
    // Exporting only reads: a directory on read-only media can be exported too.
    const DirectoryTree tree = LoadDirectory(outlinePath, RecordAccess::ReadOnly);
    try {
        return ExportVCards(tree);
    } catch (const std::bad_alloc&) {
        throw DirectoryError(std::string(kOutOfMemory));
    }
}

void RefuseDirectoryAsOutput(const std::string& outlinePath, const std::string& outputPath) {
    for (const std::string& part : {outlinePath, RecordFilePath(outlinePath)}) {
        if (fileio::SamePlace(outputPath, part))
            throw DirectoryError(std::string(kBadFileName));
    }
}

namespace {

// Writes straight into a pipe or a device: renaming a file over it would replace the device's
// name (even /dev/full, for root) and send nothing to the reader of the pipe.
void WriteInPlace(const std::string& pathAsGiven, std::string_view bytes) {
    fileio::File file;
    if (const fileio::Result r = fileio::OpenInPlaceForWriting(pathAsGiven, file); !r)
        throw DirectoryError(CannotCreateText(pathAsGiven));
    if (const fileio::Result r = fileio::WriteAll(file, bytes.data(), bytes.size()); !r)
        throw DirectoryError(RecordFileErrorText(r.error));
    if (const int error = file.close(); error != 0)
        throw DirectoryError(RecordFileErrorText(error));
}

} // namespace

void WriteFileSafely(const std::string& pathAsGiven, std::string_view bytes) {
    const std::string path = fileio::ResolveLinks(pathAsGiven);
    const fileio::PathState state = fileio::Examine(path);
    if (state.exists && state.isFolder)
        throw DirectoryError(CannotCreateText(pathAsGiven));
    if (state.exists && !state.isRegular)
        return WriteInPlace(pathAsGiven, bytes);
    if (state.exists && !state.writable)
        throw DirectoryError(CannotCreateText(pathAsGiven));
    fileio::File file;
    std::string temporary;
    if (!fileio::CreateTemporaryBeside(fileio::FolderOf(path), path, file, temporary))
        throw DirectoryError(CannotCreateText(pathAsGiven));
    auto fail = [&](int error) {
        file.close();
        fileio::Remove(temporary);
        throw DirectoryError(RecordFileErrorText(error));
    };
    if (const fileio::Result r = fileio::WriteAll(file, bytes.data(), bytes.size()); !r)
        fail(r.error);
    if (const fileio::Result r = fileio::Flush(file); !r)
        fail(r.error);
    if (const int error = file.close(); error != 0)
        fail(error);
    if (!fileio::Replace(temporary, path)) {
        fileio::Remove(temporary);
        throw DirectoryError(CannotCreateText(pathAsGiven));
    }
    fileio::FlushFolder(fileio::FolderOf(path));
}

std::string CannotCreateFolderText(std::string_view path) {
    return "Impossible de créer le dossier " + std::string(path);
}

std::string FolderNotEmptyText(std::string_view path) {
    return "Le dossier " + std::string(path) + " n'est pas vide";
}

void ExportDirectoryToFolder(const std::string& outlinePath, const std::string& folderPathAsGiven,
                             const Progress& progress) {
    // "contacts/" names the folder "contacts": its place is in the folder that holds it.
    std::string folderPath = folderPathAsGiven;
    while (folderPath.size() > 1 && folderPath.back() == '/')
        folderPath.pop_back();
    // A link is written through: the folder it points to is replaced, in its own folder, and the
    // link stays as it was (a folder renamed over the link itself would be refused).
    const std::string place = fileio::ResolveLinks(folderPath);
    // A run that was killed could not remove its work folder; the next one towards the place does.
    RemoveDeadRunsFolders(place);
    const fileio::PathState state = fileio::Examine(place);
    if (state.exists && !state.isFolder)
        throw DirectoryError(CannotCreateFolderText(folderPath));
    if (state.exists && !fileio::FolderIsEmpty(place))
        throw DirectoryError(FolderNotEmptyText(folderPath));
    const DirectoryTree tree = LoadDirectory(outlinePath, RecordAccess::ReadOnly);
    const auto goOn = [&](std::size_t done) {
        if (progress && !progress(done, tree.EntryCount()))
            throw Cancelled{};
    };
    goOn(0);
    // Removed with all it holds however the work ends, unless it was put in place.
    const std::unique_ptr<SplitWorkFolder> work = SplitWorkFolder::create(place);
    if (!work)
        throw DirectoryError(CannotCreateFolderText(folderPath));
    {
        CardFolderWriter writer(work->folder(), folderPath);
        ForEachExportedCard(
            tree, [&writer](std::string_view uid, std::string_view card) { writer.add(uid, card); },
            progress);
        writer.finish();
    }
    goOn(tree.EntryCount());
    if (const fileio::Result r = fileio::FlushFileSystem(work->path()); !r)
        throw DirectoryError(RecordFileErrorText(r.error));
    fileio::FlushFolder(work->path());
    // The flush may have taken a while: a stop asked meanwhile still leaves the place as it was.
    goOn(tree.EntryCount());
    // Over an empty folder only: a folder that filled meanwhile makes the rename fail.
    if (!work->putInPlace(place))
        throw DirectoryError(fileio::Examine(place).exists ? FolderNotEmptyText(folderPath)
                                                           : CannotCreateFolderText(folderPath));
    fileio::FlushFolder(fileio::FolderOf(place));
}

std::string FallbackTitle(std::string_view vcardPath) {
    std::string_view name = vcardPath;
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    // A title like any other: on one line, at most what the window holds.
    std::string title = ToCodePage(name).bytes;
    CleanControls(title, TextShape::OneLine);
    title = CleanTitle(title);
    if (title.size() > kTitleCapacity)
        title.resize(kTitleCapacity);
    return title;
}

std::string NotVCardText(std::string_view path, std::size_t line, std::string_view reason) {
    return "Le fichier " + std::string(path) + " n'est pas un fichier vCard valide (ligne " +
           std::to_string(line) + " : " + std::string(reason) + ")";
}

std::string ReadVCardFile(const std::string& vcardPath) {
    std::string bytes;
    fileio::File file;
    if (!fileio::OpenExisting(vcardPath, fileio::OpenMode::ReadOnly, file) ||
        !fileio::ReadAll(file, bytes))
        throw DirectoryError(CannotOpenText(vcardPath));
    return bytes;
}

ImportResult ImportVCardBytes(std::string_view bytes, const std::string& vcardPath,
                              DirectoryTree& tree, const Progress& progress) {
    try {
        return ImportText(bytes, FallbackTitle(vcardPath), tree, progress);
    } catch (const FormatError& error) {
        throw VCardError(NotVCardText(vcardPath, error.line(), error.what()));
    }
}

ImportResult ImportFile(const std::string& vcardPath, const std::string& outlinePath) {
    std::string bytes = ReadVCardFile(vcardPath);
    try {
        // Held from the load to the save: an import running beside this one waits, then adds its
        // cards to what this one saved instead of saving over it.
        const DirectoryLock lock(outlinePath);
        // The directory first: a damaged one stops the import before the file is read through.
        const bool pairExists = fileio::Examine(outlinePath).exists ||
                                fileio::Examine(RecordFilePath(outlinePath)).exists;
        DirectoryTree tree = pairExists ? LoadDirectory(outlinePath, RecordAccess::ReadWrite, lock)
                                        : DirectoryTree();
        // Cards go into the tree as they are read; a file found not to be vCard half-way stops
        // before anything is saved.
        const ImportResult result = ImportVCardBytes(bytes, vcardPath, tree);
        bytes = std::string();
        if (result.added > 0 || !pairExists)
            SaveDirectory(tree, outlinePath, lock);
        return result;
    } catch (const std::bad_alloc&) {
        throw DirectoryError(std::string(kOutOfMemory));
    }
}

} // namespace kalepo::vcard
