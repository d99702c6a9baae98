/*
 * Adds a picture to the loaded base screen, moves the base's account name label into it and places
 * the base's delete controls under it. All of this happens in viewDidLoad, after the base call,
 * because the label and the delete controls are obtained from the base. The label is moved, not
 * copied, so accountNameLabel() still returns the one on show.
 */
#include "rider/Payment/RQAlipayViewController.h"

#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

namespace rider {

namespace {

constexpr double kAlipayProfilePictureWidth = 300;
constexpr double kAlipayProfilePictureHeight = 117;
constexpr double kAlipayProfilePictureTop = 75;
constexpr double kAlipayProfileNameTop = 68;
constexpr double kAlipayProfileNameInset = 10;
constexpr double kAlipayProfileNameHeight = 20;
constexpr double kAlipayProfileDeleteGap = 10;

} // namespace

std::shared_ptr<RQAlipayViewController> RQAlipayViewController::create(std::shared_ptr<RQPaymentProfile> profile)
{
    return std::make_shared<RQAlipayViewController>(std::move(profile));
}

RQAlipayViewController::~RQAlipayViewController() = default;

void RQAlipayViewController::viewDidLoad()
{
    RQPaymentProfileViewController::viewDidLoad();
    auto& view = *this->view();
    m_alipayImageView = platform::ImageView::create(platform::Image::named("alipay_profile_bg.png"));
    // The left edge is rounded down to a whole number: a view 375 wide gives (375 - 300) / 2 =
    // 37.5, so the picture starts at 37.
    m_alipayImageView->setFrame({ std::floor((view.bounds().width() - kAlipayProfilePictureWidth) / 2), kAlipayProfilePictureTop,
        kAlipayProfilePictureWidth, kAlipayProfilePictureHeight });
    m_alipayImageView->setAccessibilityIdentifier("paymentProfile.alipayPicture");
    view.addSubview(m_alipayImageView);

    auto& name = *accountNameLabel();
    name.removeFromSuperview();
    m_alipayImageView->addSubview(accountNameLabel());
    // From here the label's frame is relative to the picture, no longer to the screen. Its width
    // is 300 - 2 * 10 = 280.
    name.setFrame({ kAlipayProfileNameInset, kAlipayProfileNameTop, kAlipayProfilePictureWidth - 2 * kAlipayProfileNameInset,
        kAlipayProfileNameHeight });
    name.setTextColor(RQColor::alipayBlueColor());
    name.setBackgroundColor(platform::Color::clear());
    name.setTextAlignment(platform::TextAlignment::Center);
    name.setFont(RQFont::narrowMedium15());

    // Above the picture, so that the delete button takes its taps.
    placeDeleteControlsAt(m_alipayImageView->frame().maxY() + kAlipayProfileDeleteGap);
    view.bringSubviewToFront(*deleteButton());
    view.bringSubviewToFront(*deleteInfoLabel());
}

} // namespace rider
