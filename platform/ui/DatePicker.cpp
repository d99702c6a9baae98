/*
 * Keeps one time point and shows it as three columns of a chosen value between its neighbours.
 * build() makes the buttons and labels, and has to run before anything can be shown or laid out. A
 * tap goes to step(), which finds the new calendar day with datePickerStepped(), moves the time
 * point through setDate() and then sends ValueChanged. showDate() fills the neighbouring rows with
 * the same stepping function, so they agree with what a tap would choose.
 */
#include "platform/ui/DatePicker.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"
#include "platform/graphics/Context.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

using namespace std::chrono;

// The share of the width each column takes: the month's name needs the most.
constexpr std::array<double, 3> kDatePickerColumnShares { 0.44, 0.22, 0.34 };
constexpr double kDatePickerRowHeight = 36;
constexpr double kDatePickerStepHeight = 44;
constexpr const char* kDatePickerColumnNames[] = { "month", "day", "year" };

// Rounds down instead of towards zero, so half a second before the epoch becomes -1 and not 0,
// which would be the next day in UTC.
year_month_day datePickerDay(DatePicker::Date date)
{
    return TimeZone::current().gregorianDate(floor<seconds>(date));
}

// Leap years are accounted for: February gives 29 in 2024 and 28 in 2023.
unsigned datePickerLastDay(int y, unsigned m)
{
    return static_cast<unsigned>(year_month_day_last(year(y) / month(m) / std::chrono::last).day());
}

// `date` moved by `by` in `column`; months and days wrap within their ranges, years do not.
year_month_day datePickerStepped(year_month_day date, DatePickerColumn column, int by)
{
    int y = static_cast<int>(date.year());
    int m = static_cast<int>(static_cast<unsigned>(date.month()));
    int d = static_cast<int>(static_cast<unsigned>(date.day()));
    switch (column) {
    case DatePickerColumn::Month:
        // The remainder of a negative number is negative in C++, hence the added 12: a step back
        // from January gives -1, then 11, then month 12. The year does not change.
        m = ((m - 1 + by) % 12 + 12) % 12 + 1;
        break;
    case DatePickerColumn::Year:
        // At either limit the date comes back unchanged, which step() and showDate() use to
        // recognise the end.
        y = std::clamp(y + by, 1, 9999);
        break;
    case DatePickerColumn::Day: {
        const int days = static_cast<int>(datePickerLastDay(y, static_cast<unsigned>(m)));
        // The same wrap over the month's length: from day 31 of 31, a step forward gives 31 % 31 =
        // 0 and so day 1.
        d = ((d - 1 + by) % days + days) % days + 1;
        break;
    }
    }
    // A new month or year may lack the old day: 31 January moved on a month becomes 28 February,
    // or 29 in a leap year. The old day is not remembered, so stepping back from 28 February gives
    // 28 January.
    const auto lastDay = datePickerLastDay(y, static_cast<unsigned>(m));
    return year(y) / month(static_cast<unsigned>(m)) / std::chrono::day(std::min(static_cast<unsigned>(d), lastDay));
}

std::string datePickerText(year_month_day day, DatePickerColumn column)
{
    switch (column) {
    case DatePickerColumn::Month: {
        // Takes noon UTC of the day and formats it in UTC, so no time zone offset can push it into
        // a neighbouring month.
        const double seconds = static_cast<double>(sys_seconds(sys_days(day) + hours(12)).time_since_epoch().count());
        return DateFormatter::string(seconds, "MMMM", Locale::current().identifier(), "UTC");
    }
    case DatePickerColumn::Day:
        return std::to_string(static_cast<unsigned>(day.day()));
    case DatePickerColumn::Year:
        return std::to_string(static_cast<int>(day.year()));
    }
    return {};
}

} // namespace

// Building waits until the object is owned by a shared_ptr, because addTarget() calls
// shared_from_this(), which throws inside a constructor. A picker constructed directly has empty
// columns.
std::shared_ptr<DatePicker> DatePicker::create(const Rect& frame)
{
    auto picker = std::make_shared<DatePicker>(frame);
    picker->build();
    return picker;
}

DatePicker::DatePicker(const Rect& frame)
    : Control(frame)
    , m_date(system_clock::time_point(duration_cast<system_clock::duration>(
          duration<double>(Clock::current().secondsSince1970()))))
{
    setBackgroundColor(Color::white());
    setAccessibilityIdentifier("datePicker");
}

DatePicker::~DatePicker() = default;

