#pragma once

// Builds and drives the product panel that the request screen shows under the product-view
// experiment instead of the product picker: a collapsible bottom panel holding the product slider,
// the row of vehicle buttons of the selected group (while it has two or more) and a lower module
// (the fare comparison card, or in style 0 the fare-card pager). It keeps the rider's selected
// product, turns the rider's actions on any module into a new selection, keeps the other modules
// in step, and reports the selection, the panel's movement and its modules showing to its
// delegate. Main thread only.
//
//   auto panel = RQProductViewConfigurer::create(screen, 1);
//   panel->setDelegate(screen);
//   panel->updateBottomPanelForVehicleViewsChanged();   // state 1, first product selected

#include "platform/foundation/Json.h"
#include "platform/ui/GestureRecognizer.h"
#include "rider/Request/RQCollapsableBottomPanelViewController.h"
#include "rider/Request/RQHorizontalPagingPanelModule.h"
#include "rider/Request/RQProductViewVehicleOptionModule.h"
#include "rider/Request/RQRequestScreenSeam.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Control;
class LongPressGestureRecognizer;
class PanGestureRecognizer;
class TapGestureRecognizer;
} // namespace platform

namespace rider {

class RQFareComparisonModule;
class RQProductSliderViewController;
class RQProductViewPagingPanelModule;
class RQVehicleViewGroup;
class RQVehicleViewRider;

class RQProductViewConfigurer final : public platform::Object,
                                      public RQRequestScreenProductPanel,
                                      public RQCollapsableBottomPanelViewControllerDelegate,
                                      public RQProductViewVehicleOptionModuleDelegate,
                                      public RQDirectionalLockPanAttachmentListener,
                                      public RQHorizontalPagingPanelModuleDelgate {
public:
    using Groups = std::vector<std::shared_ptr<RQVehicleViewGroup>>;

    static constexpr double kLowerModuleHeight = 213;

    // Style 1 (the request screen's): option row, slider, fare comparison; the panel rests at the
    // slider. Style 0: slider, option row, fare-card pager; it rests at the option row.
    static std::shared_ptr<RQProductViewConfigurer> create(const std::shared_ptr<platform::ViewController>& target, unsigned style);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQProductViewConfigurer(Passkey, const std::shared_ptr<platform::ViewController>& target, unsigned style);
    ~RQProductViewConfigurer() override;

    // The index of the first group with that identifier; none when no group has it.
    static std::optional<std::size_t> indexForVehicleViewGroupID(const std::optional<std::string>& identifier, const Groups&);

    std::weak_ptr<RQProductViewConfigurerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQProductViewConfigurerDelegate> d) { m_delegate = std::move(d); }
    unsigned style() const { return m_style; }
    // Two or more groups, or one group of two or more products.
    bool showsPanel() const;
    const std::optional<platform::Json>& selectedVehicleViewJSONID() const { return m_selectedVehicleViewID; }
    // A different id (none counts as different) refreshes the modules and tells the delegate.
    void setSelectedVehicleViewJSONID(const platform::Json&);
    const Groups& vehicleViewGroups() const { return m_vehicleViewGroups; }

    const std::shared_ptr<RQCollapsableBottomPanelViewController>& bottomViewController() const { return m_bottomViewController; }
    const std::shared_ptr<RQProductSliderViewController>& productSliderViewController() const { return m_productSliderViewController; }
    const std::shared_ptr<RQProductViewPagingPanelModule>& fareCardModule() const { return m_fareCardModule; }
    const std::shared_ptr<RQFareComparisonModule>& priceComparisonModule() const { return m_priceComparisonModule; }
    const std::shared_ptr<RQProductViewVehicleOptionModule>& optionModule() const { return m_optionModule; }
    const std::shared_ptr<platform::View>& tapInterceptView() const { return m_tapInterceptView; }

    // RQRequestScreenProductPanel
    void setProductViewState(int state, bool animated) override;
    int productViewState() const override { return m_productViewState; }
    std::optional<std::int64_t> selectedVehicleViewID() const override;
    void setSelectedVehicleViewID(std::int64_t) override;
    void updateBottomPanelForVehicleViewsChanged() override;
    void setEtaDictionary(const std::map<std::string, double>&) override;
    double mapBottomPadding() const override;
    double bottomPanelHeight() const override { return m_bottomPanelHeight; }

    // RQCollapsableBottomPanelViewControllerDelegate
    void collapsableBottomPanelViewControllerDidRecieveTap(RQCollapsableBottomPanelViewController&) override;
    void collapsableBottomPanelViewControllerWillTranslateWithVelocity(
        RQCollapsableBottomPanelViewController&, double velocity, bool animated) override;
    bool collapsableBottomPanelViewControllerCanSetBottomMostModule(
        RQCollapsableBottomPanelViewController&, const platform::ViewController& module) override;
    void collapsableBottomPanelViewControllerNumberOfModulesShowingDidChange(RQCollapsableBottomPanelViewController&) override;
    // RQProductViewVehicleOptionModuleDelegate
    void productViewOptionModuleDidChangeSelection(RQProductViewVehicleOptionModule&) override;
    // RQHorizontalPagingPanelModuleDelgate
    void horizontalPagingPanelModuleDidChangeToPageNumber(RQHorizontalPagingPanelModule&, std::size_t page) override;
    // RQDirectionalLockPanAttachmentListener: dragging the fare cards drags the slider.
    void lockPanAttachmentDidHorizontalPan(platform::PanGestureRecognizer&, platform::Point translationDifferential, float velocity) override;

private:
    void build();
    void sliderVehicleSelectionOptionDidChange(platform::Control&);
    void productViewSliderValueDidChange(platform::Control&);
    void userDidTouchView(platform::GestureRecognizer&);
    void updateModulesForVehicleSelectionChanged();
    void updateTapInterceptView();
    void selectFirstVehicleViewOfGroup(std::size_t index);
    void tellSelectionChanged();
    std::shared_ptr<RQVehicleViewGroup> selectedGroup() const;
    std::shared_ptr<RQVehicleViewRider> selectedVehicleView() const;
    // The module at which state 1 stops.
    std::shared_ptr<platform::ViewController> stateOneModule() const;
    bool optionModuleInPanel() const;

    std::weak_ptr<platform::ViewController> m_targetViewController;
    unsigned m_style { 1 };
    std::optional<platform::Json> m_selectedVehicleViewID;
    double m_bottomPanelHeight { 0 };
    int m_productViewState { kStateNoModule };
    std::shared_ptr<RQCollapsableBottomPanelViewController> m_bottomViewController;
    std::shared_ptr<RQProductSliderViewController> m_productSliderViewController;
    std::shared_ptr<RQProductViewPagingPanelModule> m_fareCardModule;
    std::shared_ptr<RQFareComparisonModule> m_priceComparisonModule;
    std::shared_ptr<RQProductViewVehicleOptionModule> m_optionModule;
    Groups m_vehicleViewGroups;
    std::shared_ptr<platform::View> m_tapInterceptView;
    std::shared_ptr<platform::TapGestureRecognizer> m_tapGestureRecognizer;
    std::shared_ptr<platform::PanGestureRecognizer> m_panGestureRecognizer;
    std::shared_ptr<platform::LongPressGestureRecognizer> m_twoFingersGestureRecognizer;
    std::weak_ptr<RQProductViewConfigurerDelegate> m_delegate;
};

} // namespace rider
