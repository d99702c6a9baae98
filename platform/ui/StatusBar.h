#pragma once

// The status bar across the top of the screen: its style and whether it shows. Two ways decide
// them, as on the phone: the application asks directly (setHidden, setStyle), or, with
// view-controller-based appearance switched on, the controller on screen says what it prefers and
// setNeedsStatusBarAppearanceUpdate() applies it. Our application drives the bar itself, so the
// direct way is the default. Main thread only.
//
//   platform::StatusBar::shared().setHidden(true, platform::StatusBarAnimation::Fade);
//   platform::StatusBar::shared().setStyle(platform::StatusBarStyle::LightContent, platform::Animated::Yes);

#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Animation.h"

#include <memory>

namespace platform {

class ViewController;

enum class StatusBarStyle { Default = 0, LightContent = 1 };
enum class StatusBarAnimation { None = 0, Fade = 1, Slide = 2 };

class StatusBar final : public Object {
public:
    static constexpr double kHeight = 20;

    // The one status bar (a shared instance: tests start with a shown bar of the default style).
    static StatusBar& shared();

    StatusBarStyle style() const { return m_style; }
    bool isHidden() const { return m_hidden; }
    // How the last change of visibility was asked to animate, for a host that draws the bar.
    StatusBarAnimation lastAnimation() const { return m_lastAnimation; }

    // Direct requests; ignored (and logged) while the view controllers decide.
    void setStyle(StatusBarStyle, Animated = Animated::No);
    void setHidden(bool, StatusBarAnimation = StatusBarAnimation::None);

    // The bar's frame in screen coordinates; empty while hidden.
    Rect frame() const;

    bool isViewControllerBasedAppearance() const { return m_viewControllerBased; }
    void setViewControllerBasedAppearance(bool);

    // The controller whose preferences count: the key window's root, then whatever it presents,
    // then the children it names for the style and for the visibility. Applies them when the
    // view controllers decide; does nothing otherwise.
    void updateFromViewControllers();
    static std::shared_ptr<ViewController> controllerForStyle();
    static std::shared_ptr<ViewController> controllerForHidden();

private:
    void apply(StatusBarStyle, bool hidden, StatusBarAnimation);

    StatusBarStyle m_style { StatusBarStyle::Default };
    bool m_hidden { false };
    StatusBarAnimation m_lastAnimation { StatusBarAnimation::None };
    bool m_viewControllerBased { false };
};

} // namespace platform
