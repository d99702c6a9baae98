/*
 * Shows and runs the form for linking an Alipay account. Each change of text arrives through the
 * input table's delegate call, which stores the value, shows or hides the phone row and then
 * updates the submit button. One flag, m_accountIDCouldBeChinesePhoneNumber, decides the rows,
 * which fields must be filled and where the submitted mobile number comes from, so it has to
 * change together with the table. The layout runs from top to bottom: instructions, table, notice,
 * each placed from the one above, so the notice is placed again whenever the rows change.
 */
#include "rider/Payment/RQAddAlipayViewController.h"

#include "rider/Models/RQCountryInfo.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/StringAdditions.h"
#include "rider/Payment/RQPaymentScreensSeam.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQInput.h"
#include "rider/UI/RQPhoneNumberFormatter.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace rider {

namespace {

constexpr unsigned kAlipayFormSubmitButtonStyle = 16;
constexpr double kAlipayFormBackgroundHeight = 568;
constexpr double kAlipayFormGridOpacity = 0.6;
constexpr double kAlipayFormInstructionsGap = 20;
constexpr double kAlipayFormTableInset = 9;
constexpr double kAlipayFormTableGap = 4;
constexpr double kAlipayFormDisclaimerInset = 40;
constexpr double kAlipayFormDisclaimerGap = 10;
// The length of one half of the flag change: 250 ms out and 250 ms in, half a second together.
constexpr auto kAlipayFormFlagFade = std::chrono::milliseconds(250);
// The phone input is second in the list given to the table, after the account id, and is there
// only while the phone row shows.
constexpr int kAlipayFormPhoneRowIndex = 1;

} // namespace

// Index 0 puts the picture behind all existing subviews, and the grid goes directly above it, so
// the caller may add its content before or after this call. A view 667 high gets layers of 667,
// one 480 high gets layers of 568.
void RQAddAlipayBackgroundLayers(platform::View& view)
{
    // At least the height of the smallest phone, and the whole view on taller ones, so that no
    // bare strip shows below the picture.
    const platform::Rect frame { 0, 0, view.bounds().width(), std::max(kAlipayFormBackgroundHeight, view.bounds().height()) };
    auto background = platform::ImageView::create(platform::Image::named("magic_background"));
    background->setFrame(frame);
    background->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    view.insertSubview(background, 0);
    auto grid = platform::ImageView::create(platform::Image::named("magic_square_grid"));
    grid->setFrame(frame);
    grid->setAlpha(kAlipayFormGridOpacity);
    grid->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    view.insertSubviewAbove(grid, *background);
}

// The form has to be owned by a shared_ptr: it hands out weak references to itself as a delegate
// and protects itself with shared_from_this().
std::shared_ptr<RQAddAlipayViewController> RQAddAlipayViewController::create()
{
    return std::make_shared<RQAddAlipayViewController>();
}

// The inputs and labels are made here rather than in viewDidLoad(), so values can be set and read,
// and updateStrings() called, before the view loads.
RQAddAlipayViewController::RQAddAlipayViewController()
    : m_accountIDInput(RQEmailInput::emailInput())
    , m_phoneInput(RQPhoneInput::phoneInput())
{
    // A locale without a country falls back to the United States. The code and the flag are set as
    // a pair, here and wherever the country changes.
    const auto country = platform::Locale::current().countryCode().value_or("US");
    m_phoneInput->setMobileCountryIso2(country);
    m_phoneInput->setAccessoryImage(RQCountryInfo::flagForISO2(country));
    m_phoneInput->setAccessoryImageOffset({ 0, -1.5 });
    m_phoneInput->setPrefixAccessibilityLabel(localized("country_code"));
    m_phoneInput->setAccessoryImageAccessibilityLabel(localized("select_country"));

    m_instructionsLabel = platform::Label::create();
    m_instructionsLabel->setTextAlignment(platform::TextAlignment::Center);
    m_instructionsLabel->setTextColor(RQColor::tavoGrey40());
    m_instructionsLabel->setFont(RQFont::news12());
    m_instructionsLabel->setBackgroundColor(platform::Color::clear());

    m_disclaimerLabel = platform::Label::create();
    m_disclaimerLabel->setFont(RQFont::narrowMedium11());
    m_disclaimerLabel->setTextColor(RQColor::tavoBlack40());
    m_disclaimerLabel->setNumberOfLines(3);
    m_disclaimerLabel->setTextAlignment(platform::TextAlignment::Center);
    m_disclaimerLabel->setBackgroundColor(platform::Color::clear());
    // The notice is a label that acts as a link: the tap recognizer added in viewDidLoad() needs
    // it to take touches.
    m_disclaimerLabel->setUserInteractionEnabled(true);
    m_disclaimerLabel->setAccessibilityIdentifier("addAlipay.terms");
}

