/*
 * Lets the rider choose an amount and has it deposited in a wallet through a provider's web page.
 * A tap on add checks the amount against the minimum and asks the service for a deposit; the
 * answer names a page and a form, which are posted into a web view that slides up once loading
 * stops. decisionForNavigation judges the page's navigations, and a native link to
 * add_funds_response ends the deposit and reaches the delegate as success or failure. The screen
 * does not dismiss itself: that is the delegate's part. m_depositRequestPending keeps a second
 * request from starting while one is under way.
 */
#include "rider/Payment/RQAddMoneyViewController.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "rider/Analytics/RQControlAnalytics.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQHttpClient.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQAnalyticsRiderSeam.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/ViewAdditions.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>

namespace rider {

namespace {

// The wallet's currency: its sign on screen and its code in the deposit request.
constexpr const char* kAddMoneyRupeeSign = "\u20A8";
// Used unless the app configuration supplies as many amounts as there are here. The first one also
// becomes the minimum deposit, so the order matters.
constexpr std::array<double, 3> kAddMoneyDefaultAmounts { 100, 500, 1000 };
constexpr double kAddMoneyGap = 15;
constexpr double kAddMoneyFieldInset = 60;
constexpr double kAddMoneyFieldHeight = 60;
constexpr double kAddMoneyButtonHeight = 40;
constexpr double kAddMoneyButtonInset = 30;
constexpr double kAddMoneyPresetSpacing = 10;
constexpr double kAddMoneyRowCentreOffset = 20;
constexpr unsigned kAddMoneyPresetButtonStyle = 2;
constexpr unsigned kAddMoneyAddButtonStyle = 3;
constexpr auto kAddMoneyPageSlideDuration = std::chrono::milliseconds(500);
constexpr const char* kAddFundsResponseHost = "add_funds_response";
constexpr const char* kAddMoneyPresetTapNames[] = { "wallet_fund_add_money_amt_1", "wallet_fund_add_money_amt_2",
    "wallet_fund_add_money_amt_3" };

std::string addMoneyUpper(const std::string& key)
{
    return localizedCapitals(key);
}

std::string addMoneyRupees(double amount)
{
    return kAddMoneyRupeeSign + RQAddMoneyViewController::amountText(amount);
}

// The hook may be unset; the event is then dropped.
void addMoneyRegisterEvent(RQAnalyticsEventType type, const std::string& name)
{
    if (const auto& registerEvent = RQAnalyticsRiderSeam::shared().registerEvent)
        registerEvent(type, name);
}

std::string addMoneyLowercase(std::string text)
{
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values, which bytes above 127 have where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The hosts of this machine: the only ones a plain-http page may come from (the sandbox's).
bool addMoneyIsLoopbackHost(const std::string& host)
{
    const auto lower = addMoneyLowercase(host);
    if (lower == "localhost" || lower == "[::1]" || lower == "::1")
        return true;
    // 127.x.y.z, written as four numbers: "127.0.0.1.example.com" is somebody else's host.
    if (!lower.starts_with("127."))
        return false;
    int dots = 0;
    for (char c : lower) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    return dots == 3 && lower.back() != '.' && lower.find("..") == std::string::npos;
}

// The statuses a provider's handshake reports a paid deposit with.
bool addMoneyIsSuccessStatus(const std::string& status)
{
    // Case does not count, so "SUCCESS" and "Ok" pass. The comparison is with the whole text:
    // "2000" is no success.
    const auto lower = addMoneyLowercase(status);
    return lower == "200" || lower == "success" || lower == "ok";
}

std::shared_ptr<platform::Label> makeAddMoneyLabel(const platform::Font& font, const platform::Color& color)
{
    auto label = platform::Label::create();
    label->setBackgroundColor(platform::Color::clear());
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

} // namespace

std::shared_ptr<RQAddMoneyViewController> RQAddMoneyViewController::create(std::shared_ptr<RQPaymentProfile> profile)
{
    return std::make_shared<RQAddMoneyViewController>(std::move(profile));
}

RQAddMoneyViewController::RQAddMoneyViewController(std::shared_ptr<RQPaymentProfile> profile)
    : m_paymentProfile(std::move(profile))
    , m_httpClient(RQHttpClient::create())
{
    m_addAmounts = kAddMoneyDefaultAmounts;
    const auto& configured = RQSharedAppConfigRider()->addFundsDefaultValues();
    // Configured amounts replace the defaults if there are exactly as many: std::copy writes into
    // an array of fixed size, and a longer list would run past its end. A missing or differently
    // sized list leaves 100, 500 and 1000.
    if (configured && configured->size() == m_addAmounts.size())
        std::copy(configured->begin(), configured->end(), m_addAmounts.begin());
    // With the defaults the smallest deposit is 100; configured amounts of 200, 600 and 900 would
    // make it 200. tapAdd checks against this value.
    m_minimumBalance = m_addAmounts[0];
}

RQAddMoneyViewController::~RQAddMoneyViewController()
{
    // The field and the web view exist once buildForm has run, so a screen whose view never loaded
    // has neither. Taking the web view's delegate away before stopLoading keeps the stop from
    // calling back into an object that is being destroyed.
    if (m_moneyInputTextField)
        m_moneyInputTextField->setDelegate({});
    if (m_webView) {
        m_webView->setDelegate({});
        m_webView->stopLoading();
    }
}

// Works before and after the view loads: the amount is kept in m_defaultBalance, which buildForm
// reads, and goes straight into the field if there is one. No amount empties the field.
void RQAddMoneyViewController::setDefaultBalance(std::optional<double> amount)
{
    m_defaultBalance = amount;
    if (m_moneyInputTextField)
        m_moneyInputTextField->setText(amount ? amountText(*amount) : std::string());
}

// Reads leading blanks, one sign and the digits after it, and stops at the first other character:
// " 250" gives 250, "12.9" gives 12, "abc" and the empty text give 0. The minimum and the maximum
// are compared through it too, so limits count as whole numbers.
int RQAddMoneyViewController::integerValueOfAmountText(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Saturates: a field full of digits reads as the largest amount, never as a wrapped one.
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap is one above INT_MAX so that "-2147483648" still comes out as INT_MIN; the
        // positive case is cut to INT_MAX at the end. Capping at each digit keeps value * 10 well
        // inside long long: "99999999999" ends as 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(std::max(-value, static_cast<long long>(INT_MIN)));
    return static_cast<int>(std::min(value, static_cast<long long>(INT_MAX)));
}

std::string RQAddMoneyViewController::amountText(double amount)
{
    // Infinity and NaN have no digits to show, and converting them to an integer is undefined.
    if (!std::isfinite(amount))
        return "0";
    // Whole amounts lose the decimal point: 500.0 becomes "500". The bound of 1e15 keeps the cast
    // inside long long; beyond it, and for fractions such as 99.5, the %.15g below takes over.
    if (amount == std::trunc(amount) && std::fabs(amount) < 1e15)
        return std::to_string(static_cast<long long>(amount));
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", amount);
    return text;
}

// Judges a link by its text alone and changes no state; both the deposit answer's page and the web
// view's navigations go through it. A native link to add_funds_response ends the deposit, other
// native links are ignored, https and loopback http load, and the rest is refused.
RQAddMoneyViewController::NavigationDecision RQAddMoneyViewController::decisionForNavigation(const std::string& url)
{
    const auto parsed = platform::Url::parse(url);
    if (!parsed) {
        // "native:foo" and other texts without a host: a native one is still no page to load.
        const auto colon = url.find(':');
        if (colon != std::string::npos && addMoneyLowercase(url.substr(0, colon)) == "native")
            return { NavigationAction::Ignore, std::nullopt };
        return { NavigationAction::Refuse, std::nullopt };
    }
    const auto& scheme = parsed->scheme();
    if (scheme == "native") {
        if (addMoneyLowercase(parsed->host()) != kAddFundsResponseHost)
            return { NavigationAction::Ignore, std::nullopt };
        // The status comes as "?status=..." or as the path's one segment ("/failure").
        std::optional<std::string> status;
        for (const auto& [name, value] : parsed->queryItems()) {
            if (name == "status" && value && !value->empty()) {
                status = *value;
                break;
            }
        }
        if (!status) {
            std::string path = parsed->path();
            while (!path.empty() && path.front() == '/')
                path.erase(path.begin());
            while (!path.empty() && path.back() == '/')
                path.pop_back();
            if (!path.empty())
                status = path;
        }
        // Without a status the provider reports a finished deposit, as it always has.
        const bool succeeded = !status || addMoneyIsSuccessStatus(*status);
        return { succeeded ? NavigationAction::AddFundsSucceeded : NavigationAction::AddFundsFailed, status };
    }
    if (scheme == "https" || (scheme == "http" && addMoneyIsLoopbackHost(parsed->host())))
        return { NavigationAction::Load, std::nullopt };
    return { NavigationAction::Refuse, std::nullopt };
}

void RQAddMoneyViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::white());
    m_tapRecognizer = platform::TapGestureRecognizer::create();
    m_tapRecognizer->addTarget(this, [](RQAddMoneyViewController& screen, platform::GestureRecognizer&) { screen.dismissKeyboard(); });
    // The delegate turns away touches on controls and on the page, which would otherwise also
    // count as taps on free ground.
    m_tapRecognizer->setDelegate(weakAs<RQAddMoneyViewController>());
    view()->addGestureRecognizer(m_tapRecognizer);

    auto bar = titleBar();
    bar->setDelegate(weakAs<RQAddMoneyViewController>());
    bar->setLeftButtonVisible(true);
    if (auto left = bar->leftButton()) {
        left->setTitle(addMoneyUpper("done"), platform::ControlState::Normal);
        left->setAccessibilityIdentifier("addMoney.done");
    }
    bar->setTitle(addMoneyUpper("add_money"), true);
    buildForm();
    // buildForm has added its views over the bar. The bar has to be on top, since the call to
    // action slides up under it on short screens.
    view()->bringSubviewToFront(*bar);

    // Asked after buildForm, so that showBalance finds its labels. Until an answer comes the row
    // shows "---". The block holds the screen weakly, and an answer after the screen has gone does
    // nothing.
    if (m_showsCurrentBalance && m_paymentProfile) {
        m_paymentProfile->checkBalanceWithBlock(
            [weak = weakAs<RQAddMoneyViewController>()](auto amount, auto displayAmount, auto) {
                if (auto self = weak.lock())
                    self->showBalance(amount, displayAmount);
            });
    }
}

// Lays the form out from top to bottom with fixed frames, placed from the bottom edge of what
// stands above. The switches for the current and the minimum balance are read here, so they have
// to be set before the view loads.
void RQAddMoneyViewController::buildForm()
{
    const double w = view()->bounds().width();
    const double h = view()->bounds().height();
    const double top = RQTitleBar::height();

    m_callToActionLabel = makeAddMoneyLabel(RQFont::news14(), RQColor::tavoBlack100());
    m_callToActionLabel->setTextAlignment(platform::TextAlignment::Center);
    m_callToActionLabel->setNumberOfLines(1);
    m_callToActionLabel->setText(addMoneyUpper("add_money_message"));
    // keyboardWillHide puts the label back at this same y, title bar plus gap; the two have to
    // agree.
    m_callToActionLabel->setFrame({ 10, top + kAddMoneyGap, w - 20, std::ceil(RQFont::news14().lineHeight()) });
    view()->addSubview(m_callToActionLabel);

    m_moneyInputTextField = platform::TextField::create(
        { kAddMoneyFieldInset, bottom(*m_callToActionLabel) + kAddMoneyGap, w - 2 * kAddMoneyFieldInset, kAddMoneyFieldHeight });
    m_moneyInputTextField->setBackgroundColor(platform::Color::white());
    m_moneyInputTextField->setFont(RQFont::news36());
    m_moneyInputTextField->setTextAlignment(platform::TextAlignment::Center);
    m_moneyInputTextField->setTextColor(RQColor::tavoBlack100());
    m_moneyInputTextField->setKeyboardType(platform::KeyboardType::NumberPad);
    // Two device pixels whatever the scale: 1 point at scale 2, 2/3 of a point at scale 3.
    m_moneyInputTextField->layer()->setBorderWidth(2.0 / platform::Screen::main().scale());
    m_moneyInputTextField->layer()->setBorderColor(RQColor::tavoAccentBlue100());
    m_moneyInputTextField->layer()->setCornerRadius(2);
    m_moneyInputTextField->setAccessibilityIdentifier("addMoney.amount");
    m_moneyInputTextField->setDelegate(weakAs<RQAddMoneyViewController>());
    m_moneyInputTextField->setText(m_defaultBalance ? amountText(*m_defaultBalance) : std::string());
    view()->addSubview(m_moneyInputTextField);

    // The sign sits on the amount's baseline, inside the field's left edge.
    m_currencySymbolLabel = makeAddMoneyLabel(RQFont::news36(), RQColor::tavoBlack40());
    m_currencySymbolLabel->setText(kAddMoneyRupeeSign);
    m_currencySymbolLabel->sizeToFit();
    const auto field = m_moneyInputTextField->frame();
    m_currencySymbolLabel->setFrame({ field.x() + 10, field.y() + (field.height() - m_currencySymbolLabel->frame().height()) / 2,
        m_currencySymbolLabel->frame().width(), m_currencySymbolLabel->frame().height() });
    view()->addSubview(m_currencySymbolLabel);
    // The amount is centred in what the sign leaves of the field, so a long one never runs under it.
    auto signMargin = platform::View::create({ 0, 0, m_currencySymbolLabel->frame().width() + 14, field.height() });
    signMargin->setBackgroundColor(platform::Color::clear());
    signMargin->setUserInteractionEnabled(false);
    // The margin is the sign's width plus 14: the 10 by which the sign is set in, and 4 of space
    // before the amount.
    m_moneyInputTextField->setLeftView(signMargin);
    m_moneyInputTextField->setLeftViewMode(platform::TextFieldViewMode::Always);

    double presetsTop = bottom(*m_moneyInputTextField) + kAddMoneyGap;
    if (m_showsCurrentBalance) {
        m_currentBalanceLabel = makeAddMoneyLabel(RQFont::narrowMedium12(), RQColor::tavoGrey80());
        m_currentBalanceLabel->setText(addMoneyUpper("current_balance"));
        m_currentBalanceLabel->sizeToFit();
        const auto size = m_currentBalanceLabel->frame().size;
        // The caption's centre lies 20 points left of the middle, which leaves room for the amount
        // to its right. In a view 320 wide a caption of 80 starts at 160 - 20 - 40 = 100.
        m_currentBalanceLabel->setFrame(
            { w / 2 - kAddMoneyRowCentreOffset - size.width / 2, bottom(*m_moneyInputTextField) + kAddMoneyGap, size.width, size.height });
        view()->addSubview(m_currentBalanceLabel);
        m_balanceAmountLabel = makeAddMoneyLabel(RQFont::narrowMedium12(), RQColor::greenColor());
        m_balanceAmountLabel->setAccessibilityIdentifier("addMoney.balance");
        showBalance(std::nullopt, std::nullopt);
        view()->addSubview(m_balanceAmountLabel);
        presetsTop = bottom(*m_currentBalanceLabel) + kAddMoneyGap;
    }

    // The 80 is both outer insets of 30 and the two spacings of 10. In a view 320 wide each button
    // is 80 wide and they start at 30, 120 and 210, so the last ends at 290, 30 from the edge. A
    // change to either constant has to change the 80 as well.
    const double presetWidth = (w - 80) / 3;
    for (std::size_t i = 0; i < m_amountButtons.size(); ++i) {
        auto button = RQButton::buttonWithStyle(kAddMoneyPresetButtonStyle);
        button->setFrame({ kAddMoneyButtonInset + static_cast<double>(i) * (presetWidth + kAddMoneyPresetSpacing), presetsTop,
            presetWidth, kAddMoneyButtonHeight });
        button->layer()->setCornerRadius(2);
        button->setTitle("+ " + addMoneyRupees(m_addAmounts[i]), platform::ControlState::Normal);
        button->setAccessibilityIdentifier("addMoney.preset" + std::to_string(i + 1));
        button->addTarget(this, [i](RQAddMoneyViewController& screen, platform::Control&) { screen.tapAmount(i); },
            platform::ControlEvent::TouchUpInside);
        RQRegisterEventNameForControlEvents(*button, kAddMoneyPresetTapNames[i], platform::ControlEvent::TouchUpInside);
        view()->addSubview(button);
        m_amountButtons[i] = button;
    }

    m_addButton = RQButton::buttonWithStyle(kAddMoneyAddButtonStyle);
    m_addButton->setFrame({ kAddMoneyButtonInset, bottom(*m_amountButtons[0]) + kAddMoneyGap, w - 2 * kAddMoneyButtonInset,
        kAddMoneyButtonHeight });
    m_addButton->layer()->setCornerRadius(2);
    m_addButton->setTitle(addMoneyUpper("add"), platform::ControlState::Normal);
    m_addButton->setAccessibilityIdentifier("addMoney.add");
    m_addButton->addTarget(this, [](RQAddMoneyViewController& screen, platform::Control&) { screen.tapAdd(); },
        platform::ControlEvent::TouchUpInside);
    RQRegisterEventNameForControlEvents(*m_addButton, "wallet_fund_add_money_add", platform::ControlEvent::TouchUpInside);
    view()->addSubview(m_addButton);

    if (m_showsMinimumBalance) {
        m_minimumBalanceLabel = makeAddMoneyLabel(RQFont::narrowMedium10(), RQColor::tavoGrey80());
        m_minimumBalanceLabel->setText(addMoneyUpper("minimum_balance"));
        m_minimumBalanceLabel->sizeToFit();
        const auto size = m_minimumBalanceLabel->frame().size;
        m_minimumBalanceLabel->setFrame(
            { w / 2 - kAddMoneyRowCentreOffset - size.width / 2, bottom(*m_addButton) + kAddMoneyGap, size.width, size.height });
        view()->addSubview(m_minimumBalanceLabel);
        m_minimumBalanceAmountLabel = makeAddMoneyLabel(RQFont::narrowMedium10(), RQColor::tavoGrey80());
        m_minimumBalanceAmountLabel->setText(addMoneyRupees(m_minimumBalance));
        m_minimumBalanceAmountLabel->setAccessibilityIdentifier("addMoney.minimum");
        m_minimumBalanceAmountLabel->sizeToFit();
        m_minimumBalanceAmountLabel->setFrame({ right(*m_minimumBalanceLabel) + 2, y(*m_minimumBalanceLabel),
            m_minimumBalanceAmountLabel->frame().width(), m_minimumBalanceAmountLabel->frame().height() });
        view()->addSubview(m_minimumBalanceAmountLabel);
    }

    // Out of sight below the view until the deposit page has loaded.
    m_webView = platform::WebView::create({ 0, h, w, h - top });
    m_webView->setAccessibilityIdentifier("addMoney.page");
    m_webView->setDelegate(weakAs<RQAddMoneyViewController>());
    // Its height is the view's less the title bar's, so the page exactly fills the space under the
    // bar when webViewStoppedLoading moves it there. Being added after the form's views, it covers
    // them.
    view()->addSubview(m_webView);

}

void RQAddMoneyViewController::viewWillAppear(bool animated)
{
    RQViewController::viewWillAppear(animated);
    auto& center = platform::NotificationCenter::defaultCenter();
    // Cleared first, so a second appearance without a disappearance in between does not leave each
    // handler registered twice.
    m_keyboardObservers.clear();
    m_keyboardObservers.push_back(center.addObserver(platform::kKeyboardWillShowNotification, nullptr,
        platform::weakMethod(this, &RQAddMoneyViewController::keyboardWillShow)));
    m_keyboardObservers.push_back(center.addObserver(platform::kKeyboardWillHideNotification, nullptr,
        platform::weakMethod(this, &RQAddMoneyViewController::keyboardWillHide)));
}

void RQAddMoneyViewController::viewDidAppear(bool animated)
{
    RQViewController::viewDidAppear(animated);
    // On the taller screens the keyboard comes up with the screen, once.
    if (!m_keyboardOpenedOnAppearance && m_moneyInputTextField && isIphone5OrAbove()) {
        m_keyboardOpenedOnAppearance = true;
        m_moneyInputTextField->becomeFirstResponder();
    }
}

void RQAddMoneyViewController::viewWillDisappear(bool animated)
{
    RQViewController::viewWillDisappear(animated);
    m_keyboardObservers.clear();
}

// Splits the screens into two keyboard behaviours: on the heights listed the keyboard opens with
// the screen and the label stays put; otherwise the label gives way to the keyboard.
bool RQAddMoneyViewController::isIphone5OrAbove() const
{
    const double height = platform::Screen::main().size().height;
    return height == 568 || height == 667 || height == 736;
}

void RQAddMoneyViewController::dismissKeyboard()
{
    if (m_moneyInputTextField)
        m_moneyInputTextField->resignFirstResponder();
}

void RQAddMoneyViewController::keyboardWillShow(const platform::Notification& notification)
{
    if (isIphone5OrAbove() || !m_callToActionLabel)
        return;
    // On the short screens the call to action slides up under the title bar to make room.
    const auto& info = notification.userInfo();
    auto options = platform::Keyboard::animationOptionsFromUserInfo(info);
    // Held weakly because the animation's blocks can outlive the screen.
    std::weak_ptr<platform::Label> label = m_callToActionLabel;
    platform::Animation::animate(platform::Keyboard::animationDurationFromUserInfo(info), {}, options,
        [label] {
            if (auto shown = label.lock()) {
                // The label's lower edge ends at the bar's lower edge, so the bar hides it. With a
                // bar of 64 and a label of 17 its y becomes 47.
                setY(*shown, static_cast<float>(RQTitleBar::height() - shown->frame().height()));
                shown->setAlpha(0);
            }
        },
        [label](bool) {
            if (auto shown = label.lock())
                shown->setHidden(true);
        });
}

void RQAddMoneyViewController::keyboardWillHide(const platform::Notification& notification)
{
    if (isIphone5OrAbove() || !m_callToActionLabel)
        return;
    const auto& info = notification.userInfo();
    // Shown again before the animation starts, since keyboardWillShow hid it and a hidden label
    // would not be seen fading in.
    m_callToActionLabel->setHidden(false);
    std::weak_ptr<platform::Label> label = m_callToActionLabel;
    platform::Animation::animate(platform::Keyboard::animationDurationFromUserInfo(info), {},
        platform::Keyboard::animationOptionsFromUserInfo(info), [label] {
            if (auto shown = label.lock()) {
                setY(*shown, static_cast<float>(RQTitleBar::height() + kAddMoneyGap));
                shown->setAlpha(1);
            }
        });
}

bool RQAddMoneyViewController::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, const platform::Touch& touch)
{
    // Climbs from the touched view towards the root, since the touch may land on a part inside a
    // button or the page. A control or the web view on the way keeps the touch from the
    // recognizer; anywhere else it closes the keyboard.
    for (auto touched = touch.view(); touched && touched.get() != view().get(); touched = touched->superview()) {
        if (std::dynamic_pointer_cast<platform::Control>(touched) || touched == m_webView)
            return false;
    }
    return true;
}

bool RQAddMoneyViewController::shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range, std::string_view replacement)
{
    if (&field != m_moneyInputTextField.get())
        return true;
    // The edit has not taken effect yet, so its result is worked out here first. The range counts
    // UTF-16 units, hence the helper rather than a byte offset into the text.
    const std::string proposed = platform::replacingUtf16Range(field.text(), range, replacement);
    if (m_addButton)
        m_addButton->setEnabled(!proposed.empty());
    const int maximum = integerValueOfAmountText(amountText(m_maximumBalance));
    if (integerValueOfAmountText(proposed) <= maximum)
        return true;
    // Too large an amount is replaced by the maximum, and false keeps the field from applying the
    // edit on top. With a maximum of 5000, typing 0 after "900" proposes 9000 and leaves "5000".
    field.setText(std::to_string(maximum));
    return false;
}

