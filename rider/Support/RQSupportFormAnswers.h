#pragma once

// What the support form makes of a rider's answers, apart from its screen: how typing in an
// amount or a phone number row changes the text, and when a required component counts as
// answered. Main thread only (the phone formatter is).
//
//   if (auto whole = RQSupportFormCurrencyText(field->text(), range, typed)) {
//       field->setText(*whole);
//       return false;
//   }

#include "platform/ui/KeyInput.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rider {

class RQSupportComponent;
class RQSupportProblem;

// An amount row: typing into an empty row gives "$" followed by the typed text, and deleting the
// one character after a lone "$" empties the row. The row's whole new text where one of these
// applies; none where the typed edit goes through as it is.
std::optional<std::string> RQSupportFormCurrencyText(std::string_view text, platform::TextRange, std::string_view replacement);

// A phone row never takes the typed edit: the number grows by the typed text at its end, or
// loses its last character on a deletion wherever it was, and is shown formatted as a national
// number of the device's region.
std::string RQSupportFormPhoneText(std::string_view text, platform::TextRange, std::string_view replacement);

// Whether `component` holds an answer: a picture, a date, a non-empty text, a ticked row (1), a
// switch turned on, or any other number. An unticked row, a switch turned off, an empty text and
// null count as no answer, so that a required one holds the ticket back.
bool RQSupportFormComponentHasValue(const RQSupportComponent&);
// The ticket may be filed: the problem has a section and every required component has a value.
bool RQSupportFormCanSubmit(const RQSupportProblem*);

} // namespace rider
