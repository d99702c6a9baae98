/*
 * Builds the invitation screen from two containers and fits them to the height at hand. Each
 * container measures its labels for a given width, and the screen view turns those heights into
 * frames, the top half hanging from the upper margin and the bottom half standing on the lower
 * one. The first layout that finds an overlap or a wide gap changes the cap or the margins, then
 * places both halves again. Taps on the details label and the three buttons all leave through one
 * helper that calls the delegate.
 */
#include "rider/Promotions/RQShareScreenView.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/StringAdditions.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace rider {

namespace {

constexpr double kShareDetailsSideInset = 19;
constexpr double kShareHeadlineGap = 1;
constexpr double kShareDetailsGap = 10;
// The room the bottom half keeps for itself and its margins when the top half must give way.
constexpr double kShareOverlapAllowance = 60;

// Height of the label's whole text wrapped to `width`, not of a single line. It is rounded up so
// that a fractional height does not cut the last line.
double lineHeight(const platform::Label& label, double width)
{
    return std::ceil(label.sizeThatFits({ width, 10000 }).height);
}

std::shared_ptr<platform::Label> shareScreenLabel(const platform::Font& font, const platform::Color& color)
{
    auto label = platform::Label::create();
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setBackgroundColor(platform::Color::clear());
    return label;
}

} // namespace

std::shared_ptr<RQShareViewTopContainer> RQShareViewTopContainer::create()
{
    auto container = std::make_shared<RQShareViewTopContainer>();
    container->build();
    return container;
}

void RQShareViewTopContainer::build()
{
    m_envelopeImageView = platform::ImageView::create(platform::Image::named("black_envelope_reflected.png"));
    m_envelopeImageView->setContentMode(platform::ContentMode::ScaleAspectFit);
    addSubview(m_envelopeImageView);

    m_getFreeRidesLabel = shareScreenLabel(RQFont::h1(), RQColor::tavoBlack80());
    m_getFreeRidesLabel->setText(localizedCapitals("get_free_rides"));
    addSubview(m_getFreeRidesLabel);

    // The words between the brackets read as a link to the terms.
    const auto rider = RQSharedRider();
    // Without a rider or a promotion the placeholder is filled with empty text.
    std::string details = localized("send_friends_a_free_ride", { rider ? rider->promotion().value_or("") : "" });
    const auto marked = removeEntityStartString(details, "[", "]");
    platform::AttributedString text(details, { RQFont::h5(), RQColor::tavoBlack60() });
    // A text without a bracketed part keeps the plain style throughout.
    if (marked.location != kRQNotFound) {
        text.setAttributes(marked.location, marked.length,
            { .font = RQFont::h5(), .color = RQColor::tavoAccentBlue100(), .underline = true });
    }
    m_detailsLabel = shareScreenLabel(RQFont::h5(), RQColor::tavoBlack60());
    m_detailsLabel->setNumberOfLines(3);
    m_detailsLabel->setAttributedText(text);
    // The screen view hangs its tap recognizer on this label, so the label has to accept touches.
    m_detailsLabel->setUserInteractionEnabled(true);
    m_detailsLabel->setAccessibilityIdentifier("shareScreen.details");
    addSubview(m_detailsLabel);
}

// Counts the gap above the headline too, which heightForWidth takes off again when no picture
// stands there. The details wrap in a narrower column: at width 320 they get 320 - 2 * 19 = 282.
double RQShareViewTopContainer::textHeight(double width) const
{
    return kShareHeadlineGap + lineHeight(*m_getFreeRidesLabel, width) + kShareDetailsGap
        + lineHeight(*m_detailsLabel, std::max(0.0, width - 2 * kShareDetailsSideInset));
}

// Without a cap the picture keeps its own height; with one it gets what the text leaves. For a
// picture of 180 and text of 120, a cap of 250 leaves 130, which is used, while a cap of 200
// leaves 80, which is under 100 and becomes 0. A picture that is naturally smaller than 100 still
// shows if it fits whole. Negative room also ends as 0.
double RQShareViewTopContainer::pictureHeightFor(double width, std::optional<double> maxHeight) const
{
    const double whole = m_envelopeImageView->image() ? m_envelopeImageView->image()->size().height : 0;
    if (!maxHeight)
        return whole;
    const double room = std::min(whole, *maxHeight - textHeight(width));
    // A squeezed picture disappears rather than shrink to a sliver.
    return room >= kSmallestPictureHeight || room >= whole ? room : 0;
}

// The cap limits only the picture, so text taller than the cap still gets its full height. With
// the picture of 180 and text of 120, a cap of 250 gives 130 + 120 = 250, and a cap of 200 gives 0
// + 120 - 1 = 119.
double RQShareViewTopContainer::heightForWidth(double width, std::optional<double> maxHeight) const
{
    const double picture = pictureHeightFor(width, maxHeight);
    return picture + textHeight(width) - (picture > 0 ? 0 : kShareHeadlineGap);
}

