/*
 * Stacks an instruction, a picture, the rider's number and two buttons from top to bottom, and
 * reports button taps to a delegate. create() makes the view and build() lays everything out once
 * from the frame's width. The texts come from updateStrings(), which runs at the end of build()
 * and again on every setMobile(). The instruction is drawn by a text layer, and a plain view with
 * the same frame speaks for it to accessibility.
 */
#include "rider/Account/RQSmsVerifyMobileView.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQLineBoundedLabel.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayer.h"

#include <cmath>

namespace rider {

namespace {

constexpr double kReplyCaptionInset = 55;
constexpr double kReplyCaptionY = 30;
constexpr double kReplyCaptionHeight = 20;
constexpr double kReplyInfoInset = 60;
// 20 + 40 = 60, which leaves 10 points below the caption, whose bottom is at 30 + 20 = 50.
constexpr double kReplyInfoY = kReplyCaptionHeight + 40;
constexpr double kReplyInfoHeight = 50;
constexpr double kReplyBiggerInfoInset = 20;
constexpr double kReplyBiggerInfoHeight = 64;
constexpr double kReplyPictureGap = 15;
constexpr double kReplySubtitleGap = 20;
constexpr double kReplySubtitleHeight = 20;
constexpr double kReplyMobileHeight = 15;
constexpr double kReplyButtonInset = 19;
constexpr double kReplyButtonHeight = 40;
constexpr double kReplyFirstButtonGap = 25;
constexpr double kReplySecondButtonGap = 10;
constexpr unsigned kReplyButtonStyle = 1;

std::shared_ptr<platform::Label> replyLabel(const platform::Rect& frame, const platform::Font& font)
{
    auto label = platform::Label::create(frame);
    label->setFont(font);
    label->setTextColor(RQColor::tavoGrey120());
    label->setTextAlignment(platform::TextAlignment::Center);
    return label;
}

} // namespace

std::shared_ptr<RQSmsVerifyMobileView> RQSmsVerifyMobileView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQSmsVerifyMobileView>(Passkey(), frame);
    view->build();
    return view;
}

RQSmsVerifyMobileView::RQSmsVerifyMobileView(Passkey, const platform::Rect& frame)
    : platform::View(frame)
{
}

RQSmsVerifyMobileView::~RQSmsVerifyMobileView() = default;

// The double-quoted form wins even when a single-quoted one stands earlier. The match is
// case-sensitive, so updateStrings() passes text already in capitals. The 4 covers the word and
// both quotes: in REPLY "GO" NOW the match is at 6, and positions 6 to 9 turn bold.
platform::AttributedString RQSmsVerifyMobileView::instruction(
    const std::string& text, const platform::TextAttributes& regular, const platform::TextAttributes& bold)
{
    platform::AttributedString shown(text, regular);
    auto at = text.find("\"GO\"");
    if (at == std::string::npos)
        at = text.find("'GO'");
    if (at != std::string::npos)
        shown.setAttributes(at, 4, bold);
    return shown;
}

