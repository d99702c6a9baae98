/*
 * Looks a service word up in a transformer's table and narrows the result to an unsigned number;
 * the text overload only wraps its argument as JSON for the other one.
 */
#include "rider/Models/RQValueMapping.h"

#include "platform/foundation/Json.h"
#include "platform/model/PropertyValue.h"
#include "platform/model/ValueTransformer.h"

namespace rider {

std::uint64_t RQMappedNumber(const platform::ValueTransformer& transformer, const platform::Json& value)
{
    const auto mapped = transformer.transformedValue(platform::PropertyValue(value));
    const platform::Json* number = mapped.json();
    const auto integer = number ? platform::jsonInt64(*number) : std::nullopt;
    // The sign is tested before the cast, since -1 would otherwise turn into 18446744073709551615.
    return integer && *integer > 0 ? static_cast<std::uint64_t>(*integer) : 0;
}

std::uint64_t RQMappedNumber(const platform::ValueTransformer& transformer, const std::optional<std::string>& text)
{
    return RQMappedNumber(transformer, text ? platform::Json(*text) : platform::Json(nullptr));
}

} // namespace rider
