/*
 * Builds the payment panel's controls and keeps them in step with the payment choice, the product
 * and the city. Data comes in through setPaymentInfo and setVehicleView; later changes arrive by
 * observing the payment info, its profile and that profile's rewards. intrinsicContentSize and
 * layoutSubviews both ask showsRewardsTabs and showsButtonRow, so whatever changes those answers
 * must also invalidate the size and the layout. A tap on a tab writes the preference to the
 * payment info, and the selection comes back through the observer. Set the payment info before the
 * vehicle view, because setVehicleView writes the credits choice into it.
 */
#include "rider/Request/RQConfirmPickupView.h"

#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/RQCity.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Request/RQChangeCreditCardFlatButton.h"
#include "rider/Payment/RQUseCreditsIndicatorView.h"
#include "rider/UI/RQFlatTabButton.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"

#include <algorithm>

namespace rider {

namespace {

// Extra selector height for the two cases without a button row below it: the new look and a
// cash-only product.
constexpr double kNewConfirmationAdditionalHeight = 4;

} // namespace

// Works in two steps because shared_from_this and weak references to the view work only once a
// shared_ptr owns it, which is not yet so in the constructor. buildParts hands `this` out as
// target and observer, so it runs afterwards.
std::shared_ptr<RQConfirmPickupView> RQConfirmPickupView::create(const platform::Rect& frame, bool newConfirmationEnabled)
{
    auto view = std::make_shared<RQConfirmPickupView>(Passkey {}, frame, newConfirmationEnabled);
    view->buildParts();
    return view;
}

RQConfirmPickupView::RQConfirmPickupView(Passkey, const platform::Rect& frame, bool newConfirmationEnabled)
    : RQEventPassThroughView(frame)
    , m_newConfirmationEnabled(newConfirmationEnabled)
{
}

RQConfirmPickupView::~RQConfirmPickupView() = default;

void RQConfirmPickupView::buildParts()
{
    m_cityObserver = platform::NotificationCenter::defaultCenter().addObserver(
        kCityPropChangedNotification, nullptr, platform::weakMethod(this, &RQConfirmPickupView::cityPropertiesChanged));
    setBackgroundColor(platform::Color::clear());
    setClipsToBounds(true);

    const auto localization = RQSharedLocalizationRider();
    const unsigned top = RQRectCorner::TopLeft | RQRectCorner::TopRight;
    // Tabs start hidden and both selected. rewardsChanged reveals them and
    // rewardsPreferenceChanged picks one; while the preference is neither earning nor using
    // points, both stay selected.
    const auto makeTab = [&](const char* key, const char* identifier) {
        auto tab = RQFlatTabButton::create({}, top);
        tab->addTarget(this, &RQConfirmPickupView::flatButtonAction, platform::ControlEvent::TouchUpInside);
        tab->setTitle(capitals(localization->amex_localizationForStringKey(key)));
        tab->setStyle(3);
        tab->setSelected(true);
        tab->setHidden(true);
        tab->setAccessibilityIdentifier(identifier);
        addSubview(tab);
        return tab;
    };
    m_useCardTabButton = makeTab("amex_choose_earn", "confirm.useCardTab");
    m_usePointsTabButton = makeTab("amex_choose_burn", "confirm.usePointsTab");

    // The bottom corners stay square in the older look so that the selector joins the button row
    // beneath it.
    m_changeCreditCardButton
        = RQChangeCreditCardFlatButton::create({}, m_newConfirmationEnabled ? RQRectCorner::AllCorners : top);
    m_changeCreditCardButton->addTarget(this, &RQConfirmPickupView::flatButtonAction, platform::ControlEvent::TouchUpInside);
    m_changeCreditCardButton->setAccessibilityIdentifier("confirm.paymentSelector");
    if (m_newConfirmationEnabled)
        m_changeCreditCardButton->setAdditionalHeight(kNewConfirmationAdditionalHeight);
    addSubview(m_changeCreditCardButton);

    // In the new look these two buttons are not made and their pointers stay null. They are made
    // together, so the other methods test m_fareEstimateButton for both.
    if (!m_newConfirmationEnabled) {
        const auto makeButton = [&](unsigned corner, const char* picture, const char* identifier, const char* key) {
            auto button = RQFlatButton::create({}, corner);
            button->setUseSoftWhiteBackgroundTouchColor(true);
            auto image = platform::Image::named(picture);
            button->setTouchDownImage(image, image);
            button->setAccessibilityIdentifier(identifier);
            button->addTarget(this, &RQConfirmPickupView::flatButtonAction, platform::ControlEvent::TouchUpInside);
            button->setTitle(capitals(localization->localizationForStringKey(key)));
            addSubview(button);
            return button;
        };
        m_fareEstimateButton = makeButton(RQRectCorner::BottomLeft, "fare_estimate_icon_grey.png", "fare estimate button", "fare_estimate_title");
        m_applyPromoButton = makeButton(RQRectCorner::BottomRight, "promo_icon_grey.png", "promo code button", "promo_code");
        setEnableFareEstimateButton(true);
    }
    // The tabs were added first, so the selector and the row buttons would otherwise lie above
    // them.
    bringSubviewToFront(*m_useCardTabButton);
    bringSubviewToFront(*m_usePointsTabButton);
    updateCreditCardButtonCorners();
}

// Takes null too: the tabs then hide and their selection stays as it was. The old observation goes
// before the pointer is replaced, so the previous payment info can no longer call back. The two
// update methods are called directly because the new object's present values must show without
// waiting for a change.
void RQConfirmPickupView::setPaymentInfo(std::shared_ptr<RQPaymentInfo> paymentInfo)
{
    m_paymentObservation.reset();
    m_paymentInfo = std::move(paymentInfo);
    if (m_paymentInfo)
        m_paymentObservation = m_paymentInfo->addPropertyObserver(*this);
    m_changeCreditCardButton->setPaymentInfo(m_paymentInfo);
    observeRewards();
    rewardsChanged();
    rewardsPreferenceChanged();
    setNeedsLayout();
}

// Moves the observations along the chain from payment info to profile to rewards profile. A link
// is observed afresh only when its object differs from the one held, so calling this again with
// nothing changed costs two comparisons. In each link the observation is reset before the pointer
// is replaced, while the observed object is still held.
void RQConfirmPickupView::observeRewards()
{
    auto profile = m_paymentInfo ? m_paymentInfo->paymentProfile() : nullptr;
    if (profile != m_observedProfile) {
        m_profileObservation.reset();
        m_observedProfile = std::move(profile);
        if (m_observedProfile)
            m_profileObservation = m_observedProfile->addPropertyObserver(*this);
    }
    auto rewards = m_observedProfile ? m_observedProfile->rewardsProfile() : nullptr;
    if (rewards != m_observedRewards) {
        m_rewardsObservation.reset();
        m_observedRewards = std::move(rewards);
        if (m_observedRewards)
            m_rewardsObservation = m_observedRewards->addPropertyObserver(*this);
    }
}

// Tells the senders apart by address, since one observer serves three objects. Keys not named
// here, such as a change of credits in the payment info, cause no update; for the rewards profile
// the key does not matter.
void RQConfirmPickupView::observeValueForKey(platform::Model& object, std::string_view key, platform::PropertyChange)
{
    if (&object == m_paymentInfo.get() && key == "rewardsPreference") {
        rewardsPreferenceChanged();
        return;
    }
    // A new profile, a new rewards profile of the profile, or a change inside the rewards profile.
    if ((&object == m_paymentInfo.get() && key == "paymentProfile") || (&object == m_observedProfile.get() && key == "rewardsProfile")
        || &object == m_observedRewards.get()) {
        observeRewards();
        rewardsChanged();
    }
}

bool RQConfirmPickupView::showsRewardsTabs() const
{
    // Mixing a shared_ptr with nullptr makes the conditional give a temporary, which the reference
    // keeps alive to the end of the function. A missing link anywhere in the chain ends in false.
    const auto& profile = m_paymentInfo ? m_paymentInfo->paymentProfile() : nullptr;
    const auto& rewards = profile ? profile->rewardsProfile() : nullptr;
    return rewards && rewards->enabled() && rewards->eligibilityType() == 1;
}

// Showing the tabs adds kTabHeight to the panel and squares the selector's top corners, so
// corners, visibility, size and layout are updated together.
void RQConfirmPickupView::rewardsChanged()
{
    const bool shows = showsRewardsTabs();
    updateCreditCardButtonCorners();
    m_useCardTabButton->setHidden(!shows);
    m_usePointsTabButton->setHidden(!shows);
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

// A change from earning points to no preference, for example, leaves the card tab selected.
void RQConfirmPickupView::rewardsPreferenceChanged()
{
    const auto preference = m_paymentInfo ? m_paymentInfo->rewardsPreference() : kRQRewardsPreferenceNone;
    // Any other preference leaves the tabs as they are.
    if (preference == kRQRewardsPreferenceEarnPoints) {
        m_useCardTabButton->setSelected(true);
        m_usePointsTabButton->setSelected(false);
    } else if (preference == kRQRewardsPreferenceUsePoints) {
        m_useCardTabButton->setSelected(false);
        m_usePointsTabButton->setSelected(true);
    }
}

// Chooses the credits state anew and writes it to the payment info, replacing what was there.
// Without a vehicle view, or with one that does not allow credits, the result is off; with one
// that allows them and no payment profile it is on.
void RQConfirmPickupView::setVehicleView(std::shared_ptr<RQVehicleViewRider> vehicleView)
{
    m_vehicleView = std::move(vehicleView);
    updateShowCreditsToggle();
    const auto& profile = m_paymentInfo ? m_paymentInfo->paymentProfile() : nullptr;
    if (m_vehicleView && m_vehicleView->allowCredits())
        setCreditsOn(!(profile && profile->prefersCreditsOff()));
    else
        setCreditsOn(false);
}

void RQConfirmPickupView::updateShowCreditsToggle()
{
    const auto currency = RQSharedCityRider()->currencyCode();
    // The test is whether a balance exists for the currency, not how large it is.
    m_changeCreditCardButton->setShowsUseCreditsToggle(RQSharedRider()->creditBalanceForCurrency(currency).has_value());
}

void RQConfirmPickupView::cityPropertiesChanged(const platform::Notification& notification)
{
    const auto& info = notification.userInfo();
    // User info that is not an object gives the same end value as a missing key, so the one test
    // below covers both before the value is read.
    const auto found = info.is_object() ? info.find(kCityPropChangedKey) : info.end();
    if (found == info.end() || !found->is_array())
        return;
    if (std::find(found->begin(), found->end(), platform::Json("currencyCode")) != found->end())
        updateShowCreditsToggle();
}

// While the indicator is hidden its own state does not count: after setCreditsOn(false) this still
// gives true.
bool RQConfirmPickupView::creditsOn() const
{
    if (!m_changeCreditCardButton->showsUseCreditsToggle())
        return true;
    return m_changeCreditCardButton->useCreditsIndicatorView()->isOn();
}

// Sets the indicator and the payment info together; without a payment info the indicator alone
// changes.
void RQConfirmPickupView::setCreditsOn(bool on)
{
    m_changeCreditCardButton->useCreditsIndicatorView()->setOn(on);
    if (m_paymentInfo)
        m_paymentInfo->setUseCredits(on);
}

void RQConfirmPickupView::setEnableFareEstimateButton(bool enable)
{
    // Kept even when the button does not exist, because the delegate reads this flag on a tap to
    // choose between the estimate and a notice.
    m_enableFareEstimateButton = enable;
    if (m_fareEstimateButton)
        m_fareEstimateButton->setDimmed(!enable);
}

void RQConfirmPickupView::setIsCashOnly(bool cashOnly)
{
    // Stored first, since the corners, the row and the height below are all worked out from it.
    m_isCashOnly = cashOnly;
    // The condition groups as (cashOnly || m_newConfirmationEnabled), so leaving cash only in the
    // new look keeps the 4 points, while in the older look it goes back to 0.
    m_changeCreditCardButton->setAdditionalHeight(cashOnly || m_newConfirmationEnabled ? kNewConfirmationAdditionalHeight : 0);
    updateCreditCardButtonCorners();
    if (m_fareEstimateButton) {
        m_fareEstimateButton->setHidden(cashOnly);
        m_applyPromoButton->setHidden(cashOnly);
    }
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

std::string RQConfirmPickupView::paymentDisclosureString() const
{
    return m_changeCreditCardButton->paymentDisclosureString();
}

void RQConfirmPickupView::setPaymentDisclosureString(const std::optional<std::string>& text)
{
    m_changeCreditCardButton->setPaymentDisclosureString(text);
    // The text is part of the selector, whose own height feeds intrinsicContentSize, so the panel
    // has to be measured again.
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

// Corners are rounded where nothing adjoins the selector. With tabs above and the button row below
// the result is 0, square all round; with tabs and cash only just the bottom two are rounded.
void RQConfirmPickupView::updateCreditCardButtonCorners()
{
    unsigned corners = showsRewardsTabs() ? 0 : RQRectCorner::TopLeft | RQRectCorner::TopRight;
    if (m_newConfirmationEnabled || m_isCashOnly)
        corners |= RQRectCorner::BottomLeft | RQRectCorner::BottomRight;
    m_changeCreditCardButton->setRoundedCorners(corners);
}

bool RQConfirmPickupView::showsButtonRow() const
{
    return !m_newConfirmationEnabled && !m_isCashOnly;
}

// One handler serves the five controls and compares addresses. In the new look the row button
// pointers are null and so match no sender. Without a payment info a tap on a tab does nothing.
void RQConfirmPickupView::flatButtonAction(platform::Control& sender)
{
    auto protector = shared_from_this(); // The delegate may take the panel off the screen.
    auto delegate = m_delegate.lock();
    if (&sender == m_changeCreditCardButton.get()) {
        if (delegate)
            delegate->confirmPickupViewSelectCreditCard(*this);
    } else if (&sender == m_fareEstimateButton.get()) {
        if (delegate)
            delegate->confirmPickupViewFareEstimate(*this);
    } else if (&sender == m_applyPromoButton.get()) {
        if (delegate)
            delegate->confirmPickupViewApplyPromo(*this);
    } else if (m_paymentInfo && &sender == m_useCardTabButton.get()) {
        // The tabs' selection follows through the observation of the preference.
        m_paymentInfo->setRewardsPreference(kRQRewardsPreferenceEarnPoints);
    } else if (m_paymentInfo && &sender == m_usePointsTabButton.get()) {
        m_paymentInfo->setRewardsPreference(kRQRewardsPreferenceUsePoints);
    }
}

// With a selector of 50, the button row and the tabs, the height is 50 + 46 + 35 = 131. The width
// is left to the parent.
platform::Size RQConfirmPickupView::intrinsicContentSize() const
{
    double height = m_changeCreditCardButton->intrinsicContentSize().height;
    if (showsButtonRow())
        height += kButtonRowHeight;
    if (showsRewardsTabs())
        height += kTabHeight;
    return { platform::kNoIntrinsicMetric, height };
}

void RQConfirmPickupView::layoutSubviews()
{
    RQEventPassThroughView::layoutSubviews();
    const double width = bounds().width();
    // The second half takes what rounding leaves, so the two meet without a gap: a width of 321
    // gives 161 and 160.
    const double half = std::round(width / 2);
    const double tabs = showsRewardsTabs() ? kTabHeight : 0;
    m_useCardTabButton->setFrame({ 0, 0, half, kTabHeight });
    m_usePointsTabButton->setFrame({ half, 0, width - half, kTabHeight });
    // At a height of 131 with tabs and row, bottom is 85 and the selector gets 85 - 35 = 50. Where
    // the panel is lower than its parts, say 60, bottom is 14 and the selector's height is held at
    // 0 instead of -21.
    const double bottom = bounds().height() - (showsButtonRow() ? kButtonRowHeight : 0);
    m_changeCreditCardButton->setFrame({ 0, tabs, width, std::max(0.0, bottom - tabs) });
    if (m_fareEstimateButton) {
        m_fareEstimateButton->setFrame({ 0, bottom, half, kButtonRowHeight });
        m_applyPromoButton->setFrame({ half, bottom, width - half, kButtonRowHeight });
    }
}

} // namespace rider
