/*
 * Keeps one selected product in step across the slider, the option row and the lower module, and
 * decides how far the bottom panel is open. The slider, the fare cards and the option row report
 * choices here; they meet in setSelectedVehicleViewJSONID, which stores the identifier, updates
 * the modules and then tells the delegate. updateBottomPanelForVehicleViewsChanged reloads the
 * groups from the shared city and repairs a selection that no longer exists. The open state is set
 * by setProductViewState and read back from the panel as it moves.
 */
#include "rider/Request/RQProductViewConfigurer.h"

#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Request/RQCollapsableBottomPanel.h"
#include "rider/Request/RQFareComparisonModule.h"
#include "rider/Request/RQPanListenerForwarder.h"
#include "rider/Request/RQProductSliderView.h"
#include "rider/Request/RQProductSliderViewController.h"
#include "rider/Request/RQProductViewPagingPanelModule.h"
#include "rider/Request/RQVehicleSelectionView.h"
#include "rider/Request/RQVehicleViewGroup.h"

#include <algorithm>
#include <limits>

namespace rider {

namespace {

// Without a city the result is empty, which later puts the panel away. Entries of the city's list
// that are not RQVehicleViewRider are left out; the rest keep their order, which decides the order
// of the groups.
RQProductViewConfigurer::Groups configurerGroupsForCity()
{
    const auto city = RQSharedCityRider();
    if (!city)
        return {};
    RQVehicleViewGroup::VehicleViews products;
    for (const auto& view : city->orderedVehicleViews())
        if (auto product = std::dynamic_pointer_cast<RQVehicleViewRider>(view))
            products.push_back(std::move(product));
    // A slider style the client does not know stacks nothing rather than hiding the panel.
    const auto style = RQAppConfigRider::sharedInstance()->vehicleSliderStyle();
    return RQVehicleViewGroup::groupsFromOrderedVehicleViews(
        products, RQVehicleSelectionView::vehicleGroupingSchemeForSliderStyle(style));
}

// Flattens the groups in order. The two iterators come from separate calls, which works only as
// long as vehicleViews returns a reference to the same list.
RQVehicleViewGroup::VehicleViews configurerProductsOf(const RQProductViewConfigurer::Groups& groups)
{
    RQVehicleViewGroup::VehicleViews products;
    for (const auto& group : groups)
        products.insert(products.end(), group->vehicleViews().begin(), group->vehicleViews().end());
    return products;
}

} // namespace

// Construction and build are separate because build hands out references to this object as a
// delegate, which needs a shared_ptr that already owns it.
std::shared_ptr<RQProductViewConfigurer> RQProductViewConfigurer::create(
    const std::shared_ptr<platform::ViewController>& target, unsigned style)
{
    auto configurer = std::make_shared<RQProductViewConfigurer>(Passkey {}, target, style);
    configurer->build();
    return configurer;
}

RQProductViewConfigurer::RQProductViewConfigurer(Passkey, const std::shared_ptr<platform::ViewController>& target, unsigned style)
    : m_targetViewController(target)
    , m_style(style)
{
}

// Both members are null when build threw for want of a screen, hence the checks.
RQProductViewConfigurer::~RQProductViewConfigurer()
{
    // The panel and the intercept view live in the target's view; they go with the configurer.
    if (m_tapInterceptView)
        m_tapInterceptView->removeFromSuperview();
    if (m_bottomViewController) {
        // Detached first, so that taking the panel down can't call back into an object being
        // destroyed.
        m_bottomViewController->setDelegate({});
        m_bottomViewController->view()->removeFromSuperview();
        m_bottomViewController->removeFromParentViewController();
    }
}

// The first match wins if two groups share an identifier. No identifier and an unknown one both
// give no index.
std::optional<std::size_t> RQProductViewConfigurer::indexForVehicleViewGroupID(
    const std::optional<std::string>& identifier, const Groups& groups)
{
    if (!identifier)
        return std::nullopt;
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i]->identifier() == *identifier)
            return i;
    return std::nullopt;
}