// Each y is worked out from the element above, so a changed height moves what follows. With a
// picture 100 high: instruction at 60, picture at 60 + 50 + 15 = 125, subtitle at 245, number at
// 265, buttons at 305 and 355.
void RQSmsVerifyMobileView::build()
{
    setAccessibilityIdentifier("verifyMobile.replyBySms");
    setBackgroundColor(RQColor::whiteColor());
    const double width = frame().size.width;
    m_regularTextAttributes = { .font = RQFont::book18(), .color = RQColor::tavoBlack60() };
    m_boldTextAttributes = { .font = RQFont::boldSystemFont18(), .color = RQColor::tavoBlack60() };

    m_actionLabel = RQLineBoundedLabel::create({ kReplyCaptionInset, kReplyCaptionY, width - 2 * kReplyCaptionInset, kReplyCaptionHeight });
    m_actionLabel->setTextColor(RQColor::tavoAccentBlue100());
    addSubview(m_actionLabel);

    m_infoLabelFrame = { kReplyInfoInset, kReplyInfoY, width - 2 * kReplyInfoInset, kReplyInfoHeight };
    // Room for a long instruction: in a view 320 wide it is 280 by 64, where the normal frame is
    // 200 by 50. It runs from 55 to 119, still above the picture at 125.
    m_biggerInfoLabelFrame = { kReplyBiggerInfoInset, kReplyInfoY - 5, width - 2 * kReplyBiggerInfoInset, kReplyBiggerInfoHeight };
    m_infoLabel = platform::TextLayer::create();
    m_infoLabel->setFrame(m_infoLabelFrame);
    m_infoLabel->setWrapped(true);
    m_infoLabel->setAlignment(platform::TextAlignment::Center);
    layer()->addSublayer(m_infoLabel);
    m_infoAccessibilityView = platform::View::create(m_infoLabelFrame);
    m_infoAccessibilityView->setIsAccessibilityElement(true);
    addSubview(m_infoAccessibilityView);

    m_infoImageView = platform::ImageView::create(platform::Image::named("reply_go"));
    // Without the picture the size is zero and the rows below move up: the subtitle then starts at
    // 125 + 0 + 20 = 145.
    const platform::Size picture = m_infoImageView->image() ? m_infoImageView->image()->size() : platform::Size {};
    const double pictureY = kReplyInfoY + kReplyInfoHeight + kReplyPictureGap;
    m_infoImageView->setFrame({ std::round((width - picture.width) / 2), pictureY, picture.width, picture.height });
    addSubview(m_infoImageView);

    const double subtitleY = pictureY + picture.height + kReplySubtitleGap;
    m_subtitleLabel = replyLabel({ kReplyInfoInset, subtitleY, width - 2 * kReplyInfoInset, kReplySubtitleHeight }, RQFont::narrowNews14());
    m_subtitleLabel->setNumberOfLines(0);
    m_subtitleLabel->setAdjustsFontSizeToFitWidth(true);
    addSubview(m_subtitleLabel);
    const double mobileY = subtitleY + kReplySubtitleHeight;
    m_mobileLabel = replyLabel({ kReplyInfoInset, mobileY, width - 2 * kReplyInfoInset, kReplyMobileHeight }, RQFont::narrowNews13());
    m_mobileLabel->setAccessibilityIdentifier("verifyMobile.replyNumber");
    addSubview(m_mobileLabel);

    auto button = [&](double y, const char* identifier) {
        auto made = RQButton::buttonWithStyle(kReplyButtonStyle);
        made->setFrame({ kReplyButtonInset, y, width - 2 * kReplyButtonInset, kReplyButtonHeight });
        made->setAccessibilityIdentifier(identifier);
        addSubview(made);
        return made;
    };
    const double firstButtonY = mobileY + kReplyMobileHeight + kReplyFirstButtonGap;
    m_resendTextButton = button(firstButtonY, "verifyMobile.replyResend");
    // The delegate is looked up at tap time, so one set after build() is found, and a tap with
    // none, or with one that has gone, does nothing.
    m_resendTextButton->addTarget(this, [](RQSmsVerifyMobileView& view, platform::Control&) {
        if (auto delegate = view.m_delegate.lock())
            delegate->smsVerifyMobileViewDidClickResendButton(view);
    }, platform::ControlEvent::TouchUpInside);
    m_changeMobileNumberButton = button(firstButtonY + kReplyButtonHeight + kReplySecondButtonGap, "verifyMobile.replyChangeNumber");
    m_changeMobileNumberButton->addTarget(this, [](RQSmsVerifyMobileView& view, platform::Control&) {
        if (auto delegate = view.m_delegate.lock())
            delegate->smsVerifyMobileViewDidClickChangeNumberButton(view);
    }, platform::ControlEvent::TouchUpInside);
    // Last, because it writes to the labels and buttons made above. The number stays empty until
    // setMobile().
    updateStrings();
}

void RQSmsVerifyMobileView::setMobile(std::string mobile)
{
    m_mobile = std::move(mobile);
    updateStrings();
}

void RQSmsVerifyMobileView::updateStrings()
{
    m_actionLabel->setText(localizedCapitals("action_required"));
    const std::string title = localized("verify_mobile_reply_title");
    auto shown = instruction(platform::Locale::current().uppercaseString(title), m_regularTextAttributes, m_boldTextAttributes);
    platform::ParagraphStyle paragraph;
    paragraph.alignment = platform::TextAlignment::Center;
    // Measured at the normal frame's width: text that needs 66 points of height gets the bigger
    // frame, text that needs 50 or less the normal one. The test uses the stored normal frame and
    // not the current one, so a shorter text gets the small frame back.
    const double needed = platform::TextLayout(shown, paragraph, m_infoLabelFrame.size.width).size().height;
    const platform::Rect& frame = needed > m_infoLabelFrame.size.height ? m_biggerInfoLabelFrame : m_infoLabelFrame;
    // Moved only now, because the measurement above still reads `shown`.
    m_infoLabel->setAttributedString(std::move(shown));
    m_infoLabel->setFrame(frame);
    m_infoAccessibilityView->setFrame(frame);
    // The localized title as it came, not the capitals that are drawn.
    m_infoAccessibilityView->setAccessibilityLabel(title);
    m_subtitleLabel->setText(localized("verify_mobile_reply_message"));
    m_mobileLabel->setText(m_mobile);
    m_resendTextButton->setTitle(localizedCapitals("resend_sms"));
    m_changeMobileNumberButton->setTitle(localizedCapitals("change_mobile"));
}

} // namespace rider
