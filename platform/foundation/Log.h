#pragma once

// The platform's own log, in two kinds of line. What a person running the program should read (a
// damaged settings file set aside, no sound device, where secrets are kept) goes to standard
// error, one line per message. What only someone looking into the program needs (a constraint
// broken to lay a screen out, a seam nothing fills yet, what a library printed) goes to the
// diagnostic sink, which the program points at its logs; without one it is dropped, so the
// terminal stays readable. Tests capture both kinds with one sink. Thread-safe.

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// A line for whoever runs the program.
void log(std::string_view message);
// A line for the program's logs only.
void logDiagnostic(std::string_view message);

// Where diagnostic lines go; an empty function drops them.
void setDiagnosticSink(std::function<void(const std::string&)>);

// Replaces where lines of both kinds go; an empty function restores standard error and the
// diagnostic sink.
void setLogSinkForTesting(std::function<void(const std::string&)>);

} // namespace platform
