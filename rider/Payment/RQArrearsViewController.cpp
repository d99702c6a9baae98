/*
 * Shows the amount owed, or the reason a payment method failed, as the header of a list of the
 * rider's profiles, and acts on the profile picked there. The answer is read once at creation, and
 * its type decides the texts, whether there is a price and what a pick does. For unpaid bills a
 * pick starts a payment of the first bill; its outcome closes the modal, flashes a failure or
 * opens a wallet top-up, whose end leads back to the same payment. For unavailable profiles the
 * pick goes to the delegate and the modal closes. The offered profiles are worked out afresh from
 * the shared rider whenever they are needed.
 */
#include "rider/Payment/RQArrearsViewController.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/Payment/RQCreditCardPaymentProfile.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQModalAddCardViewController.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQFlatButton.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQLineBoundedLabel.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/NumberFormatter.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace rider {

namespace {

// The tops and the description height only place the labels at first: updateTexts measures the
// description and stacks the rest below it with the gaps. The insets and the price height stay as
// given.
constexpr double kArrearsLabelInset = 20;
constexpr double kArrearsDescriptionHeight = 100;
constexpr double kArrearsPriceTop = 110;
constexpr double kArrearsPriceHeight = 72;
constexpr double kArrearsPriceMinimumScale = 0.2;
constexpr double kArrearsPriceGap = 24;
constexpr double kArrearsCardSelectInset = 55;
constexpr double kArrearsCardSelectTop = 206;
constexpr double kArrearsCardSelectGap = 26;
constexpr double kArrearsHeaderBottomGap = 13;

void arrearsRegisterTap(const char* name)
{
    RQSharedAnalyticsRider()->registerEvent(RQAnalyticsEventComponents::tapEventWithName(name));
}

void arrearsRegisterImpression(const char* name)
{
    RQSharedAnalyticsRider()->registerEvent(
        RQAnalyticsEventComponents::componentsWithType(RQAnalyticsEventType::Impression, name)->analyticsDataEvent());
}

void arrearsFlashFailure(const std::string& text)
{
    RQPaymentWindowSeam::shared().flashMessage(text, kRQPaymentFlashStyleFailure);
}

// Decides the wallet wording, which tap is registered and whether a refusal may lead to a top-up.
// A null profile is no wallet.
bool arrearsIsWallet(const std::shared_ptr<RQPaymentProfile>& profile)
{
    return std::dynamic_pointer_cast<RQPaytmPaymentProfile>(profile) != nullptr;
}

// Zero as the locale writes an amount of money, without any currency symbol: what a bill-less
// answer shows as the amount due.
std::string arrearsZeroAmount()
{
    platform::NumberFormatter formatter(platform::NumberFormatter::Style::Currency, platform::Locale::current().identifier());
    formatter.setCurrencySymbol("");
    auto text = formatter.format(0).value_or("0");
    // Some locales put a space between the amount and the symbol that is now gone.
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    // For "0,00 " first is 0 and last is 3, so four characters are kept. A text of nothing but
    // spaces is returned as it is.
    return first == std::string::npos ? text : text.substr(first, last - first + 1);
}

} // namespace

std::shared_ptr<RQArrearsViewController> RQArrearsViewController::create(const platform::Json* responseDictionary)
{
    auto arrears = std::make_shared<RQArrearsViewController>();
    // Registered here and not in the constructor, where no shared pointer owns the object yet and
    // no weak reference to it can be taken.
    arrears->m_riderObserver = platform::NotificationCenter::defaultCenter().addObserver(kRiderPropChangedNotification,
        nullptr, platform::weakMethod(arrears.get(), &RQArrearsViewController::clientPropertiesChanged));
    // Must come before the view loads: viewDidLoad creates the price label by the type read here
    // and filters the list by the unavailable profiles.
    arrears->readResponseDictionary(responseDictionary);
    return arrears;
}

RQArrearsViewController::RQArrearsViewController() = default;

RQArrearsViewController::~RQArrearsViewController()
{
    // The list is shared and may outlive this object, so its delegate is cleared first. There is
    // no list when the view never loaded.
    if (m_cardListView)
        m_cardListView->setDelegate({});
}

std::shared_ptr<RQArrearsViewController> RQArrearsViewController::self()
{
    return std::static_pointer_cast<RQArrearsViewController>(shared_from_this());
}