void RQShareViewTopContainer::layoutSubviews()
{
    View::layoutSubviews();
    const double width = bounds().width();
    // Must use the same cap that heightForWidth was given for the frame, or the labels would not
    // end at the container's lower edge.
    const double picture = pictureHeightFor(width, m_maximumHeight);
    const double pictureWidth = m_envelopeImageView->image() ? m_envelopeImageView->image()->size().width : 0;
    m_envelopeImageView->setHidden(picture <= 0);
    // The frame keeps the image's full width even when its height is squeezed; the aspect-fit mode
    // then scales the picture down undistorted and centred.
    m_envelopeImageView->setFrame({ (width - pictureWidth) / 2, 0, pictureWidth, picture });
    double y = picture > 0 ? picture + kShareHeadlineGap : 0;
    const double headline = lineHeight(*m_getFreeRidesLabel, width);
    m_getFreeRidesLabel->setFrame({ 0, y, width, headline });
    y += headline + kShareDetailsGap;
    const double detailsWidth = std::max(0.0, width - 2 * kShareDetailsSideInset);
    m_detailsLabel->setFrame({ kShareDetailsSideInset, y, detailsWidth, lineHeight(*m_detailsLabel, detailsWidth) });
}

std::shared_ptr<RQShareViewBottomContainer> RQShareViewBottomContainer::create()
{
    auto container = std::make_shared<RQShareViewBottomContainer>();
    container->build();
    return container;
}

void RQShareViewBottomContainer::build()
{
    m_socialMediaButton = RQButton::buttonWithStyle(38);
    // The link takes its font from the button's own title label, so the button has to exist first.
    platform::AttributedString link(localized("share_on_social_media"),
        { .font = m_socialMediaButton->titleLabel()->font(), .color = RQColor::tavoAccentBlue100(), .underline = true });
    m_socialMediaButton->setAttributedTitle(link);
    m_socialMediaButton->setAccessibilityIdentifier("shareScreen.socialMedia");
    addSubview(m_socialMediaButton);

    m_textInviteButton = RQButton::buttonWithStyle(36);
    m_textInviteButton->setTitle(localizedCapitals("text_invite"));
    m_textInviteButton->setAccessibilityIdentifier("shareScreen.textInvite");
    addSubview(m_textInviteButton);

    m_emailInviteButton = RQButton::buttonWithStyle(37);
    m_emailInviteButton->setTitle(localizedCapitals("email_invite"));
    m_emailInviteButton->setAccessibilityIdentifier("shareScreen.emailInvite");
    addSubview(m_emailInviteButton);

    const auto rider = RQSharedRider();
    m_promoCodeLabel = shareScreenLabel(RQFont::h1(), RQColor::tavoBlack80());
    m_promoCodeLabel->setText(rider ? rider->referralCode().value_or("") : "");
    m_promoCodeLabel->setAccessibilityIdentifier("shareScreen.promoCode");
    addSubview(m_promoCodeLabel);

    m_promoCodeActionLabel = shareScreenLabel(RQFont::minorText(), RQColor::tavoBlack40());
    m_promoCodeActionLabel->setText(localizedCapitals("send_your_promo_code"));
    addSubview(m_promoCodeActionLabel);
}

// The same sum that layoutSubviews walks from the bottom up; a gap changed in one must change in
// the other. With buttons of 44, a caption of 16 and a code of 30, it is 16 + 1 + 30 + 17 + 132 +
// 10 + 15 = 221.
double RQShareViewBottomContainer::naturalHeight() const
{
    // Before the container has a width, 320 stands in for measuring the labels.
    const double width = bounds().width() > 0 ? bounds().width() : 320;
    return lineHeight(*m_promoCodeActionLabel, width) + 1 + std::max(lineHeight(*m_promoCodeLabel, width), 1.0) + 17
        + 3 * RQButton::height() + 10 + 15;
}

void RQShareViewBottomContainer::layoutSubviews()
{
    View::layoutSubviews();
    const double width = bounds().width();
    const double x = (width - kButtonWidth) / 2;
    const double buttonHeight = RQButton::height();
    // Stacks upwards from the lower edge. At the natural height of 221 from the example above, the
    // buttons start at 177, 118 and 64, the code at 17 and the caption at 0.
    double y = bounds().height() - buttonHeight;
    m_socialMediaButton->setFrame({ x, y, kButtonWidth, buttonHeight });
    y -= 15 + buttonHeight;
    m_textInviteButton->setFrame({ x, y, kButtonWidth, buttonHeight });
    y -= 10 + buttonHeight;
    m_emailInviteButton->setFrame({ x, y, kButtonWidth, buttonHeight });
    // An empty code still takes a height of 1, as in naturalHeight.
    const double code = std::max(lineHeight(*m_promoCodeLabel, width), 1.0);
    y -= 17 + code;
    m_promoCodeLabel->setFrame({ 0, y, width, code });
    const double caption = lineHeight(*m_promoCodeActionLabel, width);
    m_promoCodeActionLabel->setFrame({ 0, y - 1 - caption, width, caption });
}

