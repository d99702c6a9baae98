/*
 * Lets the rider change how the current trip is paid, with a card list whose footer holds two
 * switches and two buttons. The shared trip and rider objects are the source of what is shown:
 * their change notifications refresh the list, the switches and the footer layout. Taps go the
 * other way, as service requests whose loading sign and messages appear on a shared window object,
 * so that they work even when this screen is gone. A chosen profile passes a permission check, may
 * be diverted to an alert, an editor or the expense memo, and waits while a credits request is
 * under way.
 */
#include "rider/Payment/RQTripPaymentViewController.h"

#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Networking/RQAddCardResponseError.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQExpenseMemoModalViewController.h"
#include "rider/Payment/RQModalAddCardViewController.h"
#include "rider/Payment/RQPaymentPermissionAlerts.h"
#include "rider/Payment/RQPaymentProfileViewController.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFlatButton.h"
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/RQSwitch.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/TableView.h"

#include <algorithm>

namespace rider {

namespace {

// Returns a copy, and an empty list when there is no rider or the rider has no profile list, so
// callers needn't check for either.
RQCardListView::PaymentProfiles tripPaymentRiderProfiles()
{
    const auto rider = RQSharedRider();
    return rider && rider->paymentProfiles() ? *rider->paymentProfiles() : RQCardListView::PaymentProfiles {};
}

// Hands out the trip's own object, not a copy: what a caller sets on it changes the trip. Null
// without a trip or without a payment choice.
std::shared_ptr<RQPaymentInfo> tripPaymentChoice()
{
    const auto trip = RQTripRider::sharedInstance();
    return trip ? trip->paymentInfo() : nullptr;
}

std::optional<std::string> tripPaymentRiderToken()
{
    const auto rider = RQSharedRider();
    return rider ? rider->token() : std::nullopt;
}

// A missing answer, one that isn't an object, an absent key and a value that isn't a string all
// give nullopt, so a caller can cover every malformed answer with a single comparison.
std::optional<std::string> tripPaymentAnswerText(const platform::Json* answer, const char* key)
{
    if (!answer || !answer->is_object())
        return std::nullopt;
    const auto found = answer->find(key);
    if (found == answer->end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

bool tripPaymentChangedKeysContain(const platform::Notification& notification, const char* changedKey, const char* name)
{
    const auto& info = notification.userInfo();
    // A payload that isn't an object gets end() in place of a search and so ends in false. Under
    // changedKey an array such as ["paymentProfiles"] matches that name, while the bare string
    // "paymentProfiles" doesn't.
    const auto found = info.is_object() ? info.find(changedKey) : info.end();
    return found != info.end() && found->is_array()
        && std::find(found->begin(), found->end(), platform::Json(name)) != found->end();
}

} // namespace

std::shared_ptr<RQTripPaymentViewController> RQTripPaymentViewController::create()
{
    auto screen = std::make_shared<RQTripPaymentViewController>();
    auto& center = platform::NotificationCenter::defaultCenter();
    // Registered here and not in the constructor, because the weak callback needs an object that a
    // shared_ptr already owns. Notifications can arrive from now on, before the view is loaded,
    // which is why the handlers check m_cardListView first.
    screen->m_tripObserver = center.addObserver(kTripPropChangedNotification, nullptr,
        platform::weakMethod(screen.get(), &RQTripPaymentViewController::tripPropertiesChanged));
    screen->m_riderObserver = center.addObserver(kRiderPropChangedNotification, nullptr,
        platform::weakMethod(screen.get(), &RQTripPaymentViewController::riderPropertiesChanged));
    return screen;
}

RQTripPaymentViewController::RQTripPaymentViewController() = default;

RQTripPaymentViewController::~RQTripPaymentViewController()
{
    // Null when the view was never loaded. Clearing the delegate keeps a list that something else
    // still holds from calling on to this screen.
    if (m_cardListView)
        m_cardListView->setDelegate({});
}

// Gives the delegate casts below a typed, owning pointer. It can't be used in the constructor or
// the destructor, where no shared_ptr owns the screen.
std::shared_ptr<RQTripPaymentViewController> RQTripPaymentViewController::self()
{
    return std::static_pointer_cast<RQTripPaymentViewController>(shared_from_this());
}

void RQTripPaymentViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    setShowCloseButton(true);
    setTitle(localizedCapitals("change_payment"));
    if (auto close = titleBar()->rightButton())
        close->setAccessibilityIdentifier("tripPayment.close");

    const auto bounds = view()->bounds();
    const double top = RQTitleBar::height();
    // The list takes what the title bar leaves: with a bar of 64 points in a view 600 high it
    // starts at 64 and is 536 high. The resizing mask set next keeps it filling the view later.
    m_cardListView = RQCardListView::create({ 0, top, bounds.width(), bounds.height() - top }, tripPaymentRiderProfiles(),
        kRQCardListContextTripPayment, RQRectCorner::AllCorners, true);
    m_cardListView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    m_cardListView->setAccessibilityIdentifier("tripPayment.cardList");
    // The white rows stand out from the modal's white as one group.
    m_cardListView->setBackgroundColor(RQColor::tavoGrey20());
    m_cardListView->setDelegate(std::static_pointer_cast<RQCardListViewDelegate>(self()));
    if (const auto choice = tripPaymentChoice()) {
        m_cardListView->setRewardsPreference(choice->rewardsPreference());
        m_cardListView->setSelectedPaymentProfile(choice->paymentProfile());
    }
    view()->addSubview(m_cardListView);
    // The list was added after the title bar and would otherwise lie over it.
    view()->bringSubviewToFront(*titleBar());

    // The footer has to exist before updateFromTrip() runs, since that method checks only for the
    // list and then uses both switches.
    buildFooter();
    updateFromTrip();
}

// Creates the footer's parts with their final x and width but with y at 0 and the container
// without height; layoutFooter() settles those each time rows come or go. It takes its width from
// the card list, which must therefore be there first.
void RQTripPaymentViewController::buildFooter()
{
    const double width = m_cardListView->bounds().width();
    m_tableFooterView = platform::View::create({ 0, 0, width, 0 });
    m_tableFooterView->setAccessibilityIdentifier("tripPayment.footer");

    m_useExpenseServiceToggleView = RQUseExpenseServiceToggleView::create({ 10, 0, width - 20, kFooterRowHeight });
    m_useExpenseServiceToggleView->setDelegate(std::static_pointer_cast<RQUseExpenseServiceToggleViewDelegate>(self()));
    m_useExpenseServiceToggleView->setAccessibilityIdentifier("tripPayment.expenseService");
    m_useExpenseServiceToggleView->expenseServiceSwitch()->setAccessibilityIdentifier("tripPayment.expenseServiceSwitch");
    m_tableFooterView->addSubview(m_useExpenseServiceToggleView);

    m_useCreditsToggleView = RQUseCreditsToggleView::create({ 10, 0, width - 20, kFooterRowHeight });
    m_useCreditsToggleView->setDelegate(std::static_pointer_cast<RQUseCreditsToggleViewDelegate>(self()));
    m_useCreditsToggleView->setAccessibilityIdentifier("tripPayment.credits");
    m_useCreditsToggleView->creditsSwitch()->setAccessibilityIdentifier("tripPayment.creditsSwitch");
    m_tableFooterView->addSubview(m_useCreditsToggleView);

    // The two buttons share one row without a gap. At a width of 320 each is 150 wide, at x 10 and
    // x 160, and only the outer corners are rounded so that they look like one bar.
    const double buttonWidth = (width - 20) / 2;
    const auto makeButton = [&](double x, unsigned corners, const char* titleKey, const char* picture) {
        auto button = RQFlatButton::create({ x, 0, buttonWidth, kFooterRowHeight }, corners);
        button->setStyle(0);
        button->setUseSoftWhiteBackgroundTouchColor(true);
        button->setTitle(localizedCapitals(titleKey));
        auto image = platform::Image::named(picture);
        button->setTouchDownImage(image, image);
        m_tableFooterView->addSubview(button);
        return button;
    };
    m_promoButton = makeButton(10, RQRectCorner::TopLeft | RQRectCorner::BottomLeft, "promo_code", "promo_icon_grey.png");
    m_promoButton->setAccessibilityIdentifier("tripPayment.promoCode");
    m_promoButton->addTarget(this, &RQTripPaymentViewController::promoButtonTouchUpInside, platform::ControlEvent::TouchUpInside);
    m_expenseMemoButton = makeButton(10 + buttonWidth, RQRectCorner::TopRight | RQRectCorner::BottomRight, "expense_memo_title",
        "expense_memo_icon_grey.png");
    m_expenseMemoButton->setAccessibilityIdentifier("tripPayment.expenseMemo");
    m_expenseMemoButton->addTarget(this, &RQTripPaymentViewController::expenseMemoButtonTouchUpInside,
        platform::ControlEvent::TouchUpInside);
}

void RQTripPaymentViewController::viewDidAppear(bool animated)
{
    RQModalViewController::viewDidAppear(animated);
    // Tells a screen reader that the content changed and moves its focus to the title bar.
    platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged, titleBar());
}

void RQTripPaymentViewController::viewDidDisappear(bool animated)
{
    RQModalViewController::viewDidDisappear(animated);
    // No element is named this time, so the screen reader picks its own place on the screen that
    // is uncovered.
    platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged);
}

