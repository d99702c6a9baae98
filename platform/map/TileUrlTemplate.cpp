/*
 * Checks a tile URL template once, in parse(), and then fills it in for each tile in a single pass
 * from left to right.
 */
#include "platform/map/TileUrlTemplate.h"

#include <algorithm>
#include <cctype>

namespace platform::map {

std::optional<TileUrlTemplate> TileUrlTemplate::parse(std::string_view text, std::vector<std::string> subdomains)
{
    if (!text.starts_with("http://") && !text.starts_with("https://"))
        return std::nullopt;
    for (std::string_view field : { "{z}", "{x}", "{y}" }) {
        if (text.find(field) == std::string_view::npos)
            return std::nullopt;
    }
    // A subdomain lands in the host, so it must not change which host or path is asked.
    std::erase_if(subdomains, [](const std::string& s) {
        return s.empty() || std::any_of(s.begin(), s.end(), [](unsigned char c) {
            return !(std::isalnum(c) || c == '-');
        });
    });
    // Tested after the filter, so a list holding only unusable names, such as "a/b", is refused
    // too.
    if (text.find("{s}") != std::string_view::npos && subdomains.empty())
        return std::nullopt;
    TileUrlTemplate result;
    result.m_text = std::string(text);
    result.m_subdomains = std::move(subdomains);
    return result;
}

std::string TileUrlTemplate::urlForTile(const TileKey& key) const
{
    std::string url;
    url.reserve(m_text.size() + 24);
    // Each placeholder found skips three characters; inserted text is not scanned again. The
    // subdomain is picked by column plus row: with a, b and c, column 5 and row 2 give 7 % 3 = 1,
    // so "b". The unsigned casts keep the index from going negative.
    for (std::size_t i = 0; i < m_text.size();) {
        std::string_view rest = std::string_view(m_text).substr(i);
        if (rest.starts_with("{z}"))
            url += std::to_string(key.z);
        else if (rest.starts_with("{x}"))
            url += std::to_string(key.x);
        else if (rest.starts_with("{y}"))
            url += std::to_string(key.y);
        else if (rest.starts_with("{s}") && !m_subdomains.empty())
            url += m_subdomains[static_cast<std::size_t>((static_cast<unsigned long long>(static_cast<unsigned>(key.x))
                                   + static_cast<unsigned>(key.y))
                % m_subdomains.size())];
        else {
            // Other text, including unknown fields in braces, is copied as it stands.
            url += m_text[i++];
            continue;
        }
        i += 3;
    }
    return url;
}

} // namespace platform::map
