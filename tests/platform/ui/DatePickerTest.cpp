/*
 * Checks a date picker that steps month, day and year with a pair of buttons each. The fixture
 * fixes the locale and the time zone before it makes the picker, since both decide what is shown,
 * and counts the ValueChanged events. Tests set a date, lay out the windows, then tap buttons or
 * read the labels.
 */
#include "platform/ui/DatePicker.h"

#include "UITest.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "support/Taps.h"

#include <gtest/gtest.h>

namespace {

using platform::DatePicker;
using platform::DatePickerColumn;
using namespace std::chrono;

class DatePickerTest : public tavo::test::UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        platform::Locale::setCurrentForTesting("en_US");
        platform::TimeZone::setCurrentForTesting("America/New_York");
        picker = DatePicker::create({ 0, 300, 375, DatePicker::kHeight });
        window().addSubview(picker);
        picker->addTarget(nullptr, [this](platform::Control&) { ++changes; }, platform::ControlEvent::ValueChanged);
    }
    // Both overrides are global and would reach later tests, so they are cleared before the base
    // fixture goes down.
    void TearDown() override
    {
        platform::TimeZone::setCurrentForTesting(std::nullopt);
        platform::Locale::setCurrentForTesting(std::nullopt);
        UITest::TearDown();
    }
    // Noon in New York on the day.
    static DatePicker::Date noon(year_month_day day) { return sys_days(day) + hours(17); }
    std::string shown()
    {
        return tavo::test::read(*picker->valueLabel(DatePickerColumn::Month)) + " "
            + tavo::test::read(*picker->valueLabel(DatePickerColumn::Day)) + " "
            + tavo::test::read(*picker->valueLabel(DatePickerColumn::Year));
    }

    std::shared_ptr<DatePicker> picker;
    int changes { 0 };
};

TEST_F(DatePickerTest, StepsAColumnAndKeepsTheDayWithinItsMonth)
{
    struct Case {
        const char* name;
        year_month_day from;
        DatePickerColumn column;
        bool forward;
        year_month_day to;
    };
    // A column wraps within itself and does not carry over: April 30 and a day on gives April 1,
    // not May 1. When the new month is shorter, the day drops to its last one, so January 31
    // becomes February 28. Both dates of each pair lie on the same side of New York's clock
    // changes, so an unchanged local time is the same hour in UTC too.
    const Case cases[] = {
        { "a day on", 2026y / 3 / 14, DatePickerColumn::Day, true, 2026y / 3 / 15 },
        { "the last day wraps to the first", 2026y / 4 / 30, DatePickerColumn::Day, true, 2026y / 4 / 1 },
        { "the first day wraps to the last", 2026y / 2 / 1, DatePickerColumn::Day, false, 2026y / 2 / 28 },
        { "January 31 a month on", 2026y / 1 / 31, DatePickerColumn::Month, true, 2026y / 2 / 28 },
        { "December wraps to January of the same year", 2026y / 12 / 5, DatePickerColumn::Month, true, 2026y / 1 / 5 },
        { "February 29 a year back", 2028y / 2 / 29, DatePickerColumn::Year, false, 2027y / 2 / 28 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        picker->setDate(noon(c.from));
        // Read after setDate, so the check below counts only what the tap sent.
        const int before = changes;
        // The buttons need their frames before a tap can hit them.
        platform::Window::layoutVisibleWindows();
        ASSERT_TRUE(tavo::test::tap(c.forward ? *picker->forwardButton(c.column) : *picker->backButton(c.column)));
        EXPECT_EQ(changes, before + 1);
        EXPECT_EQ(picker->date(), noon(c.to)) << "the time of day stays";
    }
}

TEST_F(DatePickerTest, ShowsTheChosenDayInTheUsersZone)
{
    picker->setDate(noon(2026y / 12 / 31));
    EXPECT_EQ(changes, 0) << "a date set in code sends nothing";
    platform::Window::layoutVisibleWindows();
    EXPECT_EQ(shown(), "December 31 2026");
    // Evening in New York is already the next day in UTC: the picker reads the user's zone.
    picker->setDate(sys_days(2027y / 1 / 1) + hours(3));
    // 03:00 UTC on January 1 is 22:00 on December 31 in New York, five hours behind in winter.
    EXPECT_EQ(shown(), "December 31 2026");
}

} // namespace