// Copies the trip's state into the controls and may be called at any time: before the view is
// loaded it does nothing, and a repeated call with an unchanged trip gives the same result.
void RQTripPaymentViewController::updateFromTrip()
{
    if (!m_cardListView)
        return;
    const auto choice = tripPaymentChoice();
    // A trip without a profile leaves the list's present selection in place instead of clearing
    // it.
    if (choice && choice->paymentProfile()) {
        m_cardListView->setRewardsPreference(choice->rewardsPreference());
        m_cardListView->setSelectedPaymentProfile(choice->paymentProfile());
    }
    // No choice and a choice with the credits setting unset both count as off. The switch is
    // written only when it differs from that.
    const bool creditsOn = choice && choice->useCredits().value_or(false);
    if (m_useCreditsToggleView->isCreditsSwitchOn() != creditsOn)
        m_useCreditsToggleView->setCreditsSwitchOn(creditsOn);
    // The conditional makes a temporary shared_ptr, and the const reference extends its life to
    // the end of the method.
    const auto& expense = choice ? choice->expenseInfo() : nullptr;
    m_useExpenseServiceToggleView->setExpenseServiceSwitchOn(expense && expense->isExpensingTrip().value_or(false));
    // Visibility comes before layout, because layoutFooter() gives hidden rows no space.
    updateToggles();
    layoutFooter();
}

