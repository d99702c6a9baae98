#pragma once

namespace rider {

// A root screen that decides whether the status bar shows over it (prefersStatusBarHidden).
// Screens that do not adopt it always get the status bar.
class RQStatusBar {
public:
    virtual ~RQStatusBar() = default;
};

} // namespace rider
