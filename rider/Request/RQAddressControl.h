#pragma once

// One tappable address field of the address entry bar: the pickup field or the destination field.
// A coloured dot or a search picture on the left, the address (or a placeholder or a prompt) in
// the middle and an accessory button on the right (add a destination on the pickup field, delete it
// on the destination field). The owner sets its entry type, display type (0 to 4), display state
// (0 normal, 1 loading, 2 a required destination is missing) and place; the field chooses its
// texts, colours, decorations and which of its alternative constraints hold, follows the place's
// display name, and reports taps as an ordinary control. A new place, or a new name of its place,
// is also reported as a value change, so that the bar can fit its rows. Main thread only.
//
//   auto pickup = RQAddressControl::create({ 0, 0, 300, RQAddressControl::kRowHeight });
//   pickup->setEntryType(0);
//   pickup->setDisplayType(2);
//   pickup->addTarget(this, &Bar::pickupTapped, platform::ControlEvent::TouchUpInside);

#include "platform/graphics/Color.h"
#include "platform/model/PropertyObserver.h"
#include "platform/ui/Control.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
} // namespace platform

namespace rider {

class RQLocation;
class RQStylizedView;

class RQAddressControl : public platform::Control, private platform::PropertyObserver {
public:
    static constexpr double kRowHeight = 50;

    static std::shared_ptr<RQAddressControl> create(const platform::Rect& frame = {});
    struct Passkey {
        explicit Passkey() = default;
    };
    RQAddressControl(Passkey, const platform::Rect& frame);
    ~RQAddressControl() override;

    // 0 the pickup field, any other value the destination field.
    int entryType() const { return m_entryType; }
    void setEntryType(int);
    // Layout variant 0 to 4: which decorations show and which constraints place the address.
    int displayType() const { return m_displayType; }
    void setDisplayType(int);
    int displayState() const { return m_displayState; }
    // State 2 set with animation shakes the address.
    void setDisplayState(int state, bool animated);
    bool isBackgroundHidden() const { return m_backgroundHidden; }
    void setBackgroundHidden(bool);
    bool isEntryRequired() const { return m_entryRequired; }
    void setEntryRequired(bool);
    bool shouldHideAccessoryButton() const { return m_hideAccessoryButton; }
    void setHideAccessoryButton(bool);
    // The owner's placeholder, else `defaultAddressPlaceholderText`.
    std::string addressPlaceholderText() const;
    void setAddressPlaceholderText(std::optional<std::string>);
    std::string defaultAddressPlaceholderText() const;
    // The place shown; its display name is followed.
    const std::shared_ptr<RQLocation>& location() const { return m_location; }
    void setLocation(std::shared_ptr<RQLocation>, bool animated);
    // The place's name as last taken from it.
    const std::optional<std::string>& addressText() const { return m_addressText; }
    platform::Color addressLabelTextColor() const;
    // The text the address label shows, or is fading to.
    const std::string& displayedText() const { return m_displayedText; }
    // Whether that text is the placeholder.
    bool showsPlaceholderText() const;

    void shakeLabel();

    const std::shared_ptr<platform::Label>& addressLabel() const { return m_addressLabel; }
    const std::shared_ptr<platform::Label>& promptLabel() const { return m_promptLabel; }
    const std::shared_ptr<platform::Button>& accessoryButton() const { return m_accessoryButton; }
    const std::shared_ptr<platform::ImageView>& searchImageView() const { return m_searchImageView; }
    const std::shared_ptr<RQStylizedView>& dotView() const { return m_dotView; }
    const std::shared_ptr<platform::View>& dotConnector() const { return m_dotConnector; }
    // The address label's alternative constraints, for the tests of what each display type holds.
    const std::shared_ptr<platform::LayoutConstraint>& addressLabelVerticalCenterConstraint() const { return m_verticalCenter; }
    const std::shared_ptr<platform::LayoutConstraint>& addressLabelNotCenteredTopConstraint() const { return m_notCenteredTop; }
    const std::shared_ptr<platform::LayoutConstraint>& addressLabelHorizontalCenterConstraint() const { return m_horizontalCenter; }
    const std::shared_ptr<platform::LayoutConstraint>& addressLabelLeadingAnchorConstraint() const { return m_leadingAnchor; }
    const std::shared_ptr<platform::LayoutConstraint>& addressLabelAccessoryButtonTrailingConstraint() const
    {
        return m_accessoryTrailing;
    }
    const std::shared_ptr<platform::LayoutConstraint>& addressLabelNoAccessoryButtonTrailingConstraint() const
    {
        return m_noAccessoryTrailing;
    }

    void setEnabled(bool) override;
    void setHighlighted(bool) override;
    platform::Size intrinsicContentSize() const override;
    void updateConstraints() override;
    void layoutSubviews() override;

private:
    void buildParts();
    void updateAddressText(bool animated);
    void updateAccessoryButton();
    bool shouldShowAccessoryButton() const;
    platform::Color backgroundColorForControlState() const;
    void observeValueForKey(platform::Model&, std::string_view, platform::PropertyChange) override { }
    void observeValueForDependentKey(platform::Model&, std::string_view key, platform::PropertyChange) override;

    int m_entryType { 0 };
    int m_displayType { 0 };
    int m_displayState { 0 };
    bool m_backgroundHidden { false };
    bool m_entryRequired { false };
    bool m_hideAccessoryButton { false };
    std::optional<std::string> m_addressPlaceholderText;
    std::shared_ptr<RQLocation> m_location;
    std::optional<std::string> m_addressText;
    std::string m_displayedText;

    std::shared_ptr<platform::ImageView> m_searchImageView;
    std::shared_ptr<RQStylizedView> m_dotView;
    std::shared_ptr<platform::View> m_dotConnector;
    std::shared_ptr<platform::Label> m_promptLabel;
    std::shared_ptr<platform::Label> m_addressLabel;
    std::shared_ptr<platform::Button> m_accessoryButton;
    std::shared_ptr<platform::LayoutConstraint> m_dotConnectorWidthConstraint;
    std::shared_ptr<platform::LayoutConstraint> m_connectorToTop;
    std::shared_ptr<platform::LayoutConstraint> m_connectorToBottom;
    std::shared_ptr<platform::LayoutConstraint> m_noAccessoryTrailing;
    std::shared_ptr<platform::LayoutConstraint> m_accessoryTrailing;
    std::shared_ptr<platform::LayoutConstraint> m_verticalCenter;
    std::shared_ptr<platform::LayoutConstraint> m_notCenteredTop;
    std::shared_ptr<platform::LayoutConstraint> m_horizontalCenter;
    std::shared_ptr<platform::LayoutConstraint> m_leadingInset;
    std::shared_ptr<platform::LayoutConstraint> m_leadingAnchor;
    platform::PropertyObservation m_locationObservation; // Last member: removed before the rest goes.
};

} // namespace rider
