#pragma once

// Where a MapView gets its base map: 256-point square raster tiles addressed by zoom level and
// column/row (x grows eastwards, y southwards, 2^z of each at level z). A tile not there yet is
// null: the map draws its plain background and grid in its place, and the source calls the
// handler given to it once the tile can be drawn. Main thread only.

#include "platform/foundation/Clock.h"
#include "platform/map/TileKey.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Image;
}

namespace platform::map {

class TileSource {
public:
    virtual ~TileSource() = default;
    virtual std::shared_ptr<const Image> tileImage(int zoom, int x, int y) = 0;
    // The map redraws when a tile it asked for arrives.
    virtual void setTileArrivedHandler(std::function<void()>) { }
    // How opaque to draw a tile that is there at `now`: tiles fade in as they arrive, and the map
    // keeps redrawing while one does.
    virtual double opacity(int /*zoom*/, int /*x*/, int /*y*/, TimePoint /*now*/) const { return 1; }
    // The credit the source asks to be shown with its tiles; empty for none.
    virtual std::string attribution() const { return {}; }
    // A map draws `count` tiles at once: a source that keeps tiles decoded keeps at least that
    // many, so that the tiles of one picture never push each other out.
    virtual void reserveTiles(std::size_t /*count*/) { }
    // The tiles one map (`viewer`, only compared) shows now; none once it shows none any more. A
    // source that loads tiles stops loading those no map shows: in a zoom the levels passed over
    // would otherwise all be fetched, decoded and kept waiting to be drawn, holding memory and
    // pushing the tiles on screen out.
    virtual void setShownTiles(const void* /*viewer*/, std::vector<TileKey> /*keys*/) { }
};

} // namespace platform::map