RQAddAlipayViewController::~RQAddAlipayViewController() = default;

// Judges text that is still being typed, so length is not checked: "1" and "139" pass, while
// "139@", "239" and "+139" do not. Empty text passes, which keeps the phone row hidden on a fresh
// form.
bool RQAddAlipayViewController::accountIDCouldBeChinesePhoneNumber(const std::string& accountID)
{
    if (accountID.empty())
        return true;
    if (accountID.front() != '1')
        return false;
    // Compares bytes, so a character outside ASCII, such as a full-width digit, also gives false.
    for (const char c : accountID) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Relies on the stored flag instead of testing the id again, so the answer matches the rows on
// screen. Only emptiness is checked, not whether an address or number is well formed.
bool RQAddAlipayViewController::fieldsComplete() const
{
    if (m_accountIDInput->valueText().empty())
        return false;
    return m_accountIDCouldBeChinesePhoneNumber || !m_phoneInput->valueText().empty();
}

platform::Json RQAddAlipayViewController::parameters() const
{
    const std::string& accountID = m_accountIDInput->valueText();
    // With the phone row hidden the id serves as both values: id "139" gives "139" twice. A number
    // left in the hidden phone input is ignored. With the row showing, the number is trimmed for
    // its country, while the id goes out as typed.
    const std::string mobile = m_accountIDCouldBeChinesePhoneNumber
        ? accountID
        : RQPhoneNumberFormatter::trimPhoneNumber(m_phoneInput->valueText(), m_phoneInput->mobileCountryIso2());
    return { { "alipay_id", accountID }, { "alipay_mobile", mobile } };
}

void RQAddAlipayViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    auto& view = *this->view();
    const double width = view.bounds().width();

    auto bar = titleBar();
    bar->setDelegate(weakAs<RQAddAlipayViewController>());
    bar->setShowTavoLogo(false, false);
    bar->setLeftButtonVisible(true);
    bar->setRightButtonVisible(true);
    if (auto left = bar->leftButton())
        left->setAccessibilityIdentifier("addAlipay.cancel");
    if (auto right = bar->rightButton()) {
        right->setStyle(kAlipayFormSubmitButtonStyle);
        right->setAccessibilityIdentifier("addAlipay.submit");
        // Both fields start empty; updateSubmitButton() enables the button once they are filled.
        right->setEnabled(false);
    }
    RQAddAlipayBackgroundLayers(view);

    view.addSubview(m_instructionsLabel);

    // The table starts at the top with no height. updateStrings() moves it below the instructions,
    // and its rows come with setInputs().
    auto table = RQInputTableView::create({ kAlipayFormTableInset, 0, width - 2 * kAlipayFormTableInset, 0 });
    table->setDelegate(weakAs<RQAddAlipayViewController>());
    table->setAccessibilityIdentifier("addAlipay.form");
    // Held weakly because the view owns the table, so the other methods check that it still
    // exists.
    m_inputTableView = table;
    view.addSubview(table);

    m_disclaimerTapRecognizer = platform::TapGestureRecognizer::create();
    m_disclaimerTapRecognizer->addTarget(this, &RQAddAlipayViewController::disclaimerTapped);
    m_disclaimerLabel->addGestureRecognizer(m_disclaimerTapRecognizer);
    view.addSubview(m_disclaimerLabel);

    // The order matters: updateStrings() gives the labels their text and the table its top edge,
    // setInputs() fills the table, and only then can the notice be measured and placed under it.
    updateStrings();
    table->setInputs({ m_accountIDInput });
    placeDisclaimerLabel();
    // The subviews added above would otherwise lie over the title bar.
    view.bringSubviewToFront(*bar);
}

void RQAddAlipayViewController::viewDidAppear(bool animated)
{
    RQViewController::viewDidAppear(animated);
    // The view can appear again, for example after the country picker closes. Focusing the first
    // row then would take the focus from the phone row that the picker's choice has just selected.
    if (m_focusedOnce)
        return;
    m_focusedOnce = true;
    if (auto table = inputTableView())
        table->becomeFirstResponderWithIndex(0);
}

