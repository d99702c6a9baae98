#pragma once

// A dialog that slides up from below its host into its resting place while a backdrop fades in
// over the screen, and slides back down while the backdrop fades out. The dialog is two views
// moved together: one that casts the shadow and the dialog itself, which clips its content.
// Main thread only.
//
//   m_slide = { backdrop, shadowView, dialogView, restingFrame };
//   m_slide.placeBelow(bounds().size.height);
//   m_slide.slideIn(300ms);
//   ...
//   m_slide.slideOut(bounds().size.height, 300ms, [](bool) { /* tell the host */ });

#include "platform/foundation/Clock.h"
#include "platform/graphics/Geometry.h"

#include <functional>
#include <memory>

namespace platform {
class View;
}

namespace rider {

struct RQSlideUpDialog {
    std::shared_ptr<platform::View> backdrop;
    std::shared_ptr<platform::View> shadowView;
    std::shared_ptr<platform::View> dialogView;
    // Where the shadow view and the dialog rest, in the host's coordinates.
    platform::Rect restingFrame;

    // The shadow view and the dialog `dy` below their resting place (0: at rest).
    void place(double dy) const;
    // Shows the dialog just below a host `hostHeight` tall, the backdrop shown but transparent:
    // where slideIn() starts from.
    void placeBelow(double hostHeight) const;
    // Into the resting place, eased out, the backdrop fading in.
    void slideIn(platform::Duration, std::function<void(bool)> completion = {}) const;
    // Back below the host, eased out, the backdrop fading out.
    void slideOut(double hostHeight, platform::Duration, std::function<void(bool)> completion = {}) const;
};

} // namespace rider
