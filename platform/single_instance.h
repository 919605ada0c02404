#pragma once
// Only one copy of the program runs at a time. The running copy holds an exclusive lock on a
// file named after the lock ("kalepo.lock") in the user's runtime folder; the system drops the
// lock when the process ends, however it ends, so a copy that crashed never blocks the next.
//
// The runtime folder is $XDG_RUNTIME_DIR, which the session makes for the user alone. Without
// one, the lock lives in a folder of the user's own in the temporary folder ("kalepo-<uid>"):
// a shared name there could be taken first by another user, who would then keep Kalepo from
// starting. That folder is used only once it is sure to be the user's alone; otherwise the
// program runs without the protection and says why.

#include <QString>

namespace kalepo {

// The folder the lock and the hand-over socket live in: the user's runtime folder or, when there
// is none, the private folder made in the temporary folder. Empty when that private folder cannot
// be made or is not the user's alone; `refusal`, when given, then receives the sentence that
// tells the user so (and is emptied otherwise).
QString InstanceFolder(QString* refusal = nullptr);

// Makes the folder at `path` when it is missing (mode 0700) and tells whether it may hold the
// lock: empty when it is a real folder (not a symbolic link), owned by this user, with no rights
// for anyone else; otherwise the reason, in words for the user ("c'est un lien symbolique").
QString PrivateFolderRefusal(const QString& path);

class SingleInstance {
public:
    // folder empty: InstanceFolder().
    explicit SingleInstance(QString name = QStringLiteral("kalepo"), QString folder = QString());
    // Closing the file drops the lock; the program keeps the object until it ends.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock, or when the lock cannot be taken for a reason
    // other than another process holding it (the program then runs without the protection);
    // false when another process holds it.
    bool tryAcquire();

    // Empty when no folder may hold the lock (folderRefusal() says why).
    QString folder() const { return folder_; }
    QString lockFilePath() const { return path_; }
    // The sentence for the user when the private folder was refused; empty otherwise.
    QString folderRefusal() const { return refusal_; }

private:
    QString folder_;
    QString refusal_;
    QString path_;
    int fd_ = -1;
};

} // namespace kalepo
