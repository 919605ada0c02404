#pragma once
// Permission failures must be real, but the tests may run as root, whom no permission stops.
// Then this runs the guarded part as the unprivileged user "nobody" (effective uid 65534) and
// switches back at the end of the scope. Files the part must reach have to be open to that user.

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

namespace kalepo::testing_support {

// Runs the guarded part as an ordinary user when the tests run as root.
using AsOtherUser = kalepo::testing::AsOrdinaryUser;

// chmod that a test can assert on.
inline bool SetMode(const QString& path, mode_t mode) {
    return chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace kalepo::testing_support
