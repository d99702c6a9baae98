/*
 * Makes the rider retype the surge multiplier, digit by digit, before the delegate is told that
 * the test is passed. A hidden number field takes the key presses, and a row of boxes mirrors its
 * text, showing the expected digits in a placeholder colour until they are typed over. A text
 * change runs a handler that compares the entry with the multiplier's digits, then passes, refuses
 * or waits, and redraws the row. The digits, their labels and their boxes are parallel lists
 * filled once while building. Focus calls on the view are forwarded to the hidden field.
 */
#include "rider/Request/RQSurgeSobrietyTestView.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Request/RQSurgeScreenSeam.h"
#include "rider/UI/ImageAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQLineBoundedLabel.h"
#include "rider/UI/ViewAdditions.h"

#include <cmath>

namespace rider {

namespace {

constexpr double sobrietyDigitSize = 56;
constexpr double sobrietyDigitGap = 4;
constexpr double sobrietyPointWidth = 15;
constexpr double sobrietyPointY = 11;
constexpr double sobrietyInstructionsFittedLimit = 40;
constexpr int sobrietyFlashStyle = 2;
constexpr float sobrietyFlashOffsetY = -60;
constexpr auto sobrietyFlashDuration = std::chrono::seconds(1);

std::string sobrietyUpper(const std::string& key)
{
    return platform::Locale::current().uppercaseString(localized(key));
}

// Plain ASCII test, independent of locale; whatever fails it is laid out as a decimal point.
bool isSobrietyDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::shared_ptr<platform::Label> makeSobrietyLabel(const platform::Rect& frame)
{
    auto label = platform::Label::create(frame);
    label->setBackgroundColor(platform::Color::clear());
    label->setTextAlignment(platform::TextAlignment::Center);
    return label;
}

} // namespace

std::shared_ptr<RQSurgeSobrietyTestView> RQSurgeSobrietyTestView::create(const platform::Rect& frame, std::string multiplierString)
{
    // build() calls shared_from_this(), which works only once a shared_ptr owns the object, so it
    // cannot run in the constructor.
    auto view = std::make_shared<RQSurgeSobrietyTestView>(Passkey {}, frame, std::move(multiplierString));
    view->build();
    return view;
}

RQSurgeSobrietyTestView::RQSurgeSobrietyTestView(Passkey, const platform::Rect& frame, std::string multiplierString)
    : View(frame)
    , m_placeholderTextColor(RQColor::tavoGrey20())
    , m_multiplierString(std::move(multiplierString))
{
}

// The field is told to drop its delegate in case it outlives this view. It is null if build()
// never ran.
RQSurgeSobrietyTestView::~RQSurgeSobrietyTestView()
{
    if (m_hiddenTextField)
        m_hiddenTextField->setDelegate({});
}

void RQSurgeSobrietyTestView::build()
{
    setAccessibilityIdentifier("surge sobriety test");
    const double w = frame().size.width;
    const double h = frame().size.height;
    m_activeDigitBackgroundImage = resizableImageNamed("surge_sobriety_digit_background_active", { 2, 2, 2, 2 });
    m_inactiveDigitBackgroundImage = resizableImageNamed("surge_sobriety_digit_background_inactive", { 2, 2, 2, 2 });

    m_titleLabel = RQLineBoundedLabel::create({ 55, 16, w - 110, 0 });
    m_titleLabel->setTextColor(RQColor::tavoBlack100());
    addSubview(m_titleLabel);

    m_instructionsLabel = makeSobrietyLabel({ 20, bottom(*m_titleLabel), w - 40, 60 });
    m_instructionsLabel->setNumberOfLines(0);
    addSubview(m_instructionsLabel);

    m_enteredMultiplierPrefixLabel = makeSobrietyLabel({ 20, bottom(*m_instructionsLabel) + 2.0, w - 40, 20 });
    m_enteredMultiplierPrefixLabel->setFont(RQFont::narrowNews10());
    m_enteredMultiplierPrefixLabel->setTextColor(RQColor::tavoBlack100());
    addSubview(m_enteredMultiplierPrefixLabel);

    // One box per digit; a decimal point stands between boxes without a gap of its own.
    m_digitRowView = platform::View::create({ 0, bottom(*m_enteredMultiplierPrefixLabel) + 2.0, 0, sobrietyDigitSize });
    m_digitRowView->setBackgroundColor(platform::Color::clear());
    // For "1.5" the first box covers 0 to 56, the point 56 to 71 and the second box 71 to 127. In
    // "2.25" the last box follows another digit, so it starts after the gap at 131 and the row
    // ends at 187.
    double rowWidth = 0;
    bool previousWasDigit = false;
    for (std::size_t i = 0; i < m_multiplierString.size(); ++i) {
        const char c = m_multiplierString[i];
        if (isSobrietyDigit(c)) {
            const double x = rowWidth + (previousWasDigit ? sobrietyDigitGap : 0);
            const platform::Rect box { x, 0, sobrietyDigitSize, sobrietyDigitSize };
            auto background = platform::ImageView::create(i == 0 ? m_activeDigitBackgroundImage : m_inactiveDigitBackgroundImage);
            background->setFrame(box);
            m_digitRowView->addSubview(background);
            auto digit = makeSobrietyLabel(box);
            digit->setFont(RQFont::newsWithFontSize(36));
            digit->setText(std::string(1, c));
            digit->setTextColor(m_placeholderTextColor);
            m_digitRowView->addSubview(digit);
            // These three grow together, so index i means the same digit in each; showEntry()
            // relies on that. "1.5" leaves "15" as the expected entry.
            m_digitBackgroundViews.push_back(background);
            m_digitLabels.push_back(digit);
            m_multiplierStringMinusDecimalPoint.push_back(c);
            rowWidth = x + sobrietyDigitSize;
            previousWasDigit = true;
        } else {
            auto point = makeSobrietyLabel({ rowWidth, sobrietyPointY, sobrietyPointWidth, sobrietyDigitSize });
            point->setFont(RQFont::newsWithFontSize(36));
            point->setTextColor(platform::Color::black());
            point->setText(std::string(1, c));
            m_digitRowView->addSubview(point);
            rowWidth += sobrietyPointWidth;
            previousWasDigit = false;
        }
    }
    // The width is known only after the loop. A row of 127 in a view of 320 starts at 96.5.
    setWidth(*m_digitRowView, static_cast<float>(rowWidth));
    setX(*m_digitRowView, static_cast<float>((w - rowWidth) / 2));
    alignFrame(*m_digitRowView);
    addSubview(m_digitRowView);

    // The number pad has no decimal point key, so the entry is compared with the digits alone. The
    // empty frame keeps the field out of sight while it still takes the keys.
    m_hiddenTextField = platform::TextField::create({});
    m_hiddenTextField->setKeyboardType(platform::KeyboardType::NumberPad);
    m_hiddenTextField->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(
        std::static_pointer_cast<RQSurgeSobrietyTestView>(shared_from_this())));
    m_hiddenTextField->setAccessibilityIdentifier("surge sobriety digits");
    addSubview(m_hiddenTextField);

