#pragma once

// The number a value-mapping transformer (platform::ValueTransformer::valueMapping) gives for one
// of the service's words, as the models read their enumerations: 0 for a value that is not in
// the table or maps to no number or to a negative one.
//
//   setType(RQMappedNumber(*typeJSONTransformer(), validatedString(action, "type", cls, std::nullopt)));

#include "platform/foundation/Forward.h"
#include "platform/model/Forward.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rider {

std::uint64_t RQMappedNumber(const platform::ValueTransformer&, const platform::Json& value);
// A text, or JSON null for none.
std::uint64_t RQMappedNumber(const platform::ValueTransformer&, const std::optional<std::string>& text);

} // namespace rider