// Keeps the delegate twice, because the base knows only the plain modal delegate while the pick
// needs the arrears type. One set through the base's setter alone would not be told of the pick.
void RQArrearsViewController::setModalDelegate(std::weak_ptr<RQArrearsViewControllerDelegate> delegate)
{
    m_arrearsDelegate = delegate;
    RQModalViewController::setModalDelegate(std::move(delegate));
}

void RQArrearsViewController::readResponseDictionary(const platform::Json* responseDictionary)
{
    auto answer = RQReadArrearsAnswer(responseDictionary);
    m_arrearsType = answer.type;
    m_unpaidBills = std::move(answer.unpaidBills);
    const auto rider = RQSharedRider();
    // Turns the ids into the rider's own profile objects. An id the rider has no profile for is
    // dropped and a repeated one is kept once. Profiles are compared by pointer, here and in
    // availablePaymentProfiles.
    for (const auto& uuid : answer.unavailablePaymentProfileIds) {
        auto profile = rider ? rider->paymentProfileForUUID(uuid) : nullptr;
        if (profile && std::find(m_unavailablePaymentProfiles.begin(), m_unavailablePaymentProfiles.end(), profile)
                == m_unavailablePaymentProfiles.end())
            m_unavailablePaymentProfiles.push_back(std::move(profile));
    }
}

RQCardListView::PaymentProfiles RQArrearsViewController::availablePaymentProfiles() const
{
    RQCardListView::PaymentProfiles offered;
    const auto rider = RQSharedRider();
    if (!rider || !rider->paymentProfiles())
        return offered;
    // Runs over the rider's current profiles at each call, so a card added while the modal is open
    // is included the next time.
    for (const auto& profile : *rider->paymentProfiles()) {
        if (!profile || std::dynamic_pointer_cast<RQApplePayPaymentProfile>(profile))
            continue;
        if (std::find(m_unavailablePaymentProfiles.begin(), m_unavailablePaymentProfiles.end(), profile)
            != m_unavailablePaymentProfiles.end())
            continue;
        offered.push_back(profile);
    }
    return offered;
}

void RQArrearsViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    setShowCloseButton(true);
    // The button is looked up after the close button was asked for, and may still be absent.
    if (auto close = titleBar()->rightButton())
        close->setAccessibilityIdentifier(kCloseAccessibilityIdentifier);

    const auto bounds = view()->bounds();
    const double top = RQTitleBar::height();
    m_cardListView = RQCardListView::create({ 0, top, bounds.width(), bounds.height() - top }, availablePaymentProfiles(),
        kRQCardListContextArrears, RQRectCorner::AllCorners, true);
    m_cardListView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    m_cardListView->setAccessibilityIdentifier(kCardListAccessibilityIdentifier);
    m_cardListView->setDelegate(std::static_pointer_cast<RQCardListViewDelegate>(self()));
    view()->addSubview(m_cardListView);
    // The list was added after the title bar and would otherwise lie above it.
    view()->bringSubviewToFront(*titleBar());

    const double width = m_cardListView->bounds().width();
    // The height stays 0 until updateTexts has measured the labels.
    m_tableHeaderView = platform::View::create({ 0, 0, width, 0 });

    m_descriptionLabel = platform::Label::create(
        { kArrearsLabelInset, 0, width - 2 * kArrearsLabelInset, kArrearsDescriptionHeight });
    m_descriptionLabel->setFont(RQFont::book12());
    m_descriptionLabel->setTextAlignment(platform::TextAlignment::Center);
    m_descriptionLabel->setTextColor(RQColor::tavoBlack60());
    m_descriptionLabel->setBackgroundColor(RQColor::clearColor());
    // Zero lines means no limit, which lets updateTexts measure the full wrapped text.
    m_descriptionLabel->setNumberOfLines(0);
    m_descriptionLabel->setAccessibilityIdentifier(kDescriptionAccessibilityIdentifier);
    m_tableHeaderView->addSubview(m_descriptionLabel);

    // For type 1 the price label is never created, and updateTexts tests for that when it stacks
    // the header.
    if (m_arrearsType == kRQArrearsTypeUnpaidBills) {
        m_priceLabel = platform::Label::create(
            { kArrearsLabelInset, kArrearsPriceTop, width - 2 * kArrearsLabelInset, kArrearsPriceHeight });
        m_priceLabel->setFont(RQFont::book72());
        m_priceLabel->setTextAlignment(platform::TextAlignment::Center);
        m_priceLabel->setTextColor(RQColor::redColor());
        m_priceLabel->setBackgroundColor(RQColor::clearColor());
        // A long amount shrinks to fit the width instead of being cut, down to a fifth of the
        // font's size.
        m_priceLabel->setAdjustsFontSizeToFitWidth(true);
        m_priceLabel->setMinimumScaleFactor(kArrearsPriceMinimumScale);
        m_priceLabel->setAccessibilityIdentifier(kPriceAccessibilityIdentifier);
        std::optional<std::string> amount;
        // Zero is shown only when the answer named no bill. A bill without an amount text leaves
        // the label empty, so the screen does not claim that nothing is due.
        if (!m_unpaidBills.empty())
            amount = RQReadArrearsBill(m_unpaidBills.front()).displayAmount.value_or("");
        m_priceLabel->setText(amount ? *amount : arrearsZeroAmount());
        m_tableHeaderView->addSubview(m_priceLabel);
    }

    m_cardSelectLabel = RQLineBoundedLabel::create(
        { kArrearsCardSelectInset, kArrearsCardSelectTop, width - 2 * kArrearsCardSelectInset, 0 });
    m_cardSelectLabel->setTextColor(RQColor::tavoBlack60());
    m_tableHeaderView->addSubview(m_cardSelectLabel);

    m_cardListView->tableView()->setTableHeaderView(m_tableHeaderView);
}

