#pragma once

// The status bar's state in one place: screens and the window say whether the bar shows and which
// style it has, a passing overlay lays a temporary style over that base style, and the controller
// applies the result to the platform's bar. For screenshots an employee switch ("fake-status-bar"
// in the rider's own settings) replaces the real bar with a picture in a window of its own, so the
// real one stays hidden and the picture shows or hides in its place. The first use hides the real
// bar until a screen asks for it. A second temporary style replaces the first; there is no stack.
// Main thread only.
//
//   RQStatusBarController::sharedInstance()->setStatusBarHidden(false, platform::StatusBarAnimation::Fade);
//   RQStatusBarController::sharedInstance()->setTemporaryStatusBarStyle(platform::StatusBarStyle::LightContent, true);

#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/StatusBar.h"
#include "rider/Models/RQSingleton.h"

#include <memory>

namespace platform {
class Image;
class ImageView;
class Window;
}

namespace rider {

class RQStatusBarController final : public platform::Object, public RQSingleton<RQStatusBarController> {
public:
    RQStatusBarController();
    ~RQStatusBarController() override;

    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden) { setStatusBarHidden(hidden, platform::StatusBarAnimation::None); }
    void setStatusBarHidden(bool, platform::StatusBarAnimation);

    // The base style.
    platform::StatusBarStyle statusBarStyle() const { return m_statusBarStyle; }
    void setStatusBarStyle(platform::StatusBarStyle style) { setStatusBarStyle(style, false); }
    void setStatusBarStyle(platform::StatusBarStyle, bool animated);
    void setTemporaryStatusBarStyle(platform::StatusBarStyle, bool animated);
    void removeTemporaryStatusBarStyleAnimated(bool animated);
    // The temporary style while one is laid over the base style, else the base style.
    platform::StatusBarStyle effectiveStatusBarStyle() const;

    // The fake window's frame while the fake bar is on, else the platform bar's.
    platform::Rect statusBarFrame() const;

    bool fakeStatusBarEnabled() const;
    void setFakeStatusBarEnabled(bool);

    static std::shared_ptr<platform::Image> blackFakeStatusBarImage();
    static std::shared_ptr<platform::Image> whiteFakeStatusBarImage();

    // The window of the fake bar, none until first needed.
    const std::shared_ptr<platform::Window>& fakeScreenshotWindow() const { return m_fakeScreenshotWindow; }

private:
    void updateStatusBarStyleAnimated(bool animated);
    void makeFakeWindowIfNeeded();

    bool m_statusBarHidden { true };
    platform::StatusBarStyle m_statusBarStyle { platform::StatusBarStyle::Default };
    platform::StatusBarStyle m_temporaryStatusBarStyle { platform::StatusBarStyle::Default };
    bool m_temporaryStatusBarStyleActive { false };
    std::shared_ptr<platform::Window> m_fakeScreenshotWindow;
    std::shared_ptr<platform::ImageView> m_blackFakeStatusBarView;
    std::shared_ptr<platform::ImageView> m_whiteFakeStatusBarView;
};

} // namespace rider
