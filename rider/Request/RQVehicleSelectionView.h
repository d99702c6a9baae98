#pragma once

// The product picker of the request screen: the strip at the bottom of the map on which the rider
// chooses a product. It groups the city's ordered products into stops by the configured slider
// style, shows them on the selection slider (or, for a lone product, as one knob), opens the row
// of sub-products while the chosen stop holds several, and fades in the rate card of the selected
// product on request. It keeps the selected product's id, saves the rider's own choices under the
// rider's setting "vehicle-view-id", records a tap event for every choice, and tells its delegate
// of each change and each press on the knob. The space above the strip is see-through: touches
// there reach the map. Main thread only.
//
//   auto picker = RQVehicleSelectionView::create({ 0, 218, 375, 0 }, city->orderedVehicleViews(), false);
//   picker->setDelegate(screen);
//   picker->setSelectedVehicleViewId(8);          // the city's first choice; not saved
//   picker->setEtaDictionary({ { "8", "3 min" } });
//   padding.bottom = picker->visibleHeightWithoutDropshadow();

#include "platform/graphics/Font.h"
#include "rider/Request/RQVehicleSelectionDetailsRatesView.h"
#include "rider/Request/RQVehicleSelectionSliderView.h"
#include "rider/UI/RQEventPassThroughView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ImageView;
}

namespace rider {

class RQCancelableBlock;
class RQVehicleSelectionSubGroupContainerView;
class RQVehicleSelectionView;
class RQVehicleView;
class RQVehicleViewGroup;
class RQVehicleViewRider;

class RQVehicleSelectionViewDelegate {
public:
    virtual ~RQVehicleSelectionViewDelegate() = default;
    // The rider tapped or long-pressed the knob (the screen toggles the rate card in answer).
    virtual void vehicleSelectionViewPressAndHold(RQVehicleSelectionView&) = 0;
    // The rider chose another product; read selectedVehicleViewId().
    virtual void vehicleSelectionViewChanged(RQVehicleSelectionView&) = 0;
};

class RQVehicleSelectionView : public RQEventPassThroughView,
                               public RQVehicleSelectionSliderViewDelegate,
                               public RQVehicleSelectionSliderButtonDelegate,
                               public RQVehicleSelectionDetailsRatesViewDelegate {
public:
    using VehicleViews = std::vector<std::shared_ptr<RQVehicleViewRider>>;
    using Groups = std::vector<std::shared_ptr<RQVehicleViewGroup>>;

    static constexpr double kSliderHeight = 80;
    static constexpr double kSliderLayoutHeight = 449;
    static constexpr double kSingleLayoutHeight = 369;
    static constexpr double kRateCardHeight = 219;
    static constexpr double kOpenSubGroupExtraHeight = 50;

    // The picker for the ordered products, at the frame's origin and width; none for no products.
    // The slider layout is chosen when there is more than one stop or a stop with several
    // products, else the single-product layout. Products that are not the rider's are skipped.
    static std::shared_ptr<RQVehicleSelectionView> create(
        const platform::Rect& frame, const VehicleViews& orderedVehicleViews, bool useDarkVehicleViewSliderBackground);
    static std::shared_ptr<RQVehicleSelectionView> create(const platform::Rect& frame,
        const std::vector<std::shared_ptr<RQVehicleView>>& orderedVehicleViews, bool useDarkVehicleViewSliderBackground);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQVehicleSelectionView(Passkey, const platform::Rect& frame);
    ~RQVehicleSelectionView() override;

    // The grouping scheme of a slider style. A style without one (outside 0 to 3) falls back to
    // one stop per product, so that the rider still sees every product.
    static int vehicleGroupingSchemeForSliderStyle(std::int64_t sliderStyle);

    // Refresh in place with fresh products: names, surge, availability, the rate card and the
    // sub-group row follow. A different number of stops changes nothing: the host rebuilds.
    void updateWithOrderedVehicleViews(const VehicleViews&);
    void updateWithOrderedVehicleViews(const std::vector<std::shared_ptr<RQVehicleView>>&);

    const RQEtaDictionary& etaDictionary() const { return m_etaDictionary; }
    // Also handed to the rate card, which shows "--" for a product without an entry.
    void setEtaDictionary(RQEtaDictionary);

    // Selects a product without saving it or telling the delegate; 0 until set.
    std::int32_t selectedVehicleViewId() const { return m_selectedVehicleViewId; }
    void setSelectedVehicleViewId(std::int32_t);

    // The rate card: opening and closing fade it; each toggle is recorded.
    bool isShowingPricingDetails() const { return m_showingPricingDetails; }
    void setShowingPricingDetails(bool);

    // YES for the slider layout (on the current stops).
    bool showsPanel() const;
    // 0 in the single-product layout; 80 with the sub-group row closed; 80 plus the row's height
    // while it is open.
    double panelHeight() const;
    // How much of the map the picker covers, for the host's map padding: the open rate card (219
    // once fully shown) plus 80 in the slider layout or minus 8 in the single-product layout;
    // closed, 80 or 0; 50 more while the sub-group row is open.
    double visibleHeightWithoutDropshadow() const;
    // Top inset: own height less the slider strip's and, while it is open, the row of
    // sub-products' (the whole height without a strip). Constraints made on it keep the value
    // they were made with: remake them when the row opens or closes.
    platform::EdgeInsets alignmentRectInsets() const override;

    // Queries of the message callout.
    bool containsVehicleViewId(std::uint64_t) const;
    // In the picker's coordinates; zero in the single-product layout.
    platform::Rect vehicleLabelRectWithVehicleViewId(std::uint64_t) const;
    platform::Rect vehicleTapAreaRectWithVehicleViewId(std::uint64_t) const;
    // The lone knob's centre; zero in the slider layout.
    platform::Point vehicleButtonCenterWithVehicleViewId(std::uint64_t) const;
    std::optional<platform::Font> selectedVehicleViewLabelFont() const;
    std::optional<std::string> selectedVehicleViewLabelText() const;

    // Presentation switches for copies of the picker.
    bool disableSelectedVehicleView() const { return m_disableSelectedVehicleView; }
    void setDisableSelectedVehicleView(bool);
    bool hideDeselectedVehicleViewLabels() const { return m_hideDeselectedVehicleViewLabels; }
    void setHideDeselectedVehicleViewLabels(bool);
    bool hideSelectedVehicleViewLabel() const { return m_hideSelectedVehicleViewLabel; }
    void setHideSelectedVehicleViewLabel(bool);
    bool hideVehicleSelectionSlideViewBackground() const { return m_hideVehicleSelectionSlideViewBackground; }
    void setHideVehicleSelectionSlideViewBackground(bool);
    bool hideSurgeIcons() const { return m_hideSurgeIcons; }
    void setHideSurgeIcons(bool);
    bool forceAllCarsAvailable() const { return m_forceAllCarsAvailable; }
    void setForceAllCarsAvailable(bool);
    bool hideDropShadow() const { return m_hideDropShadow; }
    void setHideDropShadow(bool);

    const Groups& vehicleViewGroups() const { return m_vehicleViewGroups; }
    double vehicleSelectionSliderHeight() const { return m_vehicleSelectionSliderHeight; }
    // None in the single-product layout.
    const std::shared_ptr<RQVehicleSelectionSliderView>& vehicleSelectionSliderView() const { return m_vehicleSelectionSliderView; }
    // None in the slider layout. Identified as "vehicle button".
    const std::shared_ptr<RQVehicleSelectionSliderButton>& singleVehicleViewButton() const { return m_singleVehicleViewButton; }
    const std::shared_ptr<RQVehicleSelectionSubGroupContainerView>& subGroupContainerView() const { return m_subGroupContainerView; }
    bool isShowingSubGroups() const { return m_showingSubGroups; }
    // None until first shown.
    const std::shared_ptr<RQVehicleSelectionDetailsRatesView>& vehicleSelectionDetailsRatesView() const
    {
        return m_vehicleSelectionDetailsRatesView;
    }
    const std::shared_ptr<platform::ImageView>& dropShadow() const { return m_dropShadow; }

    std::weak_ptr<RQVehicleSelectionViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQVehicleSelectionViewDelegate> d) { m_delegate = std::move(d); }

