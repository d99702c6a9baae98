#include "rider/Models/RQFareRateLineItem.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace rider {

RQFareRateLineItem::RQFareRateLineItem() = default;
RQFareRateLineItem::~RQFareRateLineItem() = default;

const platform::ModelClass& RQFareRateLineItem::staticModelClass()
{
    static const auto cls = classBuilder("RQFareRateLineItem")
                                .property("lineDescription", &RQFareRateLineItem::m_lineDescription)
                                .property("amount", &RQFareRateLineItem::m_amount)
                                .build();
    return *cls;
}

void RQFareRateLineItem::setLineDescription(std::optional<std::string> v)
{
    setProperty(m_lineDescription, std::move(v));
}

void RQFareRateLineItem::setAmount(std::string v)
{
    setProperty(m_amount, std::move(v));
}

std::string RQFareRateLineItem::decimalTextOfNumber(const platform::Json& number)
{
    // Whole numbers written directly: the library's serializer sets up a writer per call.
    if (number.is_number_unsigned())
        return std::to_string(number.get<std::uint64_t>());
    if (number.is_number_integer())
        return std::to_string(number.get<std::int64_t>());
    if (number.is_boolean())
        return number.get<bool>() ? "1" : "0";
    if (!number.is_number_float())
        return "0";
    const double value = number.get<double>();
    if (!std::isfinite(value))
        return "0";
    // Fixed notation of the shortest round trip: 1e-6 becomes "0.000001", never "1e-06". The
    // largest double written out whole has 309 digits.
    // to_chars writes only what it returns, so the buffer needs no clearing.
    std::array<char, 400> buffer;
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (error != std::errc())
        return "0";
    const std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    return std::string(text == "-0" ? std::string_view("0") : text);
}

void RQFareRateLineItem::updateWithPingResponse(const platform::Json* item)
{
    RQModel::updateWithPingResponse(item);
    setLineDescription(validatedString(item, "description", className(), std::nullopt));
    const platform::Json* amount = validatedValue(item, { JsonType::Number }, "amount", className());
    setAmount(amount ? decimalTextOfNumber(*amount) : "0");
}

} // namespace rider
