#pragma once

// The kit's on/off switch, drawn from pictures: a rounded track whose blue "on" part shows up to
// the middle of a round handle, a caption on each side of the handle, and a delegate that may
// refuse a change the user asks for. The handle follows a dragging finger and springs to the
// nearer end when it lifts; a tap flips the state. Only changes made by the user send
// ValueChanged. Always 23 points high inside its frame and as wide as its longer caption plus
// room for the handle. Main thread only.
//
//   auto credits = rider::RQSwitch::create({ 240, 12, 0, 31 });
//   credits->setOnText("ON");
//   credits->setDelegate(weak_from_this());      // may veto the change
//   credits->addTarget(this, &Screen::creditsToggled, platform::ControlEvent::ValueChanged);

#include "platform/ui/Control.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class ImageView;
class Label;
} // namespace platform

namespace rider {

class RQSwitch;

class RQSwitchDelegate {
public:
    virtual ~RQSwitchDelegate() = default;
    // Asked before a change by the user takes effect (also when the wanted state is the current
    // one); false keeps the current state. nullopt: not answered, the wanted state is taken.
    virtual std::optional<bool> useCreditsSwitchShouldToggleCreditsOn(RQSwitch&, bool /*on*/)
    {
        return std::nullopt;
    }
};

class RQSwitch : public platform::Control {
public:
    // The track's height, centred vertically in the frame.
    static constexpr double kTrackHeight = 23;

    // The frame's width is replaced: the switch sizes itself to its captions.
    static std::shared_ptr<RQSwitch> create(const platform::Rect& frame);
    // Through create(): the parts need the switch to be shared first.
    struct Passkey {
        explicit Passkey() = default;
    };
    RQSwitch(Passkey, const platform::Rect& frame);
    ~RQSwitch() override;

    bool isOn() const { return m_on; }
    // Neither sends control events.
    void setOn(bool on) { setOn(on, false); }
    void setOn(bool on, bool animated);

    // The captions; setting one resizes the switch (keeping its right edge).
    std::string onText() const;
    void setOnText(std::string);
    std::string offText() const;
    void setOffText(std::string);

    std::shared_ptr<RQSwitchDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQSwitchDelegate> delegate) { m_delegate = std::move(delegate); }

    // Resizes to the captions and keeps the right edge where it was; hides View::sizeToFit.
    void sizeToFit();

    // The handle's frame in the switch's track, for layout checks.
    platform::Rect handleFrame() const;
    // The width of the blue part of the track.
    double onBackgroundWidth() const;

    // View
    platform::Size sizeThatFits(platform::Size) const override;
    void layoutSubviews() override;

protected:
    // Control
    bool beginTracking(const platform::Touch&, const platform::Event&) override;
    bool continueTracking(const platform::Touch&, const platform::Event&) override;
    void endTracking(const platform::Touch*, const platform::Event*) override;
    void cancelTracking(const platform::Event*) override;

private:
    void buildParts(double switchHeight);
    void touchFinished();
    void setFractionOn(double fraction, bool animated);

    bool m_on { false };
    std::weak_ptr<RQSwitchDelegate> m_delegate;
    bool m_wasDragging { false };
    float m_dragStartX { 0 };

    std::shared_ptr<platform::View> m_containerView;
    std::shared_ptr<platform::View> m_offBackgroundContainerView;
    std::shared_ptr<platform::ImageView> m_offBackgroundImageView;
    std::shared_ptr<platform::View> m_onBackgroundContainerView;
    std::shared_ptr<platform::ImageView> m_onBackgroundImageView;
    std::shared_ptr<platform::View> m_handleView;
    std::shared_ptr<platform::ImageView> m_handleImageView;
    std::shared_ptr<platform::View> m_offLabelContainerView;
    std::shared_ptr<platform::Label> m_offLabel;
    std::shared_ptr<platform::View> m_onLabelContainerView;
    std::shared_ptr<platform::Label> m_onLabel;
};

} // namespace rider
