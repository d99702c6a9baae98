/*
 * Takes a new card in one row of text fields and keeps the values that fieldsComplete() tests. An
 * edit enters through shouldChangeCharactersInRange and goes to its field's handler, which mostly
 * writes the text itself and stores the value; then updateFields tells the delegate. A completed
 * number switches the row to its second line-up and moves the focus on to expiry, code and postal
 * code in turn; editing the number again switches it back. m_otherInfoInputMode records which
 * line-up shows. Scanned cards pass through the same handlers, number first, because the code's
 * length depends on the brand.
 */
#include "rider/Payment/RQCreditCardInputView.h"

#include "rider/Models/RQCountryInfo.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Networking/RQCardExpiryDate.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQTextField.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/CardScanner.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cstdio>

namespace rider {

namespace {

constexpr double creditCardInputViewTypeImageWidth = 26;
constexpr double creditCardInputViewTypeImageHeight = 20;
constexpr double creditCardInputViewTypeImageGap = 6;
constexpr double creditCardInputViewFieldHeight = 44;
// The row reserves 16 points for the flag, while the button that takes the taps is 44 wide and
// centred on that slot.
constexpr double creditCardInputViewFlagSlotWidth = 16;
constexpr double creditCardInputViewFlagButtonSize = 44;
constexpr double creditCardInputViewMeasurePadding = 4;
constexpr double creditCardInputViewSmallestPostalLabelSize = 11;
constexpr auto creditCardInputViewModeAnimation = std::chrono::milliseconds(200);

// Wipes a plaintext buffer that held part of a card when the edit is over.
class CreditCardInputViewWipeOnExit {
public:
    // Holds a reference, so declare the guard after its string: locals are destroyed in reverse
    // order, and the wipe then runs while the string still exists.
    explicit CreditCardInputViewWipeOnExit(std::string& text)
        : m_text(text)
    {
    }
    ~CreditCardInputViewWipeOnExit() { platform::wipeText(m_text); }
    CreditCardInputViewWipeOnExit(const CreditCardInputViewWipeOnExit&) = delete;
    CreditCardInputViewWipeOnExit& operator=(const CreditCardInputViewWipeOnExit&) = delete;

private:
    std::string& m_text;
};

bool creditCardInputViewIsDigits(std::string_view text)
{
    // An empty text passes as digits, so callers that need a certain length test it themselves.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int creditCardInputViewDigitsValue(std::string_view digits)
{
    // There is no overflow check: callers pass at most four characters, already tested as digits.
    // "05" gives 5.
    int value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

std::string creditCardInputViewUpper(const std::string& key)
{
    return platform::Locale::current().uppercaseString(localized(key));
}

} // namespace

// Construction and build() are separate steps because build() asks for a shared pointer to the
// view, which exists only once make_shared has returned.
std::shared_ptr<RQCreditCardInputView> RQCreditCardInputView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQCreditCardInputView>(Passkey {}, frame);
    view->build();
    return view;
}

RQCreditCardInputView::RQCreditCardInputView(Passkey, const platform::Rect& frame)
    : View(frame)
    , m_font(RQFont::narrowMediumWithFontSize(15))
    , m_focusPlaceholderColor(RQColor::tavoGrey120())
    , m_nonfocusPlaceholderColor(RQColor::tavoGrey40())
{
}

RQCreditCardInputView::~RQCreditCardInputView()
{
    // The values wipe themselves; the fields' texts go with them.
    for (const std::shared_ptr<platform::TextField>& field :
        { m_numberTextField, std::shared_ptr<platform::TextField>(m_expirationTextField),
            std::shared_ptr<platform::TextField>(m_cvvTextField), std::shared_ptr<platform::TextField>(m_zipTextField) }) {
        // The fields are created in build(), so they are null in a form that was never built. The
        // accessors hand out shared pointers, so a field may outlive the form; it is then left
        // without text and without this delegate.
        if (field) {
            field->setDelegate({});
            field->setText({});
        }
    }
}

void RQCreditCardInputView::build()
{
    const double h = frame().size.height;
    // For a form 45 points high this gives (45 - 44) / 2 + 0.5 = 1, a whole point.
    const double fieldY = (h - creditCardInputViewFieldHeight) / 2 + 0.5;
    auto self = std::static_pointer_cast<platform::TextFieldDelegate>(sharedAs<RQCreditCardInputView>());

    setBackgroundColor(platform::Color::white());
    // One device pixel: at a scale of 2 the border is half a point wide.
    layer()->setBorderWidth(1.0 / platform::Screen::main().scale());
    layer()->setBorderColor(RQColor::tavoGrey80());
    layer()->setCornerRadius(3);
    setAccessibilityIdentifier("card form");

    m_typeImageName = RQCardImageNameForBrand(kCardBrandUnknown);
    m_typeImageView = platform::ImageView::create(platform::Image::named(m_typeImageName));
    m_typeImageView->setFrame({ kSideMargin, (h - creditCardInputViewTypeImageHeight) / 2, creditCardInputViewTypeImageWidth, creditCardInputViewTypeImageHeight });
    m_typeImageView->setContentMode(platform::ContentMode::ScaleAspectFit);
    addSubview(m_typeImageView);

    m_numberTextField = platform::TextField::create({ 0, fieldY, 0, creditCardInputViewFieldHeight });
    m_numberTextField->setFont(m_font);
    m_numberTextField->setPlaceholder("1234 5678 9012 3456");
    m_numberTextField->setTextColor(platform::Color::black());
    m_numberTextField->setKeyboardType(platform::KeyboardType::NumberPad);
    m_numberTextField->setAccessibilityLabel(localized("cc_number"));
    m_numberTextField->setAccessibilityIdentifier("card number");
    m_numberTextField->setDelegate(self);
    addSubview(m_numberTextField);

    // These fields start transparent and disabled. showOtherInfoInputMode makes them visible, and
    // makeTextFieldFirstResponder enables each when the entry reaches it, so a tap can't start the
    // security code before the expiry was first completed. Their width of 0 lasts until the first
    // layoutFields.
    auto makeKitField = [&](const char* identifier) {
        auto field = std::make_shared<RQTextField>(platform::Rect { 0, fieldY, 0, creditCardInputViewFieldHeight });
        field->setFont(m_font);
        field->setPlaceholderFont(m_font);
        field->setTextColor(platform::Color::black());
        field->setPlaceholderColor(m_nonfocusPlaceholderColor);
        field->setTextAlignment(platform::TextAlignment::Center);
        field->setEnabled(false);
        field->setAlpha(0);
        field->setAccessibilityIdentifier(identifier);
        field->setDelegate(self);
        return field;
    };

    m_zipTextField = makeKitField("card postal code");
    m_zipTextField->setKeyboardType(platform::KeyboardType::NumbersAndPunctuation);
    m_zipTextField->setAutocapitalizationType(platform::TextAutocapitalizationType::AllCharacters);
    m_zipTextField->setReturnKeyType(platform::ReturnKeyType::Done);
    addSubview(m_zipTextField);

    m_flagButton = RQButton::buttonWithStyle(14);
    m_flagButton->setFrame({ 0, (h - 14) / 2 - 16, creditCardInputViewFlagButtonSize, creditCardInputViewFlagButtonSize });
    m_flagButton->setAlpha(0);
    m_flagButton->setHidden(true);
    m_flagButton->setAccessibilityLabel(localized("select_country"));
    m_flagButton->setAccessibilityIdentifier("card country");
    m_flagButton->addTarget(this, [](RQCreditCardInputView& form, platform::Control&) { form.flagButtonTouchUpInside(); },
        platform::ControlEvent::TouchUpInside);
    addSubview(m_flagButton);

    m_cvvTextField = makeKitField("card security code");
    m_cvvTextField->setPlaceholder(creditCardInputViewUpper("security_code_abbr"));
    m_cvvTextField->setKeyboardType(platform::KeyboardType::NumberPad);
    addSubview(m_cvvTextField);

    m_expirationTextField = makeKitField("card expiry");
    m_expirationTextField->setPlaceholder(creditCardInputViewUpper("month_year"));
    m_expirationTextField->setKeyboardType(platform::KeyboardType::NumberPad);
    m_expirationTextField->setAccessibilityLabel(localized("expiration_abbr"));
    addSubview(m_expirationTextField);

    for (const auto& view : subviews())
        alignFrame(*view);

    m_cardScanGuaranteed = false;
    // Comes last because it touches the postal field and the flag button and runs the first
    // layoutFields, which gives all the fields their widths. No delegate is set yet, so its report
    // goes nowhere.
    updateFlagWithIso2(platform::Locale::current().countryCode().value_or(""));
}

std::string RQCreditCardInputView::zip() const
{
    // A postal code typed earlier stays in m_zip while the field is hidden and counts again once a
    // country with postal codes is chosen.
    return m_zipTextField->isHidden() ? std::string() : m_zip;
}

bool RQCreditCardInputView::fieldsComplete() const
{
    // The test is for presence alone, since the handlers store number, expiry parts and security
    // code when they are whole. The postal code has no fixed length here, so its first character
    // is enough.
    return !m_number.empty() && !m_month.empty() && !m_year.empty() && !m_cvv.empty()
        && (m_zipTextField->isHidden() || !m_zip.empty());
}

std::string RQCreditCardInputView::description() const
{
    // A missing value leaves its line blank after the label, so the output still tells missing
    // values from entered ones.
    auto masked = [](const platform::SecretText& value) { return value.empty() ? std::string() : value.masked(); };
    return "number: " + (m_number.empty() ? std::string() : m_number.maskedWithLastFour()) + "\n"
        + "month: " + masked(m_month) + "\n"
        + "year: " + masked(m_year) + "\n"
        + "cvv: " + masked(m_cvv) + "\n"
        + "zip: " + m_zip + "\n";
}

double RQCreditCardInputView::measuredWidth(std::string_view text, const platform::Font& font) const
{
    return platform::TextLayout::measure(text, font).width + creditCardInputViewMeasurePadding;
}

// The widest of three texts decides: the label, six digits and the code typed so far. The label is
// measured in its own font, which updateFlagWithIso2 may have made smaller than m_font.
double RQCreditCardInputView::postalFieldWidth() const
{
    if (m_zipTextField->isHidden())
        return 0;
    double width = std::max(measuredWidth(m_zipTextField->placeholder(), m_zipTextField->placeholderFont().value_or(m_font)),
        measuredWidth("888888", m_font));
    if (const auto text = m_zipTextField->text(); !text.empty())
        width = std::max(width, measuredWidth(text, m_font));
    return width;
}

// Places the row from both ends: picture and number from the left, postal code, flag, security
// code and expiry from the right. The positions are those of the second line-up in either mode, so
// the transparent fields already stand where they will fade in.
void RQCreditCardInputView::layoutFields(bool animated)
{
    const double w = frame().size.width;
    // Sample texts set these widths, so the fields don't shift with each digit typed. Just the
    // postal field follows its content.
    const double numberWidth = measuredWidth("8888 8888 8888 8888", m_font);
    const double lastFourWidth = measuredWidth("8888", m_font);
    const double cvvWidth = lastFourWidth;
    const double expirationWidth = std::max(measuredWidth("88/88", m_font), measuredWidth(creditCardInputViewUpper("month_year"), m_font));
    const double postalWidth = postalFieldWidth();
    // The space left over is shared among three gaps. With a width of 355 and, say, 40 for the
    // last four digits, 50 for the expiry, 40 for the code and 60 for the postal code, 355 - 72 -
    // 190 = 93 remains, so each gap is 31. The expiry then starts at 113, which is 31 after the
    // number's end at 82.
    m_fieldsSpacing = (w - kSideMargin - creditCardInputViewTypeImageWidth - creditCardInputViewTypeImageGap - lastFourWidth - expirationWidth - cvvWidth
                          - kFlagButtonMargin - creditCardInputViewFlagSlotWidth - kFlagButtonMargin - postalWidth - kSideMargin)
        / 3;

    const double numberX = kSideMargin + creditCardInputViewTypeImageWidth + creditCardInputViewTypeImageGap;
    const double postalX = w - kSideMargin - postalWidth;
    const double slotRight = postalX - kFlagButtonMargin;
    const double slotLeft = slotRight - creditCardInputViewFlagSlotWidth;
    const double cvvX = slotLeft - kFlagButtonMargin - m_fieldsSpacing - cvvWidth;
    const double expirationX = cvvX - m_fieldsSpacing - expirationWidth;
    // In the second line-up the number field holds only the last four digits: a full-width field
    // would lie under the expiry and take its taps.
    const double shownNumberWidth = m_otherInfoInputMode ? lastFourWidth : numberWidth;

    animate(animated, animated ? creditCardInputViewModeAnimation : platform::Duration::zero(), [&] {
        auto place = [](platform::View& view, double x, double width) {
            auto f = view.frame();
            f.origin.x = x;
            f.size.width = width;
            view.setFrame(f);
        };
        place(*m_typeImageView, kSideMargin, creditCardInputViewTypeImageWidth);
        place(*m_numberTextField, numberX, shownNumberWidth);
        place(*m_zipTextField, postalX, postalWidth);
        // Centring 44 points on the 16-point slot makes the button reach 14 points past it on
        // either side: a slot from 267 to 283 gets a button from 253 to 297.
        place(*m_flagButton, slotLeft + creditCardInputViewFlagSlotWidth / 2 - creditCardInputViewFlagButtonSize / 2, creditCardInputViewFlagButtonSize);
        place(*m_cvvTextField, cvvX, cvvWidth);
        place(*m_expirationTextField, expirationX, expirationWidth);
        for (const auto& view : subviews())
            alignFrame(*view);
    });
}

// Runs when the shortened number is tapped, and from clear(). The field held just the last four
// digits, so the whole number comes back from m_number. The other fields merely fade out and keep
// their texts and values.
void RQCreditCardInputView::showNumberInputMode()
{
    m_otherInfoInputMode = false;
    m_numberTextField->setText(m_number.reveal());
    const double numberWidth = measuredWidth("8888 8888 8888 8888", m_font);
    animate(true, creditCardInputViewModeAnimation, [&] {
        setWidth(*m_numberTextField, static_cast<float>(numberWidth));
        m_expirationTextField->setAlpha(0);
        m_cvvTextField->setAlpha(0);
        m_zipTextField->setAlpha(0);
        m_flagButton->setAlpha(0);
        alignFrame(*m_numberTextField);
    });
}

void RQCreditCardInputView::showOtherInfoInputMode()
{
    m_otherInfoInputMode = true;
    const std::string& number = m_number.reveal();
    // "1234 5678 9012 3456" becomes "3456"; the whole number stays in m_number.
    m_numberTextField->setText(number.size() > 4 ? number.substr(number.size() - 4) : number);
    const double lastFourWidth = measuredWidth("8888", m_font);
    // Must be read before the width changes. The field shrinks around its right end, where the
    // last four digits stood, and then slides left: with x 42 and width 150 the right edge is 192,
    // so a 40-point field starts at 152 and moves to 42.
    const double fullRight = right(*m_numberTextField);
    setWidth(*m_numberTextField, static_cast<float>(lastFourWidth));
    setRight(*m_numberTextField, static_cast<float>(fullRight));
    alignFrame(*m_numberTextField);
    animate(true, creditCardInputViewModeAnimation, [&] {
        // The same x as numberX in layoutFields, so a later layout leaves the number where the
        // animation put it.
        setX(*m_numberTextField, static_cast<float>(kSideMargin + creditCardInputViewTypeImageWidth + creditCardInputViewTypeImageGap));
        alignFrame(*m_numberTextField);
        m_expirationTextField->setAlpha(1);
        m_cvvTextField->setAlpha(1);
        // Set for a field that the country hides as well: the hidden flag is separate from the
        // alpha and keeps it out of sight.
        m_zipTextField->setAlpha(1);
        m_flagButton->setAlpha(1);
    });
}

// The label, its font and the hidden flag must be set before layoutFields, because
// postalFieldWidth reads all three.
void RQCreditCardInputView::updateFlagWithIso2(std::string_view iso2)
{
    // Expects upper case: the comparisons below are exact, so "us" would get the general label and
    // keyboard.
    m_countryIso2 = std::string(iso2);
    const std::string label = m_countryIso2 == "US" ? std::string("ZIP") : creditCardInputViewUpper("postal_code");
    const double labelLimit = measuredWidth("888888", m_font);
    double size = m_font.size();
    auto labelFont = RQFont::narrowMediumWithFontSize(size);
    // Tries 15, 14, 13, 12 and 11 points until the label is no wider than six digits. A label
    // still too long at 11 stays at that size, and postalFieldWidth widens the field for it.
    while (measuredWidth(label, labelFont) > labelLimit && size > creditCardInputViewSmallestPostalLabelSize) {
        size -= 1;
        labelFont = RQFont::narrowMediumWithFontSize(size);
    }
    m_zipTextField->setPlaceholder(label);
    m_zipTextField->setPlaceholderFont(labelFont);
    m_zipTextField->setHidden(!RQCountryUsesPostalCode(m_countryIso2));
    m_flagButton->setHidden(false);
    m_flagButton->setImage(RQCountryInfo::flagForISO2(m_countryIso2));
    layoutFields(false);
    // Postal codes in these two countries consist of digits; elsewhere letters may be needed, as
    // in British codes.
    m_zipTextField->setKeyboardType(m_countryIso2 == "US" || m_countryIso2 == "FR" ? platform::KeyboardType::NumberPad
                                                                                   : platform::KeyboardType::NumbersAndPunctuation);
    // Hiding or showing the postal field changes what fieldsComplete() requires, so a change of
    // country alone can complete the form or make it incomplete.
    updateFields();
}

// The country, its flag and the postal label stay as they are; the entered values and the brand
// picture are reset.
void RQCreditCardInputView::clear()
{
    m_number.clear();
    m_month.clear();
    m_year.clear();
    m_cvv.clear();
    platform::wipeText(m_zip);
    m_cardScanGuaranteed = false;
    for (const std::shared_ptr<platform::TextField>& field :
        { m_numberTextField, std::shared_ptr<platform::TextField>(m_expirationTextField),
            std::shared_ptr<platform::TextField>(m_cvvTextField), std::shared_ptr<platform::TextField>(m_zipTextField) })
        field->setText({});
    m_numberTextField->setTextColor(platform::Color::black());
    m_typeImageName = RQCardImageNameForBrand(kCardBrandUnknown);
    m_typeImageView->setImage(platform::Image::named(m_typeImageName));
    // The values have to be wiped before this, because showNumberInputMode writes m_number back
    // into its field.
    if (m_otherInfoInputMode)
        showNumberInputMode();
    // The postal field may have grown with its text, so the row is measured again now that the
    // text is gone.
    layoutFields(false);
    updateFields();
}

// Reports after each edit and not just when the answer changes, so a delegate must cope with the
// same notice many times in a row.
void RQCreditCardInputView::updateFields()
{
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    if (fieldsComplete())
        delegate->creditCardInputViewDidCompleteFields(*this);
    else
        delegate->creditCardInputViewNeedsToCompleteFields(*this);
}

void RQCreditCardInputView::makeTextFieldFirstResponder(platform::TextField& field)
{
    // Fields from makeKitField start disabled, so enabling comes before the request for focus.
    // Nothing here disables them again.
    field.setEnabled(true);
    field.becomeFirstResponder();
}

void RQCreditCardInputView::flagButtonTouchUpInside()
{
    if (auto delegate = m_delegate.lock())
        delegate->creditCardInputViewDidClickFlagButton(*this);
}

bool RQCreditCardInputView::becomeFirstResponder()
{
    // Focus on the number would fold the second line-up away, since textFieldDidBeginEditing then
    // switches back to number entry.
    if (m_otherInfoInputMode)
        return false;
    return m_numberTextField->becomeFirstResponder();
}

bool RQCreditCardInputView::resignFirstResponder()
{
    View::resignFirstResponder();
    m_numberTextField->resignFirstResponder();
    m_expirationTextField->resignFirstResponder();
    m_cvvTextField->resignFirstResponder();
    m_zipTextField->resignFirstResponder();
    return true;
}

// With "AB12" and the caret after "A", three units follow the caret. Typing "C" gives "ACB12", and
// 5 - 3 = 2 puts the caret right after the "C". Lengths are in UTF-16 units because text ranges
// are.
void RQCreditCardInputView::setTextKeepingCaret(platform::TextField& field, const std::string& before, std::string text)
{
    const std::size_t beforeLength = platform::utf16Length(before);
    // Read before setText, which replaces the text the selection refers to. The end of the
    // selection counts, as the text behind it is what an edit leaves in place.
    const std::size_t caret = std::min(field.selectedTextRange().end(), beforeLength);
    const std::size_t distanceFromEnd = beforeLength - caret;
    field.setText(std::move(text));
    const std::size_t length = platform::utf16Length(field.text());
    // A new text shorter than the old distance puts the caret at the start, where the unsigned
    // subtraction would otherwise wrap.
    const std::size_t position = length > distanceFromEnd ? length - distanceFromEnd : 0;
    field.setSelectedTextRange({ position, 0 });
}

// False means that the handler has already written the text, or refused the edit. Only
// changeSecurityCode can ask the field to apply an edit itself. The report doesn't depend on that,
// as fieldsComplete() looks at the stored values and not at the texts.
bool RQCreditCardInputView::shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range, std::string_view replacement)
{
    std::string current = field.text();
    CreditCardInputViewWipeOnExit wipeCurrent(current);
    bool accept = false;
    if (&field == m_numberTextField.get())
        changeNumber(current, range, replacement);
    else if (&field == m_expirationTextField.get())
        typeIntoExpiration(current, range, replacement);
    else if (&field == m_cvvTextField.get())
        accept = changeSecurityCode(current, range, replacement);
    else if (&field == m_zipTextField.get())
        changePostalCode(current, range, replacement);
    else
        return true;
    updateFields();
    return accept;
}

void RQCreditCardInputView::changeNumber(const std::string& current, platform::TextRange range, std::string_view replacement)
{
    // Only digits reach the number; a pasted number may bring its spaces, which regrouping drops.
    if (!std::all_of(replacement.begin(), replacement.end(), [](char c) { return c == ' ' || (c >= '0' && c <= '9'); }))
        return;
    // Falls with any accepted edit, including the scanner's own, which is why
    // populateWithScannedCardInfo raises it after calling this.
    m_cardScanGuaranteed = false;
    std::string proposed = platform::replacingUtf16Range(current, range, replacement);
    CreditCardInputViewWipeOnExit wipeProposed(proposed);
    const std::string brand = RQCardBrandForNumber(proposed);
    bool complete = false;
    std::string shown = proposed;
    CreditCardInputViewWipeOnExit wipeShown(shown);
    // Only added text is grouped and can complete the number. A deletion drops the stored number
    // and leaves the remaining characters as they stand.
    if (!replacement.empty()) {
        complete = RQFormatCardNumber(shown, brand);
    } else {
        m_number.clear();
        // Deleting the space after a group takes the digit before it too, as the rider meant.
        const std::size_t start = platform::utf8OffsetForUtf16(current, range.location);
        const std::size_t end = platform::utf8OffsetForUtf16(current, range.end());
        // Backspace at the end of "1234 " removes the space at offset 4 and the digit at 3,
        // leaving "123". That digit lies before the edit, so its offset is the same in both texts.
        if (end - start == 1 && current[start] == ' ' && start > 0)
            shown.erase(start - 1, 1);
    }
    // Takes back the red of an earlier failed checksum; the check below sets it again if needed.
    m_numberTextField->setTextColor(platform::Color::black());
    setTextKeepingCaret(*m_numberTextField, current, shown);
    m_typeImageName = RQCardImageNameForBrand(brand);
    m_typeImageView->setImage(RQCardImageForBrand(brand));
    if (complete) {
        m_number = platform::SecretText(shown);
        // A code entered for a number of another brand has the wrong length for this one.
        if (!m_cvv.empty() && m_cvv.size() != static_cast<std::size_t>(RQCardCodeLengthForBrand(brand))) {
            m_cvv.clear();
            m_cvvTextField->setText({});
        }
        // Needs m_number stored above, since it shows the last four digits of that value.
        showOtherInfoInputMode();
        makeTextFieldFirstResponder(*m_expirationTextField);
        // A failed checksum changes just the colour: the number stays stored and the entry has
        // already moved on.
        if (!RQCardNumberPassesLuhn(shown))
            m_numberTextField->setTextColor(RQColor::redColor());
    }
}

void RQCreditCardInputView::typeIntoExpiration(const std::string& current, platform::TextRange range, std::string_view replacement)
{
    if (replacement.size() <= 1) {
        changeExpiration(current, range, replacement);
        return;
    }
    // A pasted date ("0530", "05/30") goes in as the keys that type it; the slash comes by itself.
    auto& field = *m_expirationTextField;
    std::string text = current;
    CreditCardInputViewWipeOnExit wipeText(text);
    // On an empty field "0530" runs through "0", "05/", "05/3" and "05/30". Text and caret are
    // read back after each key, because changeExpiration may add the slash or refuse the digit.
    for (const char key : replacement) {
        if (key < '0' || key > '9')
            continue;
        changeExpiration(text, range, std::string_view(&key, 1));
        // The focus has moved to the security code, so the date is finished and the remaining keys
        // are dropped.
        if (!field.isFirstResponder() && m_cvvTextField->isFirstResponder())
            break;
        platform::wipeText(text);
        text = field.text();
        range = field.selectedTextRange();
    }
}

// The text grows through "0", "05/", "05/3" and "05/30", and the length of the proposed text tells
// which step a digit makes. A proposal that fits no step leaves the field unchanged.
void RQCreditCardInputView::changeExpiration(const std::string& current, platform::TextRange range, std::string_view replacement)
{
    std::string proposed = platform::replacingUtf16Range(current, range, replacement);
    CreditCardInputViewWipeOnExit wipeProposed(proposed);
    auto& field = *m_expirationTextField;

    if (replacement.empty()) {
        std::string shown = proposed;
        CreditCardInputViewWipeOnExit wipeShown(shown);
        std::size_t caretAfter = std::string::npos;
        // Backspace in "05/" proposes "05" and shows "0". If "05" stayed, the next digit would
        // make three characters, a length the switch below refuses.
        if (proposed.size() == 2 && current.size() == 3 && current[2] == '/') {
            // The "/" goes with the month's second digit.
            shown.resize(1);
        } else if (proposed.size() == 4 && proposed.find('/') == std::string::npos) {
            // The separator of a full date was deleted: it comes back and the month's second digit goes.
            shown = proposed.substr(0, 1) + "/" + proposed.substr(2);
            // "05/30" without its slash is "0530" and becomes "0/30" with the caret at 1. Typing 5
            // there restores "05/30", which is checked as a whole date again.
            caretAfter = 1;
        }
        // A value stays only while its part of the text is whole.
        if (shown.size() < 3 || shown[2] != '/' || !creditCardInputViewIsDigits(shown.substr(0, 2)))
            m_month.clear();
        // Backspace in "05/30" leaves "05/3": the month 05 stays and the year goes.
        if (shown.size() != 5)
            m_year.clear();
        setTextKeepingCaret(field, current, shown);
        // Has to follow setTextKeepingCaret, which counts from the end and would put a caret that
        // stood at 3 of "05/30" behind the slash, at 2.
        if (caretAfter != std::string::npos)
            field.setSelectedTextRange({ caretAfter, 0 });
        return;
    }

    if (!creditCardInputViewIsDigits(replacement))
        return;
    // The cut to four digits keeps a long text from overflowing the int. Only the one-character
    // case reads the value.
    const int typed = creditCardInputViewDigitsValue(replacement.substr(0, 4));
    bool valid = false;
    bool shownChange = false;
    std::string shown;
    CreditCardInputViewWipeOnExit wipeShown(shown);
    switch (proposed.size()) {
    case 1:
        // No month starts with 2 to 9, so "5" becomes "05/" at once, while "0" and "1" wait for a
        // second digit.
        if (typed >= 2 && typed <= 9) {
            shown = "0" + proposed + "/";
            m_month = platform::SecretText(shown.substr(0, 2));
        } else {
            shown = proposed;
        }
        shownChange = true;
        break;
    case 2:
        if (creditCardInputViewIsDigits(proposed)) {
            const int month = creditCardInputViewDigitsValue(proposed);
            // "13" and "00" are refused, and the field keeps its first digit.
            if (month >= 1 && month <= 12) {
                m_month = platform::SecretText(proposed);
                shown = proposed + "/";
                shownChange = true;
            }
        }
        break;
    case 4:
        // Any year digit: a card may run out in the 2040s and later.
        if (proposed[2] == '/' && creditCardInputViewIsDigits(proposed.substr(0, 2)) && creditCardInputViewIsDigits(proposed.substr(3))) {
            shown = proposed;
            shownChange = true;
        }
        break;
    case 5:
        // The two digits mean 20xx: "05/30" is checked as month 5 of 2030 and stored as "05" and
        // "2030". An expired date is refused at its last digit, so the field stays at "05/3".
        if (proposed[2] == '/' && creditCardInputViewIsDigits(proposed.substr(0, 2)) && creditCardInputViewIsDigits(proposed.substr(3))) {
            const int month = creditCardInputViewDigitsValue(proposed.substr(0, 2));
            const int year = 2000 + creditCardInputViewDigitsValue(proposed.substr(3));
            if (RQIsCardExpiryDateValid(month, year)) {
                // Stored again because an edit inside the date, such as the deleted slash above,
                // may have cleared the month.
                m_month = platform::SecretText(proposed.substr(0, 2));
                m_year = platform::SecretText(std::to_string(year));
                shown = proposed;
                shownChange = true;
                valid = true;
            }
        }
        break;
    default:
        break;
    }
    if (shownChange)
        setTextKeepingCaret(field, current, shown);
    // A digit typed after a full date makes six characters: the date stays, the focus moves on and
    // the digit is dropped.
    if ((proposed.size() == 5 && valid) || proposed.size() >= 6)
        makeTextFieldFirstResponder(*m_cvvTextField);
}

// Returns true while the code is too short or is being deleted, and the field then applies the
// edit itself. At full length the method takes over.
bool RQCreditCardInputView::changeSecurityCode(const std::string& current, platform::TextRange range, std::string_view replacement)
{
    if (replacement.empty()) {
        m_cvv.clear();
        return true;
    }
    if (!creditCardInputViewIsDigits(replacement))
        return false;
    std::string proposed = platform::replacingUtf16Range(current, range, replacement);
    CreditCardInputViewWipeOnExit wipeProposed(proposed);
    // The length follows the brand of the stored number, so the number has to be entered before
    // the code.
    const auto length = static_cast<std::size_t>(RQCardCodeLengthForBrand(RQCardBrandForNumber(m_number.reveal())));
    if (proposed.size() < length)
        return true;
    // With a length of 3, a pasted "12345" becomes "123".
    proposed.resize(length);
    m_cvv = platform::SecretText(proposed);
    setTextKeepingCaret(*m_cvvTextField, current, proposed);
    // A country without postal codes hides that field: the entry is over, not moved out of sight.
    if (m_zipTextField->isHidden())
        m_cvvTextField->resignFirstResponder();
    else
        makeTextFieldFirstResponder(*m_zipTextField);
    // The text is already set; true would make the field apply the same edit once more.
    return false;
}

void RQCreditCardInputView::changePostalCode(const std::string& current, platform::TextRange range, std::string_view replacement)
{
    std::string proposed = platform::replacingUtf16Range(current, range, replacement);
    if (proposed.size() > kMaximumPostalCodeLength)
        proposed.resize(kMaximumPostalCodeLength);
    // Stored on each edit, deletions included, so emptying the field makes the form incomplete
    // where a postal code is required.
    m_zip = proposed;
    setTextKeepingCaret(*m_zipTextField, current, proposed);
    // The field is as wide as its text. In the example at m_fieldsSpacing, growth from 60 to 75
    // points cuts each gap from 31 to 26 and moves the security code from 194 to 184.
    layoutFields(true);
}

void RQCreditCardInputView::textFieldDidBeginEditing(platform::TextField& field)
{
    auto identifier = RQCreditCardInputField::None;
    if (&field == m_numberTextField.get())
        identifier = RQCreditCardInputField::Number;
    else if (&field == m_expirationTextField.get())
        identifier = RQCreditCardInputField::Expiration;
    else if (&field == m_cvvTextField.get())
        identifier = RQCreditCardInputField::SecurityCode;
    else if (&field == m_zipTextField.get())
        identifier = RQCreditCardInputField::PostalCode;
    // The delegate hears of the number field before the line-up switches, so otherInfoInputMode()
    // still gives the old mode during this call.
    if (auto delegate = m_delegate.lock())
        delegate->creditCardInputViewDidChangeField(*this, identifier);
    if (identifier == RQCreditCardInputField::Number && m_otherInfoInputMode)
        showNumberInputMode();
    // The number field is a plain TextField, so the cast gives null and its placeholder keeps its
    // colour.
    if (auto* kitField = dynamic_cast<RQTextField*>(&field))
        kitField->setPlaceholderColor(m_focusPlaceholderColor);
}

void RQCreditCardInputView::textFieldDidEndEditing(platform::TextField& field)
{
    if (auto* kitField = dynamic_cast<RQTextField*>(&field))
        kitField->setPlaceholderColor(m_nonfocusPlaceholderColor);
}

bool RQCreditCardInputView::textFieldShouldReturn(platform::TextField&)
{
    if (fieldsComplete()) {
        if (auto delegate = m_delegate.lock())
            delegate->creditCardInputViewDidPressDoneKey(*this);
    }
    return false;
}

// Calls the handlers directly, so each step must call updateFields itself. Each value replaces the
// field's whole text.
void RQCreditCardInputView::populateWithScannedCardInfo(const platform::ScannedCard& card)
{
    if (!card.cardNumber.empty()) {
        std::string digits = card.cardNumber.reveal();
        CreditCardInputViewWipeOnExit wipeDigits(digits);
        const std::string current = m_numberTextField->text();
        changeNumber(current, { 0, platform::utf16Length(current) }, digits);
        updateFields();
        m_cardScanGuaranteed = true;
    }
    if (!card.securityCode.empty()) {
        const std::string current = m_cvvTextField->text();
        // The result is ignored: a code shorter than the brand's length is neither shown nor
        // stored, as no field waits here to apply the edit.
        changeSecurityCode(current, { 0, platform::utf16Length(current) }, card.securityCode.reveal());
        updateFields();
    }
    if (card.expiryMonth != 0 && card.expiryYear != 0) {
        char month[4];
        // The cap at 99 keeps the text to two digits and its terminator. 5 becomes "05", and an
        // impossible month such as 13 is refused by changeExpiration.
        std::snprintf(month, sizeof month, "%02u", std::min(card.expiryMonth, 99u));
        std::string current = m_expirationTextField->text();
        changeExpiration(current, { 0, platform::utf16Length(current) }, month);
        updateFields();
        // Only a month the field took ("MM/") can take the year.
        current = m_expirationTextField->text();
        if (current.size() == 3 && card.expiryYear >= 2000 && card.expiryYear < 2100) {
            // 2030 gives "30", added behind "05/" to make "05/30"; 2005 gives 5 and needs the
            // leading zero to reach the five characters of a full date.
            const std::string year = std::to_string(card.expiryYear - 2000);
            changeExpiration(current, { 3, 0 }, year.size() == 1 ? "0" + year : year);
            updateFields();
        }
    }
}

} // namespace rider
