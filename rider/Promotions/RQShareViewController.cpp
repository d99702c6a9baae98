/*
 * Builds the share screen and supplies the message texts and the network dispatch that the other
 * invitation screens also use. viewDidLoad() lays everything out by hand from the view's size:
 * first the picture and description, then the row of channel buttons near the bottom, and last the
 * position of the description block between the title bar and that row. A button tap goes to
 * itemPressed(), which hands networks to RQShareInvitationOnNetwork() and sends text messages and
 * e-mail itself. All of them read the shared rider at the time of the tap, whereas the description
 * on screen keeps the values it was loaded with.
 */
#include "rider/Promotions/RQShareViewController.h"

#include "rider/Models/Location/RQRegions.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextLayer.h"

#include <algorithm>

namespace rider {

namespace {

// Pictures and texts for one channel button. The caption can be as short as "share", so
// accessibilityKey supplies a separate spoken name such as "share_facebook". Item values index the
// table directly, so its order must follow the enum.
struct ShareItemLook {
    const char* picture;
    const char* pressedPicture;
    const char* captionKey;
    const char* accessibilityKey;
    const char* identifier;
};

// By item code.
constexpr ShareItemLook kShareItemLooks[] = {
    { "share_btn_facebook.png", "share_down_btn_facebook.png", "share", "share_facebook", "share.facebook" },
    { "share_btn_tweet.png", "share_down_btn_tweet.png", "tweet", "share_twitter", "share.twitter" },
    { "share_btn_sms.png", "share_down_btn_sms.png", "text", "text", "share.text" },
    { "share_btn_email.png", "share_down_btn_email.png", "email", "email", "share.email" },
    { "share_btn_tencent_weibo.png", "share_down_btn_tencent_weibo.png", "tencent_weibo", "tencent_weibo", "share.tencentWeibo" },
    { "share_btn_sina_weibo.png", "share_down_btn_sina_weibo.png", "sina_weibo", "sina_weibo", "share.sinaWeibo" },
};

// Gives three strings in every case, in the order code, promotion, URL. Callers index the result
// without checking its size, so both returns must keep that length and order.
std::vector<std::string> shareArguments()
{
    const auto rider = RQSharedRider();
    if (!rider)
        return { "", "", "" };
    return { rider->referralCode().value_or(""), rider->promotion().value_or(""), rider->referralURL().value_or("") };
}

} // namespace

std::string RQShareMessageForKey(const std::string& key)
{
    return localized(key, shareArguments());
}

std::string RQShareEmailSubject()
{
    // The subject has a single argument, the promotion, which sits at index 1 of the shared
    // arguments.
    return localized("share_subject_email", { shareArguments()[1] });
}

std::string RQShareReferralURL()
{
    return shareArguments()[2];
}

void RQShareInvitationOnNetwork(RQShareController& controller, RQShareController::ServiceType network)
{
    using Service = RQShareController::ServiceType;
    // Facebook is given only the referral link; the other three get a localized message of their
    // own. A value without a case here shares nothing.
    switch (network) {
    case Service::Facebook:
        controller.shareOnFacebookWithUrl(RQShareReferralURL(), RQShareReason::Native);
        break;
    case Service::Twitter:
        controller.sendTweetWithMessage(RQShareMessageForKey("share_msg_twitter"), std::nullopt, RQShareReason::Native);
        break;
    case Service::SinaWeibo:
        controller.shareOnSinaWeiboWithMessage(RQShareMessageForKey("share_msg_sina_weibo"), std::nullopt, RQShareReason::Native);
        break;
    case Service::TencentWeibo:
        controller.shareOnTencentWeiboWithMessage(RQShareMessageForKey("share_msg_tencent_weibo"), std::nullopt, RQShareReason::Native);
        break;
    }
}

// Both links need a shared pointer to the finished screen, so they cannot be made in the
// constructor. The delegate link is weak, as the screen already owns the share controller.
std::shared_ptr<RQShareViewController> RQShareViewController::create()
{
    auto screen = std::make_shared<RQShareViewController>();
    screen->m_shareController->setDelegate(std::weak_ptr<RQShareControllerDelegate>(screen));
    screen->m_shareController->setPresentingViewController(screen);
    return screen;
}

RQShareViewController::RQShareViewController()
    : m_shareController(RQShareController::create())
{
}

RQShareViewController::~RQShareViewController()
{
    // The copy view is missing if viewDidLoad() never ran. It can outlive the screen through
    // copyPromoView(), so its delegate is cleared.
    if (m_copyPromoView)
        m_copyPromoView->setDelegate({});
}

std::vector<RQShareViewController::Item> RQShareViewController::sharingItems()
{
    // Location and available services must both agree before the Weibo pair appears. Either way
    // four channels come back, so the button width in viewDidLoad() is never divided by zero. The
    // choice is made when the view loads and does not follow later location changes.
    if (RQLocationIsInChina(RQUserLocation::sharedInstance()->location()) && RQShareController::isChinaSocialNetworkAvailable())
        return { TencentWeibo, SinaWeibo, Text, Email };
    return { Facebook, Twitter, Text, Email };
}

void RQShareViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    auto& view = *this->view();
    const double width = view.bounds().width();
    const double height = view.bounds().height();
    view.setBackgroundColor(platform::Color::white());

