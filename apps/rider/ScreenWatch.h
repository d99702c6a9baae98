#pragma once

// What a person would see of the application, as lines of text for a host without a display: one
// line when the root container shows another screen ("screen RQSplashViewController"), and one
// for each screen that comes up over it or goes away again, in order: presented screens (a
// receipt), alerts with their title, the network connection error view and the window's network
// banner with its text ("presented RQAlertController \"No cars\"", "dismissed RQAlertController
// \"No cars\"", "presented RQErrorView \"No network connection\""). A screen in a navigation stack
// is named by the screen on top. What a person reads comes with it: an alert's texts and buttons
// as drawn, after its "presented" line ("alert \"NO CARS\" \"Try again later.\" buttons \"OK\""),
// a flash message's text ("flash \"SUCCESS\""), and the words of the title bar in front when they
// change ("title \"CONFIRMATION\""; a bar showing the logo has none). Each look() writes what
// changed since the last one. Main thread only.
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
namespace rider {
class RQAlertController;
class RQLoadingView;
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
        std::weak_ptr<rider::RQAlertController> alert; // When it is one.
        bool operator==(const Shown&) const;
    };
    // The root screen first, then everything over it, bottom up.
    static std::vector<Shown> shownNow();
    void lookAtScreens();
    void lookAtFlash();
    void lookAtTitle();

    Write m_write;
    std::vector<Shown> m_shown;
    std::weak_ptr<rider::RQLoadingView> m_flash; // The flash written last, while it shows.
    std::string m_flashLine;
    std::string m_title; // The words of the title bar in front; empty for none.
};

} // namespace tavo::app