void RQAddMoneyViewController::tapAmount(std::size_t index)
{
    if (!m_moneyInputTextField || index >= m_addAmounts.size())
        return;
    const std::string text = m_moneyInputTextField->text();
    char* end = nullptr;
    // Text without a number, the empty field included, reads as 0. Unlike the integer reading this
    // keeps fractions, so 99.5 plus a preset of 100 becomes 199.5.
    double current = std::strtod(text.c_str(), &end);
    if (!std::isfinite(current))
        current = 0;
    const double sum = current + m_addAmounts[index];
    const int maximum = integerValueOfAmountText(amountText(m_maximumBalance));
    m_moneyInputTextField->setText(sum < maximum ? amountText(sum) : std::to_string(maximum));
    // An edit that emptied the field has disabled the button; after a preset the field holds a
    // number again.
    if (m_addButton)
        m_addButton->setEnabled(true);
}

void RQAddMoneyViewController::tapAdd()
{
    if (!m_moneyInputTextField)
        return;
    // A second deposit must not start before depositAnswered has cleared the flag.
    if (m_depositRequestPending) {
        platform::logDiagnostic("RQAddMoneyViewController: a deposit request is on its way; the tap sends nothing");
        return;
    }
    const int amount = integerValueOfAmountText(m_moneyInputTextField->text());
    // With a minimum of 100, 99 brings up the alert and 100 goes through. An empty field reads as
    // 0 and gets the same alert.
    if (amount < integerValueOfAmountText(amountText(m_minimumBalance))) {
        const char* key = m_isInArrears ? "add_money_not_enough_message_arrears" : "add_money_not_enough_message";
        auto alert = RQAlertController::alertControllerWithTitle("", localized(key, { addMoneyRupees(m_minimumBalance) }), 0);
        alert->addAction(RQAlertAction::actionWithTitle(localized("ok"), 1, [](RQAlertAction&) { return true; }));
        if (m_isInArrears)
            addMoneyRegisterEvent(RQAnalyticsEventType::Impression, "arrears_wallet_add_funds_insufficient");
        alert->show();
        return;
    }
    sendDepositRequest(amount);
}

