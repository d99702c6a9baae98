/*
 * Draws a tappable card, with a headline on the left and a badge on the right, inside a banner
 * that insets it and relays its tap. The control owns the appearance: build() makes the parts,
 * layoutSubviews() measures them and setHighlighted() recolours them. The banner listens for a
 * touch released inside the control and passes it to a weakly held delegate. Both types are made
 * through create(), as their methods use child views without checking for null.
 */
#include "rider/Promotions/RQGiveFreeRidesBanner.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace rider {

namespace {

constexpr double kBannerMargin = 10;
constexpr double kBadgeHeight = 25;

} // namespace

std::shared_ptr<RQGiveFreeRidesBannerControl> RQGiveFreeRidesBannerControl::create()
{
    auto control = std::make_shared<RQGiveFreeRidesBannerControl>();
    control->build();
    return control;
}

RQGiveFreeRidesBannerControl::RQGiveFreeRidesBannerControl() = default;

void RQGiveFreeRidesBannerControl::build()
{
    // One device pixel in points: 0.5 on a screen of scale 2.
    const double pixel = 1 / platform::Screen::main().scale();
    setBackgroundColor(platform::Color::white());
    layer()->setCornerRadius(3);
    setClipsToBounds(true);
    layer()->setBorderColor(RQColor::tavoGrey60());
    layer()->setBorderWidth(pixel);
    setIsAccessibilityElement(true);
    setAccessibilityTraits(platform::AccessibilityTrait::Button);
    setAccessibilityIdentifier("giveFreeRides.banner");

    m_giveRidesLabel = platform::Label::create();
    m_giveRidesLabel->setFont(RQFont::h3());
    m_giveRidesLabel->setTextColor(RQColor::tavoBlack60());
    m_giveRidesLabel->setText(localizedCapitals("give_friends_free_rides"));
    m_giveRidesLabel->setAdjustsFontSizeToFitWidth(true);
    m_giveRidesLabel->setMinimumScaleFactor(0.8);
    m_giveRidesLabel->setBackgroundColor(platform::Color::clear());
    addSubview(m_giveRidesLabel);

    m_inviteTextContainer = platform::View::create();
    m_inviteTextContainer->setBackgroundColor(RQColor::tavoAccentBlue100());
    m_inviteTextContainer->setClipsToBounds(true);
    m_inviteTextContainer->layer()->setCornerRadius(2);
    m_inviteTextContainer->layer()->setBorderColor(RQColor::tavoAccentBlue120());
    m_inviteTextContainer->layer()->setBorderWidth(pixel);
    // Touches on the badge fall through to the control, so the whole card acts as one button.
    m_inviteTextContainer->setUserInteractionEnabled(false);
    addSubview(m_inviteTextContainer);

    m_inviteTextLabel = platform::Label::create();
    m_inviteTextLabel->setText(localizedCapitals("send_invites"));
    m_inviteTextLabel->setTextColor(platform::Color::white());
    m_inviteTextLabel->setFont(RQFont::narrowMedium11());
    m_inviteTextLabel->setBackgroundColor(platform::Color::clear());
    m_inviteTextContainer->addSubview(m_inviteTextLabel);
    // The control is a single accessibility element, so its label has to carry both texts. It is
    // joined after both have been set.
    setAccessibilityLabel(m_giveRidesLabel->text() + ", " + m_inviteTextLabel->text());
}

platform::Size RQGiveFreeRidesBannerControl::intrinsicContentSize() const
{
    // The height is fixed, while the width is left to the host's layout.
    return { platform::kNoIntrinsicMetric, kHeight };
}

// Needs build() to have run, because the badge is recoloured here too. Its pressed fill is the
// same colour as its border.
void RQGiveFreeRidesBannerControl::setHighlighted(bool highlighted)
{
    Control::setHighlighted(highlighted);
    setBackgroundColor(highlighted ? RQColor::tavoGrey20() : platform::Color::white());
    m_inviteTextContainer->setBackgroundColor(highlighted ? RQColor::tavoAccentBlue120() : RQColor::tavoAccentBlue100());
}

void RQGiveFreeRidesBannerControl::layoutSubviews()
{
    Control::layoutSubviews();
    const auto size = bounds().size;
    // The badge keeps its words whole; the headline shrinks into what is left.
    const auto badgeText = m_inviteTextLabel->sizeThatFits({ 1000, kBadgeHeight });
    // Rounded up so the text is not clipped: a text 60.2 wide gives 61 + 20 = 81.
    const double badgeWidth = std::ceil(badgeText.width) + 2 * kBannerMargin;
    m_inviteTextContainer->setFrame({ size.width - kBannerMargin - badgeWidth, (size.height - kBadgeHeight) / 2, badgeWidth, kBadgeHeight });
    // This frame is in the badge's own coordinates, hence the margin alone as its x.
    m_inviteTextLabel->setFrame({ kBannerMargin, (kBadgeHeight - badgeText.height) / 2, std::ceil(badgeText.width), badgeText.height });
    const double headlineHeight = m_giveRidesLabel->sizeThatFits({ 1000, size.height }).height;
    // Depends on the badge frame set above. In a card 300 wide, a badge of 81 starts at 209 and
    // leaves the headline 209 - 20 = 189, with a margin on either side. A very narrow card gives 0
    // instead of a negative width.
    const double headlineWidth = std::max(0.0, m_inviteTextContainer->frame().minX() - 2 * kBannerMargin);
    m_giveRidesLabel->setFrame({ kBannerMargin, (size.height - headlineHeight) / 2, headlineWidth, headlineHeight });
}

std::shared_ptr<RQGiveFreeRidesBanner> RQGiveFreeRidesBanner::create(const platform::Rect& frame)
{
    auto banner = std::make_shared<RQGiveFreeRidesBanner>();
    banner->setFrame(frame);
    banner->m_control = RQGiveFreeRidesBannerControl::create();
    // The handler receives the banner as an argument and captures nothing, so the control holds no
    // owning reference back to its parent.
    banner->m_control->addTarget(banner.get(), [](RQGiveFreeRidesBanner& self, platform::Control&) { self.inviteButtonTouchUpInside(); },
        platform::ControlEvent::TouchUpInside);
    banner->addSubview(banner->m_control);
    // The control still has no frame at this point. The requested layout pass gives it one.
    banner->setNeedsLayout();
    return banner;
}

platform::Size RQGiveFreeRidesBanner::intrinsicContentSize() const
{
    return m_control->intrinsicContentSize();
}

void RQGiveFreeRidesBanner::layoutSubviews()
{
    View::layoutSubviews();
    const auto size = bounds().size;
    // The floor at 0 matters for the default empty frame, where 0 - 20 would be negative. A banner
    // of 320 by 65 gives a control of 300 by 45.
    m_control->setFrame({ kInset, kInset, std::max(0.0, size.width - 2 * kInset), std::max(0.0, size.height - 2 * kInset) });
}

void RQGiveFreeRidesBanner::inviteButtonTouchUpInside()
{
    // Keeps the banner alive if the delegate takes it down in answer to the tap.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->didTapGiveFreeRidesBanner(*this);
}

} // namespace rider