// The texts depend on the selected profile and on whether any profile is offered, both of which
// can change between appearances, so they are set at each one.
void RQArrearsViewController::viewWillAppear(bool animated)
{
    RQModalViewController::viewWillAppear(animated);
    updateTexts();
}

void RQArrearsViewController::updateTexts()
{
    // The header and its labels are created together in viewDidLoad, so this one test covers them;
    // the price label is tested on its own.
    if (!m_tableHeaderView)
        return;
    const auto rider = RQSharedRider();
    // Type 0 never fills the unavailable profiles, so there the text names the selected profile.
    // For type 1 it names the first unavailable one, or the selected one when none of the ids was
    // known.
    auto named = !m_unavailablePaymentProfiles.empty() ? m_unavailablePaymentProfiles.front()
                                                       : (rider ? rider->selectedPaymentProfile() : nullptr);
    const std::vector<std::string> argument { named ? named->longDescription() : std::string() };
    const bool offersProfiles = !availablePaymentProfiles().empty();

    std::string titleKey;
    std::string message;
    auto font = RQFont::book12();
    if (m_arrearsType == kRQArrearsTypeUnpaidBills) {
        // The wallet wording takes no profile name and is set in a larger font than the other
        // messages.
        if (arrearsIsWallet(named)) {
            titleKey = "arrears_title_vague_payment_needed";
            message = localized("arrears_msg_vague_pay_balance");
            font = RQFont::book16();
        } else {
            titleKey = "arrears_title";
            message = localized("arrears_msg_general", argument);
        }
    } else if (offersProfiles) {
        titleKey = "arrears_title_vague";
        message = localized("arrears_msg_vague", argument);
    } else {
        titleKey = "arrears_title_vague_no_card";
        message = localized("arrears_msg_vague_no_card", argument);
    }
    setTitle(localizedCapitals(titleKey));
    m_descriptionLabel->setFont(font);
    m_descriptionLabel->setText(message);

    // The description takes the height of its text and what follows moves with it.
    auto frame = m_descriptionLabel->frame();
    // Only the width is binding here: the height asked for is the one the wrapped text needs at
    // that width.
    const double height = m_descriptionLabel->sizeThatFits({ frame.width(), 0 }).height;
    m_descriptionLabel->setFrame({ frame.x(), frame.y(), frame.width(), height });
    double bottom = m_descriptionLabel->frame().maxY();
    if (m_priceLabel) {
        const auto price = m_priceLabel->frame();
        // With a description 40 high, the price starts at 40 + 24 = 64 and ends at 136, and the
        // select label starts at 136 + 26 = 162. Without a price the select label starts at 40 +
        // 26 = 66.
        m_priceLabel->setFrame({ price.x(), bottom + kArrearsPriceGap, price.width(), price.height() });
        bottom = m_priceLabel->frame().maxY();
    }
    m_cardSelectLabel->setText(localizedCapitals(offersProfiles ? "select_card" : "add_credit_card"));
    // Read after the text is set, so that a height that follows the text is the one used. If the
    // label starts at 162 and is 18 high, the header becomes 162 + 18 + 13 = 193 high.
    const auto select = m_cardSelectLabel->frame();
    m_cardSelectLabel->setFrame({ select.x(), bottom + kArrearsCardSelectGap, select.width(), select.height() });

    const auto header = m_tableHeaderView->frame();
    m_tableHeaderView->setFrame(
        { header.x(), header.y(), header.width(), m_cardSelectLabel->frame().maxY() + kArrearsHeaderBottomGap });
    // Set again, so that the list makes room for the new height.
    m_cardListView->tableView()->setTableHeaderView(m_tableHeaderView);
}

