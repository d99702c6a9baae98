#pragma once

// Where a tile source's tiles are: a URL with "{z}", "{x}" and "{y}" in it, and optionally "{s}",
// which stands for one of a few subdomains so that requests spread over them.
//
//   auto source = platform::map::TileUrlTemplate::parse("https://{s}.tiles.example/{z}/{x}/{y}.png");
//   source->urlForTile({ 3, 4, 2 });   // "https://b.tiles.example/3/4/2.png"

#include "platform/map/TileKey.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::map {

class TileUrlTemplate {
public:
    // The subdomains "{s}" stands for when none are given.
    static std::vector<std::string> defaultSubdomains() { return { "a", "b", "c" }; }

    // None unless the text is an http or https URL holding each of "{z}", "{x}" and "{y}", and
    // "{s}" only with at least one subdomain.
    static std::optional<TileUrlTemplate> parse(
        std::string_view text, std::vector<std::string> subdomains = defaultSubdomains());

    const std::string& text() const { return m_text; }
    // The tile's URL. The subdomain follows from the tile, so that one tile always has one URL
    // (and one cache entry).
    std::string urlForTile(const TileKey&) const;

private:
    TileUrlTemplate() = default;

    std::string m_text;
    std::vector<std::string> m_subdomains;
};

} // namespace platform::map