void RQProductViewConfigurer::build()
{
    auto target = m_targetViewController.lock();
    if (!target)
        throw std::logic_error("RQProductViewConfigurer: no screen to build the panel in");
    auto targetView = target->view();
    const auto bounds = targetView->bounds();
    // Requires an owning shared_ptr, so build can't be called from the constructor.
    const auto self = sharedAs<RQProductViewConfigurer>();

    m_bottomViewController = RQCollapsableBottomPanelViewController::create();
    m_bottomViewController->setDelegate(self);

    m_tapInterceptView = platform::View::create(bounds);
    m_tapInterceptView->setBackgroundColor(platform::Color::clear());
    m_tapInterceptView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    m_tapInterceptView->setAccessibilityIdentifier("productPanel.outside");
    // Added before the panel's view, which therefore lies on top and receives its own touches;
    // only touches beside the panel reach this cover.
    targetView->addSubview(m_tapInterceptView);
    m_tapGestureRecognizer = platform::TapGestureRecognizer::create();
    m_tapGestureRecognizer->addTarget(this, &RQProductViewConfigurer::userDidTouchView);
    m_tapInterceptView->addGestureRecognizer(m_tapGestureRecognizer);
    m_panGestureRecognizer = platform::PanGestureRecognizer::create();
    m_panGestureRecognizer->addTarget(this, &RQProductViewConfigurer::userDidTouchView);
    m_tapInterceptView->addGestureRecognizer(m_panGestureRecognizer);
    // A pinch of the map beside the open panel is neither a tap nor a pan, its fingers moving
    // apart about a point that stays: two fingers down fold the panel as one finger's touch does,
    // rather than the cover taking the pinch with nothing happening.
    m_twoFingersGestureRecognizer = platform::LongPressGestureRecognizer::create();
    m_twoFingersGestureRecognizer->setNumberOfTouchesRequired(2);
    // No waiting time and no limit on movement: the press begins as soon as two fingers are down,
    // and the spreading of a pinch can't make it fail.
    m_twoFingersGestureRecognizer->setMinimumPressDuration(platform::Duration::zero());
    m_twoFingersGestureRecognizer->setAllowableMovement(std::numeric_limits<double>::infinity());
    m_twoFingersGestureRecognizer->addTarget(this, &RQProductViewConfigurer::userDidTouchView);
    m_tapInterceptView->addGestureRecognizer(m_twoFingersGestureRecognizer);

    m_productSliderViewController = RQProductSliderViewController::create();
    const auto& sliderView = m_productSliderViewController->productSliderView();
    // Listens to the whole reserved range, of which the slider uses one bit, so a settled group
    // arrives here once. Value-changed, registered next, covers the movement in between.
    sliderView->addTarget(this, &RQProductViewConfigurer::sliderVehicleSelectionOptionDidChange, platform::ControlEvent::ApplicationReserved);
    sliderView->addTarget(this, &RQProductViewConfigurer::productViewSliderValueDidChange, platform::ControlEvent::ValueChanged);

    m_optionModule = RQProductViewVehicleOptionModule::create();
    m_optionModule->setDelegate(self);

    // The option row is left out at first; updateModulesForVehicleSelectionChanged inserts it when
    // the selected group has more than one product.
    RQCollapsableBottomPanelViewController::Modules modules { m_productSliderViewController };
    m_bottomViewController->view()->setFrame(bounds);
    m_bottomViewController->view()->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    std::shared_ptr<platform::ViewController> lower;
    // Exactly one of the two lower modules is made, the price comparison for a style other than 0
    // and the fare cards for style 0. The other pointer stays null for good, which is why the
    // methods below test it before use.
    if (m_style != 0) {
        m_priceComparisonModule = RQFareComparisonModule::create();
        // Captures a weak reference because this object owns the module that holds the handler; a
        // strong one would keep both alive in a cycle.
        m_priceComparisonModule->setFareEstimateHandler([weak = weakAs<RQProductViewConfigurer>()](RQFareComparisonModule&) {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto delegate = self->m_delegate.lock())
                delegate->productViewConfigurerDidAskForFareEstimate(*self);
        });
        lower = m_priceComparisonModule;
    } else {
        m_fareCardModule = RQProductViewPagingPanelModule::create();
        // The configurer hears each pan step of the cards before the pager does.
        m_fareCardModule->directionalPanLock()->registerListener(
            std::make_shared<RQPanListenerForwarder>(std::weak_ptr<RQProductViewConfigurer>(self)));
        m_fareCardModule->setDelegate(self);
        lower = m_fareCardModule;
    }
    lower->view()->setFrame({ 0, 0, bounds.width(), kLowerModuleHeight });
    modules.push_back(lower);

    m_bottomViewController->setPanelModules(std::move(modules));
    // At this point the option row is not in the panel, so this is the slider in either style.
    m_bottomViewController->setBottomMostModule(stateOneModule(), false);
    // The child controller is added before its view enters the hierarchy and is told of the move
    // afterwards, the order view controller containment expects.
    target->addChildViewController(m_bottomViewController);
    targetView->addSubview(m_bottomViewController->view());
    m_bottomViewController->didMoveToParentViewController(target);
    // Starts with nothing showing; the panel comes up when updateBottomPanelForVehicleViewsChanged
    // finds groups.
    m_bottomViewController->setNumberOfModulesShowing(0);
    targetView->layoutIfNeeded();
    updateTapInterceptView();
}

