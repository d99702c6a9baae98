#pragma once

// The bar across the top of a kit screen: the title (or the logo while there is none) in the
// middle, a button on each side with a hairline separating it from the middle, and a background
// of one of two schemas. The screen that owns the bar is usually its delegate and answers the
// button taps. Main thread only.
//
//   auto bar = RQTitleBar::create(platform::Rect(0, 0, 320, RQTitleBar::height()), logo);
//   bar->setTitle("Payment", false);
//   bar->setRightButtonVisible(true);

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class Image;
class ImageView;
class Label;
}

namespace rider {

class RQTitleBar;

// Both optional: a delegate that does not override one ignores that button.
class RQTitleBarDelegate {
public:
    virtual ~RQTitleBarDelegate() = default;
    virtual void leftTitleBarButtonTouchUpInside(RQTitleBar&) { }
    virtual void rightTitleBarButtonTouchUpInside(RQTitleBar&) { }
};

class RQTitleBar : public platform::View {
public:
    // The bar's height: the 44 points of its content below the 20 of the status bar.
    static double height();
    static constexpr int kBackgroundSchemaPicture = 0;
    static constexpr int kBackgroundSchemaWhite = 1;

    static std::shared_ptr<RQTitleBar> create(
        const platform::Rect& frame, std::shared_ptr<const platform::Image> logoImage);
    RQTitleBar(const platform::Rect& frame, std::shared_ptr<const platform::Image> logoImage);

    const std::string& title() const { return m_title; }
    void setTitle(const std::string& title, bool animated);

    int backgroundSchema() const { return m_backgroundSchema; }
    void setBackgroundSchema(int);

    // Alpha 1 or 0 for that side's button and its separator.
    void setLeftButtonVisible(bool);
    void setRightButtonVisible(bool);
    std::shared_ptr<platform::Button> leftButton() const { return m_leftButton.lock(); }
    std::shared_ptr<platform::Button> rightButton() const { return m_rightButton.lock(); }

    std::weak_ptr<RQTitleBarDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQTitleBarDelegate> d) { m_delegate = std::move(d); }

    void layoutSubviews() override;

private:
    void buildSubviews();
    void leftTapped();
    void rightTapped();

    std::string m_title;
    int m_backgroundSchema { kBackgroundSchemaPicture };
    std::weak_ptr<RQTitleBarDelegate> m_delegate;
    std::shared_ptr<platform::Label> m_titleLabel;
    std::shared_ptr<platform::ImageView> m_logoView;
    std::shared_ptr<platform::View> m_leftSeparator;
    std::shared_ptr<platform::View> m_rightSeparator;
    // The bar's subviews keep the buttons.
    std::weak_ptr<platform::Button> m_leftButton;
    std::weak_ptr<platform::Button> m_rightButton;
};

} // namespace rider