    m_enteredMultiplierPostfixLabel = makeSobrietyLabel(
        { x(*m_enteredMultiplierPrefixLabel), bottom(*m_digitRowView) + 2.0f, width(*m_enteredMultiplierPrefixLabel), height(*m_enteredMultiplierPrefixLabel) });
    m_enteredMultiplierPostfixLabel->setBackgroundColor(m_enteredMultiplierPrefixLabel->backgroundColor());
    m_enteredMultiplierPostfixLabel->setFont(m_enteredMultiplierPrefixLabel->font());
    m_enteredMultiplierPostfixLabel->setTextAlignment(m_enteredMultiplierPrefixLabel->textAlignment());
    m_enteredMultiplierPostfixLabel->setTextColor(m_enteredMultiplierPrefixLabel->textColor());
    addSubview(m_enteredMultiplierPostfixLabel);

    // A hairline that rides on the keyboard's top edge.
    m_keyboardSeparatorView = platform::View::create({ 0, h, w, platform::Screen::main().hairlineWidth() });
    // It starts at y = h, just past the bottom edge, where keyboardWillHide() puts it back.
    m_keyboardSeparatorView->setBackgroundColor(RQColor::tavoGrey80());
    addSubview(m_keyboardSeparatorView);

    auto& center = platform::NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(platform::kKeyboardWillShowNotification, nullptr,
        platform::weakMethod(this, &RQSurgeSobrietyTestView::keyboardWillShow)));
    m_observers.push_back(center.addObserver(platform::kKeyboardWillHideNotification, nullptr,
        platform::weakMethod(this, &RQSurgeSobrietyTestView::keyboardWillHide)));
    // Bound to this field, so edits in other text fields do not reach the handler.
    m_observers.push_back(center.addObserver(platform::kTextFieldTextDidChangeNotification, m_hiddenTextField,
        platform::weakMethod(this, &RQSurgeSobrietyTestView::textFieldTextDidChange)));
    updateStrings();
}

