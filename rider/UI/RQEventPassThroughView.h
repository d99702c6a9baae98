#pragma once

// A container that takes a touch only where one of its visible, interactive subviews lies; every
// other touch goes through to the views behind it. Its own bounds and background never take one.
// Main thread only.
//
//   auto panel = std::make_shared<rider::RQEventPassThroughView>(screenBounds);
//   panel->addSubview(requestButton);   // the map behind still takes the other touches

#include "platform/ui/View.h"

namespace rider {

class RQEventPassThroughView : public platform::View {
public:
    using View::View;

    // View
    bool pointInside(platform::Point, const platform::Event*) const override;
    // Never the container itself: where no subview takes the touch (one still animating in, say),
    // it goes to the views behind.
    std::shared_ptr<platform::View> hitTest(platform::Point, const platform::Event*) override;
};

} // namespace rider