// Sets every text of the form and lays out what depends on text size. It does not place the
// notice; placeDisclaimerLabel() does that and needs the text set here.
void RQAddAlipayViewController::updateStrings()
{
    if (auto bar = titleBar()) {
        bar->setTitle(localizedCapitals("alipay"), false);
        if (auto left = bar->leftButton())
            left->setTitle(localizedCapitals("cancel"), platform::ControlState::Normal);
        if (auto right = bar->rightButton())
            right->setTitle(localizedCapitals("submit"), platform::ControlState::Normal);
    }
    m_accountIDInput->setLabelText(localized("alipay_account_id"));
    m_accountIDInput->setPlaceholderText(localized("alipay_account_placeholder"));
    m_phoneInput->setLabelText(localized("alipay_phone_number"));

    // The layout below needs the view's width. viewDidLoad() calls this method again once there is
    // a view.
    if (!isViewLoaded())
        return;
    const double width = view()->bounds().width();
    m_instructionsLabel->setText(localizedCapitals("alipay_instructions"));
    m_instructionsLabel->sizeToFit();
    auto frame = m_instructionsLabel->frame();
    // Rounded down to a whole point: a label 201 wide in a view of 320 starts at 59, not 59.5.
    frame.origin.x = std::floor((width - frame.width()) / 2);
    frame.origin.y = RQTitleBar::height() + kAlipayFormInstructionsGap;
    m_instructionsLabel->setFrame(frame);
    if (auto table = inputTableView()) {
        auto tableFrame = table->frame();
        tableFrame.origin.y = frame.maxY() + kAlipayFormTableGap;
        // Only the vertical position changes, so the table keeps its width and the height of its
        // rows.
        table->setFrame(tableFrame);
    }

    // The part of the notice between "[" and "]" is underlined; without both marks it is plain.
    std::string notice = localized("alipay_tos_agreement_message");
    const auto marked = removeEntityStartString(notice, "[", "]");
    platform::AttributedString text(notice, { .font = m_disclaimerLabel->font(), .color = RQColor::tavoBlack40() });
    if (marked.location != kRQNotFound)
        text.updateAttributes(marked.location, marked.length, [](platform::TextAttributes& a) { a.underline = true; });
    m_disclaimerLabel->setAttributedText(text);
}

// Reads the table's bottom edge and the notice's text, so it must run after either changes. In a
// view 320 wide the notice gets 320 - 2 * 40 = 240 points. The 1000 is only a generous height
// limit for measuring; the measured height is used.
void RQAddAlipayViewController::placeDisclaimerLabel()
{
    const auto table = inputTableView();
    if (!table)
        return;
    const double width = view()->bounds().width() - 2 * kAlipayFormDisclaimerInset;
    const auto size = m_disclaimerLabel->sizeThatFits({ width, 1000 });
    m_disclaimerLabel->setFrame({ kAlipayFormDisclaimerInset, table->frame().maxY() + kAlipayFormDisclaimerGap, width, size.height });
}

void RQAddAlipayViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    // The delegate may release the form while handling the call, so this reference keeps it alive
    // until the call returns.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->addAlipayViewControllerDidCancel(*this);
}

void RQAddAlipayViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    // Checked here too, so that incomplete values never reach the delegate, whatever state the
    // button is in.
    if (!fieldsComplete())
        return;
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->addAlipayViewControllerDidSubmitWithParameters(*this, parameters());
}

// The form writes the new text into the input itself and returns true for its own two inputs,
// false for any other.
bool RQAddAlipayViewController::inputTableViewDidChangeCharactersInInput(RQInputTableView&, RQInput& input, const std::string& newString)
{
    bool took = false;
    if (&input == m_phoneInput.get()) {
        // The formatter gets the new and the previous text along with the current country, and may
        // answer with another country. The text is stored first, then the country and its flag
        // follow if they differ.
        const auto result = RQPhoneNumberFormatter::format(newString, m_phoneInput->valueText(), m_phoneInput->mobileCountryIso2());
        m_phoneInput->setValueText(result.phoneNumber);
        if (!result.iso2.empty() && result.iso2 != m_phoneInput->mobileCountryIso2())
            changePhoneCountry(result.iso2);
        took = true;
    } else if (&input == m_accountIDInput.get()) {
        m_accountIDInput->setValueText(newString);
        const bool couldBeChinese = accountIDCouldBeChinesePhoneNumber(newString);
        // The rows are rebuilt only when the answer flips, not on every key. Going from "1" to
        // "1a" brings the phone row; deleting the "a" removes it.
        if (couldBeChinese != m_accountIDCouldBeChinesePhoneNumber)
            updateInputTableView(couldBeChinese);
        took = true;
    }
    // Last, because it depends on the value and the flag set above.
    updateSubmitButton();
    return took;
}

bool RQAddAlipayViewController::inputTableViewDidCompleteLastInput(RQInputTableView&, RQInput&)
{
    // Return on the last row submits nothing: the button only follows the fields.
    updateSubmitButton();
    return false;
}

void RQAddAlipayViewController::inputTableViewDidClickAccessoryButton(RQInputTableView&, RQInput& input)
{
    if (&input != m_phoneInput.get())
        return;
    auto picker = RQCountryListViewController::create();
    // The picker reports through two delegates: one call for a chosen country, the other for
    // closing without a choice. Each of them dismisses it.
    picker->setDelegate(weakAs<RQAddAlipayViewController>());
    picker->setModalDelegate(weakAs<RQAddAlipayViewController>());
    presentViewController(picker, platform::Animated::Yes);
}