void RQAddMoneyViewController::sendDepositRequest(int amount)
{
    const auto uuid = m_paymentProfile ? m_paymentProfile->uuid() : std::nullopt;
    const std::string base = RQBaseURL::sharedInstance()->baseURL();
    const auto baseURL = platform::Url::parse(base);
    std::optional<platform::Url> url;
    // A profile without a uuid or a base address that does not parse leaves url empty. The failure
    // is then flashed before the pending flag is set, so add stays usable.
    if (uuid && !uuid->empty() && baseURL) {
        // The uuid is the service's text: escaped, so that it stays one segment of the path.
        url = baseURL->resolve("/rt/payment/payment_profiles/"
            + platform::percentEncode(*uuid, platform::UrlCharacterSet::pathAllowed().removing("/"))
            + "/deposit_request?amount=" + std::to_string(amount) + "&currency_code=INR");
    }
    if (!url) {
        platform::logDiagnostic("RQAddMoneyViewController: no deposit request for a profile without uuid or a base URL \"" + base + "\"");
        RQPaymentWindowSeam::shared().flashMessage(localized("failure"), kRQPaymentFlashStyleFailure);
        return;
    }
    // Set before sending, so it stands even if an answer comes at once. Both callbacks end in
    // depositAnswered, which clears it.
    m_depositRequestPending = true;
    platform::HttpHeaders headers { { "x-tavo-token", RQSharedRider()->token().value_or("") } };
    auto weak = weakAs<RQAddMoneyViewController>();
    m_httpClient->send("GET", url->absoluteString(), nullptr, std::move(headers), nullptr,
        [weak](const RQHttpClientResponse& response) {
            if (auto self = weak.lock())
                self->depositAnswered(response.json.get());
        },
        [weak](const RQHttpClientResponse&) {
            if (auto self = weak.lock())
                self->depositAnswered(nullptr);
        });
}

