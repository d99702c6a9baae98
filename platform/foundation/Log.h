#pragma once

// The platform's own diagnostic log (a damaged settings file, a failed write). It goes to
// standard error, one line per message; tests capture it with a sink. Thread-safe.

#include <functional>
#include <string>
#include <string_view>

namespace platform {

void log(std::string_view message);

// Replaces where log lines go; an empty function restores standard error.
void setLogSinkForTesting(std::function<void(const std::string&)>);

} // namespace platform
