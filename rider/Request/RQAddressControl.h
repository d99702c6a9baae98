#pragma once

// One row of the pickup-and-destination bar: the place's name (or a placeholder) with an accessory
// button on the right and, on the destination row, a clear button. The address entry decides how
// it looks through its entry type, display type and flags; the row reports a new place, and a new
// name of its place, as a value change. Main thread only.
//
//   auto pickup = RQAddressControl::create({ 0, 0, 300, RQAddressControl::kRowHeight });
//   pickup->setEntryType(0);
//   pickup->addTarget(this, &Bar::pickupTapped, platform::ControlEvent::TouchUpInside);

#include "platform/model/PropertyObserver.h"
#include "platform/ui/Control.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class Label;
} // namespace platform

namespace rider {

class RQLocation;

class RQAddressControl : public platform::Control, private platform::PropertyObserver {
public:
    static constexpr double kRowHeight = 44;

    static std::shared_ptr<RQAddressControl> create(const platform::Rect& frame);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQAddressControl(Passkey, const platform::Rect& frame);
    ~RQAddressControl() override;

    const std::shared_ptr<RQLocation>& location() const { return m_location; }
    void setLocation(std::shared_ptr<RQLocation>, bool animated);
    // 0 pickup, 1 destination.
    int entryType() const { return m_entryType; }
    void setEntryType(int);
    bool entryRequired() const { return m_entryRequired; }
    void setEntryRequired(bool);
    bool hideAccessoryButton() const { return m_hideAccessoryButton; }
    void setHideAccessoryButton(bool);
    // 0 to 4, chosen by the address entry.
    int displayType() const { return m_displayType; }
    void setDisplayType(int);
    int displayState() const { return m_displayState; }
    void setDisplayState(int state, bool animated);
    bool backgroundHidden() const { return m_backgroundHidden; }
    void setBackgroundHidden(bool);
    const std::optional<std::string>& addressPlaceholderText() const { return m_addressPlaceholderText; }
    void setAddressPlaceholderText(std::optional<std::string>);

    const std::shared_ptr<platform::Label>& addressLabel() const { return m_addressLabel; }
    const std::shared_ptr<platform::Button>& accessoryButton() const { return m_accessoryButton; }
    // The destination row's clear button.
    const std::shared_ptr<platform::Button>& cancelButton() const { return m_cancelButton; }

    platform::Size intrinsicContentSize() const override;
    void layoutSubviews() override;

private:
    void buildParts();
    void updateContent();
    void observeValueForKey(platform::Model&, std::string_view, platform::PropertyChange) override { }
    void observeValueForDependentKey(platform::Model&, std::string_view key, platform::PropertyChange) override;

    std::shared_ptr<RQLocation> m_location;
    int m_entryType { 0 };
    bool m_entryRequired { false };
    bool m_hideAccessoryButton { false };
    int m_displayType { 0 };
    int m_displayState { 0 };
    bool m_backgroundHidden { false };
    std::optional<std::string> m_addressPlaceholderText;
    std::shared_ptr<platform::Label> m_addressLabel;
    std::shared_ptr<platform::Button> m_accessoryButton;
    std::shared_ptr<platform::Button> m_cancelButton;
    platform::PropertyObservation m_locationObservation;
};

} // namespace rider