    auto& bar = *titleBar();
    bar.setDelegate(std::dynamic_pointer_cast<RQTitleBarDelegate>(shared_from_this()));
    bar.setBackgroundSchema(1);
    bar.setShowTavoLogo(false, false);
    bar.setTitle(localizedCapitals("share"), false);
    bar.setLeftButtonVisible(true);
    if (auto left = bar.leftButton()) {
        left->setTitle(localizedCapitals("back"));
        left->setAccessibilityIdentifier("share.back");
    }

    auto content = platform::View::create();
    // The height stays 0 until the picture and description are placed, and is set further down.
    content->setFrame({ 0, 0, width, 0 });
    view.addSubview(content);

    auto picture = platform::ImageView::create(platform::Image::named("share_intl.png"));
    // A picture that fails to load counts as size zero instead of being dereferenced.
    const auto pictureSize = picture->image() ? picture->image()->size() : platform::Size();
    picture->setFrame({ (width - pictureSize.width) / 2, 0, pictureSize.width, pictureSize.height });
    alignFrame(*picture);
    content->addSubview(picture);

    // The headline lies over the picture, centred on its height: a picture 120 high puts the
    // 30-point label at y 45.
    m_giveGetLabel = platform::Label::create({ 15, (pictureSize.height - 30) / 2, width - 30, 30 });
    m_giveGetLabel->setText(localizedCapitals("share_tavo"));
    m_giveGetLabel->setTextColor(RQColor::tavoAccentBlue100());
    m_giveGetLabel->setShadowColor(platform::Color::white());
    m_giveGetLabel->setShadowOffset({ 0, 1 });
    m_giveGetLabel->setFont(RQFont::ultraItalic30());
    m_giveGetLabel->setBackgroundColor(platform::Color::clear());
    m_giveGetLabel->setTextAlignment(platform::TextAlignment::Center);
    m_giveGetLabel->setAdjustsFontSizeToFitWidth(true);
    m_giveGetLabel->setAccessibilityIdentifier("share.headline");
    content->addSubview(m_giveGetLabel);