// True when there is something to choose: two groups, or one group with two products. A single
// product gives false.
bool RQProductViewConfigurer::showsPanel() const
{
    return m_vehicleViewGroups.size() >= 2
        || (m_vehicleViewGroups.size() == 1 && m_vehicleViewGroups.front()->vehicleViews().size() >= 2);
}

bool RQProductViewConfigurer::optionModuleInPanel() const
{
    const auto& modules = m_bottomViewController->panelModules();
    return std::find(modules.begin(), modules.end(), m_optionModule) != modules.end();
}

std::shared_ptr<platform::ViewController> RQProductViewConfigurer::stateOneModule() const
{
    // Style 0 rests at the option row, but only while the row is in the panel: it cannot show
    // down to a module it does not hold.
    if (m_style == 0 && optionModuleInPanel())
        return m_optionModule;
    return m_productSliderViewController;
}

// Looks the product up again on each call, so the answer follows the current groups. It is null
// when nothing is selected or the identifier is in none of them.
std::shared_ptr<RQVehicleViewGroup> RQProductViewConfigurer::selectedGroup() const
{
    if (!m_selectedVehicleViewID)
        return nullptr;
    for (const auto& group : m_vehicleViewGroups)
        if (group->vehicleViewWithId(*m_selectedVehicleViewID))
            return group;
    return nullptr;
}

std::shared_ptr<RQVehicleViewRider> RQProductViewConfigurer::selectedVehicleView() const
{
    const auto group = selectedGroup();
    // A group is found only when an identifier is set, so the dereference is covered by the test
    // on group.
    return group ? group->vehicleViewWithId(*m_selectedVehicleViewID) : nullptr;
}

// Identifiers are kept as JSON and need not be numbers. One that is not an integer gives no value
// here, although selectedVehicleView can still find its product.
std::optional<std::int64_t> RQProductViewConfigurer::selectedVehicleViewID() const
{
    if (!m_selectedVehicleViewID || !m_selectedVehicleViewID->is_number_integer())
        return std::nullopt;
    return m_selectedVehicleViewID->get<std::int64_t>();
}

void RQProductViewConfigurer::setSelectedVehicleViewID(std::int64_t identifier)
{
    setSelectedVehicleViewJSONID(platform::Json(identifier));
}

