/*
 * Turns the controller's reports into lines of one vector, so a test can compare a whole sequence
 * and catch a wrong order as well as a wrong count. With RecordingMapController, adding one
 * annotation gives "will add 1" and "did add 1" when `makeView` returns a view, and no line at all
 * when it returns null.
 */
#pragma once

// For tests of the map back-ends: an annotation standing at a fixed coordinate, and a delegate
// that records what the controller tells it as short lines ("region animated", "did add 2",
// "select pin") and makes views with `makeView` when set.

#include "rider/Map/RQAnnotation.h"
#include "rider/Map/RQAnnotationView.h"
#include "rider/Map/RQMapController.h"

#include <functional>
#include <string>
#include <vector>

namespace tavo::test {

class PointAnnotation final : public rider::RQAnnotation {
public:
    explicit PointAnnotation(platform::Coordinate2D c)
        : m_coordinate(c)
    {
    }
    platform::Coordinate2D coordinate() const override { return m_coordinate; }

private:
    platform::Coordinate2D m_coordinate;
};

struct RecordingMapControllerDelegate final : rider::RQMapControllerDelegate {
    using Controller = rider::RQMapController;
    using Views = rider::RQAnnotationViewList;
    std::vector<std::string> events;
    std::function<std::shared_ptr<rider::RQAnnotationView>(const std::shared_ptr<rider::RQAnnotation>&)> makeView;

    void mapControllerRegionDidChange(Controller&, bool animated) override { add("region", animated); }
    void mapControllerRegionDidEndChange(Controller&, bool animated) override { add("region end", animated); }
    void mapControllerZoomDidChange(Controller&, bool animated) override { add("zoom", animated); }
    void mapControllerZoomDidEndChange(Controller&, bool animated) override { add("zoom end", animated); }
    void mapControllerWillAddAnnotationViews(Controller&, const Views& v) override { add("will add", v); }
    void mapControllerDidAddAnnotationViews(Controller&, const Views& v) override { add("did add", v); }
    void mapControllerDidRemoveAnnotationViews(Controller&, const Views& v) override { add("did remove", v); }
    void mapControllerDidSelectAnnotationView(Controller&, const std::shared_ptr<rider::RQAnnotationView>& v) override
    {
        // Dereferences the view, so the controller must pass one that is not null.
        events.push_back("select " + v->reuseIdentifier());
    }
    std::shared_ptr<rider::RQAnnotationView> mapControllerViewForAnnotation(
        Controller&, const std::shared_ptr<rider::RQAnnotation>& annotation) override
    {
        // Calling an empty std::function throws, hence the check; null then means no view. The
        // request itself leaves no line in `events`.
        return makeView ? makeView(annotation) : nullptr;
    }

private:
    // A false flag adds nothing: "region" alone is a change without animation.
    void add(const char* name, bool animated) { events.push_back(std::string(name) + (animated ? " animated" : "")); }
    // Chosen over the overload above by its second argument. An empty list still gives a line,
    // "did add 0".
    void add(const char* name, const Views& views) { events.push_back(std::string(name) + " " + std::to_string(views.size())); }
};

} // namespace tavo::test