void RQTripPaymentViewController::updateToggles()
{
    const auto rider = RQSharedRider();
    const auto city = RQSharedCityRider();
    // The balance counts only in the currency of the current city. Without a rider, a city or a
    // balance in that currency the credits row is hidden, and the old figure stays in it unseen.
    const auto balance = rider && city ? rider->creditBalanceForCurrency(city->currencyCode()) : std::nullopt;
    if (balance)
        m_useCreditsToggleView->setCreditBalance(*balance);
    m_useCreditsToggleView->setHidden(!balance);
    m_useExpenseServiceToggleView->setHidden(!(rider && rider->isLinkedToConcur()));
}

// Stacks the visible rows from the top, puts the two buttons below them and fits the footer's
// height to the result. With a top of 10, rows of 40 and gaps of 10, the rows sit at 10 and 60 and
// the buttons at 110; with the credits row hidden, the expense row moves to 10 and the buttons to
// 60.
void RQTripPaymentViewController::layoutFooter()
{
    if (!m_tableFooterView)
        return;
    double y = kFooterTop;
    // The casts give both switches one common type, which the braced list needs. The order here is
    // their order on screen.
    for (platform::View* row : { static_cast<platform::View*>(m_useCreditsToggleView.get()),
             static_cast<platform::View*>(m_useExpenseServiceToggleView.get()) }) {
        if (row->isHidden())
            continue;
        auto frame = row->frame();
        row->setFrame({ frame.x(), y, frame.width(), frame.height() });
        y = row->frame().maxY() + kFooterGap;
    }
    // y already includes the gap after the last visible row, or is still kFooterTop when both rows
    // are hidden.
    for (const auto& button : { m_promoButton, m_expenseMemoButton }) {
        auto frame = button->frame();
        button->setFrame({ frame.x(), y, frame.width(), frame.height() });
    }
    auto frame = m_tableFooterView->frame();
    m_tableFooterView->setFrame({ frame.x(), frame.y(), frame.width(), m_expenseMemoButton->frame().maxY() });
    // Assigned again on purpose: a table view takes the footer's height when the footer is set,
    // and a change to its frame alone may not move the content.
    m_cardListView->tableView()->setTableFooterView(m_tableFooterView);
}

void RQTripPaymentViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    closeModalViewController();
}

// --- Choosing a profile.

std::optional<bool> RQTripPaymentViewController::cardListViewShouldSelectPaymentProfile(
    RQCardListView&, const std::shared_ptr<RQPaymentProfile>& profile, std::uint32_t)
{
    // Refusing null here means that the selection callback below can use the profile without a
    // check.
    if (!profile)
        return false;
    // Without a vehicle view there is nothing to check against, and any profile passes.
    if (m_vehicleView && !m_vehicleView->isPaymentMethodPermitted(profile->typeRemoteIdentifier())) {
        RQShowPaymentMethodNotPermittedAlert(*m_vehicleView);
        return false;
    }
    // Credits go off as the switch would turn them off; the switch follows the next trip update.
    if (profile->prefersCreditsOff())
        sendUseCredits(false);
    // The credits request above may just have been counted as in flight. In that case
    // selectPaymentProfile() finds a count of 1 for this same tap and queues the choice rather
    // than sending it.
    return true;
}

// Takes the special cases in turn, and the first that fits ends the method: Apple Pay, then an
// expired profile, then one that lacks expense details. Only a profile that passes all three is
// sent at once.
void RQTripPaymentViewController::cardListViewDidSelectPaymentProfile(
    RQCardListView&, const std::shared_ptr<RQPaymentProfile>& profile, std::uint32_t preference)
{
    // The cast gives null for other kinds of profile. Apple Pay leads to an alert and sends no
    // request.
    if (std::dynamic_pointer_cast<RQApplePayPaymentProfile>(profile)) {
        const std::vector<std::string> name { "Apple Pay" };
        RQAlertController::alertControllerWithTitle(localized("change_payment_apple_pay_alert_title", name),
            localized("change_payment_apple_pay_alert_message", name), 0)
            ->show();
        return;
    }
    // An expired profile opens for editing instead of being chosen. Closing the editor selects
    // nothing, so the rider has to pick the profile again.
    if (profile->isExpired()) {
        auto editor = RQPaymentProfileViewController::paymentProfileViewControllerForProfile(profile);
        // There may be no editor for this profile; the tap then ends here without a change.
        if (!editor)
            return;
        editor->setDelegate(std::static_pointer_cast<RQPaymentProfileViewControllerDelegate>(self()));
        editor->setEditing(true);
        auto navigation = RQNavigationController::create(editor, RQNavigationController::kBackgroundNone);
        navigation->setNavigationBarHidden(true);
        presentOverScreen(navigation);
        return;
    }
    const auto choice = tripPaymentChoice();
    // Details already on the trip are enough. Otherwise the profile is parked, the memo screen
    // asks for them, and didSaveExpenseMemoModalViewController() resumes the choice.
    if (profile->requiresExpenseInfo() && !(choice && choice->expenseInfo())) {
        // One choice waits at a time: a later one replaces it.
        m_newlySelectedPaymentProfile = profile;
        presentExpenseMemo(choice ? choice->expenseInfo() : nullptr, false, true);
        return;
    }
    selectPaymentProfile(profile, preference, nullptr);
}

// Fills a fresh RQPaymentInfo and leaves the trip's own untouched, so that the screen keeps
// showing the old choice until the trip itself changes. A null expenseInfo means that no details
// travel with the choice.
void RQTripPaymentViewController::selectPaymentProfile(
    const std::shared_ptr<RQPaymentProfile>& profile, std::uint32_t rewardsPreference, std::shared_ptr<RQExpenseInfo> expenseInfo)
{
    // The profile first: setting it resets the preference to the profile's default.
    auto choice = std::make_shared<RQPaymentInfo>();
    choice->setPaymentProfile(profile);
    choice->setRewardsPreference(rewardsPreference);
    choice->setExpenseInfo(std::move(expenseInfo));
    // The queue belongs to this screen, so the queued function holds it weakly; a strong pointer
    // would keep the screen alive through its own member. The filled choice is captured with it
    // and needs no second look at the list.
    if (m_creditsExchangesInFlight > 0) {
        // A reliable request sent now would cancel the credits change still on its way.
        m_afterCreditsExchanges.push_back([weak = weakAs<RQTripPaymentViewController>(), choice] {
            if (auto screen = weak.lock())
                screen->sendPaymentChoice(choice);
        });
        return;
    }
    sendPaymentChoice(choice);
}

