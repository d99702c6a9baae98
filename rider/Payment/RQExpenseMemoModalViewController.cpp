/*
 * Collects an expense code and a memo and, on the right title bar button, either sends them to the
 * server first or hands them straight to the delegate, then closes. Details set before the view
 * loads wait in m_pendingExpenseInfo and move into the fields at the end of loading; after that
 * the fields are the source of the text. Text changes update the title bar button and the offer to
 * reuse the last details, while keyboard moves change m_keyboardTop; the layout is computed from
 * that offer and that edge. m_saving spans the time between a send and its answer.
 */
#include "rider/Payment/RQExpenseMemoModalViewController.h"

#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQAddCardResponseError.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQInsetTextField.h"
#include "rider/UI/RQPlaceholderTextView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/TextAdditions.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <chrono>

namespace rider {

namespace {

constexpr double kExpenseMemoSideInset = 10;
constexpr double kExpenseMemoDescriptionInset = 20;
// The title bar button style of the accented action.
constexpr unsigned kExpenseMemoSaveButtonStyle = 16;
constexpr auto kExpenseMemoUseLastOfferAnimation = std::chrono::milliseconds(250);
// Runs when the rider takes the offer; the shorter time above is for an offer that comes or goes
// through typing or newly set details.
constexpr auto kExpenseMemoUseLastFillAnimation = std::chrono::milliseconds(300);
// A pan ending faster than this downwards puts the keyboard away (points per second).
constexpr double kExpenseMemoDismissKeyboardVelocity = 10;

void styleExpenseMemoInput(platform::View& input)
{
    input.layer()->setBorderColor(RQColor::tavoGrey80());
    input.layer()->setBorderWidth(1);
    input.layer()->setCornerRadius(3);
}

} // namespace

std::shared_ptr<RQExpenseMemoModalViewController> RQExpenseMemoModalViewController::create()
{
    return std::make_shared<RQExpenseMemoModalViewController>();
}

// The view is not loaded yet at this point, so the details are only parked and the title bar is
// left alone; loading the view picks both up.
std::shared_ptr<RQExpenseMemoModalViewController> RQExpenseMemoModalViewController::create(
    const RQPaymentScreensSeam::ExpenseMemoInput& input)
{
    auto memo = create();
    memo->setExpenseInfo(input.expenseInfo);
    memo->setSendExpenseInfoToDispatch(input.sendExpenseInfoToDispatch);
    memo->setEnableSkipping(input.enableSkipping);
    memo->setModalDelegate(input.modalDelegate);
    memo->setDelegate(input.delegate);
    return memo;
}

RQExpenseMemoModalViewController::RQExpenseMemoModalViewController() = default;

RQExpenseMemoModalViewController::~RQExpenseMemoModalViewController()
{
    // An answer still on its way finds no memo; the window's loading panel must not stay.
    if (m_saving)
        RQPaymentWindowSeam::shared().hideLoading();
}

void RQExpenseMemoModalViewController::setEnableSkipping(bool enable)
{
    m_enableSkipping = enable;
    // Before loading, storing the flag is enough, since viewDidLoad updates the buttons itself.
    if (isViewLoaded())
        updateTitleBarButtons();
}

// Returns a new object on each call, a snapshot of the current text. It also works before the view
// loads, when the parked details stand in for the fields; with neither, code and memo are empty
// strings.
std::shared_ptr<RQExpenseInfo> RQExpenseMemoModalViewController::expenseInfo() const
{
    const auto rider = RQSharedRider();
    // The expensing flag is reported only while a rider is present and the account is linked. The
    // link is checked on each call, so m_expensingTrip keeps its value and counts again if the
    // account is linked later.
    const bool expensing = m_expensingTrip && rider && rider->isLinkedToConcur();
    std::optional<std::string> code;
    std::optional<std::string> memo;
    if (m_codeField)
        code = m_codeField->text();
    else if (m_pendingExpenseInfo)
        code = m_pendingExpenseInfo->code();
    if (m_memoView)
        memo = m_memoView->text();
    else if (m_pendingExpenseInfo)
        memo = m_pendingExpenseInfo->memo();
    return std::make_shared<RQExpenseInfo>(code.value_or(""), memo.value_or(""), expensing, true);
}

void RQExpenseMemoModalViewController::setExpenseInfo(std::shared_ptr<RQExpenseInfo> expenseInfo)
{
    if (!isViewLoaded()) {
        m_pendingExpenseInfo = std::move(expenseInfo);
        // Set here as well as in applyExpenseInfo, because expenseInfo() may be asked before the
        // view loads. Null details, or details without the flag, mean false.
        m_expensingTrip = m_pendingExpenseInfo && m_pendingExpenseInfo->isExpensingTrip().value_or(false);
        return;
    }
    applyExpenseInfo(expenseInfo);
    // Filling the fields can withdraw the use-last offer and clearing them can bring it back, so
    // the layout has to follow.
    relayoutWhenUseLastOfferChanges(kExpenseMemoUseLastOfferAnimation);
}

// Needs both fields to exist, so it runs only once they are built. Null details clear the fields
// and the expensing flag. The layout is left to the caller, because loading places the views at
// once while a later change animates them.
void RQExpenseMemoModalViewController::applyExpenseInfo(const std::shared_ptr<RQExpenseInfo>& expenseInfo)
{
    m_codeField->setText(expenseInfo ? expenseInfo->code().value_or("") : "");
    m_memoView->setText(expenseInfo ? expenseInfo->memo().value_or("") : "");
    m_expensingTrip = expenseInfo && expenseInfo->isExpensingTrip().value_or(false);
    updateTitleBarButtons();
}

// The views are created at y 0 with provisional heights, and layoutViews stacks them at the end.
// The parked details must go in before the offer is decided, as text in either field rules the
// offer out.
void RQExpenseMemoModalViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    setTitle(localizedCapitals("expense_memo_title"));
    view()->setBackgroundColor(platform::Color::white());
    const auto& bar = titleBar();
    if (auto cancel = bar->leftButton()) {
        cancel->setTitle(localizedCapitals("cancel"), platform::ControlState::Normal);
        cancel->setAccessibilityIdentifier("expenseMemo.cancel");
    }
    bar->setLeftButtonVisible(true);
    if (auto save = bar->rightButton()) {
        save->setStyle(kExpenseMemoSaveButtonStyle);
        save->setTitle(localizedCapitals("save"), platform::ControlState::Normal);
        save->setAccessibilityIdentifier("expenseMemo.save");
    }
    bar->setRightButtonVisible(true);