    // The description, with the rider's code in bold where it first appears.
    const auto arguments = shareArguments();
    const auto description = localized("share_description", { arguments[0], arguments[1] });
    const platform::TextAttributes regular { RQFont::book12(), RQColor::tavoBlack60() };
    platform::AttributedString text(description, regular);
    // The code is looked up in the finished sentence because each translation may place it
    // elsewhere. An empty code is skipped, since find() would report a match at position 0.
    if (const auto& code = arguments[0]; !code.empty()) {
        if (const auto at = description.find(code); at != std::string::npos)
            text.setAttributes(at, code.size(), { RQFont::news12(), RQColor::tavoBlack60() });
    }
    const platform::Rect descriptionFrame { 16, picture->frame().maxY() + 22, width - 32, 74 };
    m_descriptionLayer = platform::TextLayer::create();
    m_descriptionLayer->setFrame(descriptionFrame);
    m_descriptionLayer->setBackgroundColor(platform::Color::clear());
    m_descriptionLayer->setWrapped(true);
    m_descriptionLayer->setAlignment(platform::TextAlignment::Center);
    m_descriptionLayer->setAttributedString(text);
    content->layer()->addSublayer(m_descriptionLayer);

    // The copy view has the same frame as the text layer and lies above it, so a touch on the
    // description reaches this view. The layer only draws, so the view also carries the full
    // sentence as its accessibility label.
    m_copyPromoView = RQShareCopyPromoView::create(descriptionFrame);
    m_copyPromoView->setDelegate(std::dynamic_pointer_cast<RQShareCopyPromoViewDelegate>(shared_from_this()));
    m_copyPromoView->setIsAccessibilityElement(true);
    m_copyPromoView->setAccessibilityLabel(description);
    m_copyPromoView->setAccessibilityIdentifier("share.copyPromo");
    content->addSubview(m_copyPromoView);
    // The block ends with the description: a picture 120 high gives 120 + 22 + 74 = 216.
    content->setFrame({ 0, 0, width, m_copyPromoView->frame().maxY() });

    m_buttonContainer = platform::View::create();
    m_buttonContainer->setFrame({ 0, 0, width, 0 });
    // The flexible top margin keeps the row at its distance from the bottom edge when the view
    // changes height.
    m_buttonContainer->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleTopMargin);
    view.addSubview(m_buttonContainer);
    const auto items = sharingItems();
    // Leaves 28 points free on each side. On a view 320 wide, four buttons get (320 - 56) / 4 = 66
    // each and start at 28, 94, 160 and 226, the last ending at 292.
    const double buttonWidth = (width - 56) / static_cast<double>(items.size());
    double containerHeight = 0;
    std::vector<std::shared_ptr<RQButton>> buttons;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& look = kShareItemLooks[items[i]];
        const double x = 28 + static_cast<double>(i) * buttonWidth;
        auto button = RQButton::buttonWithStyle(14);
        button->setImage(platform::Image::named(look.picture), platform::ControlState::Normal);
        button->setImage(platform::Image::named(look.pressedPicture), platform::ControlState::Highlighted);
        button->setAccessibilityLabel(localized(look.accessibilityKey));
        button->setAccessibilityIdentifier(look.identifier);
        button->setAutoresizingMask(platform::AutoresizingMask::FlexibleBottomMargin);
        // The item is captured by value, as the loop variable and the items list are gone by the
        // time of a tap.
        button->addTarget(this, [item = items[i]](RQShareViewController& self, platform::Control&) { self.itemPressed(item); },
            platform::ControlEvent::TouchUpInside);
        // A first frame, only as high as the picture; the loop below stretches it once the tallest
        // caption is known.
        button->setFrame({ x, 0, buttonWidth, 26 });
        m_buttonContainer->addSubview(button);
        buttons.push_back(button);

        auto caption = platform::Label::create();
        caption->setBackgroundColor(platform::Color::clear());
        caption->setTextAlignment(platform::TextAlignment::Center);
        caption->setTextColor(RQColor::tavoBlack60());
        caption->setFont(RQFont::narrowNews12());
        caption->setNumberOfLines(0);
        caption->setLineBreakMode(platform::LineBreakMode::WordWrap);
        // The button already speaks for the channel, so its caption is kept out of accessibility
        // to avoid a second element for it.
        caption->setIsAccessibilityElement(false);
        caption->setTag(static_cast<int>(i));
        caption->setAutoresizingMask(platform::AutoresizingMask::FlexibleBottomMargin);
        caption->setText(localizedCapitals(look.captionKey));
        // A caption may run 10 points past its button on both sides, so a 66-point button allows
        // 86 points of text. The large height limit lets longer words wrap, and the result is the
        // height they need.
        const double captionHeight = caption->sizeThatFits({ buttonWidth + 20, 1000 }).height;
        caption->setFrame({ x - 10, 30, buttonWidth + 20, captionHeight });
        m_buttonContainer->addSubview(caption);
        // The tallest caption decides the height of the whole row: captions start at y 30, so one
        // 28 high makes the row 58.
        containerHeight = std::max(containerHeight, caption->frame().maxY());
    }
    // The picture sits in the button's top 26 points; the button reaches down over its caption,
    // so a tap on the words counts too, without leaving the row it sits in.
    for (const auto& button : buttons) {
        auto frame = button->frame();
        button->setFrame({ frame.minX(), 0, frame.width(), containerHeight });
        // The bottom inset takes up all but the top 26 points; in a row 58 high it is 32.
        button->setImageEdgeInsets({ 0, 0, containerHeight - 26, 0 });
        // A larger picture shrinks into those 26 points rather than run into its caption.
        button->imageView()->setContentMode(platform::ContentMode::ScaleAspectFit);
    }
    // Keeps the row's top at least 106 points above the bottom edge and its end at least 50. In a
    // view 568 high, a row of 44 starts at min(462, 474) = 462, while a row of 58 starts at
    // min(462, 460) = 460. Rows taller than 56 are the ones that move up.
    const double containerY = std::min(height - 106, height - containerHeight - 50);
    m_buttonContainer->setFrame({ 0, containerY, width, containerHeight });

    const double titleBarBottom = titleBar()->frame().maxY();
    // Centres the block between the title bar and the buttons. With the bar ending at 64, the row
    // at 460 and a block of 216, it starts at 64 + (460 - 216 - 64) / 2 = 154. A block too tall
    // for the gap moves up behind the bar, but no higher than the top of the view.
    const double contentY = std::max(0.0, titleBarBottom + (containerY - content->frame().height() - titleBarBottom) / 2);
    content->setFrame({ 0, contentY, width, content->frame().height() });
}

void RQShareViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

void RQShareViewController::shareCopyPromoViewSelected(RQShareCopyPromoView&)
{
    // Copies the rider's current code alone, not the sentence around it. Without a code the
    // pasteboard keeps what it had.
    const auto rider = RQSharedRider();
    const auto code = rider ? rider->referralCode() : std::nullopt;
    if (code && !code->empty())
        platform::Pasteboard::general().setString(*code);
}

void RQShareViewController::itemPressed(Item item)
{
    // viewDidLoad() creates the copy view before the buttons, so it exists by the time one can be
    // tapped. It gives up first responder before any sharing starts.
    m_copyPromoView->resignFirstResponder();
    // Item and ServiceType are separate numberings, so networks are translated by name and never
    // by casting the value.
    switch (item) {
    case Facebook:
        RQShareInvitationOnNetwork(*m_shareController, RQShareController::ServiceType::Facebook);
        break;
    case Twitter:
        RQShareInvitationOnNetwork(*m_shareController, RQShareController::ServiceType::Twitter);
        break;
    case SinaWeibo:
        RQShareInvitationOnNetwork(*m_shareController, RQShareController::ServiceType::SinaWeibo);
        break;
    case TencentWeibo:
        RQShareInvitationOnNetwork(*m_shareController, RQShareController::ServiceType::TencentWeibo);
        break;
    case Text:
        m_shareController->sendTextWithMessage(RQShareMessageForKey("share_msg_sms"), RQShareReason::Native, false, true);
        break;
    case Email:
        m_shareController->sendEmailWithSubject(RQShareEmailSubject(), RQShareMessageForKey("share_msg_email"), RQShareReason::Native);
        break;
    }
}

} // namespace rider
