/*
 * Shows a one-time choice between enrolling a card and skipping, and sends whichever comes first.
 * viewDidLoad stacks logo, description and terms from the top, each placed from the one above, and
 * fixes the enrol button to the bottom. enroll and skipEnrollment share the m_choiceSent flag,
 * send their update through RQAmexRewards and meet in endOffer once an answer arrives. The request
 * callbacks hold the screen weakly, so they can take down the loading display even after the
 * screen is gone.
 */
#include "rider/Payment/RQAmexMROptInViewController.h"

#include "rider/Map/RQGridImage.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQAmexRewards.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/ImageEffectAdditions.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/foundation/Application.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <cmath>

namespace rider {

namespace {
constexpr double kAmexOptInSideInset = 20;
constexpr double kAmexOptInDescriptionStartHeight = 80;
constexpr double kAmexOptInTermsGap = 20;
constexpr double kAmexOptInTermsHeight = 20;
constexpr double kAmexOptInEnrollBottomGap = 20;
constexpr unsigned kAmexOptInTermsButtonStyle = 32;
constexpr unsigned kAmexOptInEnrollButtonStyle = 3;
} // namespace

std::shared_ptr<RQAmexMROptInViewController> RQAmexMROptInViewController::create(std::shared_ptr<RQPaymentProfile> paymentProfile)
{
    return std::make_shared<RQAmexMROptInViewController>(std::move(paymentProfile));
}

RQAmexMROptInViewController::RQAmexMROptInViewController(std::shared_ptr<RQPaymentProfile> paymentProfile)
    : m_paymentProfile(std::move(paymentProfile))
{
}

RQAmexMROptInViewController::~RQAmexMROptInViewController() = default;

// Having a presenting screen is not enough: what it presents must be this screen itself or the
// navigation container this screen is in. A screen pushed further down a presented container
// therefore counts as well, since only the container is compared.
bool RQAmexMROptInViewController::wasPresentedModally() const
{
    const auto presenting = presentingViewController();
    if (!presenting)
        return false;
    const auto presented = presenting->presentedViewController();
    if (!presented)
        return false;
    if (presented.get() == this)
        return true;
    const auto navigation = navigationController();
    return navigation && presented == navigation;
}

void RQAmexMROptInViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    namespace Mask = platform::AutoresizingMask;
    const auto bounds = view()->bounds();
    const double width = bounds.width();

    auto bar = titleBar();
    bar->setDelegate(weakAs<RQAmexMROptInViewController>());
    bar->setShowTavoLogo(false, false);
    bar->setTitle(capitals(RQAmexRewards::text("amex_enroll_promo")), false);
    bar->setRightButtonVisible(true);
    // The bar may have no right button, in which case the title and identifier are left out.
    if (auto skip = bar->rightButton()) {
        skip->setTitle(localizedCapitals("skip"), platform::ControlState::Normal);
        skip->setAccessibilityIdentifier("amexOptIn.skip");
    }

    view()->setBackgroundColor(RQColor::tavoGrey20());
    buildBackground();

    m_logoImageView = platform::ImageView::create(platform::Image::named("amex_membership_rewards_logo_signup.png"));
    // A missing image gives a zero size, so the description then starts directly below the title
    // bar.
    const auto logoSize = m_logoImageView->image() ? m_logoImageView->image()->size() : platform::Size {};
    m_logoImageView->setFrame({ std::floor((width - logoSize.width) / 2), RQTitleBar::height(), logoSize.width, logoSize.height });
    m_logoImageView->setAutoresizingMask(Mask::FlexibleLeftMargin | Mask::FlexibleRightMargin);
    view()->addSubview(m_logoImageView);

