// The print system's library is loaded only when a job goes to a queue; when it cannot be, the
// job ends with a French reason (told after "Impossible d'imprimer sur … : ") instead of the
// program failing to start or crashing at the call.

#include "platform/print_queue_library.h"

#include <gtest/gtest.h>

namespace kalepo {
namespace {

struct LibraryCase {
    const char* name;
    const char* fileName;
    const char* reasonStart; // nullptr: loaded, every function found
};

class PrintQueueLibraryLoad : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(PrintQueueLibraryLoad, GivesTheFunctionsOrAFrenchReason) {
    const LibraryCase& c = GetParam();
    const auto loaded = LoadPrintQueueLibrary(c.fileName);
    if (!c.reasonStart) {
        ASSERT_TRUE(std::holds_alternative<PrintQueueLibrary>(loaded))
            << std::get<QString>(loaded).toStdString();
        const auto& cups = std::get<PrintQueueLibrary>(loaded);
        EXPECT_NE(cups.printFile2, nullptr);
        EXPECT_NE(cups.lastErrorString, nullptr);
        EXPECT_NE(cups.lastError, nullptr);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<QString>(loaded));
    const QString why = std::get<QString>(loaded);
    EXPECT_TRUE(why.startsWith(QString::fromUtf8(c.reasonStart))) << why.toStdString();
    // The loader's own words follow, so that the user (or whoever helps) can see what lacks.
    EXPECT_TRUE(why.contains(QString::fromLatin1(c.fileName))) << why.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, PrintQueueLibraryLoad,
    ::testing::Values(
        LibraryCase{"TheSystemsOwn", "libcups.so.2", nullptr},
        LibraryCase{"NotInstalled", "libcups-absent.so.2",
                    "la bibliothèque du système d'impression (libcups-absent.so.2) ne peut pas "
                    "être chargée ("},
        LibraryCase{"AnotherLibrary", "libm.so.6",
                    "la bibliothèque du système d'impression (libm.so.6) est incomplète ("}),
    [](const auto& info) { return std::string(info.param.name); });

// The program's own copy is loaded once and kept.
TEST(SystemPrintQueueLibrary, IsLoadedOnceAndKept) {
    const auto& first = SystemPrintQueueLibrary();
    ASSERT_TRUE(std::holds_alternative<PrintQueueLibrary>(first));
    EXPECT_EQ(&first, &SystemPrintQueueLibrary());
}

} // namespace
} // namespace kalepo