bool RQSurgeSobrietyTestView::becomeFirstResponder()
{
    return m_hiddenTextField->becomeFirstResponder();
}

bool RQSurgeSobrietyTestView::resignFirstResponder()
{
    View::resignFirstResponder();
    return m_hiddenTextField->resignFirstResponder();
}

void RQSurgeSobrietyTestView::updateStrings()
{
    m_titleLabel->setText(sobrietyUpper("confirmation_title"));

    std::string text = localized("surge_sobriety_test_instructions", { m_multiplierString });
    const std::string bracketed = "(" + m_multiplierString + ")";
    const auto found = text.find(bracketed);
    // The bracketed multiplier ends its line, unless it ends the text.
    if (found != std::string::npos) {
        // In "Type (1.5) to go" the bracketed text starts at 5 and is 5 long, so the space at 10
        // becomes a line break. One character replaces another, which keeps the position found
        // above valid for the highlight.
        const std::size_t after = found + bracketed.size();
        if (after + 1 < text.size() && text[after] == ' ')
            text[after] = '\n';
    }
    platform::AttributedString attributed(text, { RQFont::newsWithFontSize(14), RQColor::tavoBlack100() });
    std::size_t highlight = found;
    std::size_t highlightLength = bracketed.size();
    // A text without the brackets falls back to the first bare multiplier. The empty check matters
    // because searching for an empty string succeeds at 0.
    if (highlight == std::string::npos && !m_multiplierString.empty()) {
        highlight = text.find(m_multiplierString);
        highlightLength = m_multiplierString.size();
    }
    if (highlight != std::string::npos)
        attributed.updateAttributes(highlight, highlightLength,
            [](platform::TextAttributes& attributes) { attributes.color = RQColor::tavoAccentBlue100(); });
    m_instructionsLabel->setAttributedText(attributed);
    // Measured at the label's own width with a height too large to limit it. Above 40 the whole
    // text goes from size 14 to 12; only the font is updated, so the highlight colour stays.
    const double fitted = m_instructionsLabel->sizeThatFits({ frame().size.width - 40, 10000 }).height;
    if (fitted > sobrietyInstructionsFittedLimit) {
        attributed.updateAttributes(0, attributed.length(),
            [](platform::TextAttributes& attributes) { attributes.font = RQFont::newsWithFontSize(12); });
        m_instructionsLabel->setAttributedText(attributed);
    }

    m_enteredMultiplierPrefixLabel->setText(sobrietyUpper("surge_sobriety_test_entered_multiplier_prefix"));
    m_enteredMultiplierPostfixLabel->setText(sobrietyUpper("times_the_normal_fare"));
}