// Gives the POST for the provider's page, or nothing if the answer is not an object with text in
// both "url" and "data". The form goes out unaltered as the body.
std::optional<platform::HttpRequest> RQAddMoneyViewController::depositPageRequest(const platform::Json* answer)
{
    const platform::Json* pageURL = answer && answer->is_object() ? platform::jsonFind(*answer, "url") : nullptr;
    const platform::Json* form = answer && answer->is_object() ? platform::jsonFind(*answer, "data") : nullptr;
    if (!pageURL || !pageURL->is_string() || !form || !form->is_string())
        return std::nullopt;
    platform::HttpRequest request;
    request.url = pageURL->get<std::string>();
    // The same rule as for links in the page: an answer naming a native link, or plain http on a
    // host other than this machine, yields no request.
    if (decisionForNavigation(request.url).action != NavigationAction::Load)
        return std::nullopt;
    request.method = "POST";
    request.body = form->get<std::string>();
    return request;
}

void RQAddMoneyViewController::depositAnswered(const platform::Json* answer)
{
    // Cleared before the answer is looked at, so that a failed request can be repeated. A null
    // answer stands for a failed request or a response without JSON.
    m_depositRequestPending = false;
    auto request = depositPageRequest(answer);
    // Without the provider's web page and its signed form there is nothing to show: the form
    // stays for another try.
    if (!request) {
        if (answer)
            platform::logDiagnostic("RQAddMoneyViewController: the deposit answer names no https page with its form");
        RQPaymentWindowSeam::shared().flashMessage(localized("failure"), kRQPaymentFlashStyleFailure);
        return;
    }
    m_webView->loadRequest(std::move(*request));
}

