#pragma once

// A control for choosing a calendar day: three columns (month, day, year) in the user's time zone,
// each with the chosen value between its neighbours and a step button above and below. A step
// moves one column by one, wrapping the month and the day within their ranges and keeping the
// day within the month, and sends ValueChanged. The time of day of the date stays as it was. It
// is the date rows' input view in forms, where it shows in the keyboard's place (see KeyInput).
// Main thread only.
//
//   auto picker = platform::DatePicker::create();
//   picker->setDatePickerMode(platform::DatePickerMode::Date);
//   picker->addTarget(this, &Form::datePickerDidChange, platform::ControlEvent::ValueChanged);
//   picker->date();   // what the rider chose

#include "platform/ui/Control.h"

#include <array>
#include <chrono>
#include <memory>

namespace platform {

class Button;
class Label;

// Only days are chosen here; the other modes of a phone's picker have no use yet.
enum class DatePickerMode { Date };

enum class DatePickerColumn { Month = 0, Day = 1, Year = 2 };

class DatePicker : public Control {
public:
    using Date = std::chrono::system_clock::time_point;
    // The picker's own height, as a keyboard's.
    static constexpr double kHeight = 216;

    static std::shared_ptr<DatePicker> create(const Rect& frame = {});
    explicit DatePicker(const Rect& frame);
    ~DatePicker() override;

    // The clock's now until one is set.
    Date date() const { return m_date; }
    // Sets the date without sending ValueChanged.
    void setDate(Date);
    DatePickerMode datePickerMode() const { return m_mode; }
    void setDatePickerMode(DatePickerMode m) { m_mode = m; }

    // One step of a column, forwards (later) or back, as a tap on its buttons does.
    void step(DatePickerColumn, int by);

    // The buttons that step a column forwards (below the value) and back (above it), and the
    // labels of the chosen values, for hosts and tests.
    const std::shared_ptr<Button>& forwardButton(DatePickerColumn c) const { return m_columns[index(c)].forward; }
    const std::shared_ptr<Button>& backButton(DatePickerColumn c) const { return m_columns[index(c)].back; }
    const std::shared_ptr<Label>& valueLabel(DatePickerColumn c) const { return m_columns[index(c)].value; }

    // View
    void layoutSubviews() override;
    void draw(Context&, const Rect&) override;

private:
    struct Column {
        std::shared_ptr<Button> back;
        std::shared_ptr<Label> previous;
        std::shared_ptr<Label> value;
        std::shared_ptr<Label> next;
        std::shared_ptr<Button> forward;
    };
    static std::size_t index(DatePickerColumn c) { return static_cast<std::size_t>(c); }
    void build();
    void showDate();

    Date m_date;
    DatePickerMode m_mode { DatePickerMode::Date };
    std::array<Column, 3> m_columns;
};

} // namespace platform
