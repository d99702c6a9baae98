/*
 * Lays out the explanation from top to bottom in one pass, each element placed from the frame of
 * the one before it, so the order of the steps in build() matters. The constructor first decides
 * between normal and compact metrics, and build() reads that choice for positions and fonts. Two
 * free functions measure and fit the description texts before the elements below them are placed.
 * A tap on the continue button queues the permission request on the main queue and then tells the
 * delegate, which may close the host screen.
 */
#include "rider/App/RQPushNotificationView.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/App/RQApplicationRider.h"
#include "rider/App/RQPushNotifications.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Networking/RQLogs.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/TextAdditions.h"

#include <cmath>
#include <limits>

namespace rider {

namespace {

// The normal values, and the compact ones of a screen of another height.
struct ExplanationMetrics {
    double pictureSide;
    double pictureOverlap;     // The picture's top lies this far above the subtitle's bottom.
    platform::Point namePosition; // From the picture's top left corner.
    double contentOverlap;     // The example's text starts this far above the name's bottom.
    double contentWidth;
    double descriptionOverlap; // The description's top lies this far above the picture's bottom.
    double buttonGap;
};

// The picture's side and the offsets measured within it belong together: changing the side alone
// would move the example texts off their place in the picture.
constexpr ExplanationMetrics kExplanationNormal { 300, 27, { 70, 116 }, 1, 190, 28, 32 };
constexpr ExplanationMetrics kExplanationCompact { 270, 38, { 60, 105 }, 2, 173, 40, 18 };

std::string explanationText(const std::string& key)
{
    return RQSharedLocalizationRider()->localizationForStringKey(key);
}

std::string explanationTitle(const std::string& key)
{
    return platform::Locale::current().uppercaseString(explanationText(key));
}

// The name the desktop shows on the program's notifications.
std::string explanationApplicationName()
{
    // A missing resource, a missing key or a value that is not a string all end in an empty name,
    // so the example notification simply shows no name.
    auto info = platform::parseJson(platform::Bundle::main().readResource("Info", "json").value_or(""));
    const platform::Json* name = info ? platform::jsonFind(*info, "CFBundleDisplayName") : nullptr;
    return name && name->is_string() ? name->get<std::string>() : std::string();
}

std::shared_ptr<platform::Label> makeExplanationLabel(const platform::Font& font, const platform::Color& color)
{
    auto label = platform::Label::create();
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

// Compares exact heights, so any height not listed counts as compact, a taller one as well: 480
// and 812 both give true.
bool explanationScreenIsCompact()
{
    const double height = platform::Screen::main().size().height;
    return height != 568 && height != 667 && height != 736;
}

// Snaps to whole physical pixels so that edges are drawn sharp: at a scale of 2, 10.3 becomes
// round(20.6) / 2 = 10.5. A scale of zero or less falls back to whole points.
double alignedToExplanationPixels(double value)
{
    const double scale = platform::Screen::main().scale();
    return scale > 0 ? std::round(value * scale) / scale : std::round(value);
}

} // namespace

unsigned RQPushNotificationLineCount(platform::Label& label)
{
    // The line limit is lifted only for the measurement and put back afterwards, so the caller's
    // label keeps its setting.
    const int kept = label.numberOfLines();
    label.setNumberOfLines(0);
    const auto full = label.sizeThatFits({ label.bounds().width(), std::numeric_limits<double>::max() });
    label.setNumberOfLines(kept);
    const double lineHeight = label.font().lineHeight();
    // Rounding absorbs small differences between the measured height and a multiple of the line
    // height: 50 / 16.8 = 2.98 counts as 3 lines. A font without a line height gives 0, which
    // never exceeds a caller's limit.
    return lineHeight > 0 ? static_cast<unsigned>(std::lround(full.height / lineHeight)) : 0;
}

void RQPushNotificationFitText(platform::Label& label, unsigned maxLines, double containerWidth)
{
    // Origin and width are taken before anything changes the label; the caller must already have
    // set the width, while the height it passes in does not matter.
    const auto origin = label.frame().origin;
    const double width = label.bounds().width();
    if (RQPushNotificationLineCount(label) > maxLines) {
        // Too long: the limit makes the label truncate, and the full width and the original left
        // edge are kept, so this case is not centred again.
        label.setNumberOfLines(static_cast<int>(maxLines));
        const auto size = label.sizeThatFits({ width, std::numeric_limits<double>::max() });
        label.setFrame({ origin, { width, size.height } });
    } else {
        label.setNumberOfLines(0);
        equalizeMaxNumberOfLines(label, maxLines, 10);
        auto frame = label.frame();
        // The frame may have become narrower while its left edge stayed, so it is centred anew:
        // 260 wide in a 320 container gives 30.
        frame.origin.x = (containerWidth - frame.size.width) / 2;
        label.setFrame(frame);
    }
    auto frame = label.frame();
    // The height is rounded up, not to the nearest pixel, so that the last line is not clipped: at
    // a scale of 2, 33.1 becomes ceil(66.2) / 2 = 33.5.
    label.setFrame({ alignedToExplanationPixels(frame.origin.x), alignedToExplanationPixels(frame.origin.y), alignedToExplanationPixels(frame.size.width),
        std::ceil(frame.size.height * platform::Screen::main().scale()) / platform::Screen::main().scale() });
}

std::shared_ptr<RQPushNotificationView> RQPushNotificationView::create(const platform::Rect& frame, bool isNewUser)
{
    auto view = std::make_shared<RQPushNotificationView>(frame, isNewUser);
    view->build();
    return view;
}

// Compactness is decided once, here, from the main screen and not from the frame; build() relies
// on it being set.
RQPushNotificationView::RQPushNotificationView(const platform::Rect& frame, bool isNewUser)
    : View(frame)
    , m_isNewUser(isNewUser)
    , m_compact(explanationScreenIsCompact())
{
}

void RQPushNotificationView::build()
{
    const ExplanationMetrics& m = m_compact ? kExplanationCompact : kExplanationNormal;
    const double width = bounds().width();
    setBackgroundColor(platform::Color::patternImage(platform::Image::named("cloth_pattern")));

    m_subtitleLabel = makeExplanationLabel(RQFont::narrowNews12(), RQColor::tavoAccentBlue100());
    m_subtitleLabel->setText(explanationTitle("push_notifications_sub_title_new_user"));
    m_subtitleLabel->setAdjustsFontSizeToFitWidth(true);
    m_subtitleLabel->setMinimumScaleFactor(0.7);
    m_subtitleLabel->setTextAlignment(platform::TextAlignment::Center);
    const double subtitleTop = platform::Screen::main().size().height == 568 ? 34 : 18;
    m_subtitleLabel->setFrame({ 20, subtitleTop, width - 40, 22 });

    m_screenshotView = platform::ImageView::create(platform::Image::named("push_notifications_screenshot"));
    // The picture slides up under the subtitle. At a screen height of 568 the subtitle ends at 34
    // + 22 = 56, so the picture starts at 56 - 27 = 29; on a compact screen it starts at 18 + 22 -
    // 38 = 2.
    const double pictureTop = m_subtitleLabel->frame().maxY() - m.pictureOverlap;
    m_screenshotView->setFrame({ (width - m.pictureSide) / 2, pictureTop, m.pictureSide, m.pictureSide });
    // The picture's top is clear: the subtitle shows over it.
    addSubview(m_screenshotView);
    // Added after the picture, because later subviews are drawn above earlier ones.
    addSubview(m_subtitleLabel);

    // The example notification, written over the picture.
    const auto pictureOrigin = m_screenshotView->frame().origin;
    m_appNameLabel = makeExplanationLabel(m_compact ? RQFont::helveticaNeueMedium9() : RQFont::helveticaNeueMedium10(),
        platform::Color::white());
    m_appNameLabel->setText(explanationApplicationName());
    m_appNameLabel->sizeToFit();
    // Offsets count from the picture, not from the view: at 320 by 568 points the picture's corner
    // is (10, 29) and the name lands at (80, 145).
    m_appNameLabel->setFrame({ { pictureOrigin.x + m.namePosition.x, pictureOrigin.y + m.namePosition.y },
        m_appNameLabel->frame().size });
    addSubview(m_appNameLabel);

    m_timeLabel = makeExplanationLabel(m_compact ? RQFont::helveticaNeue7() : RQFont::helveticaNeue8(), RQColor::tavoBlack40());
    m_timeLabel->setText(explanationText("push_notifications_example_time"));
    m_timeLabel->sizeToFit();
    // Follows the measured right edge of the name, so the name has to be sized first and a longer
    // one pushes the time further right.
    m_timeLabel->setFrame({ { m_appNameLabel->frame().maxX() + 7, m_appNameLabel->frame().origin.y + 2 },
        m_timeLabel->frame().size });
    addSubview(m_timeLabel);

    m_contentLabel = makeExplanationLabel(m_compact ? RQFont::helveticaNeue8andahalf() : RQFont::helveticaNeue9(),
        platform::Color::white());
    m_contentLabel->setNumberOfLines(2);
    m_contentLabel->setText(RQSharedLocalizationRider()->localizationForStringKey(
        "push_notifications_example_content", std::vector<std::string> { explanationText("first_name_example") }));
    // Left-aligned with the name and lifted slightly into its box, to sit close below it as in a
    // real notification.
    m_contentLabel->setFrame({ m_appNameLabel->frame().origin.x, m_appNameLabel->frame().maxY() - m.contentOverlap,
        m.contentWidth, 24 });
    addSubview(m_contentLabel);

    m_descriptionLabel = makeExplanationLabel(RQFont::narrowNews14(), platform::Color::white());
    m_descriptionLabel->setText(explanationText(m_isNewUser ? "push_notifications_description_new_user" : "push_notifications_description"));
    m_descriptionLabel->setTextAlignment(platform::TextAlignment::Center);
    m_descriptionLabel->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    // The height of 0 is a placeholder that the fitting below replaces. The top lies inside the
    // picture: one that ends at 329 puts the text at 329 - 28 = 301.
    m_descriptionLabel->setFrame({ 10, m_screenshotView->frame().maxY() - m.descriptionOverlap, width - 20, 0 });
    RQPushNotificationFitText(*m_descriptionLabel, 3, width);
    addSubview(m_descriptionLabel);

    m_subDescriptionLabel = makeExplanationLabel(RQFont::narrowNews11(), RQColor::tavoBlack40());
    m_subDescriptionLabel->setText(
        explanationText(m_isNewUser ? "push_notifications_sub_description_new_user" : "push_notifications_sub_description"));
    m_subDescriptionLabel->setTextAlignment(platform::TextAlignment::Center);
    m_subDescriptionLabel->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    // Reads the description's fitted bottom edge, so this must come after the fitting above; a
    // description with fewer lines moves this text and the button up.
    m_subDescriptionLabel->setFrame({ 10, m_descriptionLabel->frame().maxY() + 17, width - 20, 0 });
    RQPushNotificationFitText(*m_subDescriptionLabel, 2, width);
    addSubview(m_subDescriptionLabel);

    m_continueButton = RQButton::buttonWithStyle(3);
    m_continueButton->setTitle(explanationTitle("continue"));
    m_continueButton->setAccessibilityIdentifier("pushNotifications.continue");
    m_continueButton->setFrame({ 20, m_subDescriptionLabel->frame().maxY() + m.buttonGap, width - 40, 40 });
    m_continueButton->addTarget(
        this, &RQPushNotificationView::continueButtonTouchUpInside, platform::ControlEvent::TouchUpInside);
    addSubview(m_continueButton);
}

void RQPushNotificationView::continueButtonTouchUpInside()
{
    // Only queues the work, so the delegate call below still runs before the question appears. It
    // comes first because the delegate may release this view.
    registerForPushNotifications();
    auto protector = shared_from_this(); // The delegate may close the screen that holds us.
    if (auto delegate = m_delegate.lock())
        delegate->pushNotificationViewDidComplete(*this);
}

void RQPushNotificationView::registerForPushNotifications()
{
    // Queued, so that the host screen has started closing when the question comes.
    platform::dispatchAsyncMain([] {
        RQPushNotifications::sharedInstance()->setPushRegistrationPending(true);
        RQLogs::logString("Prompting user for push");
        RQSharedAnalyticsRider()->trackPushPermissionAlert();
        RQApplicationRider::registerUserNotificationSettings(platform::kRemoteNotificationTypeBadge
            | platform::kRemoteNotificationTypeSound | platform::kRemoteNotificationTypeAlert);
    });
}

} // namespace rider
