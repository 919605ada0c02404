#pragma once
// A session without a runtime folder ($XDG_RUNTIME_DIR unset) whose temporary folder ($TMPDIR)
// is the test's own, for as long as the object lives: the lock and the hand-over socket then go
// to a folder of the user's own in it. Processes started meanwhile inherit the same.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <optional>
#include <unistd.h>

namespace kalepo::testing_support {

class WithoutRuntimeFolder {
public:
    explicit WithoutRuntimeFolder(const QString& temporaryFolder)
        : temporaryFolder_(temporaryFolder), runtime_(saved("XDG_RUNTIME_DIR")),
          temporary_(saved("TMPDIR")) {
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(temporaryFolder));
    }
    ~WithoutRuntimeFolder() {
        restore("XDG_RUNTIME_DIR", runtime_);
        restore("TMPDIR", temporary_);
    }
    WithoutRuntimeFolder(const WithoutRuntimeFolder&) = delete;
    WithoutRuntimeFolder& operator=(const WithoutRuntimeFolder&) = delete;

    // The folder of the user's own that the program keeps there.
    QString privateFolder() const {
        return QDir(temporaryFolder_).filePath(QStringLiteral("kalepo-%1").arg(::geteuid()));
    }

private:
    static std::optional<QByteArray> saved(const char* name) {
        if (!qEnvironmentVariableIsSet(name))
            return std::nullopt;
        return qgetenv(name);
    }
    static void restore(const char* name, const std::optional<QByteArray>& value) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

    QString temporaryFolder_;
    std::optional<QByteArray> runtime_;
    std::optional<QByteArray> temporary_;
};

} // namespace kalepo::testing_support
