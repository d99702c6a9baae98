#pragma once

// The dark strip that the request screen lays over the bottom of the map to offer one in-app
// message: the message's short text in capitals, with a caret pointing right. It only shows the
// text and reports taps; the screen chooses the message, sets mobileMessageID and text, and shows,
// hides and places the strip. Setting the text or laying out again keeps the strip's bottom edge
// where it was and grows it upwards to fit the text. Main thread only.
//
//   auto button = rider::RQMessageMapViewButton::create({ 0, 0, 375, 0 });
//   button->setDelegate(screen);
//   button->setMobileMessageID("spring-offer");
//   button->setText("Ride for less this weekend");   // shown as "RIDE FOR LESS THIS WEEKEND"

#include "platform/ui/Button.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class ImageView;
class Label;
class View;
} // namespace platform

namespace rider {

class RQButton;
class RQMessageMapViewButton;

class RQMessageMapViewButtonDelegate {
public:
    virtual ~RQMessageMapViewButtonDelegate() = default;
    virtual void messageMapViewButtonTouchUpInside(RQMessageMapViewButton&) = 0;
};

class RQMessageMapViewButton final : public platform::Button {
public:
    // The strip's inset from the button's sides, and the label's inset within the strip.
    static constexpr double kStripInset = 10;
    static constexpr double kLabelInset = 10;
    // The caret's distance from the strip's right edge.
    static constexpr double kCaretInset = 10;

    // The height of a button whose text takes one line, as the request screen lays it out.
    static double height();

    static std::shared_ptr<RQMessageMapViewButton> create(const platform::Rect& frame);
    explicit RQMessageMapViewButton(const platform::Rect& frame);
    ~RQMessageMapViewButton() override;

    std::shared_ptr<RQMessageMapViewButtonDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQMessageMapViewButtonDelegate> d) { m_delegate = std::move(d); }
    const std::optional<std::string>& mobileMessageID() const { return m_mobileMessageID; }
    void setMobileMessageID(std::optional<std::string> id) { m_mobileMessageID = std::move(id); }
    // As it was set; the strip shows it in capitals.
    const std::string& text() const { return m_text; }
    void setText(std::string);

    void layoutSubviews() override;

    // The parts, for tests and snapshots.
    const std::shared_ptr<platform::View>& containerView() const { return m_containerView; }
    const std::shared_ptr<platform::View>& touchDownBackgroundView() const { return m_touchDownBackgroundView; }
    const std::shared_ptr<platform::Label>& textLabel() const { return m_textLabel; }
    const std::shared_ptr<platform::ImageView>& arrowImageView() const { return m_arrowImageView; }
    const std::shared_ptr<RQButton>& tapButton() const { return m_tapButton; }

private:
    void build();
    void layOutParts();
    // Fits the height to the label's text, keeping the bottom edge in place.
    void resize();
    void showPressedLook();
    void showNormalLook();
    void tapped();

    std::weak_ptr<RQMessageMapViewButtonDelegate> m_delegate;
    std::optional<std::string> m_mobileMessageID;
    std::string m_text;
    std::shared_ptr<platform::View> m_containerView;
    std::shared_ptr<platform::View> m_touchDownBackgroundView;
    std::shared_ptr<platform::Label> m_textLabel;
    std::shared_ptr<platform::ImageView> m_arrowImageView;
    std::shared_ptr<RQButton> m_tapButton;
    // layoutSubviews resizes, which lays out again.
    bool m_resizing { false };
};

} // namespace rider
