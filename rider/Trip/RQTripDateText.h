#pragma once

// The date of a past trip as its card and its details screen title show it: the medium date and
// short time of the rider's locale, with "Today", "Yesterday" or "Tomorrow" in place of the date
// (by the clock's today). Empty for a trip without a date. One formatter per process, made on first
// use. Main thread only.

#include <chrono>
#include <optional>
#include <string>

namespace rider {

std::string RQTripDateText(const std::optional<std::chrono::system_clock::time_point>& date);

} // namespace rider
