/*
 * Shows how much of the code has been typed as filled boxes, while an off-screen text field holds
 * the text itself. Typing takes one path: the field asks shouldChangeCharactersInRange(), which
 * works out the new text, hands it to applyText() and refuses the field's own edit. applyText()
 * writes the field and the boxes together, which keeps them in step, and reports a full code to
 * the delegate.
 */
#include "rider/Account/RQTokenVerifyMobileView.h"

#include "rider/Map/RQGridImage.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/Label.h"

namespace rider {

namespace {

constexpr double kCodeEntrySideInset = 30;
constexpr double kCodeEntryContentTop = 30;
constexpr double kCodeEntryTitleHeight = 40;
constexpr double kCodeEntryMessageY = 27;
constexpr double kCodeEntryMessageHeight = 26;
constexpr double kCodeEntryBoxesY = kCodeEntryMessageHeight + 42;
constexpr double kCodeEntryBoxGap = 15;
constexpr double kCodeEntryButtonsGap = 20;
constexpr double kCodeEntryButtonHeight = 40;
constexpr double kCodeEntryButtonSpacing = 10;
constexpr unsigned kCodeEntryButtonStyle = 13;

// The first `count` characters (code points) of UTF-8 text.
std::string codeFirstCharacters(const std::string& text, std::size_t count)
{
    // Stops at the first byte of the character after the last one wanted, so a multi-byte
    // character is not split. For "12345" and 4 it stops at the 5 and returns "1234"; shorter text
    // comes back whole.
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size(); ++end) {
        // UTF-8 continuation bytes have the top bits 10; any other byte begins a character.
        const bool startsCharacter = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
        if (startsCharacter && characters++ == count)
            break;
    }
    return text.substr(0, end);
}

// Counts by the same rule as codeFirstCharacters(), so text cut there to kCodeLength never counts
// higher here.
std::size_t codeCharacterCount(const std::string& text)
{
    std::size_t count = 0;
    for (char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

std::shared_ptr<platform::Label> codeEntryLabel(const platform::Rect& frame, const platform::Font& font, int lines)
{
    auto label = platform::Label::create(frame);
    label->setFont(font);
    label->setTextColor(RQColor::tavoGrey120());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setNumberOfLines(lines);
    label->setAdjustsFontSizeToFitWidth(true);
    return label;
}

} // namespace

std::shared_ptr<RQTokenVerifyMobileView> RQTokenVerifyMobileView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQTokenVerifyMobileView>(Passkey(), frame);
    // Kept out of the constructor: build() calls sharedAs(), which needs a shared pointer to own
    // the view already.
    view->build();
    return view;
}

RQTokenVerifyMobileView::RQTokenVerifyMobileView(Passkey, const platform::Rect& frame)
    : platform::View(frame)
{
}

RQTokenVerifyMobileView::~RQTokenVerifyMobileView() = default;

void RQTokenVerifyMobileView::build()
{
    setAccessibilityIdentifier("verifyMobile.codeEntry");
    const double width = frame().size.width;
    m_backgroundView = platform::ImageView::create(rq_gridImage());
    m_backgroundView->setFrame(bounds());
    m_backgroundView->setContentMode(platform::ContentMode::ScaleAspectFill);
    m_backgroundView->setClipsToBounds(true);
    m_backgroundView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    addSubview(m_backgroundView);

    const double contentWidth = width - 2 * kCodeEntrySideInset;
    // Four boxes and three gaps fill the content width: in a view 320 wide, 320 - 60 = 260 and
    // (260 - 45) / 4 = 53.75 a side. The 3 and the 4 are written out, so a change of kCodeLength
    // must change them too.
    const double side = (contentWidth - 3 * kCodeEntryBoxGap) / 4;
    m_contentView = platform::View::create({ kCodeEntrySideInset, kCodeEntryContentTop, contentWidth, kCodeEntryBoxesY + side });
    addSubview(m_contentView);
    m_infoTitleLabel = codeEntryLabel({ 0, 0, contentWidth, kCodeEntryTitleHeight }, RQFont::helveticaNeue16(), 1);
    m_contentView->addSubview(m_infoTitleLabel);
    m_infoSubtitleLabel = codeEntryLabel({ 0, kCodeEntryMessageY, contentWidth, kCodeEntryMessageHeight }, RQFont::helveticaNeue13(), 6);
    m_contentView->addSubview(m_infoSubtitleLabel);
    for (std::size_t i = 0; i < kCodeLength; ++i) {
        auto box = platform::ImageView::create(platform::Image::named("verify_digit_back"));
        box->setFrame({ double(i) * (side + kCodeEntryBoxGap), kCodeEntryBoxesY, side, side });
        box->setIsAccessibilityElement(true);
        m_contentView->addSubview(box);
        // No image means an empty box; applyText() reads this to tell whether the box was filled
        // before.
        auto digit = platform::ImageView::create(nullptr);
        digit->setFrame({ 0, 0, side, side });
        digit->setContentMode(platform::ContentMode::ScaleAspectFit);
        box->addSubview(digit);
        m_digitBoxes[i] = box;
        m_digitViews[i] = digit;
    }

    const double buttonsY = kCodeEntryContentTop + m_contentView->frame().size.height + kCodeEntryButtonsGap;
    // The 5 is half of kCodeEntryButtonSpacing and must follow it. In a view 320 wide, two buttons
    // of 125 and the gap of 10 fill the 260, and the second starts at 165.
    const double buttonWidth = contentWidth / 2 - 5;
    auto button = [&](double x, const char* identifier) {
        auto made = RQButton::buttonWithStyle(kCodeEntryButtonStyle);
        made->setFrame({ x, buttonsY, buttonWidth, kCodeEntryButtonHeight });
        made->setAccessibilityIdentifier(identifier);
        // A kit button sizes its title to one line: a long title shrinks to fit the half width.
        made->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        made->titleLabel()->setMinimumScaleFactor(0.6);
        made->titleLabel()->setTextAlignment(platform::TextAlignment::Center);
        addSubview(made);
        return made;
    };
    m_resendButton = button(kCodeEntrySideInset, "verifyMobile.resend");
    m_resendButton->addTarget(this, [](RQTokenVerifyMobileView& view, platform::Control&) {
        if (auto delegate = view.m_delegate.lock())
            delegate->tokenVerifyMobileViewDidClickResendButton(view);
    }, platform::ControlEvent::TouchUpInside);
    m_changeMobileButton = button(kCodeEntrySideInset + buttonWidth + kCodeEntryButtonSpacing, "verifyMobile.changeNumber");
    m_changeMobileButton->addTarget(this, [](RQTokenVerifyMobileView& view, platform::Control&) {
        if (auto delegate = view.m_delegate.lock())
            delegate->tokenVerifyMobileViewDidClickChangeNumberButton(view);
    }, platform::ControlEvent::TouchUpInside);

    // Out of sight: the rider sees the boxes, the field only takes the typing.
    m_digitsInputTextField = platform::TextField::create({ -200, -200, 100, 30 });
    m_digitsInputTextField->setKeyboardType(platform::KeyboardType::NumberPad);
    m_digitsInputTextField->setAccessibilityIdentifier("verifyMobile.code");
    m_digitsInputTextField->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(sharedAs<RQTokenVerifyMobileView>()));
    addSubview(m_digitsInputTextField);
    updateStrings();
    // Writes to the field and every box, so it comes after they are made. It gives the boxes their
    // empty accessibility labels and reports no code, as the count is 0.
    applyText({});
}