void RQTripPaymentViewController::sendPaymentChoice(const std::shared_ptr<RQPaymentInfo>& choice)
{
    RQPaymentWindowSeam::shared().showLoading(localized("loading"));
    const auto trip = RQTripRider::sharedInstance();
    // The pickup place is optional: without a trip or a pickup the request goes out with nullopt.
    const auto pickup = trip ? trip->pickupLocation() : nullptr;
    auto weak = weakAs<RQTripPaymentViewController>();
    RQServiceRider::sharedInstance()->selectPaymentInfo(*choice,
        pickup ? std::optional(pickup->location()) : std::nullopt, tripPaymentRiderToken(), {},
        [weak](const RQDispatchResponse& response) {
            // The loading sign was put up before the request and has to come down on every path.
            // If the screen is gone, hiding it is all that is left to do, and no message appears.
            if (auto screen = weak.lock())
                screen->selectionAnswered(response);
            else
                RQPaymentWindowSeam::shared().hideLoading();
        },
        [](const RQDispatchResponse&) {
            // Works on the shared window alone, so it needs no pointer to the screen.
            auto& window = RQPaymentWindowSeam::shared();
            window.hideLoading();
            window.flashMessage(localized("failure"), kRQPaymentFlashStyleFailure);
        });
}

// An answer that arrives by the success path can still carry a refusal in its body, so the body
// decides. An answer without JSON counts as refused.
void RQTripPaymentViewController::selectionAnswered(const RQDispatchResponse& response)
{
    auto& window = RQPaymentWindowSeam::shared();
    window.hideLoading();
    // The list follows the trip at the next ping; only a refusal is told here.
    if (!response.json || !RQIsPaymentResponseSuccessful(*response.json))
        window.flashMessage(localized("failure"), kRQPaymentFlashStyleFailure);
}

void RQTripPaymentViewController::cardListViewDidSelectAddCard(RQCardListView&)
{
    auto modal = RQModalAddCardViewController::create();
    // Closing or cancelling the card screen comes back through didCloseModalViewController() or
    // didCancelModalViewController(), and these take it off.
    modal->setModalDelegate(std::static_pointer_cast<RQModalViewControllerDelegate>(self()));
    // The new profile reaches the list through the rider's next change.
    auto navigation = RQNavigationController::create(modal, RQNavigationController::kBackgroundNone);
    navigation->setNavigationBarHidden(true);
    presentOverScreen(navigation);
}

void RQTripPaymentViewController::paymentProfileViewControllerDidSelectPaymentProfile(
    platform::ViewController&, const std::shared_ptr<RQPaymentProfile>&)
{
    // Only takes the editor off. The profile handed back isn't sent as the trip's choice.
    dismissPresented();
}

void RQTripPaymentViewController::paymentProfileViewControllerDidDeletePaymentProfile(
    platform::ViewController&, const std::shared_ptr<RQPaymentProfile>&)
{
    dismissPresented();
}

// --- Credits.

std::optional<bool> RQTripPaymentViewController::useCreditsToggleViewShouldToggleCreditsOn(RQUseCreditsToggleView&, bool on)
{
    // Only switching on can be refused. Switching off passes for every vehicle, and without a
    // vehicle view both directions do.
    if (on && m_vehicleView && !m_vehicleView->allowCredits()) {
        RQShowCreditsNotAllowedAlert(*m_vehicleView);
        return false;
    }
    return true;
}

void RQTripPaymentViewController::useCreditsToggleViewDidToggleCreditsOn(RQUseCreditsToggleView&, bool on)
{
    sendUseCredits(on);
}

