// The call timer's clock text: one second per tick, carried and wrapped, in the regional format.

#include "contact/call_clock.h"

#include <gtest/gtest.h>

namespace kalepo {
namespace {

// name labels the case in test names and failure output; before is the clock text one tick
// earlier, and after is the exact text expected once a second is added.
struct TickCase {
    const char* name;
    QString before;
    QString after;
};

// Prints only the case name, so a failing case is reported by its label instead of its QString
// fields.
void PrintTo(const TickCase& c, std::ostream* os) {
    *os << c.name;
}

class FrenchClockTick : public ::testing::TestWithParam<TickCase> {};

TEST_P(FrenchClockTick, AddsOneSecond) {
    // Each case compares whole strings, so carrying and wrapping must also keep two digits per
    // part: 23:59:59 becomes 00:00:00, not 24:00:00.
    const QLocale french(QLocale::French, QLocale::France);
    EXPECT_EQ(NextCallClockText(GetParam().before, french), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Ticks, FrenchClockTick,
                         ::testing::Values(TickCase{"FromZero", "00:00:00", "00:00:01"},
                                           TickCase{"SecondsCarry", "00:00:59", "00:01:00"},
                                           TickCase{"MinutesCarry", "00:59:59", "01:00:00"},
                                           TickCase{"Hours", "12:34:56", "12:34:57"},
                                           TickCase{"WrapsAfterADay", "23:59:59", "00:00:00"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each tick's output is the next tick's input, so the text the clock writes must read back as the
// same time.
TEST(CallClock, FiveTicksFromZeroShowFiveSeconds) {
    const QLocale french(QLocale::French, QLocale::France);
    QString text = kCallClockZero;
    for (int i = 0; i < 5; ++i)
        text = NextCallClockText(text, french);
    EXPECT_EQ(text, "00:00:05");
}

TEST(CallClock, ASeparatorOtherThanColonShowsTwoDigitParts) {
    // Finnish writes times with dots; the clock keeps the form of its zero text.
    const QLocale finnish(QLocale::Finnish, QLocale::Finland);
    // If this locale's long time format held a colon, the case would no longer test a separator
    // other than a colon.
    ASSERT_FALSE(finnish.timeFormat(QLocale::LongFormat).contains(':'));
    EXPECT_EQ(CallClockFormat(finnish), "HH:mm:ss");
    EXPECT_EQ(NextCallClockText("00:00:00", finnish), "00:00:01");
    EXPECT_EQ(NextCallClockText("09:59:59", finnish), "10:00:00");
}

TEST(CallClock, ATwelveHourClockCountsFromTheZeroText) {
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    // The twelve-hour text carries a morning or evening marker, so it is checked by parsing it
    // back rather than as literal text.
    const QString first = NextCallClockText("00:00:00", american);
    EXPECT_EQ(ParseCallClock(first, american), QTime(0, 0, 1));
    EXPECT_NE(first, "00:00:01"); // written with the morning marker
    // 11:59:59 PM plus one second reads back as midnight.
    EXPECT_EQ(ParseCallClock(NextCallClockText("11:59:59 PM", american), american), QTime(0, 0));
}

TEST(CallClock, AnUnreadableTextCountsFromZero) {
    // Text that does not parse as a time counts as zero, so the next tick shows one second.
    EXPECT_EQ(ParseCallClock("Timer", QLocale(QLocale::French)), QTime(0, 0));
}

} // namespace
} // namespace kalepo
