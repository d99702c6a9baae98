#pragma once

// Whether a card expiry can still be used: its month is the current month or a later one, judged
// by the Gregorian calendar in the rider's time zone at the application clock's "now" (the manual
// clock in tests). Months are 1 to 12: 0, negative months and months above 12 are never valid.
// The year has four digits; any later year is valid. Any thread.
//
//   if (!RQIsCardExpiryDateValid(month, 2000 + twoDigitYear)) showExpiryError();

#include <cstdint>

namespace rider {

bool RQIsCardExpiryDateValid(std::int64_t month, std::int64_t year);

} // namespace rider
