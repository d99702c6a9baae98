/*
 * Lays out the new-number form once, from the width it is created with, and takes over the editing
 * of its number field. Each edit passes through shouldChangeCharactersInRange, which has the new
 * text formatted for the current country, writes the result back and places the caret itself. A
 * country found by the formatter goes through setCountryIso2, the same path a caller uses. Taps on
 * the flag and the continue button go to a weakly held delegate.
 */
#include "rider/Account/RQChangeNumberView.h"

#include "rider/Models/RQCountryInfo.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQPhoneNumberFormatter.h"

#include "platform/graphics/Image.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace rider {

namespace {

constexpr double kNewNumberInset = 20;
constexpr double kNewNumberBoxY = 20;
constexpr double kNewNumberBoxHeight = 50;
constexpr double kNewNumberFieldX = 10;
constexpr double kNewNumberFieldHeight = 40;
constexpr double kNewNumberFlagSide = 44;
// The rows stack without overlap: the box runs from 20 to 70, this label from 80 to 130 and the
// continue button from 140 to 180.
constexpr double kNewNumberInfoY = 80;
constexpr double kNewNumberInfoHeight = 50;
constexpr double kNewNumberContinueY = 140;
constexpr double kNewNumberContinueHeight = 40;
constexpr unsigned kNewNumberFlagButtonStyle = 14;
constexpr unsigned kNewNumberContinueButtonStyle = 1;

} // namespace

std::shared_ptr<RQChangeNumberView> RQChangeNumberView::create(const platform::Rect& frame)
{
    // build() runs after make_shared because sharedAs needs an owning shared_ptr, which does not
    // exist yet inside the constructor.
    auto view = std::make_shared<RQChangeNumberView>(Passkey(), frame);
    view->build();
    return view;
}

RQChangeNumberView::RQChangeNumberView(Passkey, const platform::Rect& frame)
    : platform::View(frame)
{
}

RQChangeNumberView::~RQChangeNumberView() = default;

void RQChangeNumberView::build()
{
    setAccessibilityIdentifier("verifyMobile.changeNumberForm");
    const double width = frame().size.width;
    const double boxWidth = width - 2 * kNewNumberInset;
    m_box = platform::View::create({ kNewNumberInset, kNewNumberBoxY, boxWidth, kNewNumberBoxHeight });
    m_box->setBackgroundColor(RQColor::whiteColor());
    m_box->layer()->setBorderColor(RQColor::tavoGrey80());
    m_box->layer()->setBorderWidth(1);
    m_box->layer()->setCornerRadius(3);
    addSubview(m_box);

    m_mobileTextField = platform::TextField::create({ kNewNumberFieldX, (kNewNumberBoxHeight - kNewNumberFieldHeight) / 2, boxWidth - 40, kNewNumberFieldHeight });
    m_mobileTextField->setFont(RQFont::helveticaNeueBold18());
    m_mobileTextField->setTextColor(platform::Color::black());
    m_mobileTextField->setTextAlignment(platform::TextAlignment::Left);
    m_mobileTextField->setKeyboardType(platform::KeyboardType::NumberPad);
    m_mobileTextField->setReturnKeyType(platform::ReturnKeyType::Done);
    m_mobileTextField->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    m_mobileTextField->setAccessibilityIdentifier("verifyMobile.newNumber");
    m_mobileTextField->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(sharedAs<RQChangeNumberView>()));
    m_box->addSubview(m_mobileTextField);

    m_flagButton = RQButton::buttonWithStyle(kNewNumberFlagButtonStyle);
    // Flush with the box's right edge and centred in its height: (50 - 44) / 2 leaves 3 points
    // above and below.
    m_flagButton->setFrame({ boxWidth - kNewNumberFlagSide, (kNewNumberBoxHeight - kNewNumberFlagSide) / 2, kNewNumberFlagSide, kNewNumberFlagSide });
    m_flagButton->setAccessibilityIdentifier("verifyMobile.flag");
    m_flagButton->addTarget(this, [](RQChangeNumberView& view, platform::Control&) {
        if (auto delegate = view.m_delegate.lock())
            delegate->changeNumberViewDidClickFlagButton(view);
    }, platform::ControlEvent::TouchUpInside);
    m_box->addSubview(m_flagButton);

    m_infoLabel = platform::Label::create({ kNewNumberInset, kNewNumberInfoY, boxWidth, kNewNumberInfoHeight });
    m_infoLabel->setFont(RQFont::book11());
    m_infoLabel->setTextColor(RQColor::tavoGrey120());
    m_infoLabel->setTextAlignment(platform::TextAlignment::Center);
    m_infoLabel->setNumberOfLines(4);
    addSubview(m_infoLabel);

    m_continueButton = RQButton::buttonWithStyle(kNewNumberContinueButtonStyle);
    m_continueButton->setFrame({ kNewNumberInset, kNewNumberContinueY, boxWidth, kNewNumberContinueHeight });
    m_continueButton->setAccessibilityIdentifier("verifyMobile.continue");
    m_continueButton->addTarget(this, [](RQChangeNumberView& view, platform::Control&) {
        // Keeps the form and its field alive through the call, even if the delegate drops its last
        // reference to the form.
        auto protector = view.sharedAs<RQChangeNumberView>();
        if (auto delegate = view.m_delegate.lock())
            delegate->changeNumberViewDidClickContinueButtonWithNumber(view, view.m_mobileTextField->text());
    }, platform::ControlEvent::TouchUpInside);
    addSubview(m_continueButton);
    // Comes last because updateStrings uses all four controls without null checks.
    updateStrings();
}