bool RQAddMoneyViewController::webViewShouldStartLoad(platform::WebView&, const platform::HttpRequest& request, platform::WebNavigationType)
{
    const auto decision = decisionForNavigation(request.url);
    switch (decision.action) {
    case NavigationAction::Load:
        return true;
    case NavigationAction::AddFundsSucceeded:
    case NavigationAction::AddFundsFailed:
        // The link is a message and not a page, so the load is stopped for a paid deposit too.
        addFundsResponse(decision.action == NavigationAction::AddFundsSucceeded, decision.status);
        return false;
    case NavigationAction::Ignore:
        return false;
    case NavigationAction::Refuse:
        break;
    }
    // Logs the scheme alone, cut to 32 characters, and not the rest of the link. A link without a
    // colon is logged as "none".
    const auto colon = request.url.find(':');
    platform::logDiagnostic("RQAddMoneyViewController: the deposit page may not load a link of scheme \""
        + (colon == std::string::npos ? std::string("none") : request.url.substr(0, std::min<std::size_t>(colon, 32))) + "\"");
    return false;
}

void RQAddMoneyViewController::webViewDidStartLoad(platform::WebView&)
{
    dismissKeyboard();
    RQPaymentWindowSeam::shared().showLoading(localized("loading"));
}

void RQAddMoneyViewController::webViewDidFinishLoad(platform::WebView&)
{
    webViewStoppedLoading();
}

