#pragma once

// The dimming backdrop behind a message or a dialog shown as a pop-over: a full-screen button that
// draws a radial shade, darkest towards the edges, over whatever lies beneath. Its host sizes it,
// sets its alpha and gives it a tap action (closing the message), or none, when it only swallows
// touches. Main thread only.
//
//   auto backdrop = rider::RQMessagePopOverBackgroundButton::create(screen->view()->bounds());
//   backdrop->addTarget(this, &Screen::backdropTapped, platform::ControlEvent::TouchUpInside);

#include "platform/ui/Button.h"

#include <memory>

namespace rider {

class RQMessagePopOverBackgroundButton final : public platform::Button {
public:
    // The shade's radius grows with the smaller side of the drawn area, measured in these.
    static constexpr double kReferenceSide = 400;

    static std::shared_ptr<RQMessagePopOverBackgroundButton> create(const platform::Rect& frame);
    explicit RQMessagePopOverBackgroundButton(const platform::Rect& frame);

    // The end radius of the shade over `area`: its width times the smaller of its sides over 400.
    static double shadeRadius(const platform::Rect& area);

    void draw(platform::Context&, const platform::Rect& rect) override;
};

} // namespace rider
