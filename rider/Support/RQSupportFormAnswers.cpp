/*
 * Works out the new text of amount and phone rows and decides when the form may be sent.
 * RQSupportFormCanSubmit walks the sections and asks RQSupportFormComponentHasValue about each
 * required component. Nothing here changes a field or a component; the caller applies the result.
 */
#include "rider/Support/RQSupportFormAnswers.h"

#include "rider/Models/Support/RQSupportComponent.h"
#include "rider/Models/Support/RQSupportComponentSection.h"
#include "rider/Models/Support/RQSupportProblem.h"
#include "rider/UI/RQPhoneNumberFormatter.h"

#include "platform/foundation/Json.h"

namespace rider {

std::optional<std::string> RQSupportFormCurrencyText(std::string_view text, platform::TextRange range, std::string_view replacement)
{
    if (text.empty() && !replacement.empty())
        return "$" + std::string(replacement);
    // Places and lengths count UTF-16 units: deleting the 5 of "$5" is range 1, 1 on a length of
    // 2, while "$52" has length 3 and its edit goes through.
    if (replacement.empty() && text.starts_with('$') && platform::utf16Length(text) == 2 && range.location == 1
        && range.length == 1)
        return std::string();
    return std::nullopt;
}

std::string RQSupportFormPhoneText(std::string_view text, platform::TextRange, std::string_view replacement)
{
    std::string number(text);
    if (replacement.empty()) {
        const auto length = platform::utf16Length(number);
        if (length > 0) {
            // A character may span two UTF-16 units, and removing just one would leave half of it.
            const auto lastLength = platform::utf16LengthOfCharacterBefore(number, length);
            number = platform::replacingUtf16Range(number, { length - lastLength, lastLength }, "");
        }
    } else {
        number += replacement;
    }
    return RQPhoneNumberFormatter::formattedPhoneNumber(number, true);
}

bool RQSupportFormComponentHasValue(const RQSupportComponent& component)
{
    const auto& value = component.inputObject();
    if (!value)
        return false;
    // A picture counts unless its pointer is null; another value that is not JSON, such as a date,
    // counts as it is.
    const auto* json = std::get_if<platform::Json>(&*value);
    if (!json)
        return !std::holds_alternative<std::shared_ptr<platform::Image>>(*value)
            || std::get<std::shared_ptr<platform::Image>>(*value) != nullptr;
    if (json->is_null())
        return false;
    if (json->is_string())
        return !json->get<std::string>().empty();
    if (json->is_boolean())
        return json->get<bool>();
    if (json->is_number())
        return json->get<double>() != 0;
    return true;
}

bool RQSupportFormCanSubmit(const RQSupportProblem* problem)
{
    if (!problem || problem->componentSections().empty())
        return false;
    for (const auto& section : problem->componentSections()) {
        for (const auto& component : section->components()) {
            if (component->isRequired() && !RQSupportFormComponentHasValue(*component))
                return false;
        }
    }
    return true;
}

} // namespace rider
