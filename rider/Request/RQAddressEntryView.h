#pragma once

// The pickup-and-destination bar at the top of the request screen: two address rows stacked in a
// rounded, bordered container. One number, the entry type, decides which rows show, which can be
// tapped, which show their accessory, whether the destination is required and whether the pickup
// is drawn locked (a fixed pickup under the destination). Every change of type, and every new name
// of either row's place, applies the type again with an animation. Main thread only.
//
//   auto entry = RQAddressEntryViewController::create();
//   entry->setDelegate(weak_from_this());
//   entry->setEntryType(4, true, nullptr);
//   entry->setDropoffLocation(destination, true);

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Control;
}

namespace rider {

class RQAddressControl;
class RQLocation;
class RQStylizedView;

// What one entry type makes of the bar; `hasDropoffLocation` is whether the destination row has a
// place. Types below 0 and above 10 behave as type 0.
struct RQAddressEntryTypeLayout {
    unsigned displayOptions { 1 }; // bit 1: pickup row shown; bit 2: destination row shown
    bool pickupEnabled { true };
    bool pickupAndDropoffEntryAllowed { false };
    bool topEdgeInset { true };
    bool dropoffEnabled { false };
    bool dropoffRequired { false };
    bool pickupAccessoryHidden { false };
    bool dropoffAccessoryHidden { false };
    bool viewHidden { false };

    static RQAddressEntryTypeLayout forEntryType(int entryType, bool hasDropoffLocation);
    // Both rows shown and the pickup not tappable: the destination sits above the locked pickup.
    bool lockedStyle() const { return displayOptions == 3 && !pickupEnabled; }
    bool operator==(const RQAddressEntryTypeLayout&) const = default;
};

class RQAddressEntryView : public platform::View {
public:
    static constexpr unsigned kDisplayPickup = 1;
    static constexpr unsigned kDisplayDropoff = 2;

    // Accessibility identifiers of the rows and their buttons, for scripts and screen readers.
    static constexpr const char* kPickupAccessibilityIdentifier = "address entry pickup";
    static constexpr const char* kDropoffAccessibilityIdentifier = "address entry destination";
    static constexpr const char* kAddDestinationAccessibilityIdentifier = "address entry add destination";
    static constexpr const char* kClearDestinationAccessibilityIdentifier = "address entry clear destination";

    static std::shared_ptr<RQAddressEntryView> create(const platform::Rect& frame);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQAddressEntryView(Passkey, const platform::Rect& frame);
    ~RQAddressEntryView() override;

    bool isTopEdgeInset() const { return m_insetTopEdge; }
    int entryType() const { return m_entryType; }
    unsigned displayOptions() const { return m_displayOptions; }
    const platform::EdgeInsets& contentEdgeInsets() const { return m_contentEdgeInsets; }
    double cornerRadius() const { return m_cornerRadius; }
    double borderWidth() const { return m_borderWidth; }

    const std::shared_ptr<RQAddressControl>& pickupAddressControl() const { return m_pickupAddressControl; }
    const std::shared_ptr<RQAddressControl>& dropoffAddressControl() const { return m_dropoffAddressControl; }
    const std::shared_ptr<platform::View>& controlContainerView() const { return m_controlContainerView; }
    const std::shared_ptr<platform::View>& separatorView() const { return m_separatorView; }
    const std::shared_ptr<RQStylizedView>& lockedPickupGradientView() const { return m_lockedPickupGradientView; }

    void setPickupLocation(std::shared_ptr<RQLocation>, bool animated);
    void setDropoffLocation(std::shared_ptr<RQLocation>, bool animated);
    void setEntryType(int entryType, bool animated, std::function<void(bool)> completion);

    // The display type (0-4) a row is given for the display options about to apply.
    int displayTypeForControl(const RQAddressControl&, unsigned displayOptions, bool isEditable,
        bool pickupAndDropoffEntryAllowed) const;

    platform::Size intrinsicContentSize() const override;
    void layoutSubviews() override;

private:
    void buildParts();
    void updateUI(bool animated);
    void placeRows();

    bool m_insetTopEdge { true };
    int m_entryType { 0 };
    double m_cornerRadius { 3 };
    double m_borderWidth { 1 };
    unsigned m_displayOptions { kDisplayPickup };
    platform::EdgeInsets m_contentEdgeInsets { 10, 10, 10, 10 };
    bool m_lockedStyle { false };

    std::shared_ptr<RQStylizedView> m_lockedPickupGradientView;
    std::shared_ptr<platform::View> m_controlContainerView;
    std::shared_ptr<RQAddressControl> m_pickupAddressControl;
    std::shared_ptr<platform::View> m_separatorView;
    std::shared_ptr<RQAddressControl> m_dropoffAddressControl;
};

class RQAddressEntryViewController;

class RQAddressEntryViewControllerDelegate {
public:
    virtual ~RQAddressEntryViewControllerDelegate() = default;
    virtual void addressEntryViewControllerDidSelectPickupLocationControl(RQAddressEntryViewController&, platform::Control&) = 0;
    virtual void addressEntryViewControllerDidSelectDropoffLocationControl(RQAddressEntryViewController&, platform::Control&) = 0;
    virtual void addressEntryViewControllerDidSelectDropoffLocationAccessory(RQAddressEntryViewController&, platform::Control&) = 0;
    virtual void addressEntryViewControllerDidClearDropoffLocationControl(RQAddressEntryViewController&, platform::Control&) = 0;
};

class RQAddressEntryViewController : public platform::ViewController {
public:
    static std::shared_ptr<RQAddressEntryViewController> create();

    std::shared_ptr<RQAddressEntryViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQAddressEntryViewControllerDelegate> d) { m_delegate = std::move(d); }
    std::shared_ptr<RQAddressEntryView> entryView();
    std::shared_ptr<RQAddressControl> pickupAddressControl();
    std::shared_ptr<RQAddressControl> dropoffAddressControl();

    void setEntryType(int entryType, bool animated, std::function<void(bool)> completion);
    void setPickupDisplayState(int state, bool animated);
    void setDropoffDisplayState(int state, bool animated);
    // A place neither the same nor equal to the row's is given to it, and the type applied again.
    void setPickupLocation(std::shared_ptr<RQLocation>, bool animated);
    void setDropoffLocation(std::shared_ptr<RQLocation>, bool animated);
    void setPickupPlaceholderText(std::optional<std::string>);
    void setDropoffPlaceholderText(std::optional<std::string>);

    void loadView() override;

private:
    void setLocation(RQAddressControl&, std::shared_ptr<RQLocation>, bool animated);
    void handlePickupControlTouchUpInside(platform::Control&);
    void handleDropoffControlTouchUpInside(platform::Control&);
    void handlePickupControlAccessoryButtonTouchUpInside(platform::Control&);
    void handleDropoffControlCancelButtonTouchUpInside(platform::Control&);

    std::weak_ptr<RQAddressEntryViewControllerDelegate> m_delegate;
};

} // namespace rider