void RQTokenVerifyMobileView::setMobile(std::string mobile)
{
    m_mobile = std::move(mobile);
    updateStrings();
}

void RQTokenVerifyMobileView::updateStrings()
{
    m_infoTitleLabel->setText(localized("verify_mobile_token_title"));
    m_infoSubtitleLabel->setText(localized("verify_mobile_token_message", { m_mobile }));
    m_resendButton->setTitle(localizedCapitals("resend_sms"));
    m_changeMobileButton->setTitle(localizedCapitals("change_mobile"));
}

// Goes through applyText() so that the field, the pictures and the accessibility labels empty
// together.
void RQTokenVerifyMobileView::clearPin()
{
    applyText({});
}

bool RQTokenVerifyMobileView::becomeFirstResponder()
{
    if (isHidden())
        return false;
    return m_digitsInputTextField->becomeFirstResponder();
}

bool RQTokenVerifyMobileView::resignFirstResponder()
{
    View::resignFirstResponder();
    return m_digitsInputTextField->resignFirstResponder();
}

// The range counts UTF-16 units while the text is UTF-8, hence the helper. Typing 3 after "12"
// gives "123", deleting gives "1", and pasting "123456" into an empty field ends as "1234" after
// the cut. It returns false because applyText() has already set the text; with true the field
// would make the edit a second time.
bool RQTokenVerifyMobileView::shouldChangeCharactersInRange(
    platform::TextField& field, platform::TextRange range, std::string_view replacement)
{
    applyText(platform::replacingUtf16Range(field.text(), range, replacement));
    return false;
}

void RQTokenVerifyMobileView::applyText(std::string text)
{
    text = codeFirstCharacters(text, kCodeLength);
    const std::size_t count = codeCharacterCount(text);
    m_digitsInputTextField->setText(text);
    for (std::size_t i = 0; i < kCodeLength; ++i) {
        const bool filled = i < count;
        // Must be read before setImage() below, or a newly filled box would look as if it had been
        // full already.
        const bool wasFilled = m_digitViews[i]->image() != nullptr;
        m_digitViews[i]->setImage(filled ? platform::Image::named("verify_digit") : nullptr);
        m_digitBoxes[i]->setAccessibilityLabel(localized(filled ? "verify_mobile_digit_entered" : "verify_mobile_digit_empty"));
        // Pulses only the last filled box, and only if it was empty before: going from "12" to
        // "123" pulses the third, deleting back to "12" none, and pasting four into an empty field
        // only the fourth.
        if (filled && i + 1 == count && !wasFilled)
            pulse(*m_digitBoxes[i]);
    }
    // Comes last, so a delegate that calls clearPin() from here is not undone by a later step;
    // `text` is a local copy and stays whole meanwhile. Each edit that ends with four characters
    // reports: a fifth key after "1234" is cut off and "1234" is sent again.
    if (count == kCodeLength) {
        if (auto delegate = m_delegate.lock())
            delegate->tokenVerifyMobileViewDidEnterDigits(*this, text);
    }
}

} // namespace rider