void RQProductViewConfigurer::setSelectedVehicleViewJSONID(const platform::Json& identifier)
{
    if (m_selectedVehicleViewID && *m_selectedVehicleViewID == identifier)
        return;
    // Stored before the modules are updated, because they and the page callback look the group up
    // through selectedGroup. The delegate comes last and so finds the modules already on the new
    // product.
    m_selectedVehicleViewID = identifier;
    updateModulesForVehicleSelectionChanged();
    tellSelectionChanged();
}

void RQProductViewConfigurer::tellSelectionChanged()
{
    // The delegate may release the configurer while it is being told.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->productViewConfigurerVehicleSelectionOptionDidChange(*this);
}

void RQProductViewConfigurer::updateBottomPanelForVehicleViewsChanged()
{
    m_vehicleViewGroups = configurerGroupsForCity();
    // The modules get the new groups before any selection, since the slider's controller searches
    // its own list for the selected identifier.
    m_productSliderViewController->setOrderedVehicleViewGroups(m_vehicleViewGroups);
    if (m_fareCardModule)
        m_fareCardModule->setOrderedVehicleViewGroups(m_vehicleViewGroups);
    if (m_priceComparisonModule)
        m_priceComparisonModule->setComparedVehicleViews(configurerProductsOf(m_vehicleViewGroups));
    if (!m_vehicleViewGroups.empty()) {
        // Gives the option row a first group from the thumb's position, bounded to the new list.
        // The actual selection replaces it in updateModulesForVehicleSelectionChanged.
        const auto index = std::min(m_productSliderViewController->productSliderView()->selectedIndex(), m_vehicleViewGroups.size() - 1);
        const auto& group = m_vehicleViewGroups[index];
        m_optionModule->setVehicleViewGroup(group, group->vehicleViews().empty() ? nullptr : group->vehicleViews().front());
    }
    const int previousState = m_productViewState;
    if (!m_vehicleViewGroups.empty()) {
        // A product that left the city gives way, quietly, to the first one.
        if (!selectedGroup()) {
            const auto& first = m_vehicleViewGroups.front()->vehicleViews();
            if (!first.empty())
                m_selectedVehicleViewID = first.front()->vehicleID();
        }
        // From the put-away state the panel goes to rest first, without animation. The module
        // update below then sees a resting panel and, in style 0, can move its stop down to the
        // option row.
        if (previousState == kStateNoModule)
            setProductViewState(kStateSelection, false);
        updateModulesForVehicleSelectionChanged();
    } else {
        // The stored selection is not cleared, so the same product is selected again if it is in
        // the next list with groups.
        setProductViewState(kStateNoModule, true);
    }
    updateTapInterceptView();
}

// Pushes the current selection into the modules without telling the delegate; callers do that when
// it is due. An identifier found in no group sends empty values to the modules and takes the
// option row out.
void RQProductViewConfigurer::updateModulesForVehicleSelectionChanged()
{
    const auto group = selectedGroup();
    const auto product = selectedVehicleView();
    const auto groupID = group ? std::optional(group->identifier()) : std::nullopt;
    if (m_fareCardModule)
        m_fareCardModule->setSelectedVehicleViewGroupID(groupID);
    m_productSliderViewController->setSelectedVehicleViewGroupID(groupID);
    if (m_priceComparisonModule)
        m_priceComparisonModule->setVehicleView(product);
    m_optionModule->setVehicleViewGroup(group, product);
    // Read before modules go in or out, because the panel's translation callback rewrites
    // m_productViewState.
    const bool wasResting = m_productViewState == kStateSelection;
    if (!group || group->vehicleViews().size() < 2)
        m_bottomViewController->removeModule(m_optionModule, true);
    else
        m_bottomViewController->insertModule(m_optionModule, m_style == 0 ? 1 : 0, true);
    // In style 0 the resting stop is the row itself while it is in the panel.
    if (m_style == 0 && wasResting)
        m_bottomViewController->setBottomMostModule(stateOneModule(), true);
}