// Used by the credits switch and by profiles that want credits off. The first callback deals with
// timing and the queue, the other two with what the rider is told.
void RQTripPaymentViewController::sendUseCredits(bool on)
{
    RQPaymentWindowSeam::shared().showLoading(localized("loading"));
    const auto start = platform::Clock::current().now();
    const auto analytics = RQSharedAnalyticsRider();
    const auto requestGuid = analytics ? analytics->logSetUseCreditsRequest(on) : std::string();
    // Counted before the request is handed over, so that even an immediate answer finds the count
    // already raised.
    ++m_creditsExchangesInFlight;
    auto weak = weakAs<RQTripPaymentViewController>();
    RQServiceRider::sharedInstance()->updateUseCredits(on, RQUserLocation::sharedInstance()->location(), tripPaymentRiderToken(),
        [weak, start, requestGuid](const RQDispatchResponse& response) {
            // A duration of double counts in seconds, so an answer after 1500 milliseconds is
            // logged as 1.5.
            const std::chrono::duration<double> latency = platform::Clock::current().now() - start;
            if (const auto analytics = RQSharedAnalyticsRider())
                analytics->logSetUseCreditsResponseWithRequestGuid(requestGuid, latency.count(), response.statusCode);
            // If the screen is gone its queue went with it, and there is nothing left to release.
            if (auto screen = weak.lock())
                screen->creditsExchangeEnded();
        },
        [](const RQDispatchResponse& response) {
            auto& window = RQPaymentWindowSeam::shared();
            window.hideLoading();
            const platform::Json* answer = response.json.get();
            // An empty optional differs from "OK" as well, so a missing or malformed messageType
            // is treated as a failure.
            if (tripPaymentAnswerText(answer, "messageType") != "OK") {
                const auto description = tripPaymentAnswerText(answer, "description");
                // The service's own description is shown if it has text; an absent or empty one
                // gives way to the general message.
                window.flashMessage(description && !description->empty() ? *description : localized("failure"),
                    kRQPaymentFlashStyleFailure);
            }
        },
        [](const RQDispatchResponse&) {
            auto& window = RQPaymentWindowSeam::shared();
            window.hideLoading();
            window.flashMessage(localized("failure"), kRQPaymentFlashStyleFailure);
        });
}

// Releases the queued choices only when the last credits request has ended. With two under way the
// first answer lowers the count from 2 to 1 and returns; the second brings it to 0 and sends what
// waited, in the order in which it was chosen.
void RQTripPaymentViewController::creditsExchangeEnded()
{
    // Keeps the count from falling below zero, which would let a later request go uncounted.
    if (m_creditsExchangesInFlight > 0)
        --m_creditsExchangesInFlight;
    if (m_creditsExchangesInFlight > 0)
        return;
    // The queue is emptied before anything runs, so a function that queues something new can't
    // disturb the list being walked.
    auto waiting = std::exchange(m_afterCreditsExchanges, {});
    for (auto& send : waiting)
        send();
}

// --- Expense details.

void RQTripPaymentViewController::useExpenseServiceToggleViewDidToggleExpenseServiceOn(RQUseExpenseServiceToggleView&, bool on)
{
    const auto choice = tripPaymentChoice();
    auto expense = choice ? choice->expenseInfo() : nullptr;
    if (!expense) {
        // Without details on the trip the rider's choice still needs a record to travel in.
        expense = std::make_shared<RQExpenseInfo>("", "", on, false);
        // Stored on the trip as well, so that the next toggle finds this record instead of making
        // another. Without a choice the record lives only for this request.
        if (choice)
            choice->setExpenseInfo(expense);
    }
    // When the trip has a choice this is its own record, so the change is visible there before the
    // service answers.
    expense->setExpensingTrip(on);
    RQPaymentWindowSeam::shared().showLoading(localized("saving"));
    // Neither callback captures the screen, so the outcome is shown even after the rider has left
    // it.
    RQServiceRider::sharedInstance()->addExpenseInfo(*expense, tripPaymentRiderToken(), RQUserLocation::sharedInstance()->location(), {},
        [](const RQDispatchResponse& response) {
            auto& window = RQPaymentWindowSeam::shared();
            window.hideLoading();
            // A refusal ("Error") reaches this block too.
            if (response.json && RQIsPaymentResponseSuccessful(*response.json))
                window.flashMessage(localized("success"), kRQPaymentFlashStyleSuccess);
            else
                window.flashMessage(localized("failure"), kRQPaymentFlashStyleFailure);
        },
        [](const RQDispatchResponse&) {
            auto& window = RQPaymentWindowSeam::shared();
            window.hideLoading();
            window.flashMessage(localized("failure"), kRQPaymentFlashStyleFailure);
        });
}

