/*
 * Adds a rewards section to the credit card screen and drives it from the card's rewards profile.
 * viewDidLoad builds the views once, and layoutSubviews then decides on each pass what is shown
 * and with which text, reading the profile afresh instead of keeping a copy of its state. Entering
 * and leaving edit mode fade the same five views out and in. The enrol button and the points
 * switch send an update through RQAmexRewards behind a loading display, and a successful answer
 * calls refreshInfo so that the screen follows the card again.
 */
#include "rider/Payment/RQAmexCreditCardViewController.h"

#include "rider/Models/Payment/RQCreditCardPaymentProfile.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQAmexRewards.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQSwitch.h"
#include "rider/UI/TextAdditions.h"

#include "platform/foundation/Application.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <chrono>
#include <cmath>

namespace rider {

namespace {
constexpr double kAmexCardLogoGap = 20;
constexpr double kAmexCardSideInset = 20;
constexpr double kAmexCardDescriptionGap = 5;
constexpr double kAmexCardDescriptionHeight = 40;
constexpr double kAmexCardControlGap = 10;
constexpr double kAmexCardTermsFromBottom = 80;
constexpr double kAmexCardTermsHeight = 20;
constexpr double kAmexCardToggleInset = 10;
constexpr double kAmexCardToggleHeight = 45;
constexpr unsigned kAmexCardEnrollButtonStyle = 2;
constexpr unsigned kAmexCardTermsButtonStyle = 8;
constexpr auto kAmexCardSectionFade = std::chrono::milliseconds(150);
} // namespace

std::shared_ptr<RQAmexCreditCardViewController> RQAmexCreditCardViewController::create(std::shared_ptr<RQCreditCardPaymentProfile> profile)
{
    return std::make_shared<RQAmexCreditCardViewController>(std::move(profile));
}

RQAmexCreditCardViewController::RQAmexCreditCardViewController(std::shared_ptr<RQCreditCardPaymentProfile> profile)
    : RQCreditCardViewController(std::move(profile))
{
}

RQAmexCreditCardViewController::~RQAmexCreditCardViewController() = default;

void RQAmexCreditCardViewController::viewDidLoad()
{
    RQCreditCardViewController::viewDidLoad();
    namespace Mask = platform::AutoresizingMask;
    const auto bounds = view()->bounds();
    const auto cardFrame = cardBackgroundView()->frame();

    m_rewardsLogoImageView = platform::ImageView::create(platform::Image::named("amex_rewards_logo.png"));
    // Without an image the size is zero, so the logo takes no room but still has a position. The
    // views below are placed from its bottom edge, so the description then starts 20 + 5 = 25
    // below the card.
    const auto logoSize = m_rewardsLogoImageView->image() ? m_rewardsLogoImageView->image()->size() : platform::Size {};
    m_rewardsLogoImageView->setFrame(
        { std::floor((bounds.width() - logoSize.width) / 2), cardFrame.maxY() + kAmexCardLogoGap, logoSize.width, logoSize.height });
    m_rewardsLogoImageView->setAutoresizingMask(Mask::FlexibleLeftMargin | Mask::FlexibleRightMargin);
    view()->addSubview(m_rewardsLogoImageView);

    m_rewardsDescription = platform::Label::create({ kAmexCardSideInset, m_rewardsLogoImageView->frame().maxY() + kAmexCardDescriptionGap,
        bounds.width() - 2 * kAmexCardSideInset, kAmexCardDescriptionHeight });
    m_rewardsDescription->setFont(RQFont::news11());
    m_rewardsDescription->setTextColor(RQColor::tavoBlack40());
    m_rewardsDescription->setBackgroundColor(platform::Color::clear());
    m_rewardsDescription->setTextAlignment(platform::TextAlignment::Center);
    m_rewardsDescription->setNumberOfLines(3);
    view()->addSubview(m_rewardsDescription);

    // The enrol button and the points switch share this top edge. They can do so because the first
    // needs a card that is not enrolled and the second one that is, so showSectionParts shows at
    // most one of them.
    const double controlsTop = m_rewardsDescription->frame().maxY() + kAmexCardControlGap;
    m_enrollButton = RQButton::buttonWithStyle(kAmexCardEnrollButtonStyle);
    m_enrollButton->setFrame({ cardFrame.minX(), controlsTop, cardFrame.width(), RQButton::height() });
    m_enrollButton->setTitle(capitals(RQAmexRewards::text("amex_enroll")), platform::ControlState::Normal);
    m_enrollButton->setAccessibilityIdentifier("amexCard.enroll");
    m_enrollButton->addTarget(this, &RQAmexCreditCardViewController::enrollCard, platform::ControlEvent::TouchUpInside);
    view()->addSubview(m_enrollButton);

    m_rewardsTerms = RQButton::buttonWithStyle(kAmexCardTermsButtonStyle);
    m_rewardsTerms->setFrame({ kAmexCardSideInset, bounds.height() - kAmexCardTermsFromBottom, bounds.width() - 2 * kAmexCardSideInset,
        kAmexCardTermsHeight });
    m_rewardsTerms->setAutoresizingMask(Mask::FlexibleWidth | Mask::FlexibleTopMargin);
    m_rewardsTerms->titleLabel()->setNumberOfLines(2);
    m_rewardsTerms->titleLabel()->setTextAlignment(platform::TextAlignment::Center);
    // The title borrows the description's text colour, so that label must have its colour set
    // before this point.
    m_rewardsTerms->setAttributedTitle(
        RQAmexRewards::termsTitle(RQFont::news9(), m_rewardsDescription->textColor(), RQColor::tavoAccentBlue100()),
        platform::ControlState::Normal);
    m_rewardsTerms->setAccessibilityTraits(platform::AccessibilityTrait::Button | platform::AccessibilityTrait::Link);
    m_rewardsTerms->setAccessibilityIdentifier("amexCard.terms");
    m_rewardsTerms->addTarget(this, &RQAmexCreditCardViewController::openTerms, platform::ControlEvent::TouchUpInside);
    view()->addSubview(m_rewardsTerms);

    m_enableToggleContainer = RQUseAmexMRPointsToggleView::create(
        { kAmexCardToggleInset, controlsTop, bounds.width() - 2 * kAmexCardToggleInset, kAmexCardToggleHeight });
    m_enableToggleContainer->setAutoresizingMask(Mask::FlexibleWidth);
    m_enableToggleContainer->setDelegate(weakAs<RQAmexCreditCardViewController>());
    // Hidden from the start, as only an enrolled card with the right eligibility gets the switch;
    // layoutSubviews makes that decision below.
    m_enableToggleContainer->setHidden(true);
    view()->addSubview(m_enableToggleContainer);

    // A layout pass during the base's viewDidLoad returned early, as the section was not built
    // yet. This call gives the new views their text, visibility and switch state.
    layoutSubviews();
}

// A missing card and a missing rewards profile both count as no eligibility, so callers can treat
// any other result as proof that both exist.
std::uint32_t RQAmexCreditCardViewController::eligibilityType() const
{
    const auto card = cardProfile();
    const auto& rewards = card ? card->rewardsProfile() : nullptr;
    return rewards ? rewards->eligibilityType() : kRQRewardsEligibilityNone;
}

// A card without a rewards profile counts as not enrolled and gives true here. The button still
// stays hidden for it, because layoutSubviews hides the whole section when there is no
// eligibility.
bool RQAmexCreditCardViewController::shouldShowEnrollButton() const
{
    const auto card = cardProfile();
    const auto& rewards = card ? card->rewardsProfile() : nullptr;
    return !rewards || rewards->enrollmentStatus() != kRQRewardsEnrollmentEnrolled;
}

// Being enrolled is not enough: the eligibility must also be the burn and earn one. An enrolled
// card with another eligibility shows neither the enrol button nor the switch.
bool RQAmexCreditCardViewController::shouldShowEnableToggleContainer() const
{
    const auto card = cardProfile();
    const auto& rewards = card ? card->rewardsProfile() : nullptr;
    return rewards && rewards->enrollmentStatus() == kRQRewardsEnrollmentEnrolled
        && rewards->eligibilityType() == kRQRewardsEligibilityBurnAndEarn;
}

// Changes only the hidden flags and leaves alpha alone, which lets viewDidExitEditMode unhide the
// parts while they are still transparent. It checks neither edit mode nor overall eligibility, so
// callers must do that first.
void RQAmexCreditCardViewController::showSectionParts()
{
    m_rewardsLogoImageView->setHidden(false);
    m_rewardsDescription->setHidden(false);
    m_rewardsTerms->setHidden(false);
    m_enableToggleContainer->setHidden(!shouldShowEnableToggleContainer());
    m_enrollButton->setHidden(!shouldShowEnrollButton());
}

// Brings the section in line with the card on every pass: visibility first, then switch and text,
// then the description's frame. It must stay repeatable, since it starts from whatever frame the
// previous pass left.
void RQAmexCreditCardViewController::layoutSubviews()
{
    RQCreditCardViewController::layoutSubviews();
    if (!m_enableToggleContainer)
        return; // The base's first refresh comes before the section exists.
    const auto type = eligibilityType();
    if (type == kRQRewardsEligibilityNone) {
        for (const std::shared_ptr<platform::View>& part : std::initializer_list<std::shared_ptr<platform::View>> {
                 m_rewardsLogoImageView, m_rewardsDescription, m_rewardsTerms, m_enrollButton, m_enableToggleContainer })
            part->setHidden(true);
        return;
    }
    const auto card = cardProfile();
    // No null check is needed here: eligibilityType has just returned something other than none,
    // which requires a card with a rewards profile. The local card pointer keeps the card alive
    // while the profile is used.
    const auto& rewards = card->rewardsProfile();
    // In edit mode the section stays hidden; leaving edit mode shows it again.
    if (!isEditing())
        showSectionParts();
    // Set even while the switch is hidden, so it already matches the card when the section is
    // shown again.
    m_enableToggleContainer->pointsSwitch()->setOn(rewards->enabled());
    const bool enrolled = rewards->enrollmentStatus() == kRQRewardsEnrollmentEnrolled;
    // Without a key for this combination of eligibility and enrolment the label keeps the text it
    // had.
    if (const auto key = RQAmexRewards::cardDescriptionKey(type, enrolled))
        m_rewardsDescription->setText(RQAmexRewards::text(*key));

    // The vertical centre is remembered because the label's height may change below. With a top of
    // 300 and a height of 40 the centre is 320; if the height becomes 28, the new top is 320 - 14
    // = 306. The centre is the same afterwards, so repeated passes do not shift the label.
    const double centreY = m_rewardsDescription->frame().midY();
    auto frame = m_rewardsDescription->frame();
    // Back to the full width before fitting, as the last pass may have left a narrower label, and
    // a longer text would then be fitted into that narrower width.
    frame.origin.x = kAmexCardSideInset;
    frame.size.width = view()->bounds().width() - 2 * kAmexCardSideInset;
    m_rewardsDescription->setFrame(frame);
    equalizeMaxNumberOfLines(*m_rewardsDescription, 2, 10);
    // The frame is read again, since fitting may have changed it. In a view 320 wide, a label
    // fitted to 201 gets its left edge at floor(119 / 2) = 59.
    frame = m_rewardsDescription->frame();
    frame.origin.x = std::floor((view()->bounds().width() - frame.width()) / 2);
    frame.origin.y = centreY - frame.height() / 2;
    m_rewardsDescription->setFrame(frame);
}

void RQAmexCreditCardViewController::viewDidEnterEditMode()
{
    RQCreditCardViewController::viewDidEnterEditMode();
    // The switch container is the last view viewDidLoad builds, so once it exists the other four
    // parts do too.
    if (!m_enableToggleContainer)
        return;
    // Both animation blocks hold their own copy of this list, so the views outlive the fade even
    // if the screen goes away during it.
    auto parts = std::vector<std::shared_ptr<platform::View>> { m_rewardsLogoImageView, m_rewardsDescription, m_rewardsTerms,
        m_enrollButton, m_enableToggleContainer };
    platform::Animation::animate(
        kAmexCardSectionFade,
        [parts] {
            for (const auto& part : parts)
                part->setAlpha(0);
        },
        [parts, weak = weakAs<RQAmexCreditCardViewController>()](bool) {
            auto self = weak.lock();
            // Left edit mode again before the fade ended: the return fade shows the section.
            if (!self || !self->isEditing())
                return;
            // Alpha returns to 1 only after a part is hidden, so nothing flashes up. From then on,
            // clearing the hidden flag is enough to make the part visible.
            for (const auto& part : parts) {
                part->setHidden(true);
                part->setAlpha(1);
            }
        });
}

void RQAmexCreditCardViewController::viewDidExitEditMode()
{
    RQCreditCardViewController::viewDidExitEditMode();
    if (!m_enableToggleContainer || eligibilityType() == kRQRewardsEligibilityNone)
        return;
    auto parts = std::vector<std::shared_ptr<platform::View>> { m_rewardsLogoImageView, m_rewardsDescription, m_rewardsTerms,
        m_enrollButton, m_enableToggleContainer };
    // Transparent first, then unhidden, then faded in; unhiding first would show the parts at full
    // strength before the fade. All five get alpha 1 at the end, but the enrol button or switch
    // that does not apply stays hidden by its flag.
    for (const auto& part : parts)
        part->setAlpha(0);
    showSectionParts();
    platform::Animation::animate(kAmexCardSectionFade, [parts] {
        for (const auto& part : parts)
            part->setAlpha(1);
    });
}

void RQAmexCreditCardViewController::openTerms()
{
    platform::Application::shared().openURL(RQAmexRewards::termsURL());
}

// Sends the new switch position for this card. Success reloads the screen from the card, while
// failure shows an error message. The blocks receive the screen as its base type, and the cast
// back is valid because this class wrapped them for itself.
void RQAmexCreditCardViewController::useAmexMRPointsToggleViewDidTogglePointsOn(RQUseAmexMRPointsToggleView&, bool on)
{
    const auto card = cardProfile();
    if (!card)
        return;
    auto& seam = RQPaymentWindowSeam::shared();
    seam.showLoading(localized("loading"));
    RQAmexRewards::sendUpdate(*card, RQAmexRewards::kUpdateUsePoints, on,
        blockWhileScreenLives([](RQPaymentProfileViewController& self, const RQDispatchResponse&) {
            RQPaymentWindowSeam::shared().hideLoading();
            static_cast<RQAmexCreditCardViewController&>(self).refreshInfo();
        }),
        blockWhileScreenLives([](RQPaymentProfileViewController&, const RQDispatchResponse&) {
            RQPaymentWindowSeam::shared().hideLoading();
            RQPaymentWindowSeam::shared().flashMessage(localizedCapitals("error"), kRQPaymentFlashStyleFailure);
        }));
}

void RQAmexCreditCardViewController::enrollCard()
{
    const auto card = cardProfile();
    if (!card)
        return;
    RQPaymentWindowSeam::shared().showLoading(capitals(RQAmexRewards::text("amex_enroll_loading")));
    // The success block holds the card the request was made for, so the message about the answer
    // refers to that card. The message is raised before refreshInfo updates the section.
    RQAmexRewards::sendUpdate(*card, RQAmexRewards::kUpdateEnrollment, true,
        blockWhileScreenLives([card](RQPaymentProfileViewController& self, const RQDispatchResponse& response) {
            RQPaymentWindowSeam::shared().hideLoading();
            RQAmexRewards::flashEnrollmentAnswer(*card, response.json.get());
            static_cast<RQAmexCreditCardViewController&>(self).refreshInfo();
        }),
        blockWhileScreenLives([](RQPaymentProfileViewController&, const RQDispatchResponse&) {
            RQPaymentWindowSeam::shared().hideLoading();
            RQAmexRewards::flashEnrollmentFailure();
        }));
}

} // namespace rider
