#pragma once
// Permission failures must be real, but the tests may run as root, whom no permission stops.
// Then this runs the guarded part as the unprivileged user "nobody" (effective uid 65534) and
// switches back at the end of the scope. Files the part must reach have to be open to that user.

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

namespace kalepo::testing_support {

constexpr uid_t kNobody = 65534;

class AsOtherUser {
public:
    AsOtherUser() {
        if (geteuid() == 0)
            switched_ = seteuid(kNobody) == 0;
        if (geteuid() == 0)
            ADD_FAILURE() << "could not leave root; permission checks would be meaningless";
    }
    ~AsOtherUser() {
        if (switched_ && seteuid(0) != 0)
            ADD_FAILURE() << "could not switch back to root";
    }
    AsOtherUser(const AsOtherUser&) = delete;
    AsOtherUser& operator=(const AsOtherUser&) = delete;

private:
    bool switched_ = false;
};

// chmod that a test can assert on.
inline bool SetMode(const QString& path, mode_t mode) {
    return chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace kalepo::testing_support