void DatePicker::build()
{
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const auto column = static_cast<DatePickerColumn>(i);
        auto& parts = m_columns[i];
        const std::string name = kDatePickerColumnNames[i];
        auto stepper = [&](const char* glyph, int by, const std::string& label) {
            auto button = Button::create();
            button->setTitle(glyph);
            button->setTitleColor(Color::fromHex(0x1A73E8));
            button->titleLabel()->setFont(Font::system(18, FontWeight::Medium));
            button->setAccessibilityIdentifier("datePicker." + name + (by > 0 ? ".forward" : ".back"));
            button->setAccessibilityLabel(label);
            // `column` and `by` are captured by value, since the action outlives this loop and the
            // lambda that creates it.
            button->addTarget(this, [column, by](DatePicker& self) { self.step(column, by); },
                ControlEvent::TouchUpInside);
            addSubview(button);
            return button;
        };
        auto row = [&](bool chosen) {
            auto label = Label::create();
            label->setTextAlignment(TextAlignment::Center);
            label->setFont(chosen ? Font::system(20, FontWeight::Medium) : Font::system(17));
            label->setTextColor(chosen ? Color::black() : Color::fromHex(0x9E9E9E));
            addSubview(label);
            return label;
        };
        parts.back = stepper("\u25B2", -1, "Earlier " + name);
        parts.previous = row(false);
        parts.value = row(true);
        parts.value->setAccessibilityIdentifier("datePicker." + name);
        parts.next = row(false);
        parts.forward = stepper("\u25BC", 1, "Later " + name);
    }
    showDate();
}

void DatePicker::setDate(Date date)
{
    if (m_date == date)
        return;
    m_date = date;
    showDate();
}

void DatePicker::step(DatePickerColumn column, int by)
{
    const auto day = datePickerDay(m_date);
    const auto moved = datePickerStepped(day, column, by);
    // Happens at the year limits, for instance; no ValueChanged is sent then.
    if (moved == day)
        return;
    // Shifts the time point by the whole days between the two dates: 31 January to 28 February
    // adds 28 days, while wrapping from 31 January to 1 January takes off 30.
    setDate(m_date + (sys_days(moved) - sys_days(day)));
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void DatePicker::showDate()
{
    const auto day = datePickerDay(m_date);
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const auto column = static_cast<DatePickerColumn>(i);
        auto& parts = m_columns[i];
        // The columns are still empty if build() has not run.
        if (!parts.value)
            return;
        // Month and day have a neighbour on both sides because they wrap; the year's row is blank
        // where a step would change nothing, such as before year 1.
        const bool wraps = column != DatePickerColumn::Year;
        const auto before = datePickerStepped(day, column, -1);
        const auto after = datePickerStepped(day, column, 1);
        parts.value->setText(datePickerText(day, column));
        parts.previous->setText(wraps || before != day ? datePickerText(before, column) : "");
        parts.next->setText(wraps || after != day ? datePickerText(after, column) : "");
    }
}

void DatePicker::layoutSubviews()
{
    Control::layoutSubviews();
    const Rect area = bounds();
    const double middle = area.height() / 2;
    double x = 0;
    // A width of 320 is split into 140, 70 and 110.
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        // The last column takes what is left, so that the three fill the width exactly.
        const double width = i + 1 == m_columns.size() ? area.width() - x : std::floor(area.width() * kDatePickerColumnShares[i]);
        auto& parts = m_columns[i];
        if (!parts.value)
            return;
        parts.back->setFrame({ x, 0, width, kDatePickerStepHeight });
        parts.forward->setFrame({ x, area.height() - kDatePickerStepHeight, width, kDatePickerStepHeight });
        // The three rows touch each other around the middle. At a height of 216 they start at 54,
        // 90 and 126, with the buttons at 0 to 44 and 172 to 216.
        parts.value->setFrame({ x, middle - kDatePickerRowHeight / 2, width, kDatePickerRowHeight });
        parts.previous->setFrame({ x, middle - kDatePickerRowHeight * 1.5, width, kDatePickerRowHeight });
        parts.next->setFrame({ x, middle + kDatePickerRowHeight / 2, width, kDatePickerRowHeight });
        x += width;
    }
}

void DatePicker::draw(Context& context, const Rect& dirty)
{
    Control::draw(context, dirty);
    // Hairlines above and below the chosen row, as on a wheel.
    const Rect area = bounds();
    const double middle = area.height() / 2;
    const Color line = Color::fromHex(0xD6D6D6);
    context.fillRect({ 0, middle - kDatePickerRowHeight / 2, area.width(), 0.5 }, line);
    // Pulled up by its own thickness to stay within the row: at a height of 216 it covers 125.5 to
    // 126.
    context.fillRect({ 0, middle + kDatePickerRowHeight / 2 - 0.5, area.width(), 0.5 }, line);
}

} // namespace platform
