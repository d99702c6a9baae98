/*
 * Combines the hidden flag, the base or temporary style and the stored fake-bar switch into what
 * shows at the top of the screen. The style setters store their value and go through
 * updateStatusBarStyleAnimated(), which ends in setStatusBarHidden(); that method reads the switch
 * and picks the platform bar or the picture window. The window is made there when first needed and
 * kept after the switch goes off, so its existence alone does not mean that the fake bar is on.
 */
#include "rider/UI/RQStatusBarController.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQUserDefaultsRiderSeam.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace rider {

namespace {

constexpr const char* kFakeStatusBarKey = "fake-status-bar";

} // namespace

RQStatusBarController::RQStatusBarController()
{
    updateStatusBarStyleAnimated(false);
}

RQStatusBarController::~RQStatusBarController()
{
    if (m_fakeScreenshotWindow)
        m_fakeScreenshotWindow->setHidden(true);
}

void RQStatusBarController::setStatusBarHidden(bool hidden, platform::StatusBarAnimation animation)
{
    m_statusBarHidden = hidden;
    auto& bar = platform::StatusBar::shared();
    if (fakeStatusBarEnabled()) {
        // Making the window leaves it visible, so the requested state has to be set after this
        // call.
        makeFakeWindowIfNeeded();
        m_fakeScreenshotWindow->setHidden(hidden);
        // The real bar is hidden even when `hidden` is false, because the picture stands in its
        // place; `animation` plays no part on this path.
        bar.setHidden(true, platform::StatusBarAnimation::None);
    } else {
        // Made only once an employee turns the fake bar on: its pictures are not decoded at start.
        if (m_fakeScreenshotWindow)
            m_fakeScreenshotWindow->setHidden(true);
        bar.setHidden(hidden, animation);
    }
}

void RQStatusBarController::setStatusBarStyle(platform::StatusBarStyle style, bool animated)
{
    m_statusBarStyle = style;
    updateStatusBarStyleAnimated(animated);
}

void RQStatusBarController::setTemporaryStatusBarStyle(platform::StatusBarStyle style, bool animated)
{
    m_temporaryStatusBarStyle = style;
    m_temporaryStatusBarStyleActive = true;
    updateStatusBarStyleAnimated(animated);
}

void RQStatusBarController::removeTemporaryStatusBarStyleAnimated(bool animated)
{
    m_temporaryStatusBarStyleActive = false;
    updateStatusBarStyleAnimated(animated);
}

platform::StatusBarStyle RQStatusBarController::effectiveStatusBarStyle() const
{
    return m_temporaryStatusBarStyleActive ? m_temporaryStatusBarStyle : m_statusBarStyle;
}

void RQStatusBarController::updateStatusBarStyleAnimated(bool animated)
{
    const auto style = effectiveStatusBarStyle();
    if (m_fakeScreenshotWindow) {
        // Before the window exists there are no pictures to switch; makeFakeWindowIfNeeded() then
        // picks the right one itself.
        m_blackFakeStatusBarView->setHidden(style != platform::StatusBarStyle::Default);
        m_whiteFakeStatusBarView->setHidden(style != platform::StatusBarStyle::LightContent);
    }
    platform::StatusBar::shared().setStyle(style, animated ? platform::Animated::Yes : platform::Animated::No);
    // Passes the stored flag again so that the switch is read anew: a style change also takes up a
    // fake bar turned on or off since the last call.
    setStatusBarHidden(m_statusBarHidden, platform::StatusBarAnimation::None);
}

platform::Rect RQStatusBarController::statusBarFrame() const
{
    // The window outlives a switched-off fake bar, and an enabled one may have no window yet; both
    // cases fall back to the platform bar's frame.
    if (m_fakeScreenshotWindow && fakeStatusBarEnabled())
        return m_fakeScreenshotWindow->frame();
    return platform::StatusBar::shared().frame();
}

bool RQStatusBarController::fakeStatusBarEnabled() const
{
    const auto& read = RQUserDefaultsRiderSeam::shared().objectForKey;
    // A missing read hook, a missing value and one that is no boolean all count as off.
    auto value = read ? read(kFakeStatusBarKey) : std::nullopt;
    return value && platform::jsonBool(*value).value_or(false);
}

// Stores the switch without touching either bar; the swap comes with the next setStatusBarHidden()
// or style change, which reads it.
void RQStatusBarController::setFakeStatusBarEnabled(bool enabled)
{
    auto& defaults = RQUserDefaultsRiderSeam::shared();
    if (defaults.setObjectForKey)
        defaults.setObjectForKey(platform::Json(enabled), kFakeStatusBarKey);
    if (defaults.synchronize)
        defaults.synchronize();
}

std::shared_ptr<platform::Image> RQStatusBarController::blackFakeStatusBarImage()
{
    return platform::Image::named("fake_status_bar_black");
}

std::shared_ptr<platform::Image> RQStatusBarController::whiteFakeStatusBarImage()
{
    return platform::Image::named("fake_status_bar_white");
}

void RQStatusBarController::makeFakeWindowIfNeeded()
{
    if (m_fakeScreenshotWindow)
        return;
    auto key = platform::Window::keyWindow();
    const double width = key ? key->bounds().width() : platform::Screen::main().bounds().width();
    m_fakeScreenshotWindow = platform::Window::create(platform::Rect(0, 0, width, platform::StatusBar::kHeight));
    m_fakeScreenshotWindow->setWindowLevel(platform::Window::kLevelStatusBar + 1);
    m_fakeScreenshotWindow->setBackgroundColor(RQColor::clearColor());
    m_fakeScreenshotWindow->setUserInteractionEnabled(false);

    m_blackFakeStatusBarView = platform::ImageView::create(blackFakeStatusBarImage());
    m_whiteFakeStatusBarView = platform::ImageView::create(whiteFakeStatusBarImage());
    for (const auto& picture : { m_blackFakeStatusBarView, m_whiteFakeStatusBarView }) {
        picture->setFrame(m_fakeScreenshotWindow->bounds());
        picture->setAutoresizingMask(
            platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
        m_fakeScreenshotWindow->addSubview(picture);
    }
    // Goes by the effective style, so a window first made while a temporary style is active opens
    // with that style's picture.
    const bool light = effectiveStatusBarStyle() == platform::StatusBarStyle::LightContent;
    m_blackFakeStatusBarView->setHidden(light);
    m_whiteFakeStatusBarView->setHidden(!light);
    m_fakeScreenshotWindow->setHidden(false);
}

} // namespace rider
