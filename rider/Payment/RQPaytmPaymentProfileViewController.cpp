/*
 * Turns the general payment profile screen into a Paytm wallet's detail screen. The base class
 * loads first; this class then adds a logo, a caption and an add-money button, and moves the
 * base's account name label and delete controls in among them. The parts are stacked from the top,
 * each placed by the frame of the one above, so their order in viewDidLoad matters. The button
 * pushes a top-up screen with this screen as its delegate, and either of its callbacks takes it
 * off the stack again.
 */
#include "rider/Payment/RQPaytmPaymentProfileViewController.h"

#include "rider/Analytics/RQControlAnalytics.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQLineBoundedLabel.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace rider {

namespace {

constexpr double kPaytmProfileLogoTop = 30;
constexpr double kPaytmProfileGap = 20;
constexpr double kPaytmProfileSide = 10;
constexpr double kPaytmProfileDeleteGap = 10;
constexpr unsigned kPaytmProfileAddMoneyButtonStyle = 3;

} // namespace

std::shared_ptr<RQPaytmPaymentProfileViewController> RQPaytmPaymentProfileViewController::create(
    std::shared_ptr<RQPaymentProfile> profile)
{
    return std::make_shared<RQPaytmPaymentProfileViewController>(std::move(profile));
}

RQPaytmPaymentProfileViewController::~RQPaytmPaymentProfileViewController() = default;

std::optional<std::string> RQPaytmPaymentProfileViewController::analyticsImpressionEventName() const
{
    // Worked out at each call from the delete button's current state: a missing or hidden button
    // gives the plain event name.
    return deleteButton() && !deleteButton()->isHidden() ? "edit_wallet_options" : "edit_wallet";
}

void RQPaytmPaymentProfileViewController::viewDidLoad()
{
    // Has to come first: the label and delete controls used further down belong to the base class.
    RQPaymentProfileViewController::viewDidLoad();
    auto& view = *this->view();
    view.setBackgroundColor(RQColor::whiteColor());
    const double width = view.bounds().width();

    auto logo = platform::Image::named("paytm_logo.png");
    // If the image can't be loaded the size is zero; the logo then takes no room and the caption
    // moves up, 20 points below the logo's top.
    const auto logoSize = logo ? logo->size() : platform::Size {};
    m_logoImageView = platform::ImageView::create(logo);
    // Centred across the view: a logo 120 wide in a view 320 wide starts at x 100.
    m_logoImageView->setFrame({ (width - logoSize.width) / 2, RQTitleBar::height() + kPaytmProfileLogoTop,
        logoSize.width, logoSize.height });
    m_logoImageView->setAccessibilityIdentifier("paymentProfile.paytmLogo");
    view.addSubview(m_logoImageView);

    // Made with height 0. Its frame is read for the number's position only after the text has been
    // set.
    m_captionLabel = RQLineBoundedLabel::create({ kPaytmProfileSide,
        m_logoImageView->frame().maxY() + kPaytmProfileGap, width - 2 * kPaytmProfileSide, 0 });
    m_captionLabel->setTextColor(RQColor::blackColor());
    m_captionLabel->setShadowColor(RQColor::clearColor());
    m_captionLabel->setLineAlpha(0.8F);
    m_captionLabel->setText(localizedCapitals("associated_number"));
    view.addSubview(m_captionLabel);

    // The wallet belongs to the rider's mobile number, whatever the profile's own account name.
    auto& number = *accountNameLabel();
    // Replaces the text in the base's label; a rider without a mobile number gets an empty line.
    number.setText(RQSharedRider()->mobile().value_or(""));
    // Only the origin and width change. The height the base class gave the label is kept, and the
    // button is placed below it.
    auto numberFrame = number.frame();
    numberFrame.origin = { kPaytmProfileSide, m_captionLabel->frame().maxY() + kPaytmProfileGap };
    numberFrame.size.width = width - 2 * kPaytmProfileSide;
    number.setFrame(numberFrame);

    m_addMoneyButton = RQButton::buttonWithStyle(kPaytmProfileAddMoneyButtonStyle);
    m_addMoneyButton->setTitle(localized("add_money"), platform::ControlState::Normal);
    m_addMoneyButton->setFrame({ kPaytmProfileSide, numberFrame.maxY() + kPaytmProfileGap,
        width - 2 * kPaytmProfileSide, RQButton::height() });
    m_addMoneyButton->setAccessibilityIdentifier("paymentProfile.addMoney");
    // The handler is given the screen as `self` and captures nothing.
    m_addMoneyButton->addTarget(
        this,
        [](RQPaytmPaymentProfileViewController& self, platform::Control&) { self.addMoneyButtonPressed(); },
        platform::ControlEvent::TouchUpInside);
    RQRegisterEventNameForControlEvents(
        *m_addMoneyButton, "edit_wallet_add_money", platform::ControlEvent::TouchUpInside);
    view.addSubview(m_addMoneyButton);

    // Comes last because it needs the button's final frame; the delete controls start 10 points
    // below it.
    placeDeleteControlsAt(m_addMoneyButton->frame().maxY() + kPaytmProfileDeleteGap);
    // The delete controls are raised above the views this method has added, so that none of them
    // covers the controls.
    view.bringSubviewToFront(*deleteButton());
    view.bringSubviewToFront(*deleteInfoLabel());
}

void RQPaytmPaymentProfileViewController::addMoneyButtonPressed()
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    // The top-up works on this screen's own profile. Its delegate is passed as a weak reference,
    // so the pushed screen does not keep this one alive.
    auto topUp = RQAddMoneyViewController::create(paymentProfile());
    topUp->setDelegate(weakAs<RQPaytmPaymentProfileViewController>());
    navigation->pushViewController(topUp, platform::Animated::Yes);
}

void RQPaytmPaymentProfileViewController::popAddMoneyScreen(RQAddMoneyViewController& topUp)
{
    auto navigation = navigationController();
    // Pops only while the top-up is still the top screen. If the rider has already gone back, an
    // unchecked pop would remove this screen, or whichever one is on top, instead.
    if (navigation && navigation->topViewController().get() == &topUp)
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

void RQPaytmPaymentProfileViewController::addMoneyViewControllerDidCloseWithViewController(
    RQAddMoneyViewController& topUp)
{
    popAddMoneyScreen(topUp);
}

// The result flag and the error are ignored here: a finished attempt closes the top-up screen just
// as a cancelled one does.
void RQPaytmPaymentProfileViewController::addMoneyViewControllerDidFinishAdding(
    RQAddMoneyViewController& topUp, bool, const platform::Error*)
{
    popAddMoneyScreen(topUp);
}

} // namespace rider