// Typing is refused while the main window's panel shows. The message flashed for a wrong entry
// counts too, so keys do nothing until it is gone.
bool RQSurgeSobrietyTestView::shouldChangeCharactersInRange(platform::TextField&, platform::TextRange, std::string_view)
{
    return !RQSurgeScreenSeam::shared().mainWindowShowsLoading();
}

// The entry is judged only when it is as long as the expected digits. For "1.5", "1" just redraws
// the row, "15" passes, and "14" clears the field and flashes the message; a pasted "155" is also
// refused, as it is longer and not equal.
void RQSurgeSobrietyTestView::textFieldTextDidChange(const platform::Notification&)
{
    const std::string typed = m_hiddenTextField->text();
    const auto& digits = m_multiplierStringMinusDecimalPoint;
    // A multiplier without digits leaves nothing to type: the first key press passes rather than
    // refusing every entry for ever.
    if (digits.empty() && !typed.empty()) {
        m_hiddenTextField->setText("");
        if (auto delegate = m_delegate.lock())
            delegate->surgeSobrietyTestViewDidPassTest(*this);
        return;
    }
    if (typed.size() >= digits.size()) {
        if (typed == digits) {
            if (auto delegate = m_delegate.lock())
                delegate->surgeSobrietyTestViewDidPassTest(*this);
        } else {
            m_hiddenTextField->setText("");
            const bool tall = platform::Screen::main().bounds().size.height == 568;
            RQSurgeScreenSeam::shared().flashMessage(localized("surge_sobriety_test_try_again"), sobrietyFlashStyle,
                tall ? 0.0f : sobrietyFlashOffsetY, sobrietyFlashDuration, true);
        }
    }
    showEntry();
}

// The entry's length is the index of the box to type into next, so a full entry leaves none
// active. With "1" typed of "15", box 0 shows a black 1 and box 1 is active with its 5 still in
// the placeholder colour.
void RQSurgeSobrietyTestView::showEntry()
{
    const std::string typed = m_hiddenTextField->text();
    for (std::size_t i = 0; i < m_digitLabels.size(); ++i) {
        m_digitBackgroundViews[i]->setImage(i == typed.size() ? m_activeDigitBackgroundImage : m_inactiveDigitBackgroundImage);
        if (i < typed.size()) {
            m_digitLabels[i]->setText(std::string(1, typed[i]));
            m_digitLabels[i]->setTextColor(platform::Color::black());
        } else {
            m_digitLabels[i]->setText(std::string(1, m_multiplierStringMinusDecimalPoint[i]));
            m_digitLabels[i]->setTextColor(m_placeholderTextColor);
        }
    }
}

void RQSurgeSobrietyTestView::keyboardWillShow(const platform::Notification& notification)
{
    const auto& info = notification.userInfo();
    // Converted because the separator is placed in this view's coordinates. A keyboard top at 288
    // and a hairline of 0.5 put it at 287.5, resting on the keyboard's edge.
    const auto keyboard = convertRectFrom(platform::Keyboard::frameFromUserInfo(info, platform::kKeyboardFrameEndUserInfoKey), nullptr);
    const float y = static_cast<float>(keyboard.origin.y - height(*m_keyboardSeparatorView));
    platform::Animation::animate(platform::Keyboard::animationDurationFromUserInfo(info), std::chrono::seconds(0),
        platform::Keyboard::animationOptionsFromUserInfo(info), [this, y] { setY(*m_keyboardSeparatorView, y); });
}

void RQSurgeSobrietyTestView::keyboardWillHide(const platform::Notification& notification)
{
    const auto& info = notification.userInfo();
    // The line goes back to its starting place just past the bottom edge, at the keyboard's own
    // pace.
    const float y = height(*this);
    platform::Animation::animate(platform::Keyboard::animationDurationFromUserInfo(info), std::chrono::seconds(0),
        platform::Keyboard::animationOptionsFromUserInfo(info), [this, y] { setY(*m_keyboardSeparatorView, y); });
}

} // namespace rider
