#pragma once

// What a person would see of the application, as lines of text for a host without a display: one
// line when the root container shows another screen ("screen RQSplashViewController"), and one
// for each screen that comes up over it or goes away again, in order: presented screens (a
// receipt), alerts with their title, the network connection error view and the window's network
// banner with its text ("presented RQAlertController \"No cars\"", "dismissed RQAlertController
// \"No cars\"", "presented RQErrorView \"No network connection\""). A screen in a
// navigation stack is named by the screen on top. Each look() writes what changed since the last
// one. Main thread only.
//
//   tavo::app::ScreenWatch watch([](const std::string& line) { std::puts(line.c_str()); });
//   watch.look();     // "screen RQSplashViewController"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ViewController;
}

namespace tavo::app {

class ScreenWatch final {
public:
    using Write = std::function<void(const std::string& line)>;

    explicit ScreenWatch(Write write);

    void look();

    // The class name of the screen, without its namespace; of the top screen for a navigation
    // stack.
    static std::string screenName(const platform::ViewController&);

private:
    struct Shown {
        std::weak_ptr<const void> identity;
        std::string name;
        bool operator==(const Shown&) const;
    };
    // The root screen first, then everything over it, bottom up.
    static std::vector<Shown> shownNow();

    Write m_write;
    std::vector<Shown> m_shown;
};

} // namespace tavo::app
