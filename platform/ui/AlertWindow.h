#pragma once

// The window above all others in which alert views and action sheets show, one at a time: the
// panel shown last is on top and those under it wait, hidden, until it goes. The window is the
// key window while it shows a panel, so typed text reaches the panel's fields, and hands the key
// back when its last panel goes. Main thread only.

#include <memory>
#include <vector>

namespace platform {

class View;
class Window;

class AlertWindow final {
public:
    AlertWindow() = delete;

    // Puts `panel` on top, filling the window, and shows the window.
    static void present(const std::shared_ptr<View>& panel);
    // Takes `panel` away; the one under it shows again.
    static void dismiss(const View& panel);
    // The panel on top; none when no panel shows.
    static std::shared_ptr<View> topPanel();
    // Bottom to top.
    static std::vector<std::shared_ptr<View>> panels();
    // The window while one exists.
    static std::shared_ptr<Window> window();
};

} // namespace platform