void RQAddMoneyViewController::webViewDidFailLoad(platform::WebView&, const platform::Error&)
{
    // A page that failed is revealed all the same: the rider reads what it says and closes.
    webViewStoppedLoading();
}

// Ends loads that finished and loads that failed alike. The page moves from below the view to the
// title bar's lower edge; on a later load it is there already, and the animation moves nothing.
void RQAddMoneyViewController::webViewStoppedLoading()
{
    std::weak_ptr<platform::WebView> page = m_webView;
    platform::Animation::animate(kAddMoneyPageSlideDuration, [page] {
        if (auto shown = page.lock())
            setY(*shown, static_cast<float>(RQTitleBar::height()));
    });
    RQPaymentWindowSeam::shared().hideLoading();
}

void RQAddMoneyViewController::addFundsResponse(bool succeeded, const std::optional<std::string>& status)
{
    auto protector = shared_from_this(); // The delegate may dismiss this screen.
    auto& window = RQPaymentWindowSeam::shared();
    if (succeeded)
        window.flashMessage(addMoneyUpper("success"), kRQPaymentFlashStyleSuccess);
    else
        window.flashMessage(localized("failure"), kRQPaymentFlashStyleFailure);
    // The result is flashed even if nobody listens; without a delegate the screen just stays as it
    // is.
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    dismissKeyboard();
    if (succeeded) {
        delegate->addMoneyViewControllerDidFinishAdding(*this, true, nullptr);
        return;
    }
    const std::string said = status.value_or("");
    long code = 0;
    // Up to nine digits become the code, so that 999999999 still fits a 32-bit long and std::stol
    // cannot throw. "402" gives 402; "failure" gives 0, and the wording is then found in the
    // description.
    if (!said.empty() && said.size() < 10 && std::all_of(said.begin(), said.end(), [](unsigned char c) { return std::isdigit(c); }))
        code = std::stol(said);
    // A local object: the pointer given to the delegate is valid during the call and not after it.
    platform::Error error;
    error.domain = kAddFundsErrorDomain;
    error.code = code;
    error.localizedDescription = "The deposit ended with the status \"" + said.substr(0, 64) + "\".";
    delegate->addMoneyViewControllerDidFinishAdding(*this, false, &error);
}