    const double width = view()->bounds().width();
    // Until a keyboard notification arrives, the content may reach down to the bottom of the view.
    m_keyboardTop = view()->bounds().height();

    m_descriptionLabel = platform::Label::create({ kExpenseMemoDescriptionInset, 0, width - 2 * kExpenseMemoDescriptionInset, 0 });
    m_descriptionLabel->setText(localized("expense_info_description"));
    m_descriptionLabel->setTextAlignment(platform::TextAlignment::Center);
    m_descriptionLabel->setNumberOfLines(3);
    m_descriptionLabel->setFont(RQFont::narrowNews13());
    m_descriptionLabel->setTextColor(RQColor::tavoBlack80());
    m_descriptionLabel->setAdjustsFontSizeToFitWidth(true);
    m_descriptionLabel->setMinimumScaleFactor(0.7);
    m_descriptionLabel->sizeToFit();
    // The count is clamped to the three lines the label allows, and to at least one for an empty
    // text. The width may differ afterwards, hence the centring that follows.
    equalizeMaxNumberOfLines(*m_descriptionLabel, static_cast<unsigned>(std::clamp(m_descriptionLabel->numberOfLines(), 1, 3)), 5);
    auto descriptionFrame = m_descriptionLabel->frame();
    descriptionFrame.origin.x = (width - descriptionFrame.width()) / 2;
    m_descriptionLabel->setFrame(descriptionFrame);
    view()->addSubview(m_descriptionLabel);

