/*
 * Builds the screen once at load, on top of what the base class has set up: a header 200 points
 * wide with the picture and the account name, and a prompt centred below it. Parts are measured
 * before they are placed, because the header's left edge depends on the measured name and picture,
 * and the prompt's top on the header's top and the picture's height. All positions come from the
 * view's width at load time. Each appearance then takes the title bar's right button away again,
 * after the base has run.
 */
#include "rider/Payment/RQDelegatePaymentProfileViewController.h"

#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/TextAdditions.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rider {

namespace {

constexpr double kDelegateProfileHeaderWidth = 200;
constexpr double kDelegateProfileHeaderHeight = 32;
constexpr double kDelegateProfileHeaderGap = 20;
constexpr double kDelegateProfilePictureGap = 8;
// A fixed offset, not derived from the image: it centres a picture 19 points high in the 32-point
// header, (32 - 19) / 2 = 6.5, so an image of another height needs another value.
constexpr double kDelegateProfilePictureTop = 6.5;
constexpr double kDelegateProfilePromptWidth = 280;
constexpr double kDelegateProfilePromptGap = 16;

} // namespace

std::shared_ptr<RQDelegatePaymentProfileViewController> RQDelegatePaymentProfileViewController::create(
    std::shared_ptr<RQPaymentProfile> profile)
{
    return std::make_shared<RQDelegatePaymentProfileViewController>(std::move(profile));
}

RQDelegatePaymentProfileViewController::~RQDelegatePaymentProfileViewController() = default;

void RQDelegatePaymentProfileViewController::viewDidLoad()
{
    RQPaymentProfileViewController::viewDidLoad();
    auto& view = *this->view();
    const double viewWidth = view.bounds().width();
    // The name goes into the header built below, so the base's own label would show it twice.
    accountNameLabel()->setHidden(true);

    // Without a profile or an account name the text is empty; the header is still built and shows
    // the picture alone.
    const std::string name = paymentProfile() ? paymentProfile()->accountName().value_or("") : "";
    m_delegatePictureView = platform::ImageView::create(platform::Image::named("credit_card_small_delegate.png"));
    m_delegatePictureView->sizeToFit();
    const double pictureWidth = m_delegatePictureView->frame().width();
    const double pictureHeight = m_delegatePictureView->frame().height();
    // What the fixed header leaves for the name: with a picture 24 points wide, 200 - 24 - 8 =
    // 168.
    const double nameRoom = kDelegateProfileHeaderWidth - pictureWidth - kDelegateProfilePictureGap;

    m_organisationNameLabel = platform::Label::create();
    m_organisationNameLabel->setFont(RQFont::narrowMedium15());
    m_organisationNameLabel->setText(name);
    // The unlimited width gives the name's natural length, which serves only to centre the header;
    // the label itself gets all of nameRoom. With a view 320 wide and a picture 24 wide, a name of
    // 100 puts the header at (320 - 100 - 24 - 8) / 2 = 94, while a name of 300 counts as 168, is
    // truncated, and puts it at 60.
    const double nameWidth = m_organisationNameLabel->sizeThatFits({ std::numeric_limits<double>::max(), kDelegateProfileHeaderHeight }).width;
    m_organisationNameLabel->setFrame({ pictureWidth + kDelegateProfilePictureGap, 0, nameRoom, kDelegateProfileHeaderHeight });
    m_organisationNameLabel->setNumberOfLines(1);
    m_organisationNameLabel->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    m_organisationNameLabel->setTextAlignment(platform::TextAlignment::Left);
    m_organisationNameLabel->setTextColor(RQColor::tavoBlack100());
    m_organisationNameLabel->setBackgroundColor(platform::Color::clear());
    m_organisationNameLabel->setAccessibilityIdentifier("paymentProfile.organisationName");

    // Picture and name are centred together, however long the name.
    const double headerX = (viewWidth - std::min(nameWidth, nameRoom) - pictureWidth - kDelegateProfilePictureGap) / 2;
    const double headerTop = titleBar()->frame().maxY() + kDelegateProfileHeaderGap;
    m_organisationHeader = platform::View::create();
    m_organisationHeader->setFrame({ headerX, headerTop, kDelegateProfileHeaderWidth, kDelegateProfileHeaderHeight });
    m_delegatePictureView->setFrame({ 0, kDelegateProfilePictureTop, pictureWidth, pictureHeight });
    m_organisationHeader->addSubview(m_delegatePictureView);
    m_organisationHeader->addSubview(m_organisationNameLabel);
    view.addSubview(m_organisationHeader);

    m_promptLabel = platform::Label::create();
    m_promptLabel->setNumberOfLines(0);
    m_promptLabel->setTextAlignment(platform::TextAlignment::Center);
    m_promptLabel->setTextColor(RQColor::tavoBlack60());
    m_promptLabel->setFont(RQFont::book12());
    m_promptLabel->setBackgroundColor(platform::Color::clear());
    m_promptLabel->setText(localized("delegate_payment_contact_administrator"));
    m_promptLabel->setAccessibilityIdentifier("paymentProfile.delegatePrompt");
    const double promptHeight = m_promptLabel->sizeThatFits({ kDelegateProfilePromptWidth, std::numeric_limits<double>::max() }).height;
    m_promptLabel->setFrame({ (viewWidth - kDelegateProfilePromptWidth) / 2, headerTop + pictureHeight + kDelegateProfilePromptGap,
        kDelegateProfilePromptWidth, promptHeight });
    // The line count comes from the measured height: 45 points of text at a line height of 15
    // gives 3. It is at least 1, even for an empty prompt.
    const auto lines = static_cast<unsigned>(std::max(1.0, std::floor(promptHeight / RQFont::book12().lineHeight())));
    equalizeMaxNumberOfLines(*m_promptLabel, lines, 5);
    // The frame is read back and centred again, as equalizing the lines may have left it with
    // another width.
    auto frame = m_promptLabel->frame();
    frame.origin.x = (viewWidth - frame.width()) / 2;
    m_promptLabel->setFrame(frame);
    view.addSubview(m_promptLabel);
}

void RQDelegatePaymentProfileViewController::viewWillAppear(bool animated)
{
    RQPaymentProfileViewController::viewWillAppear(animated);
    // No edit mode: the edit button stays away whatever the base's look put on it.
    titleBar()->setRightButtonVisible(false);
}

} // namespace rider