// Prefers the display text, then a number, then an amount in text form. A display text of "Rs 250"
// is shown as it is, while the number 250.0 becomes the sign and "250". If both values are
// missing, empty or of another type, "---" stands in.
std::string RQAddMoneyViewController::balanceText(const std::optional<platform::Json>& amount, const std::optional<platform::Json>& displayAmount)
{
    if (displayAmount && displayAmount->is_string() && !displayAmount->get<std::string>().empty())
        return displayAmount->get<std::string>();
    if (amount && amount->is_number())
        return addMoneyRupees(amount->get<double>());
    if (amount && amount->is_string() && !amount->get<std::string>().empty())
        return kAddMoneyRupeeSign + amount->get<std::string>();
    return "---";
}

void RQAddMoneyViewController::showBalance(const std::optional<platform::Json>& amount, const std::optional<platform::Json>& displayAmount)
{
    // No label exists before the view loads or when the current balance is switched off.
    if (!m_balanceAmountLabel)
        return;
    m_balanceAmountLabel->setText(balanceText(amount, displayAmount));
    // The size comes first, because the frame below takes width and height from it; a new text can
    // be wider than the one before.
    m_balanceAmountLabel->sizeToFit();
    if (m_currentBalanceLabel) {
        m_balanceAmountLabel->setFrame({ right(*m_currentBalanceLabel) + 2, y(*m_currentBalanceLabel), m_balanceAmountLabel->frame().width(),
            m_balanceAmountLabel->frame().height() });
    }
}

void RQAddMoneyViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    addMoneyRegisterEvent(RQAnalyticsEventType::Tap, "wallet_fund_add_money_cancel");
    // Closing is left to the delegate; without one the tap is registered and the screen stays.
    if (auto delegate = m_delegate.lock()) {
        auto protector = shared_from_this();
        dismissKeyboard();
        delegate->addMoneyViewControllerDidCloseWithViewController(*this);
    }
}

} // namespace rider
