#pragma once

// Reading the entries of a service answer that the answer checks share: a text entry, and a
// status or error code that some services send as a number and others as a text holding one.

#include "platform/foundation/Forward.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rider {

// The text under `key` of `object` (an object, or nullptr); nullopt when missing or no text.
std::optional<std::string> RQApiAnswerText(const platform::Json* object, const char* key);

// A number, or a text that holds a whole one ("406"); nullopt for anything else or nullptr.
std::optional<std::int64_t> RQApiAnswerInteger(const platform::Json* value);

} // namespace rider
