#pragma once

// What the request screen's map draws, read as the rider sees it: the markers and lines its map
// engine holds, and whether a marker shows where nothing covers it (inside the window, not under
// the title bar, the address fields or the cards over the map).
//
//   DrawnMap map(*requestScreen());
//   EXPECT_TRUE(map.shows(map.car()));
//   EXPECT_EQ(map.routeEnd(), destination);

#include "rider/Map/RQAnnotation.h"
#include "rider/Map/RQMapController.h"
#include "rider/Map/RQRealTimeAnnotation.h"
#include "rider/Map/RQRequestMapView.h"
#include "rider/Request/RQRequestViewController.h"

#include "platform/map/MapView.h"
#include "platform/ui/Window.h"

#include <any>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tavo::test {

class DrawnMap {
public:
    explicit DrawnMap(const rider::RQRequestViewController& screen)
        : m_requestMap(screen.requestMapView())
    {
        const auto& controller = m_requestMap ? m_requestMap->mapController() : nullptr;
        m_map = controller ? std::dynamic_pointer_cast<platform::map::MapView>(controller->mapView()) : nullptr;
    }

    explicit operator bool() const { return m_map != nullptr; }

    // The annotation a marker draws; none for the engine's own markers.
    static std::shared_ptr<rider::RQAnnotation> annotationOf(const platform::map::Marker& marker)
    {
        const auto* annotation = std::any_cast<std::shared_ptr<rider::RQAnnotation>>(&marker.userData());
        return annotation ? *annotation : nullptr;
    }

    // The vehicles on the map.
    std::vector<std::shared_ptr<platform::map::Marker>> cars() const
    {
        std::vector<std::shared_ptr<platform::map::Marker>> found;
        for (const auto& marker : markers()) {
            if (std::dynamic_pointer_cast<rider::RQRealTimeAnnotation>(annotationOf(*marker)))
                found.push_back(marker);
        }
        return found;
    }
    // The one vehicle on the map; none with none or several.
    std::shared_ptr<platform::map::Marker> car() const
    {
        const auto all = cars();
        return all.size() == 1 ? all.front() : nullptr;
    }
    // The pin of one of the pin types (rider::kRQPickupLocationAnnotationType...); none without one.
    std::shared_ptr<platform::map::Marker> pin(std::int32_t type) const
    {
        for (const auto& marker : markers()) {
            const auto pin = std::dynamic_pointer_cast<rider::RQPickupLocationAnnotation>(annotationOf(*marker));
            if (pin && pin->type() == type)
                return marker;
        }
        return nullptr;
    }

    // Drawn where the rider can see it: on this map, with its picture, not faded out, and the
    // middle of its picture inside the window where a finger would land on the map rather than on
    // a view over it.
    bool shows(const std::shared_ptr<platform::map::Marker>& marker) const
    {
        if (!marker || !m_map || marker->map() != m_map || !marker->icon() || marker->presentationOpacity() < 0.5)
            return false;
        const auto window = m_map->window();
        if (!window)
            return false;
        const auto middle = m_map->convertPoint(m_map->frameOfMarker(*marker).center(), nullptr);
        if (!window->bounds().contains(middle))
            return false;
        for (auto view = window->hitTest(middle, nullptr); view; view = view->superview()) {
            if (view == m_requestMap)
                return true;
        }
        return false;
    }

    // The route lines' points, line after line.
    std::vector<platform::Coordinate2D> route() const
    {
        std::vector<platform::Coordinate2D> points;
        if (!m_map)
            return points;
        for (const auto& line : m_map->polylines())
            points.insert(points.end(), line->path().coordinates().begin(), line->path().coordinates().end());
        return points;
    }
    std::optional<platform::Coordinate2D> routeEnd() const
    {
        const auto points = route();
        return points.empty() ? std::nullopt : std::optional(points.back());
    }

    // What the map shows, for a failing expectation's message.
    std::string describe() const
    {
        std::ostringstream text;
        for (const auto& marker : markers()) {
            const auto annotation = annotationOf(*marker);
            if (std::dynamic_pointer_cast<rider::RQRealTimeAnnotation>(annotation))
                text << "car";
            else if (const auto pin = std::dynamic_pointer_cast<rider::RQPickupLocationAnnotation>(annotation))
                text << "pin " << pin->type();
            else
                text << "marker";
            text << " at " << marker->position().latitude << "," << marker->position().longitude;
            if (m_map && marker->map() == m_map) {
                const auto middle = m_map->convertPoint(m_map->frameOfMarker(*marker).center(), nullptr);
                text << " (" << static_cast<int>(middle.x) << ", " << static_cast<int>(middle.y) << " in the window)";
            }
            text << (shows(marker) ? " shown" : " not shown") << "; ";
        }
        text << route().size() << " route points";
        if (const auto end = routeEnd())
            text << " to " << end->latitude << "," << end->longitude;
        return text.str();
    }

    static bool near(platform::Coordinate2D a, platform::Coordinate2D b, double degrees = 1e-4)
    {
        return std::abs(a.latitude - b.latitude) < degrees && std::abs(a.longitude - b.longitude) < degrees;
    }

private:
    std::vector<std::shared_ptr<platform::map::Marker>> markers() const
    {
        return m_map ? m_map->markers() : std::vector<std::shared_ptr<platform::map::Marker>> {};
    }

    std::shared_ptr<rider::RQRequestMapView> m_requestMap;
    std::shared_ptr<platform::map::MapView> m_map;
};

} // namespace tavo::test
