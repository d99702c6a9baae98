/*
 * Builds the entry's three pieces in code and turns the text field's callbacks into the delegate's
 * three reports. create() makes the object and then runs build(), which creates the box, picture,
 * field and message label that the other methods use without a null check. Each edit is judged by
 * the text it will leave behind, reported as filled or empty, and then wipes the message under the
 * box. The delegate is held weakly and locked for each report, so one that has gone is skipped.
 */
#include "rider/Promotions/RQPromoCodeView.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace rider {

namespace {

// Insets in points. In a view 375 wide the box runs from 9 to 366 (357 wide), and the message is
// 297 wide with its top at 22 + 45 + 35 = 102.
constexpr double kPromoCodeBoxSideInset = 9;
constexpr double kPromoCodeImageLeft = 10;
constexpr double kPromoCodeMessageSideInset = 39;
constexpr double kPromoCodeMessageGap = 35;

// Whole device pixels, so the picture is not blurred.
double promoCodePixelAligned(double value)
{
    // Rounds in device pixels and converts back: at scale 2, 12.2 becomes 24.4, then 24, then
    // 12.0.
    const double scale = platform::Screen::main().scale();
    return std::round(value * scale) / scale;
}

} // namespace

// build() hands out a weak pointer to the view, which needs a shared owner to exist already, so it
// cannot run from the constructor. A view constructed without create() has a null field and label.
std::shared_ptr<RQPromoCodeView> RQPromoCodeView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQPromoCodeView>(frame);
    view->build();
    return view;
}

RQPromoCodeView::RQPromoCodeView(const platform::Rect& frame)
    : View(frame)
{
}

RQPromoCodeView::~RQPromoCodeView() = default;

void RQPromoCodeView::build()
{
    const double width = frame().width();
    m_box = std::make_shared<platform::View>(
        platform::Rect { kPromoCodeBoxSideInset, kBoxTop, width - 2 * kPromoCodeBoxSideInset, kBoxHeight });
    m_box->setBackgroundColor(platform::Color::white());
    m_box->layer()->setBorderWidth(1);
    m_box->layer()->setBorderColor(RQColor::tavoGrey80());
    m_box->layer()->setCornerRadius(3);
    addSubview(m_box);

    m_promoImageView = platform::ImageView::create(platform::Image::named("promo_large_icon_grey"));
    // A missing picture counts as an empty size, and the field then simply starts further left.
    const auto imageSize = m_promoImageView->image() ? m_promoImageView->image()->size() : platform::Size {};
    m_promoImageView->setFrame({ kPromoCodeImageLeft, promoCodePixelAligned((kBoxHeight - imageSize.height) / 2),
        imageSize.width, imageSize.height });
    m_box->addSubview(m_promoImageView);

    // The picture's left inset of 10 plus a gap of 10 puts the field at picture width + 20; taking
    // 30 off the width leaves 10 free on the right. With a box of 357 and a picture of 25 the
    // field runs from 45 to 347.
    const double boxWidth = m_box->frame().width();
    m_promoCodeTextField = platform::TextField::create(
        { imageSize.width + 20, 0, boxWidth - 30 - imageSize.width, kBoxHeight });
    m_promoCodeTextField->setBackgroundColor(platform::Color::clear());
    m_promoCodeTextField->setFont(RQFont::narrowMediumWithFontSize(15));
    m_promoCodeTextField->setTextAlignment(platform::TextAlignment::Left);
    m_promoCodeTextField->setTextColor(RQColor::blackColor());
    m_promoCodeTextField->setPlaceholder(localized("promo_code"));
    m_promoCodeTextField->setKeyboardType(platform::KeyboardType::Default);
    // Neither capitalization nor correction may alter the code while the rider types it.
    m_promoCodeTextField->setAutocapitalizationType(platform::TextAutocapitalizationType::None);
    m_promoCodeTextField->setAutocorrectionType(platform::TextAutocorrectionType::No);
    m_promoCodeTextField->setReturnKeyType(platform::ReturnKeyType::Done);
    m_promoCodeTextField->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    m_promoCodeTextField->setAccessibilityIdentifier("promoCode.field");
    // Weak, because this view owns the field: a strong pointer back would keep both alive for
    // good.
    m_promoCodeTextField->setDelegate(weakAs<RQPromoCodeView>());
    m_box->addSubview(m_promoCodeTextField);

    m_lastMessageLabel = platform::Label::create({ kPromoCodeMessageSideInset,
        m_box->frame().maxY() + kPromoCodeMessageGap, width - 2 * kPromoCodeMessageSideInset, kMessageHeight });
    m_lastMessageLabel->setFont(RQFont::narrowNewsWithFontSize(10));
    m_lastMessageLabel->setBackgroundColor(platform::Color::clear());
    m_lastMessageLabel->setTextColor(RQColor::tavoBlack40());
    m_lastMessageLabel->setTextAlignment(platform::TextAlignment::Center);
    m_lastMessageLabel->setNumberOfLines(0);
    m_lastMessageLabel->setLineBreakMode(platform::LineBreakMode::WordWrap);
    m_lastMessageLabel->setHidden(true);
    m_lastMessageLabel->setAccessibilityIdentifier("promoCode.message");
    addSubview(m_lastMessageLabel);
}

