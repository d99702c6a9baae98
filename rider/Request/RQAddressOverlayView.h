#pragma once

// The address panel laid over the top of the map, under the title bar: a white rounded container
// with the pickup row and the destination row, a hairline between them, and a grey gradient
// behind the pickup row while a ride is requested. One display mode per screen state decides
// which rows show, how, with which accessory buttons, and which rows take taps; a new mode
// animates the rows into place. Touches outside the rows reach the map below. Main thread only.
//
//   auto overlay = rider::RQAddressOverlayView::create({ 0, 64, 375, 120 });
//   overlay->setDelegate(screen);
//   overlay->setPickupLocation(geocodedPin, true);       // the pickup row shows its name
//   overlay->setMode(rider::RQAddressOverlayView::kModeDispatching, true);
//   mapInsets.top = titleBarHeight + 80 + overlay->contentHeight();
//
// Modes:
//   0 looking (also after creation and after leaving confirmation)
//   1 waiting for pickup, as a fare-split participant who did not start the split
//   2 confirming with an optional destination, none set
//   3 confirming with a required destination, the new confirmation, or a destination set
//   4 dispatching
//   5 waiting for pickup, otherwise
//   6 on trip
//   7 on trip, as such a fare-split participant

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class GradientLayer;
} // namespace platform

namespace rider {

class RQAddressCell;
class RQAddressOverlayView;
class RQLocation;

// Every operation is optional.
class RQAddressOverlayViewDelegate {
public:
    virtual ~RQAddressOverlayViewDelegate() = default;
    // The pickup row.
    virtual void addressOverlayViewDidTapPickupLocation(RQAddressOverlayView&) { }
    // The destination row, or the pickup row's add-destination button.
    virtual void addressOverlayViewDidTapDropoffLocation(RQAddressOverlayView&) { }
    // The destination row's delete button.
    virtual void addressOverlayViewDidClearDropoffLocation(RQAddressOverlayView&) { }
};

class RQAddressOverlayView : public platform::View {
public:
    static constexpr int kModeLooking = 0;
    static constexpr int kModeWaitingForPickupAsSplitParticipant = 1;
    static constexpr int kModeConfirmingOptionalDestination = 2;
    static constexpr int kModeConfirmingWithDestination = 3;
    static constexpr int kModeDispatching = 4;
    static constexpr int kModeWaitingForPickup = 5;
    static constexpr int kModeOnTrip = 6;
    static constexpr int kModeOnTripAsSplitParticipant = 7;

    static constexpr double kHeight = 120;
    static constexpr double kContainerInset = 10;
    static constexpr const char* kPickupAccessibilityIdentifier = "address overlay pickup";
    static constexpr const char* kDropoffAccessibilityIdentifier = "address overlay destination";
    static constexpr const char* kAddDestinationAccessibilityIdentifier = "address overlay add destination";
    static constexpr const char* kClearDestinationAccessibilityIdentifier = "address overlay clear destination";

    // Built in mode 0, without animation.
    static std::shared_ptr<RQAddressOverlayView> create(const platform::Rect& frame);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQAddressOverlayView(Passkey, const platform::Rect& frame);
    ~RQAddressOverlayView() override;

    std::shared_ptr<RQAddressOverlayViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQAddressOverlayViewDelegate> delegate) { m_delegate = std::move(delegate); }

    int mode() const { return m_mode; }
    void setMode(int mode, bool animated);

    // The height the rows take: what the screen keeps clear of the map's centre.
    double contentHeight() const;
    // The space above the rows: none while waiting for pickup.
    double topMargin() const;

    // None: the row follows the pin ("go to pin").
    const std::shared_ptr<RQLocation>& pickupLocation() const { return m_pickupLocation; }
    void setPickupLocation(std::shared_ptr<RQLocation>, bool animated);
    void setPickupLocationGoToPin(bool animated) { setPickupLocation(nullptr, animated); }

    // Setting or clearing the destination re-applies the current mode.
    const std::shared_ptr<RQLocation>& dropoffLocation() const { return m_dropoffLocation; }
    void setDropoffLocation(std::shared_ptr<RQLocation>, bool animated);
    bool dropoffLocationIsLoading() const { return m_dropoffLocationIsLoading; }
    void setDropoffLocationIsLoading(bool loading, bool animated);

    bool isDestinationRequired() const;
    void setDestinationRequired(bool);
    void resetDropoffLocationLabelToDefault();
    void setDropoffLocationLabelColor(const platform::Color&);
    void setDropoffLocationLabelText(const std::string&);
    void shakeDropoffLocationLabel();
    void setDestinationDefaultPromptOverride(std::optional<std::string>);

    const std::shared_ptr<platform::View>& containerView() const { return m_containerView; }
    const std::shared_ptr<platform::GradientLayer>& lockedGradientBackground() const { return m_lockedGradientBackground; }
    const std::shared_ptr<RQAddressCell>& pickupAddressCell() const { return m_pickupAddressCell; }
    const std::shared_ptr<platform::View>& centerDivider() const { return m_centerDivider; }
    const std::shared_ptr<RQAddressCell>& dropoffAddressCell() const { return m_dropoffAddressCell; }
    // Whether the pickup row floats over the gradient, outside the container (modes 4 and 5).
    bool isPickupRowLocked() const;

    // The given width, 120 points high.
    platform::Size sizeThatFits(platform::Size) const override;
    // Touches on the overlay itself, outside the rows, fall through to the map.
    std::shared_ptr<platform::View> hitTest(platform::Point, const platform::Event*) override;
    void layoutSubviews() override;

private:
    void buildParts();
    void configureRows(int mode, bool animated);
    void moveDropoffRow(bool shown, bool animated);
    void setPickupRowHidden(bool hidden, bool animated);
    void lockPickupRow(bool animated);
    void releasePickupRow(bool animated);
    void relayout();
    void pickupTapped();
    void dropoffTapped();
    void dropoffCleared();

    std::weak_ptr<RQAddressOverlayViewDelegate> m_delegate;
    std::shared_ptr<RQLocation> m_pickupLocation;
    std::shared_ptr<RQLocation> m_dropoffLocation;
    int m_mode { -1 };
    bool m_dropoffLocationIsLoading { false };
    std::shared_ptr<platform::View> m_containerView;
    std::shared_ptr<platform::GradientLayer> m_lockedGradientBackground;
    std::shared_ptr<RQAddressCell> m_pickupAddressCell;
    std::shared_ptr<platform::View> m_centerDivider;
    std::shared_ptr<RQAddressCell> m_dropoffAddressCell;
    // Where the rows stand: the container's top in the overlay, the destination row's top in
    // the container, and the locked pickup row's top in the overlay.
    struct Offsets {
        double containerTop { kContainerInset };
        double dropoffTop { 0 };
        double pickupTop { kContainerInset };
    } m_offsets;
};

} // namespace rider