void RQAddAlipayViewController::countryListViewControllerDidSelectCountryWithISO2(RQCountryListViewController&, const std::string& iso2)
{
    m_phoneInput->setMobileCountryIso2(iso2);
    m_phoneInput->setAccessoryImage(RQCountryInfo::flagForISO2(iso2));
    // The old number was entered for the previous country, so it is dropped. This also turns
    // submit off until a new one is typed.
    m_phoneInput->setValueText("");
    if (auto table = inputTableView()) {
        // The input's country, flag and text were changed directly, so the rows are refreshed
        // before the phone row takes the focus.
        table->refresh();
        // The rider chose the country to type the number next.
        table->becomeFirstResponderWithIndex(kAlipayFormPhoneRowIndex);
    }
    placeDisclaimerLabel();
    updateSubmitButton();
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQAddAlipayViewController::didCloseModalViewController(RQModalViewController&)
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

// Called only when the answer differs from the stored flag. Hiding the phone row keeps the number
// in m_phoneInput, so it is still there if the row returns.
void RQAddAlipayViewController::updateInputTableView(bool newAccountIDCouldBeChinesePhoneNumber)
{
    auto table = inputTableView();
    if (table) {
        if (newAccountIDCouldBeChinesePhoneNumber)
            table->setInputs({ m_accountIDInput });
        else
            table->setInputs({ m_accountIDInput, m_phoneInput });
        // The change comes from typing in the account id, so the focus goes back to that row after
        // the rows are replaced.
        table->becomeFirstResponderWithIndex(0);
    }
    // Stored even without a table, since fieldsComplete() and parameters() depend on it.
    m_accountIDCouldBeChinesePhoneNumber = newAccountIDCouldBeChinesePhoneNumber;
    // The notice follows the table's new height: up when the phone row goes, down when it comes.
    placeDisclaimerLabel();
}

void RQAddAlipayViewController::updateSubmitButton()
{
    if (const auto& bar = titleBar(); bar && bar->rightButton())
        bar->rightButton()->setEnabled(fieldsComplete());
}

// Used when the typed number implies another country. The country changes at once, so parameters()
// is right during the fade; only the picture follows later.
void RQAddAlipayViewController::changePhoneCountry(const std::string& iso2)
{
    // Read before anything changes, because the old image is what identifies the button in the
    // search below.
    const auto previousFlag = m_phoneInput->accessoryImage();
    m_phoneInput->setMobileCountryIso2(iso2);
    auto newFlag = RQCountryInfo::flagForISO2(iso2);
    // The flag button at the row's end is the table's button showing the row's current flag.
    std::shared_ptr<platform::Button> flagButton;
    if (auto table = inputTableView()) {
        // A std::function, because the lambda calls itself to go down through the subviews. A
        // match is not searched further, but its siblings are, so the last match counts.
        std::function<void(const platform::View&)> find = [&](const platform::View& v) {
            for (const auto& sub : v.subviews()) {
                auto button = std::dynamic_pointer_cast<RQButton>(sub);
                if (button && previousFlag && button->imageForState(platform::ControlState::Normal) == previousFlag)
                    flagButton = button;
                else
                    find(*sub);
            }
        };
        find(*table);
    }
    // Without a table, a previous flag or a matching button there is nothing to fade, so the image
    // is simply set.
    if (!flagButton) {
        m_phoneInput->setAccessoryImage(newFlag);
        return;
    }
    // The blocks hold the input and the button themselves, not the form, so they stay valid if the
    // form goes away during the fade.
    auto input = m_phoneInput;
    platform::Animation::animate(
        kAlipayFormFlagFade, [flagButton] { flagButton->setAlpha(0); },
        [flagButton, input, newFlag](bool) {
            // Starts when the fade-out ends: the image is swapped while the button is transparent,
            // and then the new flag fades in.
            platform::Animation::animate(kAlipayFormFlagFade, [flagButton, input, newFlag] {
                input->setAccessoryImage(newFlag);
                flagButton->setImage(newFlag, platform::ControlState::Normal);
                flagButton->setAlpha(1);
            });
        });
}

void RQAddAlipayViewController::disclaimerTapped()
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    // The terms page of the service's web site, titled "alipay".
    auto& seams = RQPaymentScreensSeam::shared();
    // Either factory may be unset, so each is tested before it is called. The placeholder is used
    // only when no terms screen was made, and if neither gives a screen the tap does nothing.
    auto screen = seams.makeDisclaimerViewController ? seams.makeDisclaimerViewController("alipay", "/alipay/terms") : nullptr;
    if (!screen && seams.makePlaceholderViewController)
        screen = seams.makePlaceholderViewController("RQDisclaimerViewController", {});
    if (screen)
        navigation->pushViewController(screen, platform::Animated::Yes);
}

} // namespace rider