void RQChangeNumberView::updateStrings()
{
    m_mobileTextField->setAccessibilityLabel(localized("mobile"));
    m_flagButton->setAccessibilityLabel(localized("select_country"));
    m_infoLabel->setText(localized("why_we_ask_for_email_and_phone"));
    m_continueButton->setTitle(localizedCapitals("continue"));
}

// Empties the field even when the same code is set again, so shouldChangeCharactersInRange calls
// it only for a code that differs.
void RQChangeNumberView::setCountryIso2(std::string iso2)
{
    m_countryIso2 = std::move(iso2);
    showFlag();
    m_mobileTextField->setText({});
}

void RQChangeNumberView::showFlag()
{
    m_flagButton->setImage(RQCountryInfo::flagForISO2(m_countryIso2));
}

bool RQChangeNumberView::becomeFirstResponder()
{
    return m_mobileTextField->becomeFirstResponder();
}

bool RQChangeNumberView::resignFirstResponder()
{
    View::resignFirstResponder();
    return m_mobileTextField->resignFirstResponder();
}

// The edit is applied to a copy of the text, formatted, and written back whole. The caret is then
// set by its distance from the end: with 8 units of text and the caret after the 5th, the distance
// is -3, so if the formatted text has 10 units the caret lands after the 7th. A selected range is
// measured from its end.
bool RQChangeNumberView::shouldChangeCharactersInRange(
    platform::TextField& field, platform::TextRange range, std::string_view replacement)
{
    const std::string current = field.text();
    const std::string newText = platform::replacingUtf16Range(current, range, replacement);
    const auto result = RQPhoneNumberFormatter::format(newText, current, m_countryIso2);
    // The caret keeps its distance from the end, so separators added before it do not move it
    // among the digits.
    const auto selection = field.selectedTextRange();
    // The selection is read before this point and current is a copy, because setCountryIso2
    // empties the field.
    if (!result.iso2.empty() && result.iso2 != m_countryIso2) {
        // A new country empties the field; the formatter's number then fills it.
        setCountryIso2(result.iso2);
    }
    const auto fromEnd = static_cast<long long>(selection.location + selection.length)
        - static_cast<long long>(platform::utf16Length(current));
    field.setText(result.phoneNumber);
    const auto newLength = static_cast<long long>(platform::utf16Length(result.phoneNumber));
    // The clamp covers a result shorter than the distance: 2 units with a distance of -3 would
    // give -1, so the caret goes to 0.
    field.setSelectedTextRange({ static_cast<std::size_t>(std::max<long long>(0, newLength + fromEnd)), 0 });
    // The text is already in place; true would let the field apply the same edit a second time.
    return false;
}

bool RQChangeNumberView::textFieldShouldReturn(platform::TextField& field)
{
    field.resignFirstResponder();
    return true;
}

} // namespace rider
