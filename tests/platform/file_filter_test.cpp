/*
 * Checks how a "description|pattern|description|pattern" string turns into Qt name filters: one
 * per description, with its patterns after it in parentheses. As the cases show, a semicolon
 * between patterns becomes a blank and "*.*" becomes "*". A description without a pattern gets
 * "(*)", and an empty string gives no filter at all.
 */
#include "platform/file_filter.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kalepo {
namespace {

struct FilterCase {
    const char* name;
    // The input pairs.
    QString pairs;
    // The name filters expected, in order.
    QStringList nameFilters;
};

// Names the case in test names and failure messages.
void PrintTo(const FilterCase& c, std::ostream* out) {
    *out << c.name;
}

class FileFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FileFilter, OneNameFilterPerDescription) {
    EXPECT_EQ(NameFiltersFromPairs(GetParam().pairs), GetParam().nameFilters);
}

// For example, "Textes|*.txt;*.text" gives "Textes (*.txt *.text)". The description text itself is
// kept whole, even when it already holds its patterns.
INSTANTIATE_TEST_SUITE_P(
    Filters, FileFilter,
    ::testing::Values(FilterCase{"Empty", "", {}},
                      FilterCase{"One", "Kalepo (*.kxt)|*.kxt", {"Kalepo (*.kxt) (*.kxt)"}},
                      FilterCase{"Several",
                                 "Textes|*.txt;*.text|Tous les fichiers (*.*)|*.*",
                                 {"Textes (*.txt *.text)", "Tous les fichiers (*.*) (*)"}},
                      FilterCase{"NoPattern", "Tout", {"Tout (*)"}}));

} // namespace
} // namespace kalepo