    // The description follows the card's eligibility and whether its last digits are known.
    m_descriptionLabel = platform::Label::create(
        { kAmexOptInSideInset, m_logoImageView->frame().maxY(), width - 2 * kAmexOptInSideInset, kAmexOptInDescriptionStartHeight });
    m_descriptionLabel->setAutoresizingMask(Mask::FlexibleWidth | Mask::FlexibleBottomMargin);
    m_descriptionLabel->setFont(RQFont::book14());
    m_descriptionLabel->setTextAlignment(platform::TextAlignment::Center);
    // Zero means no limit on the number of lines, so the measured height covers the whole text.
    m_descriptionLabel->setNumberOfLines(0);
    m_descriptionLabel->setBackgroundColor(platform::Color::clear());
    // Dark on both backgrounds: the map grid of the sign-up context is as light as the profile
    // picture, and light grey on it could not be read.
    m_descriptionLabel->setTextColor(RQColor::tavoBlack60());
    const auto& rewards = m_paymentProfile ? m_paymentProfile->rewardsProfile() : nullptr;
    const auto digits = m_paymentProfile ? RQAmexRewards::lastDigitsOf(*m_paymentProfile) : std::string();
    // Without a profile the digits are empty, and without rewards the eligibility is passed as 0.
    // The first argument tells whether digits are known, so the key can match a text with or
    // without a place for them. If no key comes back, the label stays empty.
    if (const auto key = RQAmexRewards::offerDescriptionKey(!digits.empty(), rewards ? rewards->eligibilityType() : 0)) {
        m_descriptionLabel->setText(digits.empty() ? RQAmexRewards::text(*key) : RQAmexRewards::text(*key, { digits }));
    }
    m_descriptionLabel->sizeToFit();
    // sizeToFit may also narrow the label to its text. Restoring the left edge and full width
    // keeps the centred text in the middle of the screen, while the measured height stays. In a
    // view 320 wide, the label runs from 20 with a width of 280.
    auto descriptionFrame = m_descriptionLabel->frame();
    descriptionFrame.origin.x = kAmexOptInSideInset;
    descriptionFrame.size.width = width - 2 * kAmexOptInSideInset;
    m_descriptionLabel->setFrame(descriptionFrame);
    view()->addSubview(m_descriptionLabel);

    m_termsButton = RQButton::buttonWithStyle(kAmexOptInTermsButtonStyle);
    // Placed from the measured description, so this must come after the label has its final frame;
    // a longer text pushes the terms down.
    m_termsButton->setFrame({ kAmexOptInSideInset, m_descriptionLabel->frame().maxY() + kAmexOptInTermsGap,
        width - 2 * kAmexOptInSideInset, kAmexOptInTermsHeight });
    m_termsButton->setAutoresizingMask(Mask::FlexibleWidth);
    const auto termsLabel = m_termsButton->titleLabel();
    termsLabel->setNumberOfLines(2);
    termsLabel->setTextAlignment(platform::TextAlignment::Center);
    termsLabel->setAdjustsFontSizeToFitWidth(true);
    termsLabel->setMinimumScaleFactor(0.8);
    // The font comes from the button's own style, so both attributed titles keep the look that
    // style gives.
    const auto termsFont = termsLabel->font();
    m_termsButton->setAttributedTitle(
        RQAmexRewards::termsTitle(termsFont, RQColor::tavoBlack40(), RQColor::tavoAccentBlue100()), platform::ControlState::Normal);
    // Differs from the normal title only in its last colour, which is how the button shows that it
    // is pressed.
    m_termsButton->setAttributedTitle(
        RQAmexRewards::termsTitle(termsFont, RQColor::tavoBlack40(), RQColor::tavoAccentBlue120()), platform::ControlState::Highlighted);
    m_termsButton->setAccessibilityTraits(platform::AccessibilityTrait::Button | platform::AccessibilityTrait::Link);
    m_termsButton->setAccessibilityIdentifier("amexOptIn.terms");
    m_termsButton->addTarget(this, &RQAmexMROptInViewController::openTerms, platform::ControlEvent::TouchUpInside);
    view()->addSubview(m_termsButton);

    m_enrollButton = RQButton::buttonWithStyle(kAmexOptInEnrollButtonStyle);
    // Measured from the bottom edge: with a view 568 high and a button 45 high, the top is 568 -
    // 20 - 45 = 503. The flexible top margin keeps that gap when the view's height changes.
    m_enrollButton->setFrame({ kAmexOptInSideInset, bounds.height() - kAmexOptInEnrollBottomGap - RQButton::height(),
        width - 2 * kAmexOptInSideInset, RQButton::height() });
    m_enrollButton->setAutoresizingMask(Mask::FlexibleWidth | Mask::FlexibleTopMargin);
    m_enrollButton->setTitle(capitals(RQAmexRewards::text("amex_enroll")), platform::ControlState::Normal);
    m_enrollButton->setAccessibilityIdentifier("amexOptIn.enroll");
    m_enrollButton->addTarget(this, &RQAmexMROptInViewController::enroll, platform::ControlEvent::TouchUpInside);
    view()->addSubview(m_enrollButton);

