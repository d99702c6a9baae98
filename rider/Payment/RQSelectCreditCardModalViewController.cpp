/*
 * Runs the choice of payment for one ride through callbacks from the card list, the footer's
 * switches and the screens it presents. Values set early are kept in members and applied in
 * viewDidLoad, which alone reads the new-confirmation flag, so that flag must be set before the
 * view loads. A tapped profile is first checked, then either reported to the delegate at once or,
 * while m_previouslySelectedPaymentProfile is set, held until the expense memo is saved or
 * cancelled. Rider and city notifications refresh the list and the footer.
 */
#include "rider/Payment/RQSelectCreditCardModalViewController.h"

#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCity.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Payment/RQModalAddCardViewController.h"
#include "rider/Payment/RQPaymentPermissionAlerts.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFlatButton.h"
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/graphics/Image.h"

#include <algorithm>

namespace rider {

namespace {

// The modal add-card screen the add row opens, with the picker as its modal delegate (not its
// delegate: the new card arrives with the rider's change).
std::shared_ptr<platform::ViewController> makeModalAddCardScreenForPicker(RQPaymentScreensSeam::ModalDelegate modalDelegate)
{
    auto modal = RQModalAddCardViewController::create();
    modal->setModalDelegate(std::move(modalDelegate));
    return modal;
}

// Returns a copy, and an empty list when there is no rider or the rider has no profiles yet, so
// callers need no null check.
RQCardListView::PaymentProfiles pickerRiderPaymentProfiles()
{
    const auto rider = RQSharedRider();
    return rider && rider->paymentProfiles() ? *rider->paymentProfiles() : RQCardListView::PaymentProfiles {};
}

} // namespace

std::shared_ptr<RQSelectCreditCardModalViewController> RQSelectCreditCardModalViewController::create()
{
    // Observing starts at creation, not at load, so a notification can arrive before any view
    // exists. Both handlers and the update methods they call allow for that.
    auto picker = std::make_shared<RQSelectCreditCardModalViewController>();
    auto& center = platform::NotificationCenter::defaultCenter();
    picker->m_riderObserver = center.addObserver(kRiderPropChangedNotification, nullptr,
        platform::weakMethod(picker.get(), &RQSelectCreditCardModalViewController::riderPropertiesChanged));
    picker->m_cityObserver = center.addObserver(kCityPropChangedNotification, nullptr,
        platform::weakMethod(picker.get(), &RQSelectCreditCardModalViewController::cityPropertiesChanged));
    return picker;
}

RQSelectCreditCardModalViewController::RQSelectCreditCardModalViewController() = default;

RQSelectCreditCardModalViewController::~RQSelectCreditCardModalViewController()
{
    // cardListView() shares the list with callers, so it may outlive the picker. Clearing the
    // delegate stops it from calling back into a destroyed object.
    if (m_cardListView)
        m_cardListView->setDelegate({});
}

// Usable only while a shared_ptr owns the picker, so not from the constructor or the destructor.
// The delegates handed out below are all made from it.
std::shared_ptr<RQSelectCreditCardModalViewController> RQSelectCreditCardModalViewController::self()
{
    return std::static_pointer_cast<RQSelectCreditCardModalViewController>(shared_from_this());
}

std::shared_ptr<RQPaymentProfile> RQSelectCreditCardModalViewController::selectedCard() const
{
    // The list holds the true selection: a tap moves the list's check mark but does not write
    // m_selectedCard, which is what the caller last set.
    return m_cardListView ? m_cardListView->selectedPaymentProfile() : nullptr;
}

void RQSelectCreditCardModalViewController::setSelectedCard(std::shared_ptr<RQPaymentProfile> card)
{
    // Kept even when there is no list yet: viewDidLoad passes it on once the list is made.
    m_selectedCard = std::move(card);
    if (m_cardListView)
        m_cardListView->setSelectedPaymentProfile(m_selectedCard);
}

void RQSelectCreditCardModalViewController::setRewardsPreference(std::uint32_t preference)
{
    m_rewardsPreference = preference;
    if (m_cardListView)
        m_cardListView->setRewardsPreference(preference);
}

void RQSelectCreditCardModalViewController::setCreditsOn(bool on)
{
    // The delegate is not told here, so a caller can set the starting value without hearing it
    // back. Changes that must be reported go through useCreditsToggleViewDidToggleCreditsOn.
    m_creditsOn = on;
    if (m_useCreditsToggleView)
        m_useCreditsToggleView->setCreditsSwitchOn(on);
}

void RQSelectCreditCardModalViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    setTitle(localizedCapitals("select_credit_card"));
    setShowCloseButton(true);
    if (auto close = titleBar()->rightButton())
        close->setAccessibilityIdentifier("picker.close");

