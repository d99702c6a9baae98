#pragma once

// The strip of the product picker on which the rider picks a stop (a group of products): a track
// with one stop per group, a knob that the rider drags or that jumps to a tapped stop, and a label
// above each stop with the group's name and a surge icon. While the knob is dragged, the stop
// nearest to it is the current one and its label rises; releasing snaps the knob onto it. Reports
// each change of stop and each press on the knob to its delegate; each stop's availability follows
// the nearby vehicles of every ping. The number of stops is fixed at creation. Main thread only.
//
//   auto strip = RQVehicleSelectionSliderView::create({ 0, 369, 375, 80 }, groups, false);
//   strip->setDelegate(picker);
//   strip->vehicleSelected(2, 0, true, true, false);   // onto the third stop, at once

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Font.h"
#include "rider/Request/RQVehicleSelectionSliderButton.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ImageView;
class Layer;
} // namespace platform

namespace rider {

class RQVehicleSelectionSliderLabelView;
class RQVehicleSelectionSliderView;
class RQVehicleViewGroup;

class RQVehicleSelectionSliderViewDelegate {
public:
    virtual ~RQVehicleSelectionSliderViewDelegate() = default;
    virtual void vehicleSelectionSliderViewPressAndHold(RQVehicleSelectionSliderView&) = 0;
    virtual void vehicleSelectionSliderViewChanged(RQVehicleSelectionSliderView&) = 0;
    // Whether the rate card is open.
    virtual bool vehicleSelectionSliderViewIsShowingDetails(RQVehicleSelectionSliderView&) = 0;
};

class RQVehicleSelectionSliderView : public platform::View, public RQVehicleSelectionSliderButtonDelegate {
public:
    using Groups = std::vector<std::shared_ptr<RQVehicleViewGroup>>;

    static constexpr double kStopY = 48;
    static constexpr double kLabelY = 18;
    static constexpr double kRaisedLabelY = 10;
    static constexpr double kLabelHeight = 11;

    static std::shared_ptr<RQVehicleSelectionSliderView> create(
        const platform::Rect& frame, Groups vehicleViewGroups, bool useDarkBackground);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQVehicleSelectionSliderView(Passkey, const platform::Rect& frame, Groups vehicleViewGroups, bool useDarkBackground);
    ~RQVehicleSelectionSliderView() override;

    // The first stop's x and the distance between neighbouring stops for `count` stops on a strip
    // `width` points wide.
    static double leftSliderPaddingForCount(std::size_t count, double width);
    static double spaceBetweenSlidersForCount(std::size_t count, double width);

    bool isBackgroundLayerHidden() const;
    void setBackgroundLayerHidden(bool);
    const Groups& vehicleViewGroups() const { return m_vehicleViewGroups; }
    // The identifier of the current stop's group; none until the first stop is applied.
    const std::optional<std::string>& selectedVehicleGroupId() const { return m_selectedVehicleGroupId; }
    double leftSliderPadding() const { return m_leftSliderPadding; }
    double spaceBetweenSliders() const { return m_spaceBetweenSliders; }
    std::size_t currentVehicleIndex() const { return m_currentVehicleIndex; }
    const std::shared_ptr<RQVehicleSelectionSliderButton>& vehicleSelectionSliderButton() const { return m_vehicleSelectionSliderButton; }
    std::weak_ptr<RQVehicleSelectionSliderViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQVehicleSelectionSliderViewDelegate> d) { m_delegate = std::move(d); }

    // Takes new groups (names, surge icons) when their number equals the current one; any other
    // number changes nothing.
    void updateWithVehicleViewGroups(const Groups&);
    // Applies stop `index` with the knob `offset` points from it: labels take availability, surge
    // and height (risen on the stop when `locked`, rising as the knob approaches it otherwise);
    // `moveSlider` puts the knob on the stop. A change of stop is reported to the delegate.
    void vehicleSelected(std::size_t index, double offset, bool locked, bool moveSlider, bool animated);

