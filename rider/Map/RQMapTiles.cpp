/*
 * Keeps the template, its attribution and the loader made from them in one static record. The
 * first sharedSource() call with a template creates the loader, later calls return the same one,
 * and a changed setting resets the record so that the next call starts afresh.
 */
#include "rider/Map/RQMapTiles.h"

#include "platform/map/TileLoader.h"

namespace {

struct Setting {
    std::string urlTemplate;
    std::string attribution;
    std::shared_ptr<platform::map::TileLoader> loader;
    bool tried { false };
};

Setting& setting()
{
    static Setting s;
    return s;
}

} // namespace

namespace rider {

void RQMapTiles::setURLTemplate(std::string urlTemplate, std::string attribution)
{
    auto& s = setting();
    // Repeating the same setting keeps the loader, and also keeps a failed attempt from being
    // retried.
    if (s.urlTemplate == urlTemplate && s.attribution == attribution)
        return;
    s = Setting { std::move(urlTemplate), std::move(attribution), nullptr, false };
}

std::string RQMapTiles::urlTemplate() { return setting().urlTemplate; }

std::shared_ptr<platform::map::TileSource> RQMapTiles::sharedSource()
{
    auto& s = setting();
    if (!s.tried && !s.urlTemplate.empty()) {
        // A bad template is logged by the loader once, not on every map.
        s.tried = true;
        platform::map::TileLoaderOptions options;
        options.urlTemplate = s.urlTemplate;
        options.attribution = s.attribution;
        s.loader = platform::map::TileLoader::create(std::move(options));
    }
    return s.loader;
}

} // namespace rider