    m_codeField = std::make_shared<RQInsetTextField>(platform::Rect { kExpenseMemoSideInset, 0, width - 2 * kExpenseMemoSideInset, kCodeFieldHeight });
    m_codeField->setPlaceholder(localized("add_expense_code"));
    m_codeField->setFont(RQFont::narrowNews16());
    m_codeField->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    m_codeField->setAutocorrectionType(platform::TextAutocorrectionType::No);
    m_codeField->setAutocapitalizationType(platform::TextAutocapitalizationType::AllCharacters);
    m_codeField->setReturnKeyType(platform::ReturnKeyType::Next);
    m_codeField->setContentInset({ 0, 10, 0, 0 });
    // shared_from_this() gives a pointer to a base class, so it is cast down to this class before
    // it can become the delegate interface. This needs the controller to be held by a shared_ptr
    // already, as create() ensures.
    m_codeField->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(
        std::static_pointer_cast<RQExpenseMemoModalViewController>(shared_from_this())));
    m_codeField->setAccessibilityIdentifier("expenseMemo.code");
    styleExpenseMemoInput(*m_codeField);
    view()->addSubview(m_codeField);

    m_memoView = RQPlaceholderTextView::create({ kExpenseMemoSideInset, 0, width - 2 * kExpenseMemoSideInset, kCodeFieldHeight });
    m_memoView->setFont(RQFont::narrowNews16());
    m_memoView->setPlaceholder(localized("add_expense_memo"));
    m_memoView->setReturnKeyType(platform::ReturnKeyType::Default);
    auto textInset = m_memoView->textContainerInset();
    textInset.left += 5;
    m_memoView->setTextContainerInset(textInset);
    m_memoView->setAccessibilityIdentifier("expenseMemo.memo");
    styleExpenseMemoInput(*m_memoView);
    view()->addSubview(m_memoView);

    m_useLastButton = RQButton::buttonWithStyle(0);
    m_useLastButton->setFrame({ kExpenseMemoSideInset, 0, width - 2 * kExpenseMemoSideInset, kUseLastButtonHeight });
    m_useLastButton->setTitle(localizedCapitals("expense_memo_use_last"), platform::ControlState::Normal);
    m_useLastButton->setTitleColor(RQColor::tavoAccentBlue100(), platform::ControlState::Normal);
    m_useLastButton->setTitleColor(RQColor::tavoGrey80(), platform::ControlState::Highlighted);
    if (const auto& label = m_useLastButton->titleLabel()) {
        label->setFont(RQFont::narrowNews13());
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.7);
    }
    m_useLastButton->setAccessibilityTraits(platform::AccessibilityTrait::Link);
    m_useLastButton->setAccessibilityIdentifier("expenseMemo.useLast");
    m_useLastButton->addTarget(this, &RQExpenseMemoModalViewController::useLastButtonTouchUpInside, platform::ControlEvent::TouchUpInside);
    view()->addSubview(m_useLastButton);
    // The fields slide under the title bar, never over it.
    view()->bringSubviewToFront(*bar);

    auto pan = platform::PanGestureRecognizer::create();
    pan->addTarget(this, &RQExpenseMemoModalViewController::panned);
    view()->addGestureRecognizer(pan);

    // The exchange empties the member before its details are applied, so old details cannot linger
    // once the fields have taken over.
    if (auto pending = std::exchange(m_pendingExpenseInfo, nullptr))
        applyExpenseInfo(pending);
    updateTitleBarButtons();
    // Set directly and not through relayoutWhenUseLastOfferChanges, because the first layout must
    // happen whether or not the offer changed, and without animation.
    m_useLastButtonVisible = shouldOfferUseLastButton();
    layoutViews();
}

void RQExpenseMemoModalViewController::viewDidAppear(bool animated)
{
    RQModalViewController::viewDidAppear(animated);
    auto& center = platform::NotificationCenter::defaultCenter();
    // Dropping the old registrations first keeps a repeated appearance from having each change
    // handled twice.
    m_observers.clear();
    m_observers.push_back(center.addObserver(platform::kTextFieldTextDidChangeNotification, m_codeField,
        platform::weakMethod(this, &RQExpenseMemoModalViewController::textDidChange)));
    m_observers.push_back(center.addObserver(platform::kTextViewTextDidChangeNotification, m_memoView,
        platform::weakMethod(this, &RQExpenseMemoModalViewController::textDidChange)));
    // Showing and hiding share one handler, since it needs only the frame where the keyboard ends
    // up.
    for (const char* name : { platform::kKeyboardWillShowNotification, platform::kKeyboardWillHideNotification }) {
        m_observers.push_back(center.addObserver(name, nullptr,
            platform::weakMethod(this, &RQExpenseMemoModalViewController::keyboardWillChangeFrame)));
    }
    updateTitleBarButtons();
    // Focus comes after the observers are in place; otherwise the keyboard this call raises would
    // be missed and the memo would be laid out behind it.
    m_codeField->becomeFirstResponder();
}

void RQExpenseMemoModalViewController::viewDidDisappear(bool animated)
{
    RQModalViewController::viewDidDisappear(animated);
    // Off screen, neither text nor keyboard changes are followed; viewDidAppear registers again
    // and refreshes the title bar button.
    m_observers.clear();
}