// An empty group list forces the panel away whatever the caller asks for, and a value outside the
// known states is brought to the nearest one.
void RQProductViewConfigurer::setProductViewState(int state, bool animated)
{
    if (m_vehicleViewGroups.empty())
        state = kStateNoModule;
    state = std::clamp(state, kStateNoModule, kStateAllModules);
    if (state != m_productViewState) {
        // Set before the panel is moved, so that callbacks during the move already find the new
        // state.
        m_productViewState = state;
        if (state == kStateAllModules)
            m_bottomViewController->setNumberOfModulesShowing(m_bottomViewController->panelModules().size(), animated);
        else if (state == kStateSelection)
            m_bottomViewController->setBottomMostModule(stateOneModule(), animated);
        else
            m_bottomViewController->setNumberOfModulesShowing(0, animated);
    }
    // Runs even when the state did not change, because userDidTouchView switches the cover off
    // beforehand and it has to match the state again.
    updateTapInterceptView();
}

void RQProductViewConfigurer::updateTapInterceptView()
{
    // Only the open panel catches touches beside it, to fold back. With no module showing the
    // screen has put the panel away (confirming, dispatching): its map stays the rider's. The
    // view is clear: it stops taking touches rather than hiding, which would redraw the screen.
    m_tapInterceptView->setUserInteractionEnabled(m_productViewState == kStateAllModules);
}

// The tap reports Recognized, while the pan and the two-finger press report Began, so the panel
// folds as soon as a drag or pinch starts. The cover is switched off at once to leave further
// touches to what lies below.
void RQProductViewConfigurer::userDidTouchView(platform::GestureRecognizer& recognizer)
{
    const auto state = recognizer.state();
    if (state != platform::GestureRecognizerState::Recognized && state != platform::GestureRecognizerState::Began)
        return;
    m_tapInterceptView->setUserInteractionEnabled(false);
    setProductViewState(kStateSelection, true);
}

// The height of the resting part, slider plus option row if the selected group has one. It doesn't
// depend on whether the panel is open, resting or away.
double RQProductViewConfigurer::mapBottomPadding() const
{
    double padding = m_productSliderViewController->view()->frame().height();
    if (const auto group = selectedGroup(); group && group->vehicleViews().size() >= 2)
        padding += m_optionModule->view()->frame().height();
    return padding;
}

// Has an effect only with the price comparison; the fare cards get nothing from here.
void RQProductViewConfigurer::setEtaDictionary(const std::map<std::string, double>& etas)
{
    if (m_priceComparisonModule)
        m_priceComparisonModule->setEtaDictionary(etas);
}

// An index past the end, an empty group or a product without an identifier leaves the selection as
// it is.
void RQProductViewConfigurer::selectFirstVehicleViewOfGroup(std::size_t index)
{
    if (index >= m_vehicleViewGroups.size() || m_vehicleViewGroups[index]->vehicleViews().empty())
        return;
    if (const auto& id = m_vehicleViewGroups[index]->vehicleViews().front()->vehicleID())
        setSelectedVehicleViewJSONID(*id);
}

void RQProductViewConfigurer::sliderVehicleSelectionOptionDidChange(platform::Control&)
{
    // The first selection change may already reach a delegate that releases the configurer, and
    // the lines after it still use members.
    auto protector = shared_from_this();
    const auto index = m_productSliderViewController->productSliderView()->selectedIndex();
    selectFirstVehicleViewOfGroup(index);
    // Turned after the selection is set: when the cards report the new page, it already belongs to
    // the selected group and is ignored.
    if (m_fareCardModule)
        m_fareCardModule->setPageNumber(index, true);
    // The screen hears of every settled slider, also one that kept the selection.
    tellSelectionChanged();
}

// Lets the fare cards follow the thumb while it moves within a group; the settled event turns the
// page.
void RQProductViewConfigurer::productViewSliderValueDidChange(platform::Control&)
{
    if (m_fareCardModule)
        m_fareCardModule->productViewSliderValueDidChange(*m_productSliderViewController->productSliderView());
}

