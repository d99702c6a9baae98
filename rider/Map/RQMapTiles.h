#pragma once

// The base map's tiles, one source for the whole program: the URL template is set at start-up
// (from the command line or the kept setting) and every map the controllers make draws from one
// shared loader, with its memory and its files in the cache directory. With no template the maps
// draw their plain background and grid. Main thread only.
//
//   RQMapTiles::setURLTemplate("http://127.0.0.1:8080/tiles/{z}/{x}/{y}.png", "Sandbox streets");
//   map->setTileSource(RQMapTiles::sharedSource());

#include <memory>
#include <string>

namespace platform::map {
class TileSource;
}

namespace rider {

class RQMapTiles {
public:
    // An empty template means no tiles. Setting another template drops the loader of the old one.
    static void setURLTemplate(std::string urlTemplate, std::string attribution = {});
    static std::string urlTemplate();
    // The loader of the template set now, made on first use; null without a template or with one
    // that is no template.
    static std::shared_ptr<platform::map::TileSource> sharedSource();
};

} // namespace rider
