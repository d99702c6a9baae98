#pragma once

// The bar across the top of a kit screen, below the status-bar strip: the title (or the service's
// logo) in the middle, a kit button on each side, a faint line under its bottom edge and one of
// two backgrounds. Screens configure it directly and hear about button taps through
// RQTitleBarDelegate. imitate() copies another bar's buttons and title in one step, for a bar
// standing in front of a screen's own. A double tap on the shown logo posts
// "easter-egg-notification" with the bar as sender. Main thread only.
//
//   auto bar = RQTitleBar::create(platform::Rect(0, 0, 320, 0), RQTheme::sharedInstance()->logoImage());
//   bar->setTitle("Payment", true);
//   bar->leftButton()->setImage(platform::Image::named("back_black"), platform::ControlState::Normal);
//   bar->setLeftButtonVisible(true);

#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Image;
class Label;
}

namespace rider {

class RQButton;
class RQTitleBar;

// Both optional: a delegate that does not override one ignores that button.
class RQTitleBarDelegate {
public:
    virtual ~RQTitleBarDelegate() = default;
    virtual void leftTitleBarButtonTouchUpInside(RQTitleBar&) { }
    virtual void rightTitleBarButtonTouchUpInside(RQTitleBar&) { }
};

inline constexpr const char* kRQEasterEggNotification = "easter-egg-notification";

class RQTitleBar : public platform::View {
public:
    // 64: the 44 points of the bar's content below the 20 of the status-bar strip.
    static double height();
    static double shadowHeight() { return 1; }
    // The kit button style of both buttons.
    static constexpr unsigned kButtonStyle = 15;
    static constexpr int kBackgroundSchemaPicture = 0;
    static constexpr int kBackgroundSchemaWhite = 1;

    // The frame's height is replaced by height(); its width fixes where the parts sit.
    static std::shared_ptr<RQTitleBar> create(const platform::Rect& frame);
    static std::shared_ptr<RQTitleBar> create(
        const platform::Rect& frame, std::shared_ptr<const platform::Image> logoImage);
    RQTitleBar(const platform::Rect& frame, std::shared_ptr<const platform::Image> logoImage);
    ~RQTitleBar() override;

    // Shown, no delegate, both buttons hidden, enabled, untitled and of the bar's style, no
    // title, no logo. The background schema, targets and pictures screens added stay.
    void reset();
    // This bar takes `other`'s button titles, title colours, background pictures, visibility and
    // enabled states, its title and its logo switch, without animation. Nothing for no bar.
    void imitate(const RQTitleBar* other);

    const std::string& title() const { return m_title; }
    // The title changes at once; animated, the old one fades out (0.3 s) before the new one fades
    // in (0.3 s).
    void setTitle(const std::string& title, bool animated);

    bool showTavoLogo() const { return m_showTavoLogo; }
    // Fades the logo in or out over 0.3 s when animated; the title stays as it is.
    void setShowTavoLogo(bool show, bool animated);

    // 0: the picture background, 1: white. Other values are stored and change nothing else.
    int backgroundSchema() const { return m_backgroundSchema; }
    void setBackgroundSchema(int);

    // Visibility is by alpha: a hidden button keeps its frame and gets no touches.
    bool leftButtonVisible() const { return m_leftButtonVisible; }
    void setLeftButtonVisible(bool);
    bool rightButtonVisible() const { return m_rightButtonVisible; }
    void setRightButtonVisible(bool);
    std::shared_ptr<RQButton> leftButton() const { return m_leftButton.lock(); }
    std::shared_ptr<RQButton> rightButton() const { return m_rightButton.lock(); }
    const std::shared_ptr<platform::Label>& titleLabel() const { return m_titleLabel; }

    std::weak_ptr<RQTitleBarDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQTitleBarDelegate> d) { m_delegate = std::move(d); }

    // Layout aligned to the bar leaves out the status-bar strip.
    platform::EdgeInsets alignmentRectInsets() const override;

    // The width the logo, the title and the right button are placed for: the frame's width at
    // creation. A bar stretched later keeps them where they were until a screen lays them out
    // for the width it now shows the bar at.
    double partsWidth() const { return m_partsWidth; }
    void layOutPartsForWidth(double width);

    // The bottom line sits just below the bar, as wide as the bar.
    void layoutSubviews() override;

private:
    void build(std::shared_ptr<const platform::Image> logoImage);
    void leftTapped();
    void rightTapped();
    void logoDoubleTapped();

    std::string m_title;
    bool m_showTavoLogo { false };
    int m_backgroundSchema { kBackgroundSchemaPicture };
    bool m_leftButtonVisible { false };
    bool m_rightButtonVisible { false };
    // Counts title changes, so that a fade-in left over from an older change does not show the
    // title while a newer old title is still fading out.
    std::uint64_t m_titleChanges { 0 };
    std::weak_ptr<RQTitleBarDelegate> m_delegate;
    double m_partsWidth { 0 };
    std::shared_ptr<platform::View> m_bottomLine;
    std::shared_ptr<platform::View> m_logoView;
    std::shared_ptr<platform::Label> m_titleLabel;
    // Shows the old title while it fades out.
    std::shared_ptr<platform::Label> m_fakeTitleLabel;
    // The bar's subviews keep the buttons.
    std::weak_ptr<RQButton> m_leftButton;
    std::weak_ptr<RQButton> m_rightButton;
};

} // namespace rider