    // The rectangle of a stop's label text (in the strip's container), zero when no group has
    // that identifier.
    platform::Rect vehicleLabelRectWithVehicleGroupId(const std::optional<std::string>& groupId) const;
    // A stop's tap area in the strip's coordinates; zero when none.
    platform::Rect vehicleTapAreaRectWithVehicleGroupId(const std::optional<std::string>& groupId) const;
    // The current stop's label; none when no label belongs to the current group.
    std::optional<platform::Font> selectedVehicleViewLabelFont() const;
    std::optional<std::string> selectedVehicleViewLabelText() const;

    // Presentation switches. Disabling the selected view hides the knob at once; the others take
    // effect at the next stop application.
    bool disableSelectedVehicleView() const { return m_disableSelectedVehicleView; }
    void setDisableSelectedVehicleView(bool);
    bool hideDeselectedVehicleViewLabels() const { return m_hideDeselectedVehicleViewLabels; }
    void setHideDeselectedVehicleViewLabels(bool h) { m_hideDeselectedVehicleViewLabels = h; }
    bool hideSelectedVehicleViewLabel() const { return m_hideSelectedVehicleViewLabel; }
    void setHideSelectedVehicleViewLabel(bool h) { m_hideSelectedVehicleViewLabel = h; }
    bool hideSurgeIcons() const { return m_hideSurgeIcons; }
    void setHideSurgeIcons(bool h) { m_hideSurgeIcons = h; }
    bool forceAllCarsAvailable() const { return m_forceAllCarsAvailable; }
    void setForceAllCarsAvailable(bool f) { m_forceAllCarsAvailable = f; }

    // One label and one tap area per stop, in stop order. Each tap area is the stop's
    // accessibility element: a button named after its group, identified as
    // "vehicle button for car type with id N".
    const std::vector<std::shared_ptr<RQVehicleSelectionSliderLabelView>>& vehicleLabels() const { return m_vehicleLabelArray; }
    const std::vector<std::shared_ptr<platform::View>>& nodeTapViews() const { return m_nodeTapViews; }
    const std::shared_ptr<platform::View>& sliderContainer() const { return m_sliderContainer; }
    const std::shared_ptr<platform::ImageView>& trackView() const { return m_trackView; }

    // View
    void layoutSubviews() override;
    bool isAccessibilityElement() const override { return false; }

    // RQVehicleSelectionSliderButtonDelegate
    void vehicleSelectionSliderButtonPressAndHold(RQVehicleSelectionSliderButton&) override;
    void vehicleSelectionSliderButtonMovedToX(RQVehicleSelectionSliderButton&, double centreX) override;
    void vehicleSelectionSliderButtonMoveEnded(RQVehicleSelectionSliderButton&) override;

private:
    void build(bool useDarkBackground);
    void tapAction(std::size_t index);
    // The stop nearest to the knob and the knob's signed distance from it.
    std::pair<std::size_t, double> sliderIndexAndOffset() const;
    void nearbyVehiclesPropertiesChanged();
    bool isVehicleGroupAvailable(const std::optional<std::string>& groupId) const;
    void setVehicleSliderIcon();
    void updateAccessibilityLabels();
    std::optional<std::size_t> indexOfGroupId(const std::optional<std::string>& groupId) const;

    std::shared_ptr<platform::Layer> m_backgroundLayer;
    Groups m_vehicleViewGroups;
    std::vector<std::shared_ptr<RQVehicleSelectionSliderLabelView>> m_vehicleLabelArray;
    std::vector<std::shared_ptr<platform::View>> m_nodeTapViews;
    std::shared_ptr<platform::View> m_sliderContainer;
    std::shared_ptr<platform::ImageView> m_trackView;
    std::size_t m_currentVehicleIndex { 0 };
    bool m_disableSelectedVehicleView { false };
    bool m_hideDeselectedVehicleViewLabels { false };
    bool m_hideSelectedVehicleViewLabel { false };
    bool m_hideSurgeIcons { false };
    bool m_forceAllCarsAvailable { false };
    std::optional<std::string> m_selectedVehicleGroupId;
    double m_leftSliderPadding { 0 };
    double m_spaceBetweenSliders { 0 };
    std::shared_ptr<RQVehicleSelectionSliderButton> m_vehicleSelectionSliderButton;
    std::weak_ptr<RQVehicleSelectionSliderViewDelegate> m_delegate;
    platform::ObserverToken m_nearbyVehiclesObserver; // Last: gone before the rest.
};

} // namespace rider
