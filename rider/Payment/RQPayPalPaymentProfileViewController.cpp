/*
 * Rearranges the base detail screen around a PayPal picture once the view loads. The base's
 * account name label is moved into the picture, and the delete controls are placed below it and
 * raised to the front.
 */
#include "rider/Payment/RQPayPalPaymentProfileViewController.h"

#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace rider {

namespace {

constexpr double kPayPalProfilePictureWidth = 300;
constexpr double kPayPalProfilePictureHeight = 117;
constexpr double kPayPalProfilePictureTop = 75;
constexpr double kPayPalProfileNameTop = 65;

} // namespace

std::shared_ptr<RQPayPalPaymentProfileViewController> RQPayPalPaymentProfileViewController::create(
    std::shared_ptr<RQPaymentProfile> profile)
{
    return std::make_shared<RQPayPalPaymentProfileViewController>(std::move(profile));
}

RQPayPalPaymentProfileViewController::~RQPayPalPaymentProfileViewController() = default;

void RQPayPalPaymentProfileViewController::viewDidLoad()
{
    // Has to run first: the name label and delete controls used below come from the base.
    RQPaymentProfileViewController::viewDidLoad();
    auto& view = *this->view();
    m_payPalImageView = platform::ImageView::create(platform::Image::named("paypal_profile_bg.png"));
    // Centres the picture by the width at load time: a 320-point view gives (320 - 300) / 2 = 10.
    m_payPalImageView->setFrame({ (view.bounds().width() - kPayPalProfilePictureWidth) / 2, kPayPalProfilePictureTop,
        kPayPalProfilePictureWidth, kPayPalProfilePictureHeight });
    m_payPalImageView->setAccessibilityIdentifier("paymentProfile.payPalPicture");
    view.addSubview(m_payPalImageView);

    auto& name = *accountNameLabel();
    name.removeFromSuperview();
    m_payPalImageView->addSubview(accountNameLabel());
    // These are now the picture's coordinates: 65 down inside it is 140 in the view, and the width
    // is 300 - 20 = 280.
    name.setFrame({ 10, kPayPalProfileNameTop, kPayPalProfilePictureWidth - 20, 20 });
    name.setTextColor(RQColor::payPalBlueColor());
    name.setBackgroundColor(platform::Color::clear());
    name.setTextAlignment(platform::TextAlignment::Center);
    name.setFont(RQFont::narrowMedium15());

    // The picture ends at 75 + 117 = 192, so the controls start at 202.
    placeDeleteControlsAt(m_payPalImageView->frame().maxY() + 10);
    view.bringSubviewToFront(*deleteButton());
    view.bringSubviewToFront(*deleteInfoLabel());
}

} // namespace rider
