/*
 * Reads, replaces and removes fields in an ordered header list by linear search, comparing names
 * without regard to ASCII case.
 */
#include "platform/net/HttpRequest.h"

#include "platform/foundation/AsciiCase.h"

#include <algorithm>

namespace platform {

std::optional<std::string> httpHeaderValue(const HttpHeaders& headers, std::string_view name)
{
    for (const auto& [key, value] : headers) {
        if (equalIgnoringAsciiCase(key, name))
            return value;
    }
    return std::nullopt;
}

void setHttpHeader(HttpHeaders& headers, std::string name, std::string value)
{
    auto first = std::find_if(
        headers.begin(), headers.end(), [&](const auto& h) { return equalIgnoringAsciiCase(h.first, name); });
    if (first == headers.end()) {
        headers.emplace_back(std::move(name), std::move(value));
        return;
    }
    // The name is copied, not moved, because the erasing predicate below still compares against
    // it.
    first->first = name;
    first->second = std::move(value);
    auto index = first - headers.begin();
    // Starts just past the first match, so the replaced field keeps its place: setting x in A, X,
    // B, x leaves A, x, B.
    headers.erase(std::remove_if(headers.begin() + index + 1, headers.end(),
                      [&](const auto& h) { return equalIgnoringAsciiCase(h.first, name); }),
        headers.end());
}

void removeHttpHeader(HttpHeaders& headers, std::string_view name)
{
    std::erase_if(headers, [&](const auto& h) { return equalIgnoringAsciiCase(h.first, name); });
}

} // namespace platform
