#include "rider/UI/PhoneNumberPlans/PhoneNumberPlans.h"

#include <phonenumbers/asyoutypeformatter.h>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace rider {

namespace {

using i18n::phonenumbers::AsYouTypeFormatter;
using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// What the numbering plan answers for a number that belongs to no region it can name.
constexpr std::string_view kUnknownRegion = "ZZ";

PhoneNumberUtil& phoneNumberUtil() { return *PhoneNumberUtil::GetInstance(); }

std::optional<PhoneNumber> parsed(std::string_view number, std::string_view iso2)
{
    PhoneNumber phoneNumber;
    if (phoneNumberUtil().Parse(std::string(number), std::string(iso2), &phoneNumber) != PhoneNumberUtil::NO_PARSING_ERROR)
        return std::nullopt;
    return phoneNumber;
}

std::string formatted(std::string_view number, std::string_view iso2, PhoneNumberUtil::PhoneNumberFormat format)
{
    std::string answer;
    if (auto phoneNumber = parsed(number, iso2))
        phoneNumberUtil().Format(*phoneNumber, format, &answer);
    return answer.empty() ? std::string(number) : answer;
}

std::string knownRegion(std::string region) { return region == kUnknownRegion ? std::string() : region; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Removes the last UTF-8 character of the text, whatever its length in bytes.
void dropLastCharacter(std::string& text)
{
    if (text.empty())
        return;
    auto end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.erase(end);
}

// The region of a calling code typed after the first "+" of the text, as while only "+44" has been
// typed; empty when the digits after the plus are not exactly a calling code.
std::string regionOfTypedCallingCode(std::string_view text)
{
    for (std::size_t plus = text.find('+'); plus != std::string_view::npos; plus = text.find('+', plus + 1)) {
        auto end = plus + 1;
        while (end < text.size() && isDigit(text[end]))
            ++end;
        auto digits = text.substr(plus + 1, end - plus - 1);
        if (digits.empty())
            continue;
        // Calling codes have at most three digits and no leading zero.
        if (digits.size() > 3 || digits.front() == '0')
            return {};
        std::string region;
        phoneNumberUtil().GetRegionCodeForCountryCode(std::stoi(std::string(digits)), &region);
        return knownRegion(region);
    }
    return {};
}

// The formatter's answer for the digits and pluses of a text, typed in that order. A field is typed
// one key at a time and each step hands over the whole text: formatting it anew from its first key
// would cost the square of its length. So each thread keeps its last formatter with the keys it
// has taken and its answer after each of them: a key typed is one more step, a key deleted is a
// look-up, and only a change earlier in the text starts again from its beginning.
class TypedKeys {
public:
    std::string formatted(std::string_view keys, std::string_view iso2)
    {
        if (keys.size() > kLongestRemembered)
            return formattedAnew(keys, iso2);
        if (iso2 != m_iso2) {
            m_iso2 = iso2;
            m_keys.clear();
            m_answers.clear();
            m_formatter.reset();
        }
        auto common = std::mismatch(keys.begin(), keys.end(), m_keys.begin(), m_keys.end()).first - keys.begin();
        m_keys.resize(common);
        m_answers.resize(common);
        if (keys.size() > m_keys.size()) {
            // The formatter cannot take keys back: after a deletion it starts again from the first key.
            if (!m_formatter || m_formatterKeys != m_keys.size()) {
                m_formatter.reset(phoneNumberUtil().GetAsYouTypeFormatter(m_iso2));
                std::string ignored;
                for (char key : m_keys)
                    m_formatter->InputDigit(static_cast<char32_t>(key), &ignored);
            }
            for (char key : keys.substr(m_keys.size())) {
                std::string answer;
                m_formatter->InputDigit(static_cast<char32_t>(key), &answer);
                m_keys.push_back(key);
                m_answers.push_back(std::move(answer));
            }
            m_formatterKeys = m_keys.size();
        }
        return m_answers.empty() ? std::string() : m_answers.back();
    }

private:
    // Longer texts (pasted, not typed) are formatted anew each time rather than kept, so the answers
    // kept stay small.
    static constexpr std::size_t kLongestRemembered = 40;

    static std::string formattedAnew(std::string_view keys, std::string_view iso2)
    {
        std::unique_ptr<AsYouTypeFormatter> formatter(phoneNumberUtil().GetAsYouTypeFormatter(std::string(iso2)));
        std::string answer;
        for (char key : keys)
            formatter->InputDigit(static_cast<char32_t>(key), &answer);
        return answer;
    }

    std::string m_iso2;
    std::string m_keys;
    std::vector<std::string> m_answers; // After each key of m_keys.
    std::unique_ptr<AsYouTypeFormatter> m_formatter;
    std::size_t m_formatterKeys { 0 }; // How many keys it has taken; more than m_keys after a deletion.
};

RQPhoneNumberFormatResult format(std::string_view newText,
    std::optional<std::string_view> previousNumber, std::string_view iso2)
{
    if (newText.empty())
        return {};

    std::string text(newText);
    if (previousNumber && previousNumber->size() > text.size() && previousNumber->starts_with(text)
        && !isDigit((*previousNumber)[text.size()]))
        dropLastCharacter(text);

    std::string keys;
    for (char c : text) {
        if (isDigit(c) || c == '+')
            keys.push_back(c);
    }
    thread_local TypedKeys typed;
    std::string phoneNumber = typed.formatted(keys, iso2);

    std::string region;
    if (auto number = parsed(text, iso2))
        phoneNumberUtil().GetRegionCodeForNumber(*number, &region);
    region = knownRegion(region);
    if (region.empty())
        region = regionOfTypedCallingCode(text);
    return {std::move(phoneNumber), std::move(region)};
}

std::string trimPhoneNumber(std::string_view number, std::string_view iso2)
{
    std::string answer;
    if (auto phoneNumber = parsed(number, iso2))
        phoneNumberUtil().GetNationalSignificantNumber(*phoneNumber, &answer);
    return answer.empty() ? std::string(number) : answer;
}

std::string nationalNumberFormat(std::string_view number, std::string_view iso2)
{
    return formatted(number, iso2, PhoneNumberUtil::NATIONAL);
}

std::string internationalNumberFormat(std::string_view number, std::string_view iso2)
{
    return formatted(number, iso2, PhoneNumberUtil::INTERNATIONAL);
}

std::string regionCodeForNumber(std::string_view number, std::string_view iso2)
{
    std::string region;
    if (auto phoneNumber = parsed(number, iso2))
        phoneNumberUtil().GetRegionCodeForNumber(*phoneNumber, &region);
    return region.empty() ? std::string(iso2) : region;
}

constexpr PhoneNumberPlans kPlans {
    format,
    trimPhoneNumber,
    nationalNumberFormat,
    internationalNumberFormat,
    regionCodeForNumber,
};

} // namespace

} // namespace rider

extern "C" __attribute__((visibility("default"))) const rider::PhoneNumberPlans* tavo_phone_number_plans()
{
    return &rider::kPlans;
}