    // RQVehicleSelectionSliderViewDelegate
    void vehicleSelectionSliderViewPressAndHold(RQVehicleSelectionSliderView&) override;
    void vehicleSelectionSliderViewChanged(RQVehicleSelectionSliderView&) override;
    bool vehicleSelectionSliderViewIsShowingDetails(RQVehicleSelectionSliderView&) override;
    // RQVehicleSelectionSliderButtonDelegate (the lone knob)
    void vehicleSelectionSliderButtonPressAndHold(RQVehicleSelectionSliderButton&) override;
    // RQVehicleSelectionDetailsRatesViewDelegate
    void vehicleSelectionDetailsRatesViewCanceled(RQVehicleSelectionDetailsRatesView&) override;

private:
    void build(const VehicleViews&, bool useDarkBackground);
    std::shared_ptr<RQVehicleViewRider> vehicleViewWithId(std::int32_t) const;
    void setSelectedVehicleViewId(std::int32_t, bool updateSlider, bool updateSubGroupPanel);
    void subGroupVehicleViewChanged(platform::Control&);
    void saveVehicleSelection();
    void registerAnalyticsChangeEvent(const std::string& value, bool inSubgroup);
    void showDetails();
    void hideDetails(bool animated);
    void updateSubGroupPanelWithSelectedVehicleView(const std::shared_ptr<RQVehicleViewRider>&);
    void toggleSubGroupPanel(bool open);
    void updateSingleVehicleViewButton();
    void pressAndHold();

    bool m_showingSubGroups { false };
    std::shared_ptr<platform::ImageView> m_dropShadow;
    std::shared_ptr<RQVehicleSelectionDetailsRatesView> m_vehicleSelectionDetailsRatesView;
    RQEtaDictionary m_etaDictionary;
    std::shared_ptr<RQVehicleSelectionSliderButton> m_singleVehicleViewButton;
    std::shared_ptr<RQVehicleSelectionSubGroupContainerView> m_subGroupContainerView;
    bool m_showingPricingDetails { false };
    bool m_disableSelectedVehicleView { false };
    bool m_hideDeselectedVehicleViewLabels { false };
    bool m_hideSelectedVehicleViewLabel { false };
    bool m_hideVehicleSelectionSlideViewBackground { false };
    bool m_hideSurgeIcons { false };
    bool m_forceAllCarsAvailable { false };
    bool m_hideDropShadow { false };
    std::int32_t m_selectedVehicleViewId { 0 };
    Groups m_vehicleViewGroups;
    double m_vehicleSelectionSliderHeight { kSliderHeight };
    std::shared_ptr<RQVehicleSelectionSliderView> m_vehicleSelectionSliderView;
    std::weak_ptr<RQVehicleSelectionViewDelegate> m_delegate;
    // The delayed hand-over of a small group to the closing sub-group row.
    std::shared_ptr<RQCancelableBlock> m_pendingSubGroupChange;
    // Set while the picker moves the slider itself, so the slider's report of the move is not
    // taken for the rider's choice.
    bool m_movingSlider { false };
};

} // namespace rider