    const auto bounds = view()->bounds();
    const double width = bounds.width();
    const double top = RQTitleBar::height();
    // The list starts under the title bar and is shortened by the bar's height, so its last rows
    // are not pushed past the bottom edge.
    m_cardListView = RQCardListView::create({ 0, top, width, bounds.height() - top }, pickerRiderPaymentProfiles(),
        kRQCardListContextTripPayment, RQRectCorner::AllCorners, true);
    m_cardListView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    m_cardListView->setAccessibilityIdentifier("picker.cardList");
    // The white rows stand out from the modal's white as one group.
    m_cardListView->setBackgroundColor(RQColor::tavoGrey20());
    m_cardListView->setDelegate(std::static_pointer_cast<RQCardListViewDelegate>(self()));
    // The list is new, so values given to the setters before loading reach it only here.
    m_cardListView->setRewardsPreference(m_rewardsPreference);
    m_cardListView->setSelectedPaymentProfile(m_selectedCard);
    view()->addSubview(m_cardListView);
    // The list was added after the title bar and would otherwise lie above it.
    view()->bringSubviewToFront(*titleBar());

    const double footerWidth = m_cardListView->bounds().width();
    // The height is zero for now: layoutFooter works it out once it is known which rows are shown.
    m_tableFooterView = platform::View::create({ 0, 0, footerWidth, 0 });
    m_tableFooterView->setAccessibilityIdentifier("picker.footer");

    m_useCreditsToggleView = RQUseCreditsToggleView::create({ 10, 0, footerWidth - 20, kFooterRowHeight });
    m_useCreditsToggleView->setCreditsSwitchOn(m_creditsOn);
    m_useCreditsToggleView->setDelegate(std::static_pointer_cast<RQUseCreditsToggleViewDelegate>(self()));
    m_useCreditsToggleView->setAccessibilityIdentifier("picker.credits");
    m_tableFooterView->addSubview(m_useCreditsToggleView);

    m_useConcurToggleView = RQUseExpenseServiceToggleView::create({ 10, 0, width - 20, kFooterRowHeight });
    // Off when there is no expense info or when it doesn't say whether the trip is expensed.
    m_useConcurToggleView->setExpenseServiceSwitchOn(m_expenseInfo && m_expenseInfo->isExpensingTrip().value_or(false));
    m_useConcurToggleView->setDelegate(std::static_pointer_cast<RQUseExpenseServiceToggleViewDelegate>(self()));
    m_useConcurToggleView->setAccessibilityIdentifier("picker.expenseService");
    m_tableFooterView->addSubview(m_useConcurToggleView);

    // Margins and the gap between buttons are 10 points. With a footer 375 wide, two buttons get
    // (375 - 30) / 2 = 172.5 each: the first starts at 10, the second at 192.5 and ends at 365. A
    // single button gets 355.
    const double buttonWidth = m_newConfirmationEnabled ? (footerWidth - 30) / 2 : footerWidth - 20;
    // Buttons are made at y 0, and layoutFooter moves them down to their row.
    const auto makeButton = [&](double x, const std::string& titleKey, const std::string& picture) {
        auto button = RQFlatButton::create({ x, 0, buttonWidth, kFooterRowHeight }, RQRectCorner::AllCorners);
        button->setStyle(0);
        button->setUseSoftWhiteBackgroundTouchColor(true);
        button->setTitle(localizedCapitals(titleKey));
        auto image = platform::Image::named(picture);
        button->setTouchDownImage(image, image);
        m_tableFooterView->addSubview(button);
        return button;
    };
    m_expenseMemoButton = makeButton(10, "expense_memo_title", "expense_memo_icon_grey");
    m_expenseMemoButton->setAccessibilityIdentifier("picker.expenseMemo");
    m_expenseMemoButton->addTarget(this, &RQSelectCreditCardModalViewController::expenseMemoButtonTouchUpInside,
        platform::ControlEvent::TouchUpInside);
    if (m_newConfirmationEnabled) {
        m_promoButton = makeButton(buttonWidth + 20, "promo_code", "promo_icon_grey.png");
        m_promoButton->setAccessibilityIdentifier("picker.promoCode");
        m_promoButton->addTarget(this, &RQSelectCreditCardModalViewController::promoButtonTouchUpInside,
            platform::ControlEvent::TouchUpInside);
    }

