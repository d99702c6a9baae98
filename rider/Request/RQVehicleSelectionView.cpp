/*
 * Puts the product picker together: a slider with one stop per product group, or a lone knob when
 * there is a single product, with a sliding row of sub-products and a rate card made when first
 * shown. The selected product's id is the state these parts share. Slider moves, row taps and
 * outside calls go through setSelectedVehicleViewId, whose two flags spare the part that began the
 * change from being updated again. Choices made on the slider or row are then saved, reported to
 * analytics and passed to the delegate; a selection set from outside is not. build must run before
 * other methods, because it creates the views they use.
 */
#include "rider/Request/RQVehicleSelectionView.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCancelableBlock.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQSurge.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Request/RQVehicleSelectionSubGroupContainerView.h"
#include "rider/Request/RQVehicleViewGroup.h"
#include "rider/UI/RQUserDefaultsRiderSeam.h"
#include "rider/UI/ViewAdditions.h"

#include <algorithm>

namespace rider {

namespace {

// 365 + 4 = 369, so the shadow's lower edge meets the slider's top edge. toggleSubGroupPanel works
// out the same closed place from the slider's position, so change these three values together.
constexpr double kDropShadowY = 365;
constexpr double kDropShadowHeight = 4;
constexpr double kSliderY = 369;
// The gap is measured up from the slider's top line: the knob's lower edge lies at 369 - 12 = 357,
// whatever the knob's height.
constexpr double kLoneKnobBottomMargin = 12;
// The single-product layout's open rate card covers a little less: it has no slider strip.
constexpr double kSingleLayoutCardAdjustment = -8;
constexpr auto kKnobFadeDuration = std::chrono::milliseconds(150);
// Used by the one showDetails call that creates the card; later openings start to fade in at once.
constexpr auto kRateCardFirstDelay = std::chrono::milliseconds(100);
constexpr auto kSubGroupHandOverDelay = std::chrono::milliseconds(200);

// Gives 0 for a missing identifier and for text that does not start with a number, so callers
// cannot tell those apart from a real id of 0. Text "12" gives 12.
std::int32_t integerIdentifier(const std::optional<platform::Json>& identifier)
{
    if (!identifier)
        return 0;
    if (identifier->is_number())
        return identifier->get<std::int32_t>();
    // std::stol throws when it finds no number or one that does not fit in a long; either way the
    // result is 0 instead of an exception in the middle of a selection change.
    try {
        return static_cast<std::int32_t>(std::stol(RQVehicleViewGroup::identifierText(identifier)));
    } catch (...) {
        return 0;
    }
}

// Keeps the order and leaves out entries that are null or not rider products, so the result can be
// shorter than the input, or empty.
RQVehicleSelectionView::VehicleViews riderVehicleViews(const std::vector<std::shared_ptr<RQVehicleView>>& views)
{
    RQVehicleSelectionView::VehicleViews riderViews;
    for (const auto& view : views) {
        if (auto riderView = std::dynamic_pointer_cast<RQVehicleViewRider>(view))
            riderViews.push_back(std::move(riderView));
    }
    return riderViews;
}

// The style is read from the app config on each call, so the same products can fall into a
// different number of stops later. updateWithOrderedVehicleViews checks for that.
RQVehicleSelectionView::Groups groupsForCurrentStyle(const RQVehicleSelectionView::VehicleViews& views)
{
    const auto style = RQAppConfigRider::sharedInstance()->vehicleSliderStyle();
    return RQVehicleViewGroup::groupsFromOrderedVehicleViews(
        views, RQVehicleSelectionView::vehicleGroupingSchemeForSliderStyle(style));
}

// No product and no surge both give nullopt, which differs from a surge with multiplier 1. The
// update code relies on this to notice a surge that starts or ends.
std::optional<double> surgeMultiplier(const std::shared_ptr<RQVehicleViewRider>& view)
{
    if (!view || !view->surge())
        return std::nullopt;
    return view->surge()->multiplier();
}

} // namespace

// Returns null for an empty list. Building is a second step because build calls shared_from_this,
// which works only once a shared_ptr owns the object and so cannot be used in the constructor.
std::shared_ptr<RQVehicleSelectionView> RQVehicleSelectionView::create(
    const platform::Rect& frame, const VehicleViews& views, bool useDarkBackground)
{
    if (views.empty())
        return nullptr;
    auto picker = std::make_shared<RQVehicleSelectionView>(Passkey {}, frame);
    picker->build(views, useDarkBackground);
    return picker;
}

// Filters first, so a list that holds products but no rider products also returns null.
std::shared_ptr<RQVehicleSelectionView> RQVehicleSelectionView::create(
    const platform::Rect& frame, const std::vector<std::shared_ptr<RQVehicleView>>& views, bool useDarkBackground)
{
    return create(frame, riderVehicleViews(views), useDarkBackground);
}

RQVehicleSelectionView::RQVehicleSelectionView(Passkey, const platform::Rect& frame)
    : RQEventPassThroughView(frame)
{
}

// The knob can outlive the picker, since the fade in setShowingPricingDetails holds a strong
// pointer to it; its delegate is cleared so that it stops reporting here. The delayed row change
// is cancelled because it has no purpose once the picker is gone.
RQVehicleSelectionView::~RQVehicleSelectionView()
{
    if (m_singleVehicleViewButton)
        m_singleVehicleViewButton->setDelegate({});
    if (m_pendingSubGroupChange)
        m_pendingSubGroupChange->cancel();
}

int RQVehicleSelectionView::vehicleGroupingSchemeForSliderStyle(std::int64_t sliderStyle)
{
    // A style this client does not know still shows every product, one stop each.
    return RQVehicleViewGroup::schemeForSliderStyle(sliderStyle).value_or(static_cast<int>(RQVehicleGroupingScheme::NoStack));
}

// Sets up the views in dependency order: the groups come first because showsPanel reads them to
// choose between slider and knob, and the row comes after the slider because it is inserted
// beneath it. The height of the given frame is not used; the chosen layout sets its own.
void RQVehicleSelectionView::build(const VehicleViews& views, bool useDarkBackground)
{
    setBackgroundColor(platform::Color::clear());
    m_vehicleViewGroups = groupsForCurrentStyle(views);
    m_vehicleSelectionSliderHeight = kSliderHeight;
    const auto frame = this->frame();
    const double w = frame.size.width;

    m_dropShadow = platform::ImageView::create(platform::Image::named("vehicle_picker_background_drop_shadow"));
    m_dropShadow->setFrame({ 0, kDropShadowY, w, kDropShadowHeight });
    m_dropShadow->setContentMode(platform::ContentMode::ScaleToFill);
    m_dropShadow->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    addSubview(m_dropShadow);

    auto self = std::static_pointer_cast<RQVehicleSelectionView>(shared_from_this());
    if (showsPanel()) {
        setFrame({ frame.origin.x, frame.origin.y, w, kSliderLayoutHeight });
        m_vehicleSelectionSliderView = RQVehicleSelectionSliderView::create(
            { 0, kSliderY, w, kSliderHeight }, m_vehicleViewGroups, useDarkBackground);
        m_vehicleSelectionSliderView->setDelegate(self);
        addSubview(m_vehicleSelectionSliderView);
    } else {
        setFrame({ frame.origin.x, frame.origin.y, w, kSingleLayoutHeight });
        const auto size = RQVehicleSelectionSliderButton::size();
        m_singleVehicleViewButton = RQVehicleSelectionSliderButton::create(
            { (w - size.width) / 2, kSliderY - size.height - kLoneKnobBottomMargin, size.width, size.height },
            RQVehicleSelectionSliderButton::kSchemaSingle);
        m_singleVehicleViewButton->setDelegate(self);
        m_singleVehicleViewButton->setIsAccessibilityElement(true);
        m_singleVehicleViewButton->setAccessibilityTraits(platform::AccessibilityTrait::Button);
        m_singleVehicleViewButton->setAccessibilityIdentifier("vehicle button");
        addSubview(m_singleVehicleViewButton);
    }

    // With a slider, the closed row starts at the slider's own top edge and lies behind it, so
    // opening it is just a move upwards.
    const double rowY = m_vehicleSelectionSliderView ? kSliderY : 0;
    m_subGroupContainerView = RQVehicleSelectionSubGroupContainerView::create(
        { 0, rowY, w, RQVehicleSelectionSubGroupContainerView::kHeight });
    if (m_vehicleSelectionSliderView) {
        insertSubviewBelow(m_subGroupContainerView, *m_vehicleSelectionSliderView);
    } else {
        // A lone product never opens the row; shown, it would lie over the map as a grey band
        // that takes the map's touches.
        m_subGroupContainerView->setHidden(true);
        addSubview(m_subGroupContainerView);
    }
    m_subGroupContainerView->addTarget(
        this, &RQVehicleSelectionView::subGroupVehicleViewChanged, platform::ControlEvent::ValueChanged);

    // Groups the same list a second time, so the check on the number of stops passes. This pass
    // gives the lone knob its label and image and brings the row in line with the selection.
    updateWithOrderedVehicleViews(views);
    hideDetails(false);
}

void RQVehicleSelectionView::updateWithOrderedVehicleViews(const std::vector<std::shared_ptr<RQVehicleView>>& views)
{
    updateWithOrderedVehicleViews(riderVehicleViews(views));
}

// Swaps in fresh product data while keeping the selected id. When the number of stops differs, it
// returns before changing anything, so the old groups and views stay in step with each other.
void RQVehicleSelectionView::updateWithOrderedVehicleViews(const VehicleViews& views)
{
    auto groups = groupsForCurrentStyle(views);
    // A new number of stops needs a new picker; the host rebuilds it when the order changes.
    if (groups.size() != m_vehicleViewGroups.size())
        return;
    // Must be looked up before the groups are replaced, or the old surge would be lost. The shared
    // pointer keeps the old product alive for the comparison below.
    const auto previous = vehicleViewWithId(m_selectedVehicleViewId);
    m_vehicleViewGroups = std::move(groups);

    if (m_vehicleSelectionSliderView) {
        if (views.size() > 1)
            m_vehicleSelectionSliderView->updateWithVehicleViewGroups(m_vehicleViewGroups);
    } else {
        updateSingleVehicleViewButton();
    }

    const auto current = vehicleViewWithId(m_selectedVehicleViewId);
    // A closed card is not refreshed here; showDetails fills it again when it opens from alpha 0.
    if (m_showingPricingDetails && m_vehicleSelectionDetailsRatesView) {
        const auto before = surgeMultiplier(previous);
        const auto after = surgeMultiplier(current);
        // Animates only when the surge itself changes: 1.5 to 2.0 does, and so does none to 1.5 or
        // back, but 1.5 to 1.5 refreshes the card without animation.
        const bool animated = (before && after && *before != *after) || (before.has_value() != after.has_value());
        m_vehicleSelectionDetailsRatesView->updateForVehicleView(current, animated);
    }
    // Runs even when the selected id is unchanged, because the row still holds the group and
    // product objects from before the update.
    updateSubGroupPanelWithSelectedVehicleView(current);
}

// Fills the lone knob from the first group. The image callbacks hold the knob weakly, so a late
// image neither keeps it alive nor touches a destroyed one. Success and failure both stop the
// spinner; a failure leaves the icon as it was.
void RQVehicleSelectionView::updateSingleVehicleViewButton()
{
    if (!m_singleVehicleViewButton || m_vehicleViewGroups.empty())
        return;
    const auto& group = m_vehicleViewGroups.front();
    std::string label = group->voiceOverDescription();
    if (group->isSurging())
        label += ", " + RQSharedLocalizationRider()->localizationForStringKey("surge_pricing");
    m_singleVehicleViewButton->setAccessibilityLabel(label);
    std::weak_ptr<RQVehicleSelectionSliderButton> weakKnob = m_singleVehicleViewButton;
    group->monoImageWithPreDownloadBlock(
        [weakKnob] {
            if (auto knob = weakKnob.lock())
                knob->setSpinnerVisible(true);
        },
        [weakKnob](const std::shared_ptr<platform::Image>& image) {
            if (auto knob = weakKnob.lock()) {
                knob->setSpinnerVisible(false);
                knob->setIcon(image, true);
            }
        },
        [weakKnob](const platform::Error&) {
            if (auto knob = weakKnob.lock())
                knob->setSpinnerVisible(false);
        });
}

// Kept here as well because times can arrive before the card exists; showDetails hands the stored
// copy to a new card.
void RQVehicleSelectionView::setEtaDictionary(RQEtaDictionary dictionary)
{
    m_etaDictionary = std::move(dictionary);
    if (m_vehicleSelectionDetailsRatesView)
        m_vehicleSelectionDetailsRatesView->setEtaDictionary(m_etaDictionary);
}

// Searches the stops in order and returns null when none holds the id. Look products up again
// after an update instead of keeping the pointer, since the groups are replaced.
std::shared_ptr<RQVehicleViewRider> RQVehicleSelectionView::vehicleViewWithId(std::int32_t identifier) const
{
    const platform::Json id(identifier);
    for (const auto& group : m_vehicleViewGroups) {
        if (auto view = group->vehicleViewWithId(id))
            return view;
    }
    return nullptr;
}

// For changes that start outside the picker, so both the slider and the row are brought into line.
void RQVehicleSelectionView::setSelectedVehicleViewId(std::int32_t identifier)
{
    setSelectedVehicleViewId(identifier, true, true);
}

// The slider's handler passes false for updateSlider and the row's handler passes false for
// updateSubGroupPanel, as each already shows the new choice. The id is stored even when no stop
// holds it; the product is then null, the slider stays where it is and the row closes. The same id
// again does nothing.
void RQVehicleSelectionView::setSelectedVehicleViewId(std::int32_t identifier, bool updateSlider, bool updateSubGroupPanel)
{
    if (identifier == m_selectedVehicleViewId)
        return;
    m_selectedVehicleViewId = identifier;
    const auto product = vehicleViewWithId(identifier);
    if (m_vehicleSelectionDetailsRatesView) {
        m_vehicleSelectionDetailsRatesView->updateForVehicleView(product, true);
        platform::Accessibility::post(platform::AccessibilityNotification::LayoutChanged, m_vehicleSelectionDetailsRatesView);
    }
    // With the card open, a new product counts as showing that product's rate card, so it is
    // tracked like an opening.
    if (m_showingPricingDetails)
        RQSharedAnalyticsRider()->trackRateCardToggle(true, platform::Json(identifier));
    if (updateSlider && m_vehicleSelectionSliderView && product) {
        for (std::size_t i = 0; i < m_vehicleViewGroups.size(); ++i) {
            if (!m_vehicleViewGroups[i]->vehicleViewWithId(platform::Json(identifier)))
                continue;
            // The slider reports the move; it is not the rider's choice.
            m_movingSlider = true;
            m_vehicleSelectionSliderView->vehicleSelected(i, 0, true, true, false);
            m_movingSlider = false;
            break;
        }
    }
    if (updateSubGroupPanel)
        updateSubGroupPanelWithSelectedVehicleView(product);
}

// Handles a stop chosen on the slider. An unset or unknown group id, or a stop without products,
// is ignored. Saving, analytics and the delegate call still happen when the stop's first product
// was already selected, since setSelectedVehicleViewId returns early without telling its caller.
void RQVehicleSelectionView::vehicleSelectionSliderViewChanged(RQVehicleSelectionSliderView& slider)
{
    if (m_movingSlider)
        return;
    const auto& groupId = slider.selectedVehicleGroupId();
    auto it = std::find_if(m_vehicleViewGroups.begin(), m_vehicleViewGroups.end(),
        [&](const auto& group) { return groupId && group->identifier() == *groupId; });
    if (it == m_vehicleViewGroups.end() || (*it)->vehicleViews().empty())
        return;
    // A change of stop always selects the stop's first product.
    setSelectedVehicleViewId(integerIdentifier((*it)->vehicleViews().front()->identifier()), false, true);
    saveVehicleSelection();
    registerAnalyticsChangeEvent(m_showingPricingDetails ? "product_detail" : "product_map", false);
    // The delegate may drop the last outside reference to the picker during the call; this pointer
    // keeps the object alive until the method returns. The new id is already stored and saved by
    // then, so the delegate reads current state.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->vehicleSelectionViewChanged(*this);
}

// Handles a tap in the sub-product row. The row is not updated again, because handing it the group
// would rebuild the buttons the rider has just tapped.
void RQVehicleSelectionView::subGroupVehicleViewChanged(platform::Control&)
{
    const auto& selected = m_subGroupContainerView->selectedVehicleView();
    if (!selected)
        return;
    setSelectedVehicleViewId(integerIdentifier(selected->identifier()), true, false);
    saveVehicleSelection();
    registerAnalyticsChangeEvent(m_showingPricingDetails ? "product_detail" : "product_map", true);
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->vehicleSelectionViewChanged(*this);
}

void RQVehicleSelectionView::saveVehicleSelection()
{
    auto& defaults = RQUserDefaultsRiderSeam::shared();
    defaults.setObjectForKey(platform::Json(m_selectedVehicleViewId), kRQVehicleViewIdRiderSetting);
    defaults.synchronize();
}

// Reads the stored id, so the selection must be set before this is called. The position counts
// from 0: with stops [A], [B], [C, D] and D selected, it is 2 for the stop and 1 inside the
// subgroup.
void RQVehicleSelectionView::registerAnalyticsChangeEvent(const std::string& value, bool inSubgroup)
{
    std::optional<std::int64_t> position;
    const platform::Json id(m_selectedVehicleViewId);
    for (std::size_t i = 0; i < m_vehicleViewGroups.size() && !position; ++i) {
        const auto& group = m_vehicleViewGroups[i];
        if (!group->vehicleViewWithId(id))
            continue;
        if (inSubgroup) {
            const auto& views = group->vehicleViews();
            auto at = std::find_if(views.begin(), views.end(), [&](const auto& view) { return view->identifier() == id; });
            position = static_cast<std::int64_t>(at - views.begin());
        } else {
            position = static_cast<std::int64_t>(i);
        }
    }
    // A product outside every stop has no place to report.
    if (!position)
        return;
    auto components = RQAnalyticsEventComponents::componentsWithType(
        RQAnalyticsEventType::Tap, inSubgroup ? "product_select_child" : "product_select_parent");
    components->setValue(value);
    components->setValuePosition(position);
    RQSharedAnalyticsRider()->registerEvent(components->analyticsDataEvent());
}

// The flag is set before the card moves, so code that asks during the change sees the new state.
// In the lone-product layout the knob fades and shrinks away while the card is open, and comes
// back when it closes.
void RQVehicleSelectionView::setShowingPricingDetails(bool showing)
{
    if (showing == m_showingPricingDetails)
        return;
    m_showingPricingDetails = showing;
    RQSharedAnalyticsRider()->trackRateCardToggle(showing, platform::Json(m_selectedVehicleViewId));
    registerAnalyticsChangeEvent(showing ? "show_detail" : "hide_detail", false);
    if (showing)
        showDetails();
    else
        hideDetails(true);
    if (m_singleVehicleViewButton) {
        auto knob = m_singleVehicleViewButton;
        rider::animate(true, kKnobFadeDuration, [knob, showing] {
            knob->setAlpha(showing ? 0 : 1);
            // A scale of exactly 0 would give a matrix with no inverse; 0.001 keeps it invertible
            // while the knob is too small to see.
            knob->setTransform(showing ? platform::AffineTransform::scale(0.001, 0.001) : platform::AffineTransform {});
        });
    }
}

// Creates the card on first use, with alpha 0, so that the first opening also takes the branch
// that fills it. Alpha 0 is the mark of a closed card: its contents may be out of date and are
// renewed without animation before the fade. A card that is still visible keeps its contents.
void RQVehicleSelectionView::showDetails()
{
    platform::Duration delay {};
    if (!m_vehicleSelectionDetailsRatesView) {
        m_vehicleSelectionDetailsRatesView = RQVehicleSelectionDetailsRatesView::create({ 0, 0, width(*this), 0 });
        m_vehicleSelectionDetailsRatesView->setDelegate(std::static_pointer_cast<RQVehicleSelectionView>(shared_from_this()));
        m_vehicleSelectionDetailsRatesView->setAlpha(0);
        m_vehicleSelectionDetailsRatesView->setEtaDictionary(m_etaDictionary);
        addSubview(m_vehicleSelectionDetailsRatesView);
        delay = kRateCardFirstDelay;
    }
    auto card = m_vehicleSelectionDetailsRatesView;
    if (card->alpha() == 0) {
        card->updateForVehicleView(vehicleViewWithId(m_selectedVehicleViewId), false);
        platform::Accessibility::post(platform::AccessibilityNotification::LayoutChanged, card);
    } else {
        platform::Accessibility::post(platform::AccessibilityNotification::LayoutChanged);
    }
    rider::animate(true, defaultAnimationSpeed(), delay, {}, [card] { card->setAlpha(1); });
}

// The card is hidden but kept for the next opening. Before the first opening there is no card and
// nothing to do.
void RQVehicleSelectionView::hideDetails(bool animated)
{
    if (!m_vehicleSelectionDetailsRatesView)
        return;
    auto card = m_vehicleSelectionDetailsRatesView;
    rider::animate(animated, defaultAnimationSpeed(), [card] { card->setAlpha(0); });
}

// Opens the row for a stop with two or more products and closes it otherwise. The stop is found by
// comparing pointers, not ids, so the product must come from the current groups; one from before
// an update matches nothing and closes the row.
void RQVehicleSelectionView::updateSubGroupPanelWithSelectedVehicleView(const std::shared_ptr<RQVehicleViewRider>& product)
{
    std::shared_ptr<RQVehicleViewGroup> group;
    if (product) {
        for (const auto& candidate : m_vehicleViewGroups) {
            const auto& views = candidate->vehicleViews();
            if (std::find(views.begin(), views.end(), product) != views.end()) {
                group = candidate;
                break;
            }
        }
    }
    // Cancelled before either branch. If the rider leaves a two-product stop and returns within
    // 200 ms, the waiting change would otherwise replace the buttons of the row that has just
    // reopened.
    if (m_pendingSubGroupChange) {
        m_pendingSubGroupChange->cancel();
        m_pendingSubGroupChange.reset();
    }
    if (!group || group->vehicleViews().size() < 2) {
        // The row changes its buttons only once it has slid away behind the slider.
        std::weak_ptr<RQVehicleSelectionSubGroupContainerView> weakRow = m_subGroupContainerView;
        m_pendingSubGroupChange = RQCancelableBlock::dispatchAfter(kSubGroupHandOverDelay, [weakRow, group] {
            if (auto row = weakRow.lock())
                row->setVehicleViewGroup(group);
        });
        toggleSubGroupPanel(false);
        return;
    }
    // The row gets its buttons before it starts to move, so it slides out with the right products.
    m_subGroupContainerView->setVehicleViewGroup(group, product, true);
    toggleSubGroupPanel(true);
}

// Moves the row and shadow together so that the shadow stays on the panel's upper edge. With the
// slider at 369 and a row height of 43, opening puts the row at 369 - 43 = 326 and the shadow at
// 326 - 4 = 322; closing returns them to 369 and 365. The flag changes at once, so the height
// methods report the final state during the slide.
void RQVehicleSelectionView::toggleSubGroupPanel(bool open)
{
    if (open == m_showingSubGroups)
        return;
    m_showingSubGroups = open;
    const double sliderTop = m_vehicleSelectionSliderView ? y(*m_vehicleSelectionSliderView) : kSliderY;
    auto row = m_subGroupContainerView;
    auto shadow = m_dropShadow;
    platform::AnimationOptions options;
    // Lets a slide that is reversed halfway continue from where the row is, instead of jumping to
    // an end position first.
    options.beginFromCurrentState = true;
    rider::animate(true, defaultAnimationSpeed(), {}, options, [row, shadow, sliderTop, open] {
        const double rowTop = open ? sliderTop - height(*row) : sliderTop;
        setY(*row, static_cast<float>(rowTop));
        setY(*shadow, static_cast<float>((open ? rowTop : sliderTop) - height(*shadow)));
    });
}

// One stop holding two products still needs the slider, because the sub-product row opens from
// behind it. The size is checked before front, so having no groups gives false.
bool RQVehicleSelectionView::showsPanel() const
{
    return m_vehicleViewGroups.size() > 1
        || (m_vehicleViewGroups.size() == 1 && m_vehicleViewGroups.front()->vehicleViews().size() > 1);
}

double RQVehicleSelectionView::panelHeight() const
{
    if (!showsPanel())
        return 0;
    return m_showingSubGroups ? height(*m_subGroupContainerView) + kSliderHeight : kSliderHeight;
}

// The card counts only at full opacity, so its height is not included while alpha is below 1. The
// shadow is left out, and the open row adds a fixed amount here, whereas panelHeight measures the
// row.
double RQVehicleSelectionView::visibleHeightWithoutDropshadow() const
{
    double visible = 0;
    if (m_showingPricingDetails) {
        const bool fullyShown = m_vehicleSelectionDetailsRatesView && m_vehicleSelectionDetailsRatesView->alpha() == 1;
        visible = (fullyShown ? kRateCardHeight : 0) + (showsPanel() ? kSliderHeight : kSingleLayoutCardAdjustment);
    } else {
        visible = showsPanel() ? kSliderHeight : 0;
    }
    if (m_showingSubGroups)
        visible += kOpenSubGroupExtraHeight;
    return visible;
}

// Cuts the alignment area down to the panel at the lower edge of a much taller view. Opening the
// row makes the panel 43 taller and the top inset 43 smaller. With a lone product the panel is 0,
// so the inset equals the full height.
platform::EdgeInsets RQVehicleSelectionView::alignmentRectInsets() const
{
    const double own = height(*this);
    double panel = m_vehicleSelectionSliderView ? height(*m_vehicleSelectionSliderView) : 0;
    // What stands on the picker (the tagline strip) stands above the open row, not behind it.
    if (m_vehicleSelectionSliderView && m_showingSubGroups)
        panel += height(*m_subGroupContainerView);
    return { own - panel, 0, 0, 0 };
}

bool RQVehicleSelectionView::containsVehicleViewId(std::uint64_t identifier) const
{
    const platform::Json id(identifier);
    return std::any_of(m_vehicleViewGroups.begin(), m_vehicleViewGroups.end(),
        [&](const auto& group) { return group->vehicleViewWithId(id) != nullptr; });
}

namespace {

std::shared_ptr<RQVehicleViewGroup> groupHolding(const RQVehicleSelectionView::Groups& groups, std::uint64_t identifier)
{
    const platform::Json id(identifier);
    for (const auto& group : groups) {
        if (group->vehicleViewWithId(id))
            return group;
    }
    return nullptr;
}

// The slider gives rectangles in its own coordinates; adding its y turns them into the picker's.
// With the slider at 369, a y of 10 becomes 379. The slider starts at x 0, so x needs no change.
platform::Rect selectionRectMovedDown(platform::Rect rect, double by)
{
    rect.origin.y += by;
    return rect;
}

} // namespace

// Translates the product id to its stop's id, since the slider knows stops and not single
// products: two products of one stop get the same rectangle. Without a slider the result is an
// empty rectangle.
platform::Rect RQVehicleSelectionView::vehicleLabelRectWithVehicleViewId(std::uint64_t identifier) const
{
    if (!m_vehicleSelectionSliderView)
        return {};
    auto group = groupHolding(m_vehicleViewGroups, identifier);
    return selectionRectMovedDown(m_vehicleSelectionSliderView->vehicleLabelRectWithVehicleGroupId(
                         group ? std::optional(group->identifier()) : std::nullopt),
        y(*m_vehicleSelectionSliderView));
}

platform::Rect RQVehicleSelectionView::vehicleTapAreaRectWithVehicleViewId(std::uint64_t identifier) const
{
    if (!m_vehicleSelectionSliderView)
        return {};
    auto group = groupHolding(m_vehicleViewGroups, identifier);
    return selectionRectMovedDown(m_vehicleSelectionSliderView->vehicleTapAreaRectWithVehicleGroupId(
                         group ? std::optional(group->identifier()) : std::nullopt),
        y(*m_vehicleSelectionSliderView));
}

// The id is ignored because the knob stands for the picker's one product; in the slider layout the
// result is the zero point.
platform::Point RQVehicleSelectionView::vehicleButtonCenterWithVehicleViewId(std::uint64_t) const
{
    return m_singleVehicleViewButton ? m_singleVehicleViewButton->center() : platform::Point {};
}

std::optional<platform::Font> RQVehicleSelectionView::selectedVehicleViewLabelFont() const
{
    return m_vehicleSelectionSliderView ? m_vehicleSelectionSliderView->selectedVehicleViewLabelFont() : std::nullopt;
}

std::optional<std::string> RQVehicleSelectionView::selectedVehicleViewLabelText() const
{
    return m_vehicleSelectionSliderView ? m_vehicleSelectionSliderView->selectedVehicleViewLabelText() : std::nullopt;
}

// Like the setters below that pass a value to the slider, this stores it in both layouts and
// forwards it only when there is a slider.
void RQVehicleSelectionView::setDisableSelectedVehicleView(bool value)
{
    m_disableSelectedVehicleView = value;
    if (m_vehicleSelectionSliderView)
        m_vehicleSelectionSliderView->setDisableSelectedVehicleView(value);
}

void RQVehicleSelectionView::setHideDeselectedVehicleViewLabels(bool value)
{
    m_hideDeselectedVehicleViewLabels = value;
    if (m_vehicleSelectionSliderView)
        m_vehicleSelectionSliderView->setHideDeselectedVehicleViewLabels(value);
}

void RQVehicleSelectionView::setHideSelectedVehicleViewLabel(bool value)
{
    m_hideSelectedVehicleViewLabel = value;
    if (m_vehicleSelectionSliderView)
        m_vehicleSelectionSliderView->setHideSelectedVehicleViewLabel(value);
}

void RQVehicleSelectionView::setHideVehicleSelectionSlideViewBackground(bool value)
{
    m_hideVehicleSelectionSlideViewBackground = value;
    if (m_vehicleSelectionSliderView)
        m_vehicleSelectionSliderView->setBackgroundLayerHidden(value);
    // Showing the background again must not reveal the row in the lone-product layout, where build
    // hid it to keep it from taking the map's touches.
    m_subGroupContainerView->setHidden(value || !m_vehicleSelectionSliderView);
}

void RQVehicleSelectionView::setHideSurgeIcons(bool value)
{
    m_hideSurgeIcons = value;
    if (m_vehicleSelectionSliderView)
        m_vehicleSelectionSliderView->setHideSurgeIcons(value);
}

void RQVehicleSelectionView::setForceAllCarsAvailable(bool value)
{
    m_forceAllCarsAvailable = value;
    if (m_vehicleSelectionSliderView)
        m_vehicleSelectionSliderView->setForceAllCarsAvailable(value);
}

void RQVehicleSelectionView::setHideDropShadow(bool value)
{
    m_hideDropShadow = value;
    m_dropShadow->setHidden(value);
}

// The common end of a hold on the slider, a hold on the knob and a cancel on the card. It only
// tells the delegate; the card opens or closes when setShowingPricingDetails is called.
void RQVehicleSelectionView::pressAndHold()
{
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->vehicleSelectionViewPressAndHold(*this);
}

void RQVehicleSelectionView::vehicleSelectionSliderViewPressAndHold(RQVehicleSelectionSliderView&)
{
    pressAndHold();
}

// The slider asks for this state instead of keeping its own copy, so the two cannot disagree.
bool RQVehicleSelectionView::vehicleSelectionSliderViewIsShowingDetails(RQVehicleSelectionSliderView&)
{
    return m_showingPricingDetails;
}

void RQVehicleSelectionView::vehicleSelectionSliderButtonPressAndHold(RQVehicleSelectionSliderButton&)
{
    pressAndHold();
}

void RQVehicleSelectionView::vehicleSelectionDetailsRatesViewCanceled(RQVehicleSelectionDetailsRatesView&)
{
    pressAndHold();
}

} // namespace rider