std::shared_ptr<RQShareScreenView> RQShareScreenView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQShareScreenView>();
    view->setFrame(frame);
    view->build();
    return view;
}

template <class Call> void RQShareScreenView::tellDelegate(Call call)
{
    // Holds the view until the delegate returns, since a tap may lead it to let go of this screen.
    // With no delegate left the tap is dropped.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        call(*delegate, *this);
}

void RQShareScreenView::build()
{
    setBackgroundColor(platform::Color::white());
    m_topContainer = RQShareViewTopContainer::create();
    addSubview(m_topContainer);
    m_bottomContainer = RQShareViewBottomContainer::create();
    addSubview(m_bottomContainer);

    auto tap = platform::TapGestureRecognizer::create();
    tap->addTarget(this, [](RQShareScreenView& self, platform::GestureRecognizer&) {
        self.tellDelegate([](RQShareScreenViewDelegate& d, RQShareScreenView& v) { d.shareScreenDidClickDetailsLabel(v); });
    });
    m_topContainer->detailsLabel()->addGestureRecognizer(tap);
    m_bottomContainer->emailInviteButton()->addTarget(this, [](RQShareScreenView& self, platform::Control&) {
        self.tellDelegate([](RQShareScreenViewDelegate& d, RQShareScreenView& v) { d.shareScreenDidClickEmailInviteButton(v); });
    }, platform::ControlEvent::TouchUpInside);
    m_bottomContainer->textInviteButton()->addTarget(this, [](RQShareScreenView& self, platform::Control&) {
        self.tellDelegate([](RQShareScreenViewDelegate& d, RQShareScreenView& v) { d.shareScreenDidClickTextInviteButton(v); });
    }, platform::ControlEvent::TouchUpInside);
    m_bottomContainer->socialMediaButton()->addTarget(this, [](RQShareScreenView& self, platform::Control&) {
        self.tellDelegate([](RQShareScreenViewDelegate& d, RQShareScreenView& v) { d.shareScreenDidClickSocialMediaLinkButton(v); });
    }, platform::ControlEvent::TouchUpInside);
}

void RQShareScreenView::placeContainers()
{
    const double width = bounds().width();
    const double height = bounds().height();
    // Sets the width first, because naturalHeight measures the labels with the container's current
    // bounds.
    m_bottomContainer->setFrame({ 0, 0, width, m_bottomContainer->frame().height() });
    const double bottomHeight = m_bottomContainer->naturalHeight();
    m_bottomContainer->setFrame({ 0, height - m_bottomMargin - bottomHeight, width, bottomHeight });
    m_topContainer->setFrame({ 0, m_topMargin, width, m_topContainer->heightForWidth(width, m_topMaximumHeight) });
    // Hands over the cap just used for the frame, so the container's own layout arrives at the
    // same picture height.
    m_topContainer->setMaximumHeight(m_topMaximumHeight);
    m_topContainer->setNeedsLayout();
    m_bottomContainer->setNeedsLayout();
}

void RQShareScreenView::layoutSubviews()
{
    View::layoutSubviews();
    // Places the halves with the current margins and cap, so that the check below measures real
    // frames.
    placeContainers();
    // A view without height says nothing about the room, so the decision waits for a later layout.
    if (m_hasAdjustedLayout || bounds().height() <= 0)
        return;
    const double top = m_topContainer->frame().maxY();
    const double bottom = m_bottomContainer->frame().minY();
    if (top > bottom) {
        // The allowance of 60 equals the two default margins, 35 + 25, so a top half filling its
        // cap ends just where the bottom half begins. At height 480 with a bottom half of 221, the
        // cap is 199: 35 + 199 = 234 and 480 - 25 - 221 = 234.
        m_topMaximumHeight = bounds().height() - (m_bottomContainer->frame().height() + kShareOverlapAllowance);
    } else if (bottom - top > kSpreadGap) {
        // Spreading takes 35 + 25 = 60 out of the gap, so a gap above 93 leaves more than 33
        // between the halves.
        m_topMargin = kSpreadTopMargin;
        m_bottomMargin = kSpreadBottomMargin;
    } else {
        // The halves fit as they are. The flag stays unset, so a later size can still trigger the
        // one adjustment.
        return;
    }
    m_hasAdjustedLayout = true;
    // Applies the new cap or margins within this same layout pass.
    placeContainers();
}

} // namespace rider