    // Both updates decide which rows are hidden, so they must come before the layout, which skips
    // hidden rows.
    updateConcurToggle();
    updateCreditsToggle();
    layoutFooter();
}

// Stacks the visible rows from the top and fits the footer's height to them. With both switches
// shown, credits sit at 20 to 66, the expense service at 76 to 122 and the buttons at 132 to 178,
// so the footer is 178 high. With both hidden, the buttons sit at 20 to 66 and it is 66 high. Call
// it again whenever a row is shown or hidden.
void RQSelectCreditCardModalViewController::layoutFooter()
{
    if (!m_tableFooterView)
        return;
    double y = kFooterTop;
    const auto place = [&y](platform::View& view) {
        auto frame = view.frame();
        view.setFrame({ frame.x(), y, frame.width(), frame.height() });
    };
    if (!m_useCreditsToggleView->isHidden()) {
        place(*m_useCreditsToggleView);
        y = m_useCreditsToggleView->frame().maxY() + 10;
    }
    if (!m_useConcurToggleView->isHidden()) {
        place(*m_useConcurToggleView);
        y = m_useConcurToggleView->frame().maxY() + 10;
    }
    place(*m_expenseMemoButton);
    if (m_promoButton)
        place(*m_promoButton);
    // The two buttons share one row and one height, so the bottom of either ends the footer.
    const double bottom = (m_promoButton ? m_promoButton : m_expenseMemoButton)->frame().maxY();
    auto frame = m_tableFooterView->frame();
    m_tableFooterView->setFrame({ frame.x(), frame.y(), frame.width(), bottom });
    // This is the one place where the footer is attached to the table, and it comes after the new
    // height is set.
    m_cardListView->tableView()->setTableFooterView(m_tableFooterView);
}

// Credits are held per currency, so the row needs a rider, a city and a balance in that city's
// currency. The test is whether a balance exists, not how large it is. The caller must lay out the
// footer afterwards.
void RQSelectCreditCardModalViewController::updateCreditsToggle()
{
    if (!m_useCreditsToggleView)
        return;
    const auto rider = RQSharedRider();
    const auto city = RQSharedCityRider();
    const auto balance = rider && city ? rider->creditBalanceForCurrency(city->currencyCode()) : std::nullopt;
    if (balance && m_showsCreditsToggle) {
        m_useCreditsToggleView->setCreditBalance(*balance);
        m_useCreditsToggleView->setHidden(false);
    } else {
        m_useCreditsToggleView->setHidden(true);
    }
}

void RQSelectCreditCardModalViewController::updateConcurToggle()
{
    if (!m_useConcurToggleView)
        return;
    const auto rider = RQSharedRider();
    m_useConcurToggleView->setHidden(!(rider && rider->isLinkedToConcur()));
}

void RQSelectCreditCardModalViewController::riderPropertiesChanged(const platform::Notification&)
{
    // Nothing to refresh before loading: viewDidLoad reads the profiles itself.
    if (!m_cardListView)
        return;
    m_cardListView->setPaymentProfiles(pickerRiderPaymentProfiles());
    updateConcurToggle();
    layoutFooter();
}

void RQSelectCreditCardModalViewController::cityPropertiesChanged(const platform::Notification& notification)
{
    const auto& info = notification.userInfo();
    // A notification whose info is not an object, lacks the key or holds something other than a
    // list of names is ignored.
    const auto found = info.is_object() ? info.find(kCityPropChangedKey) : info.end();
    if (found == info.end() || !found->is_array())
        return;
    // The currency is the only city property used here, as it selects which credit balance the row
    // shows.
    if (std::find(found->begin(), found->end(), platform::Json("currencyCode")) != found->end()) {
        updateCreditsToggle();
        // A row that appears or goes moves what follows it.
        layoutFooter();
    }
}

void RQSelectCreditCardModalViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    closeModalViewController();
}