void RQArrearsViewController::clientPropertiesChanged(const platform::Notification&)
{
    // Before the view loads there is nothing to refresh: viewDidLoad asks for the profiles itself.
    if (!m_cardListView)
        return;
    m_cardListView->setPaymentProfiles(availablePaymentProfiles());
}

void RQArrearsViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    closeModalViewController();
}

void RQArrearsViewController::cardListViewDidSelectPaymentProfile(
    RQCardListView&, const std::shared_ptr<RQPaymentProfile>& profile, std::uint32_t)
{
    // Telling the delegate or closing may drop the last owner of this object, so it is held until
    // the method returns.
    auto protector = shared_from_this();
    // Kept because the payment is tried again with this profile when the top-up ends.
    m_arrearsSelectedPaymentProfile = profile;
    if (m_arrearsType == kRQArrearsTypeUnpaidBills) {
        // Only wallets and credit cards register a tap; a profile of another kind is paid with all
        // the same.
        if (arrearsIsWallet(profile))
            arrearsRegisterTap("arrears_wallet");
        else if (std::dynamic_pointer_cast<RQCreditCardPaymentProfile>(profile))
            arrearsRegisterTap("arrears_personal_cc");
        payBillWithPaymentProfile(profile);
        return;
    }
    // The delegate hears the pick before the close. If it is gone, the close is still asked for.
    if (auto delegate = m_arrearsDelegate.lock())
        delegate->arrearsViewControllerDidSelectAlternatePaymentProfile(*this, profile);
    closeModalViewController();
}

void RQArrearsViewController::payBillWithPaymentProfile(const std::shared_ptr<RQPaymentProfile>& profile)
{
    // A refusal that names no bill, a bill without a usable id, a profile without a uuid or a
    // rider without a token leaves nothing that can be paid: the rider is told rather than left
    // tapping a list that does nothing.
    const auto rider = RQSharedRider();
    // The first bill is read again at each attempt, because a paid bill leaves the front of the
    // list.
    const auto bill = m_unpaidBills.empty() ? std::nullopt : std::optional(RQReadArrearsBill(m_unpaidBills.front()));
    const auto uuid = profile ? profile->uuid() : std::nullopt;
    const auto token = rider ? rider->token() : std::nullopt;
    if (!bill || !bill->id || !uuid || uuid->empty() || !token) {
        arrearsFlashFailure(localized("failure"));
        return;
    }

    // Shown only after the checks above, so their early return has no panel to hide.
    RQPaymentWindowSeam::shared().showLoading(localized("loading"));
    // If a second pick starts call 2 while call 1 is open, the answer to 1 no longer matches the
    // serial and is dropped, so it can neither close the modal nor flash a failure for the wrong
    // profile.
    const unsigned serial = ++m_payBillSerial;
    // Weak, so that a call still under way does not keep a closed modal alive.
    auto weak = weakAs<RQArrearsViewController>();
    // On the heap because the answer and clean-up blocks are copied into the call and outlive this
    // method, yet must see the same flag.
    auto heard = std::make_shared<bool>(false);
    auto answered = [weak, serial, profile, heard](const RQDispatchResponse& response, bool transported) {
        *heard = true;
        auto self = weak.lock();
        if (!self || serial != self->m_payBillSerial)
            return;
        RQPaymentWindowSeam::shared().hideLoading();
        // A response that came without transport is not read at all: the default outcome is
        // neither paid nor refused, so the rider sees the general failure and no top-up.
        self->payBillAnswered(profile, transported ? RQReadPayBillAnswer(response.json.get()) : RQPayBillOutcome {});
    };
    // A call that another reliable message replaced runs neither block: the loading panel must
    // still go.
    auto cleanup = [heard](const RQDispatchResponse&) {
        if (!*heard)
            RQPaymentWindowSeam::shared().hideLoading();
    };
    // The id is sent as text made from the whole number, so an id that came as 12345.0 is named
    // "12345". The last two blocks differ only in whether the response was transported.
    RQServiceRider::sharedInstance()->payBill(std::to_string(*bill->id), RQUserLocation::sharedInstance()->location(), *uuid,
        token, cleanup, [answered](const RQDispatchResponse& response) { answered(response, true); },
        [answered](const RQDispatchResponse& response) { answered(response, false); });
}

