#include "directory/folder_lock.h"

#include "directory/directory_error.h"

#include <cerrno>

namespace kalepo {

std::string PairFolder(const std::string& outlinePath) {
    return fileio::FolderOf(fileio::ResolveLinks(outlinePath));
}

std::string FolderBusyText(std::string_view folder, LockPurpose purpose) {
    std::string text = "Le dossier ";
    text += folder;
    text += " est verrouillé par un autre programme : ";
    text += purpose == LockPurpose::Saving ? "rien n'a été enregistré" : "rien n'a été lu";
    return text;
}

void TakeFolderLock(const std::string& folder, LockPurpose purpose, fileio::File& lock) {
    const auto kind =
        purpose == LockPurpose::Saving ? fileio::LockKind::Exclusive : fileio::LockKind::Shared;
    const fileio::Result r = fileio::LockFolder(folder, kind, kFolderLockWait, lock);
    // Only a lock that someone else holds stops the caller. Every other refusal means this
    // folder cannot be locked by anyone (no locks on its file system, an exclusive lock refused
    // on a network file system, no right to open the folder), so nobody is kept out by it and
    // the caller works as it did before there were locks.
    if (r.error == EWOULDBLOCK)
        throw DirectoryError(FolderBusyText(folder, purpose));
}

} // namespace kalepo