// Serves two callers. The memo button edits the trip's details and has the memo screen send them;
// a pending profile choice keeps them back, so that they travel with the choice, and lets the
// rider skip.
void RQTripPaymentViewController::presentExpenseMemo(std::shared_ptr<RQExpenseInfo> expenseInfo, bool sendToDispatch, bool enableSkipping)
{
    auto memo = RQExpenseMemoModalViewController::create();
    memo->setExpenseInfo(std::move(expenseInfo));
    memo->setSendExpenseInfoToDispatch(sendToDispatch);
    memo->setEnableSkipping(enableSkipping);
    // Two roles for the same object: the modal delegate hears of closing and cancelling, the other
    // one of a save.
    memo->setModalDelegate(std::static_pointer_cast<RQModalViewControllerDelegate>(self()));
    memo->setDelegate(std::static_pointer_cast<RQExpenseMemoModalViewControllerDelegate>(self()));
    presentOverScreen(memo);
}

void RQTripPaymentViewController::expenseMemoButtonTouchUpInside()
{
    const auto choice = tripPaymentChoice();
    presentExpenseMemo(choice ? choice->expenseInfo() : nullptr, true, false);
}

void RQTripPaymentViewController::didSaveExpenseMemoModalViewController(platform::ViewController&, const std::shared_ptr<RQExpenseInfo>& expenseInfo)
{
    // Takes the waiting profile out before using it, so that one save sends it once. When the memo
    // was opened by its own button nothing is waiting, and the save needs no further step here.
    if (auto waiting = std::exchange(m_newlySelectedPaymentProfile, nullptr))
        selectPaymentProfile(waiting, kRQRewardsPreferenceNone, expenseInfo);
}

// --- Presented screens.

void RQTripPaymentViewController::promoButtonTouchUpInside()
{
    auto& seams = RQPaymentScreensSeam::shared();
    auto modalDelegate = std::static_pointer_cast<RQModalViewControllerDelegate>(self());
    std::shared_ptr<platform::ViewController> entry;
    // The factory is optional. If it is unset or returns null the placeholder takes its place, and
    // if that is null too the tap does nothing.
    if (seams.makeModalPromoCodeViewController)
        entry = seams.makeModalPromoCodeViewController(1, modalDelegate, weak_from_this());
    if (!entry)
        entry = seams.makePlaceholderViewController("RQModalPromoCodeViewController", modalDelegate);
    if (entry)
        presentOverScreen(std::move(entry));
}

void RQTripPaymentViewController::presentOverScreen(std::shared_ptr<platform::ViewController> screen)
{
    presentViewController(std::move(screen), platform::Animated::Yes);
}

void RQTripPaymentViewController::dismissPresented()
{
    // With nothing presented, a dismissal would take this screen off instead.
    if (presentedViewController())
        dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQTripPaymentViewController::didCloseModalViewController(RQModalViewController&)
{
    dismissPresented();
}

void RQTripPaymentViewController::didCancelModalViewController(RQModalViewController&)
{
    // Cancelling the memo also drops the profile that waited for it. Otherwise a later save from
    // the memo button would select a profile the rider had given up.
    m_newlySelectedPaymentProfile.reset();
    dismissPresented();
}

// --- The models.

void RQTripPaymentViewController::tripPropertiesChanged(const platform::Notification&)
{
    // The notification's content isn't examined: any change to the trip refreshes everything shown
    // from it.
    updateFromTrip();
}

void RQTripPaymentViewController::riderPropertiesChanged(const platform::Notification& notification)
{
    // Skipped until the view is loaded; viewDidLoad() reads the profiles itself. Other rider
    // changes don't touch the list, since replacing its profiles is needed only when they changed.
    if (m_cardListView && tripPaymentChangedKeysContain(notification, kRiderPropChangedKey, "paymentProfiles")) {
        m_cardListView->setPaymentProfiles(tripPaymentRiderProfiles());
        updateToggles();
        layoutFooter();
    }
    const auto rider = RQSharedRider();
    // Tested on every rider change, whatever the list needed. A missing rider doesn't count as the
    // end of a trip, and the flag is set before closing so that further changes during the
    // dismissal don't close the screen a second time.
    if (rider && !rider->isOnTrip() && !m_closingForTripEnd) {
        m_closingForTripEnd = true;
        auto protector = shared_from_this(); // The modal delegate dismisses and may release us.
        closeModalViewController();
    }
}

} // namespace rider