// Reads both fields, so it may be called only after they are built. A single character in either
// one withdraws the offer, and deleting it brings the offer back.
bool RQExpenseMemoModalViewController::shouldOfferUseLastButton() const
{
    const auto rider = RQSharedRider();
    const auto& last = rider ? rider->lastExpenseInfo() : nullptr;
    return last && last->hasValidExpenseInfoValues() && m_codeField->text().empty() && m_memoView->text().empty();
}

void RQExpenseMemoModalViewController::layoutViews()
{
    const double width = view()->bounds().width();
    auto descriptionFrame = m_descriptionLabel->frame();
    descriptionFrame.origin.y = RQTitleBar::height() + 15;
    m_descriptionLabel->setFrame(descriptionFrame);
    m_codeField->setFrame({ kExpenseMemoSideInset, descriptionFrame.maxY() + 15, width - 2 * kExpenseMemoSideInset, kCodeFieldHeight });
    // The 20 points are the gap of 10 above the memo and 10 below it: with the keyboard's top at
    // 300 and the code field ending at 150, the memo gets 130. An offered button takes its own
    // height and another 10 from that.
    double memoHeight = m_keyboardTop - m_codeField->frame().maxY() - 20;
    if (m_useLastButtonVisible)
        memoHeight -= kUseLastButtonHeight + 10;
    // On a short view with the keyboard up the remainder can be negative, which is cut to an empty
    // memo.
    m_memoView->setFrame({ kExpenseMemoSideInset, m_codeField->frame().maxY() + 10, width - 2 * kExpenseMemoSideInset,
        std::max(0.0, memoHeight) });
    // Not offered, the button lies below the memo, behind the keyboard.
    m_useLastButton->setFrame({ kExpenseMemoSideInset, m_memoView->frame().maxY() + 10, width - 2 * kExpenseMemoSideInset, kUseLastButtonHeight });
    // Alpha and not a hidden flag, so the button fades when this runs inside an animation.
    m_useLastButton->setAlpha(m_useLastButtonVisible ? 1 : 0);
}

void RQExpenseMemoModalViewController::relayoutWhenUseLastOfferChanges(platform::Duration duration)
{
    const bool offer = shouldOfferUseLastButton();
    // Most keystrokes leave the offer as it was, and these must not start an animation.
    if (offer == m_useLastButtonVisible)
        return;
    // Stored before animating because layoutViews reads this member, not the offer itself.
    m_useLastButtonVisible = offer;
    platform::Animation::animate(duration, [this] { layoutViews(); });
}

// Text in either field gives an enabled save title. With both empty the button reads skip if
// skipping is allowed; otherwise it is disabled and keeps its last title. Calls that come before
// the code field exists do nothing.
void RQExpenseMemoModalViewController::updateTitleBarButtons()
{
    const auto& bar = titleBar();
    auto button = bar ? bar->rightButton() : nullptr;
    if (!button || !m_codeField)
        return;
    button->setEnabled(true);
    if (!m_codeField->text().empty() || !m_memoView->text().empty())
        button->setTitle(localizedCapitals("save"), platform::ControlState::Normal);
    else if (m_enableSkipping)
        button->setTitle(localizedCapitals("skip"), platform::ControlState::Normal);
    else
        button->setEnabled(false);
}

void RQExpenseMemoModalViewController::textDidChange(const platform::Notification&)
{
    updateTitleBarButtons();
    relayoutWhenUseLastOfferChanges(kExpenseMemoUseLastOfferAnimation);
}

void RQExpenseMemoModalViewController::keyboardWillChangeFrame(const platform::Notification& notification)
{
    const auto& info = notification.userInfo();
    const auto keyboard = platform::Keyboard::frameFromUserInfo(info, platform::kKeyboardFrameEndUserInfoKey);
    // The keyboard's frame is converted into this view's coordinates and capped at the view's
    // height. In a view 568 high, a keyboard top at 352 gives 352, while a hidden keyboard at 600
    // gives 568, so the memo never grows past the bottom.
    m_keyboardTop = std::min(view()->convertPointFrom(keyboard.origin, nullptr).y, view()->bounds().height());
    // Uses the keyboard's own duration and options, so the fields move in step with it.
    platform::Animation::animate(platform::Keyboard::animationDurationFromUserInfo(info), platform::Duration::zero(),
        platform::Keyboard::animationOptionsFromUserInfo(info), [this] { layoutViews(); });
}