    // The views added above now lie over the bar where they overlap. Bringing it to the front
    // keeps the skip button visible and open to taps.
    view()->bringSubviewToFront(*bar);
}

// Picks one of three backgrounds. The sign-up context gets the grid image, and the default context
// gets the profile picture with noise, but only when presented modally. In every other case, such
// as a pushed screen, no image view is made and the plain colour set in viewDidLoad shows.
void RQAmexMROptInViewController::buildBackground()
{
    std::shared_ptr<platform::Image> picture;
    bool noise = false;
    if (m_presentationContext == kRQAmexOptInContextAfterSignUp) {
        picture = rq_gridImage();
    } else if (m_presentationContext == kRQAmexOptInContextDefault && wasPresentedModally()) {
        picture = platform::Image::named("bg_profile.png");
        noise = true;
    }
    if (!picture)
        return;
    m_backgroundImageView = platform::ImageView::create(picture);
    m_backgroundImageView->setFrame(view()->bounds());
    m_backgroundImageView->setContentMode(platform::ContentMode::ScaleToFill);
    m_backgroundImageView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    if (noise)
        addNoisePattern(*m_backgroundImageView);
    // Index 0 puts the picture behind everything already in the view, including the title bar.
    view()->insertSubview(m_backgroundImageView, 0);
}

void RQAmexMROptInViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    skipEnrollment();
}

void RQAmexMROptInViewController::openTerms()
{
    platform::Application::shared().openURL(RQAmexRewards::termsURL());
}

void RQAmexMROptInViewController::skipEnrollment()
{
    // The flag is shared with enroll and is never cleared, so a second tap, or a tap on enrol
    // while the skip is under way, sends nothing.
    if (m_choiceSent || !m_paymentProfile)
        return;
    m_choiceSent = true;
    RQPaymentWindowSeam::shared().showLoading("");
    // The answer is not looked at: a lost skip only means the offer may come again later.
    auto ended = [weak = weakAs<RQAmexMROptInViewController>()](const RQDispatchResponse&) {
        RQPaymentWindowSeam::shared().hideLoading();
        if (auto self = weak.lock())
            self->endOffer();
    };
    // The same block serves success and failure, so the offer ends either way. It is passed twice
    // by copy, and each copy holds only a weak pointer to the screen.
    RQAmexRewards::sendUpdate(*m_paymentProfile, RQAmexRewards::kUpdateEnrollment, false, ended, ended);
}

void RQAmexMROptInViewController::enroll()
{
    if (m_choiceSent || !m_paymentProfile)
        return;
    m_choiceSent = true;
    RQPaymentWindowSeam::shared().showLoading(capitals(RQAmexRewards::text("amex_enroll_loading")));
    // The success block owns the card but not the screen. If the screen is gone when the answer
    // comes, the message can still be shown for the card, and only endOffer is left out.
    const auto card = m_paymentProfile;
    auto weak = weakAs<RQAmexMROptInViewController>();
    RQAmexRewards::sendUpdate(*card, RQAmexRewards::kUpdateEnrollment, true,
        [weak, card](const RQDispatchResponse& response) {
            RQPaymentWindowSeam::shared().hideLoading();
            RQAmexRewards::flashEnrollmentAnswer(*card, response.json.get());
            if (auto self = weak.lock())
                self->endOffer();
        },
        [weak](const RQDispatchResponse&) {
            RQPaymentWindowSeam::shared().hideLoading();
            RQAmexRewards::flashEnrollmentFailure();
            if (auto self = weak.lock())
                self->endOffer();
        });
}

// A living delegate takes over the ending completely, and the screen then dismisses nothing
// itself. With no delegate set, or one that has since been destroyed, the presenting screen is
// asked to dismiss, which also removes a navigation container around this screen.
void RQAmexMROptInViewController::endOffer()
{
    auto protector = shared_from_this(); // The delegate or the dismissal may let go of this screen.
    if (auto delegate = m_delegate.lock()) {
        delegate->amexMROptInViewControllerDidCompleteEnrollment(*this);
        return;
    }
    if (auto presenting = presentingViewController())
        presenting->dismissViewControllerAnimated(platform::Animated::Yes);
}

} // namespace rider