// Decides whether a tapped profile may be chosen, and prepares for the choice. Refusals come
// first, so a refused profile opens no memo and leaves the credits alone.
std::optional<bool> RQSelectCreditCardModalViewController::cardListViewShouldSelectPaymentProfile(
    RQCardListView& list, const std::shared_ptr<RQPaymentProfile>& profile, std::uint32_t)
{
    if (!profile)
        return false;
    // Without a product there is no rule to apply, and the profile is let through.
    if (m_vehicleView && !m_vehicleView->isPaymentMethodPermitted(profile->typeRemoteIdentifier())) {
        RQShowPaymentMethodNotPermittedAlert(*m_vehicleView);
        return false;
    }
    if (profile->requiresExpenseInfo()) {
        // Both values must be saved before anything changes: the credits may be switched off just
        // below, and the check mark moves in cardListViewDidSelectPaymentProfile.
        // didCancelModalViewController restores from them.
        m_previouslySelectedPaymentProfile = list.selectedPaymentProfile();
        m_creditsOnBeforePendingChoice = m_creditsOn;
        presentExpenseMemo(true);
    }
    // Takes the same path as a tap on the switch, so the stored value, the switch and the delegate
    // all learn of it.
    if (profile->prefersCreditsOff() && m_useCreditsToggleView)
        useCreditsToggleViewDidToggleCreditsOn(*m_useCreditsToggleView, false);
    return true;
}

void RQSelectCreditCardModalViewController::cardListViewDidSelectPaymentProfile(
    RQCardListView& list, const std::shared_ptr<RQPaymentProfile>& profile, std::uint32_t preference)
{
    if (m_previouslySelectedPaymentProfile) {
        // The choice waits for the expense memo: only the check mark moves.
        list.setSelectedPaymentProfile(profile);
        return;
    }
    // The delegate may close and release the picker in answer to the choice, so it is kept alive
    // until the call returns.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->selectCreditCardModalViewControllerDidSelectPaymentProfile(*this, profile, preference, nullptr);
}

void RQSelectCreditCardModalViewController::cardListViewDidSelectAddCard(RQCardListView&)
{
    auto modalDelegate = std::static_pointer_cast<RQModalViewControllerDelegate>(self());
    std::shared_ptr<platform::ViewController> addScreen;
    const auto config = RQAppConfigRider::sharedInstance();
    // With Paytm enabled the row offers a wallet screen, from the seam's factory if one is set and
    // it returns a screen, else a placeholder. In the other case it opens the card screen
    // directly.
    if (config && config->enablePaytm()) {
        auto& seams = RQPaymentScreensSeam::shared();
        if (seams.makeModalAddWalletViewController)
            addScreen = seams.makeModalAddWalletViewController(modalDelegate);
        if (!addScreen)
            addScreen = seams.makePlaceholderViewController("RQModalAddWalletViewController", modalDelegate);
    } else {
        addScreen = makeModalAddCardScreenForPicker(modalDelegate);
    }
    if (!addScreen)
        return;
    // The new profile reaches the list through the rider's next change, not through this screen.
    auto navigation = RQNavigationController::create(addScreen, RQNavigationController::kBackgroundNone);
    navigation->setNavigationBarHidden(true);
    presentViewController(navigation, platform::Animated::Yes);
}

std::optional<bool> RQSelectCreditCardModalViewController::useCreditsToggleViewShouldToggleCreditsOn(RQUseCreditsToggleView&, bool on)
{
    // Only switching on is checked against the product. Switching off is accepted in any case.
    if (on && m_vehicleView && !m_vehicleView->allowCredits()) {
        RQShowCreditsNotAllowedAlert(*m_vehicleView);
        return false;
    }
    return true;
}

void RQSelectCreditCardModalViewController::useCreditsToggleViewDidToggleCreditsOn(RQUseCreditsToggleView&, bool on)
{
    setCreditsOn(on);
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->selectCreditCardModalViewControllerDidToggleCreditsOn(*this, on);
}

void RQSelectCreditCardModalViewController::useExpenseServiceToggleViewDidToggleExpenseServiceOn(RQUseExpenseServiceToggleView& row, bool on)
{
    // The info object is updated in place, before the delegate hears of the change, so a delegate
    // holding the same object already reads the new value.
    if (m_expenseInfo)
        m_expenseInfo->setExpensingTrip(on);
    if (&row != m_useConcurToggleView.get())
        return;
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->selectCreditCardModalViewControllerDidToggleExpenseServiceOn(*this, on);
}

