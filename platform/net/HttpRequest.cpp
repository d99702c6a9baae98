#include "platform/net/HttpRequest.h"

#include <algorithm>

namespace platform {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

std::optional<std::string> httpHeaderValue(const HttpHeaders& headers, std::string_view name)
{
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name))
            return value;
    }
    return std::nullopt;
}

void setHttpHeader(HttpHeaders& headers, std::string name, std::string value)
{
    auto first = std::find_if(
        headers.begin(), headers.end(), [&](const auto& h) { return equalsIgnoringCase(h.first, name); });
    if (first == headers.end()) {
        headers.emplace_back(std::move(name), std::move(value));
        return;
    }
    first->first = name;
    first->second = std::move(value);
    auto index = first - headers.begin();
    headers.erase(std::remove_if(headers.begin() + index + 1, headers.end(),
                      [&](const auto& h) { return equalsIgnoringCase(h.first, name); }),
        headers.end());
}

void removeHttpHeader(HttpHeaders& headers, std::string_view name)
{
    std::erase_if(headers, [&](const auto& h) { return equalsIgnoringCase(h.first, name); });
}

} // namespace platform