// Selects a product within the group, so the group's identifier, the slider and the cards' page
// can stay where they are.
void RQProductViewConfigurer::productViewOptionModuleDidChangeSelection(RQProductViewVehicleOptionModule& module)
{
    if (const auto id = module.selectedVehicleViewID())
        setSelectedVehicleViewJSONID(*id);
}

void RQProductViewConfigurer::horizontalPagingPanelModuleDidChangeToPageNumber(RQHorizontalPagingPanelModule&, std::size_t page)
{
    // A page turned to the selected group keeps the member the rider chose in it.
    if (page < m_vehicleViewGroups.size() && m_vehicleViewGroups[page] == selectedGroup())
        return;
    // A page number beyond the groups gets here too and is ignored by the bounds check inside.
    selectFirstVehicleViewOfGroup(page);
}

// Reached through the forwarder registered in build, so a sideways drag of the cards moves the
// thumb in small steps and selects nothing by itself.
void RQProductViewConfigurer::lockPanAttachmentDidHorizontalPan(platform::PanGestureRecognizer& pan, platform::Point d, float velocity)
{
    m_productSliderViewController->productSliderView()->lockPanAttachmentDidHorizontalPan(pan, d, velocity);
}

// Switches between open and resting; a tap while no module is showing does nothing.
void RQProductViewConfigurer::collapsableBottomPanelViewControllerDidRecieveTap(RQCollapsableBottomPanelViewController&)
{
    if (m_productViewState == kStateAllModules)
        setProductViewState(kStateSelection, true);
    else if (m_productViewState == kStateSelection)
        setProductViewState(kStateAllModules, true);
}

// Takes the state from the panel, since a drag by the rider moves it without going through
// setProductViewState. Fully open is tested first, then the resting stop; any other position
// counts as no module.
void RQProductViewConfigurer::collapsableBottomPanelViewControllerWillTranslateWithVelocity(
    RQCollapsableBottomPanelViewController& panel, double velocity, bool animated)
{
    auto protector = shared_from_this();
    const std::size_t showing = panel.numberOfModulesShowing();
    if (showing > 0 && showing == panel.panelModules().size())
        m_productViewState = kStateAllModules;
    else if (showing > 0 && panel.bottomMostModule() == stateOneModule())
        m_productViewState = kStateSelection;
    else
        m_productViewState = kStateNoModule;
    m_bottomPanelHeight = 0;
    if (m_productViewState != kStateNoModule) {
        // Compares the panel's top plus its resting height with the bottom of the screen. On a
        // screen 568 high with 80 of padding, a top at 488 gives 0 and a top at 400 gives -88. The
        // height is 0 when no module shows or the screen is gone.
        if (auto target = m_targetViewController.lock())
            m_bottomPanelHeight = panel.view()->frame().y() + mapBottomPadding() - target->view()->bounds().height();
    }
    if (auto delegate = m_delegate.lock())
        delegate->productViewConfigurerDidChangeBottomPanelToHeight(*this, m_bottomPanelHeight, velocity, animated);
    // Follows the delegate call, which could release the configurer; the protector keeps the
    // members valid until here.
    updateTapInterceptView();
}

bool RQProductViewConfigurer::collapsableBottomPanelViewControllerCanSetBottomMostModule(
    RQCollapsableBottomPanelViewController&, const platform::ViewController& module)
{
    // In style 1 the option row stands above the slider and never shows without it.
    return !(m_style != 0 && &module == m_optionModule.get());
}

void RQProductViewConfigurer::collapsableBottomPanelViewControllerNumberOfModulesShowingDidChange(
    RQCollapsableBottomPanelViewController& panel)
{
    // Only passes the count on; m_productViewState is updated by the translation callback above.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->productViewConfigurerNumberOfModulesShowingDidChange(*this, static_cast<unsigned>(panel.numberOfModulesShowing()));
}

} // namespace rider