std::string RQPromoCodeView::promoCode() const
{
    return m_promoCodeTextField->text();
}

void RQPromoCodeView::setPromoCode(const std::string& code)
{
    m_promoCodeTextField->setText(code);
}

std::string RQPromoCodeView::lastMessageText() const
{
    return m_lastMessageLabel->text();
}

void RQPromoCodeView::setLastMessageText(const std::optional<std::string>& text)
{
    // Clears the text as well as hiding the label, so lastMessageText() does not return a message
    // that is no longer shown.
    if (!text || text->empty()) {
        m_lastMessageLabel->setText("");
        m_lastMessageLabel->setHidden(true);
        return;
    }
    m_lastMessageLabel->setText(*text);
    m_lastMessageLabel->setHidden(false);
    auto frame = m_lastMessageLabel->frame();
    // Measured against the full kMessageHeight and not the label's present height, which an
    // earlier, shorter message may have shrunk. Position and width stay as build() set them.
    const auto fitted = m_lastMessageLabel->sizeThatFits({ frame.width(), kMessageHeight });
    m_lastMessageLabel->setFrame({ frame.x(), frame.y(), frame.width(), fitted.height });
}

bool RQPromoCodeView::becomeFirstResponder()
{
    return m_promoCodeTextField->becomeFirstResponder();
}

// The focus sits in the field, so the field has to give it up; the result returned is still the
// base view's own.
bool RQPromoCodeView::resignFirstResponder()
{
    m_promoCodeTextField->resignFirstResponder();
    return View::resignFirstResponder();
}

// Asked before the edit is applied, so the field still holds the old text and the new length has
// to be worked out. With "ABC", replacing all three characters by nothing gives 3 - 3 + 0 = 0,
// which reports empty. The edit itself is always allowed.
bool RQPromoCodeView::shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range, std::string_view replacement)
{
    const std::string current = field.text();
    // Both clamps keep the unsigned subtractions from wrapping: for "ABC" with location 2 and
    // length 5, only 1 character counts as replaced.
    const std::size_t from = std::min(range.location, current.size());
    const std::size_t replaced = std::min(range.length, current.size() - from);
    const bool filled = current.size() - replaced + replacement.size() > 0;
    auto protector = shared_from_this(); // The delegate may take the screen away.
    if (auto delegate = m_delegate.lock()) {
        if (filled)
            delegate->promoCodeViewDidCompleteFields(*this);
        else
            delegate->promoCodeViewNeedsToCompleteFields(*this);
    }
    // The message spoke of the code as it was before this edit. This touches the label after the
    // delegate has run, which is why the protector is held.
    setLastMessageText(std::nullopt);
    return true;
}

// The clear is always allowed, so the field is reported empty without looking at its text.
bool RQPromoCodeView::textFieldShouldClear(platform::TextField&)
{
    if (auto delegate = m_delegate.lock())
        delegate->promoCodeViewNeedsToCompleteFields(*this);
    return true;
}

// Return on an empty field is turned down before the delegate hears of it, so it cannot start a
// request.
bool RQPromoCodeView::textFieldShouldReturn(platform::TextField& field)
{
    if (field.text().empty())
        return false;
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->promoCodeViewDidClickGo(*this);
    return true;
}

} // namespace rider