void RQExpenseMemoModalViewController::panned(platform::GestureRecognizer& recognizer)
{
    if (recognizer.state() != platform::GestureRecognizerState::Ended)
        return;
    // The cast holds because viewDidLoad attaches this handler to a pan recognizer only. Downward
    // speed is positive, so an upward pan never passes the test below.
    const auto& pan = static_cast<platform::PanGestureRecognizer&>(recognizer);
    if (pan.velocityInView(view().get()).y > kExpenseMemoDismissKeyboardVelocity)
        view()->endEditing(true);
}

bool RQExpenseMemoModalViewController::textFieldShouldReturn(platform::TextField&)
{
    // The code field's Next key leads to the memo; returning false keeps the field from treating
    // the key itself.
    m_memoView->becomeFirstResponder();
    return false;
}

void RQExpenseMemoModalViewController::useLastButtonTouchUpInside()
{
    const auto rider = RQSharedRider();
    const auto last = rider ? rider->lastExpenseInfo() : nullptr;
    // The last details are read again at the tap, as they may have gone since the button was
    // offered. Only the code and memo are taken over; the expensing flag stays as it was.
    if (!last)
        return;
    m_codeField->setText(last->code().value_or(""));
    m_memoView->setText(last->memo().value_or(""));
    updateTitleBarButtons();
    m_useLastButtonVisible = shouldOfferUseLastButton();
    platform::Animation::animate(kExpenseMemoUseLastFillAnimation, [this] { layoutViews(); });
}

void RQExpenseMemoModalViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    cancelModalViewController();
}

void RQExpenseMemoModalViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    // Save and skip are the same button and take the same path, so skipping goes on with an empty
    // code and memo.
    save();
}

void RQExpenseMemoModalViewController::save()
{
    // Without a send there is no loading panel and no wait: null tells the next step to read the
    // fields itself.
    if (!m_sendExpenseInfoToDispatch) {
        tellDelegateSavedAndClose(nullptr);
        return;
    }
    // One send at a time: a second tap while the first waits would store the details twice.
    if (m_saving)
        return;
    m_saving = true;
    RQPaymentWindowSeam::shared().showLoading(localized("saving"));
    const auto rider = RQSharedRider();
    // The callbacks hold only a weak pointer, so a pending request does not keep a closed memo
    // alive; the destructor then takes the loading panel down.
    auto weak = weakAs<RQExpenseMemoModalViewController>();
    // The opener hears the details that were saved, whatever the answer's ping changes meanwhile.
    m_savingExpenseInfo = expenseInfo();
    RQServiceRider::sharedInstance()->addExpenseInfo(*m_savingExpenseInfo, rider ? rider->token() : std::nullopt,
        RQUserLocation::sharedInstance()->location(), {},
        [weak](const RQDispatchResponse& response) {
            if (auto self = weak.lock())
                self->saveAnswered(response);
        },
        [weak](const RQDispatchResponse&) {
            if (auto self = weak.lock())
                self->saveFailed();
        });
}

void RQExpenseMemoModalViewController::saveAnswered(const RQDispatchResponse& response)
{
    // A refusal ("Error") reaches the success block too: only a payment answer that says so is a
    // saved memo.
    if (!response.json || !RQIsPaymentResponseSuccessful(*response.json)) {
        saveFailed();
        return;
    }
    // Cleared before the memo closes, or the destructor would hide the window's loading panel a
    // second time, when it could belong to another screen.
    m_saving = false;
    auto& window = RQPaymentWindowSeam::shared();
    window.hideLoading();
    window.flashMessage(localized("success"), kRQPaymentFlashStyleSuccess);
    tellDelegateSavedAndClose(std::exchange(m_savingExpenseInfo, nullptr));
}

// Serves both a failed request and a refused answer. The memo stays open with its text untouched,
// and clearing m_saving lets the rider try again.
void RQExpenseMemoModalViewController::saveFailed()
{
    m_saving = false;
    m_savingExpenseInfo.reset();
    auto& window = RQPaymentWindowSeam::shared();
    window.hideLoading();
    window.flashMessage(localized("failure"), kRQPaymentFlashStyleFailure);
}

void RQExpenseMemoModalViewController::tellDelegateSavedAndClose(std::shared_ptr<RQExpenseInfo> saved)
{
    auto protector = shared_from_this(); // The delegate may dismiss and release us.
    // The delegate hears of the save while the memo is still open. If it no longer exists the memo
    // closes all the same. Without saved details, the current field contents are passed.
    if (auto delegate = m_delegate.lock())
        delegate->didSaveExpenseMemoModalViewController(*this, saved ? saved : expenseInfo());
    closeModalViewController();
}

} // namespace rider