void RQArrearsViewController::payBillAnswered(const std::shared_ptr<RQPaymentProfile>& profile, const RQPayBillOutcome& outcome)
{
    // Closing can release the modal while this method still runs.
    auto protector = shared_from_this();
    if (outcome.paid) {
        // Only the first bill is settled here; the rider requests again and meets any other.
        if (!m_unpaidBills.empty())
            m_unpaidBills.erase(m_unpaidBills.begin());
        RQPaymentWindowSeam::shared().flashMessage(localized("success"), kRQPaymentFlashStyleSuccess);
        arrearsRegisterImpression("arrears_balance_paid");
        closeModalViewController();
        return;
    }
    // The service's own message comes first; the general text serves refusals without one and
    // answers that could not be read.
    arrearsFlashFailure(outcome.message.value_or(localized("failure")));
    // A top-up helps only when the service itself refused a wallet. A lost connection or a refused
    // card ends with the flash.
    if (outcome.refused && arrearsIsWallet(profile) && !m_hasSeenAddFunds)
        offerAddFunds(profile);
}

void RQArrearsViewController::offerAddFunds(const std::shared_ptr<RQPaymentProfile>& profile)
{
    // Set before the sheet opens. The payment tried again after it may be refused once more, and
    // without this the rider would be sent from top-up to payment and back without end.
    m_hasSeenAddFunds = true;
    const auto bill = m_unpaidBills.empty() ? RQArrearsBill {} : RQReadArrearsBill(m_unpaidBills.front());
    // The same whole amount is both the least and the suggested top-up: 120.01 due gives 121 for
    // each. It is 0 when there is no bill or its amount is unreadable.
    const double due = RQArrearsWholeAmountDue(bill.amount);
    auto topUp = RQAddMoneyViewController::create(profile);
    topUp->setMinimumBalance(due);
    topUp->setDefaultBalance(due);
    topUp->setIsInArrears(true);
    topUp->setDelegate(std::static_pointer_cast<RQAddMoneyViewControllerDelegate>(self()));
    presentViewController(topUp, platform::Animated::Yes);
}

void RQArrearsViewController::addMoneyViewControllerDidCloseWithViewController(RQAddMoneyViewController&)
{
    auto protector = shared_from_this();
    dismissViewControllerAnimated(platform::Animated::Yes);
    // The rider may have topped up by other means meanwhile: the payment is tried again at once.
    payBillWithPaymentProfile(m_arrearsSelectedPaymentProfile);
}

void RQArrearsViewController::addMoneyViewControllerDidFinishAdding(RQAddMoneyViewController&, bool, const platform::Error* error)
{
    auto protector = shared_from_this();
    dismissViewControllerAnimated(platform::Animated::Yes);
    // Only the absence of an error leads to another payment. After an error the sheet goes and the
    // rider is back at the list.
    if (!error)
        payBillWithPaymentProfile(m_arrearsSelectedPaymentProfile);
}

void RQArrearsViewController::cardListViewDidSelectAddCard(RQCardListView&)
{
    arrearsRegisterTap("arrears_add_payment_method");
    auto modal = RQModalAddCardViewController::create();
    modal->setModalDelegate(std::static_pointer_cast<RQModalViewControllerDelegate>(self()));
    modal->setShowsFooterText(false);
    const auto config = RQAppConfigRider::sharedInstance();
    // The other payment method is hidden only when the configuration exists and enables Paytm;
    // without a configuration it is shown.
    modal->setShowsOtherPaymentMethod(!(config && config->enablePaytm()));
    // The new profile reaches the list through the rider's next change.
    presentViewController(modal, platform::Animated::Yes);
}

// Called for the add-card modal this screen presented, not for this screen itself. No payment
// starts here: the rider still picks a profile from the list.
void RQArrearsViewController::didCloseModalViewController(RQModalViewController&)
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQArrearsViewController::didCancelModalViewController(RQModalViewController&)
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

} // namespace rider
