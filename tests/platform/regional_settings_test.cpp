/*
 * Checks the region-dependent helpers for three locales: the short date of 5 March 2024, the long
 * time of 09:05:07, the time separator, and that parseLongTime reads the long time text back to
 * the same time. The United States case shows month-first order, a two-digit year and a 12-hour
 * clock; Finland uses dots.
 */
#include "platform/regional_settings.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kalepo {
namespace {

struct RegionCase {
    const char* name;
    const char* locale;
    QString date; // 5 March 2024
    QString time; // 09:05:07
    QString separator;
};

// Names the case in test names and failure messages.
void PrintTo(const RegionCase& c, std::ostream* out) {
    *out << c.name;
}

class RegionalSettings : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionalSettings, FormatsAsTheRegionDoes) {
    const RegionCase& c = GetParam();
    const QLocale locale(QString::fromLatin1(c.locale));
    EXPECT_EQ(shortDateText(QDate(2024, 3, 5), locale), c.date);
    EXPECT_EQ(longTimeText(QTime(9, 5, 7), locale), c.time);
    EXPECT_EQ(timeSeparator(locale), c.separator);
    // The call timer reads its own display back.
    EXPECT_EQ(parseLongTime(c.time, locale), QTime(9, 5, 7));
}

INSTANTIATE_TEST_SUITE_P(
    Regions, RegionalSettings,
    ::testing::Values(RegionCase{"France", "fr_FR", "05/03/2024", "09:05:07", ":"},
                      RegionCase{"UnitedStates", "en_US", "3/5/24", "9:05:07 AM", ":"},
                      RegionCase{"Finland", "fi_FI", "5.3.2024", "9.05.07", "."}));

} // namespace
} // namespace kalepo
