/*
 * Cuts a link at "&&", keeps the parts whose scheme is "native" and turns each into an action with
 * decoded parameters. The typed readers build on one lookup: number and truth parse what text
 * finds, and integer truncates what number returns. Bad input therefore ends in a default value or
 * a skipped item, not in an error.
 */
#include "rider/Messages/RQMessageLinks.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/Url.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace rider {

std::optional<std::string> RQMessageNativeAction::text(const std::string& key) const
{
    const auto found = parameters.find(key);
    return found == parameters.end() ? std::nullopt : std::optional<std::string>(found->second);
}

double RQMessageNativeAction::number(const std::string& key) const
{
    const auto value = text(key);
    if (!value || value->empty())
        return 0;
    double number = 0;
    const char* begin = value->data();
    // from_chars accepts no leading plus sign, so one is skipped; a lone "+" leaves nothing to
    // parse and gives 0.
    if (*begin == '+')
        ++begin;
    // Parsing ignores the locale and stops at the first character that does not fit, so "12abc"
    // reads as 12. The finite check is needed because from_chars also accepts "inf" and "nan".
    const auto [end, error] = std::from_chars(begin, value->data() + value->size(), number);
    (void)end;
    if (error != std::errc {} || !std::isfinite(number))
        return 0;
    return number;
}

std::int64_t RQMessageNativeAction::integer(const std::string& key) const
{
    const double value = std::trunc(number(key));
    // Just below 2^63 (about 9.223e18), because casting a double outside the int64 range is
    // undefined. Truncation goes towards zero, so "-7.9" gives -7; whole numbers above 2^53 may
    // lose their last digits on the way through double.
    constexpr double kLimit = 9.2e18;
    return value > kLimit || value < -kLimit ? 0 : static_cast<std::int64_t>(value);
}

bool RQMessageNativeAction::truth(const std::string& key, bool fallback) const
{
    const auto value = text(key);
    if (!value)
        return fallback;
    const auto lowered = platform::asciiLowercase(*value);
    // An empty value, as in "a=", is none of the three words and so reads true.
    return !(lowered == "false" || lowered == "no" || lowered == "0");
}

std::vector<RQMessageNativeAction> RQMessageLinks::nativeActionsInURL(std::string_view url)
{
    std::vector<RQMessageNativeAction> actions;
    std::size_t start = 0;
    // start may equal the size when the link ends in "&&", which gives one last empty part. After
    // the final part start is size + 2, which ends the loop.
    while (start <= url.size()) {
        auto end = url.find("&&", start);
        if (end == std::string_view::npos)
            end = url.size();
        const auto part = url.substr(start, end - start);
        start = end + 2;
        const auto parsed = platform::Url::parse(part);
        if (!parsed || platform::asciiLowercase(parsed->scheme()) != "native")
            continue;
        RQMessageNativeAction action;
        action.name = parsed->host();
        if (const auto& query = parsed->query()) {
            std::string_view rest = *query;
            while (!rest.empty()) {
                auto amp = rest.find('&');
                const auto item = rest.substr(0, amp);
                rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
                // Only the first "=" separates, so "a=b=c" gives "a" the value "b=c".
                const auto equals = item.find('=');
                if (equals == std::string_view::npos)
                    continue;
                auto name = platform::percentDecode(item.substr(0, equals));
                auto value = platform::percentDecode(item.substr(equals + 1));
                // When a name occurs twice, the later value replaces the earlier one.
                if (name && value)
                    action.parameters.insert_or_assign(std::move(*name), std::move(*value));
            }
        }
        actions.push_back(std::move(action));
    }
    return actions;
}

} // namespace rider