// Shared by the memo button and by profiles that need expense details. The picker is given to the
// memo in two roles: as modal delegate it hears close and cancel, as delegate it receives the
// saved info.
void RQSelectCreditCardModalViewController::presentExpenseMemo(bool enableSkipping)
{
    auto& seams = RQPaymentScreensSeam::shared();
    RQPaymentScreensSeam::ExpenseMemoInput input;
    input.expenseInfo = m_expenseInfo;
    input.sendExpenseInfoToDispatch = false;
    input.enableSkipping = enableSkipping;
    input.modalDelegate = std::static_pointer_cast<RQModalViewControllerDelegate>(self());
    input.delegate = std::static_pointer_cast<RQExpenseMemoModalViewControllerDelegate>(self());
    std::shared_ptr<platform::ViewController> memo;
    if (seams.makeExpenseMemoModalViewController)
        memo = seams.makeExpenseMemoModalViewController(input);
    // The placeholder gets only the modal delegate, so it can end the screen but has no way to
    // hand back a memo.
    if (!memo)
        memo = seams.makePlaceholderViewController("RQExpenseMemoModalViewController", input.modalDelegate);
    if (memo)
        presentViewController(memo, platform::Animated::Yes);
}

void RQSelectCreditCardModalViewController::expenseMemoButtonTouchUpInside()
{
    // No choice is pending here, so closing or cancelling this memo just dismisses it. Saving it
    // reports the current selection again, now with the memo.
    presentExpenseMemo(false);
}

void RQSelectCreditCardModalViewController::promoButtonTouchUpInside()
{
    auto& seams = RQPaymentScreensSeam::shared();
    auto modalDelegate = std::static_pointer_cast<RQModalViewControllerDelegate>(self());
    std::shared_ptr<platform::ViewController> entry;
    if (seams.makeModalPromoCodeViewController)
        entry = seams.makeModalPromoCodeViewController(1, modalDelegate, m_promoCodeDelegate);
    if (!entry)
        entry = seams.makePlaceholderViewController("RQModalPromoCodeViewController", modalDelegate);
    if (entry)
        presentViewController(entry, platform::Animated::Yes);
}

// Reports the choice together with its memo. The pending mark is left in place, because
// didCloseModalViewController still needs it to tell this case from a plain close.
void RQSelectCreditCardModalViewController::didSaveExpenseMemoModalViewController(
    platform::ViewController&, const std::shared_ptr<RQExpenseInfo>& expenseInfo)
{
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->selectCreditCardModalViewControllerDidSelectPaymentProfile(*this, selectedCard(), m_rewardsPreference, expenseInfo);
}

// Ends any screen the picker presented. With no choice pending, as after the add-card or promotion
// code screen, the picker dismisses that screen itself.
void RQSelectCreditCardModalViewController::didCloseModalViewController(RQModalViewController&)
{
    if (m_previouslySelectedPaymentProfile) {
        // The memo was saved: the delegate has the choice and closes the picker with the memo on it.
        m_previouslySelectedPaymentProfile.reset();
        return;
    }
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQSelectCreditCardModalViewController::didCancelModalViewController(RQModalViewController&)
{
    auto protector = shared_from_this();
    if (m_previouslySelectedPaymentProfile) {
        // Backing out of the memo undoes the whole choice: the selection and the credits it
        // switched off.
        auto previous = std::move(m_previouslySelectedPaymentProfile);
        m_previouslySelectedPaymentProfile.reset();
        // The list surely exists: a choice can become pending only in a callback from it.
        m_cardListView->setSelectedPaymentProfile(previous);
        // Restored through the toggle handler so that the delegate hears it too. If credits were
        // on and the profile switched them off, the saved true differs from the current false and
        // the delegate is told they are on again. If nothing changed, it hears nothing.
        if (m_creditsOn != m_creditsOnBeforePendingChoice && m_useCreditsToggleView)
            useCreditsToggleViewDidToggleCreditsOn(*m_useCreditsToggleView, m_creditsOnBeforePendingChoice);
    }
    dismissViewControllerAnimated(platform::Animated::Yes);
}

} // namespace rider
