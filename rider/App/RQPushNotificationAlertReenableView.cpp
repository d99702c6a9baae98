/*
 * Builds a fixed walkthrough: create() makes the view and build() fills it once from a table of
 * picture names and text keys. Rows are stacked at multiples of kRowHeight in a container whose
 * height is known only after the loop, from the last picture's bottom edge. The description is
 * placed last although it shows on top, since it is centred in the space left above the container.
 * Sizes are read once from the frame and the main screen, and nothing here lays the view out again
 * later.
 */
#include "rider/App/RQPushNotificationAlertReenableView.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/TextAdditions.h"

#include <array>
#include <string>

namespace rider {

namespace {

struct WalkthroughStep {
    const char* picture;
    const char* text;
};

// Row order is display order: the index gives both the printed number (index + 1) and the row's
// top. The length comes from kStepCount, so with fewer entries than that the remaining rows would
// hold null strings.
constexpr std::array<WalkthroughStep, RQPushNotificationAlertReenableView::kStepCount> kWalkthroughSteps { {
    { "push_notifications_walkthrough_settings", "push_notifications_walkthrough_settings" },
    { "push_notifications_walkthrough_notificationcenter", "push_notifications_walkthrough_notificationcenter" },
    { "Icon-72", "push_notifications_walkthrough_tavo" },
    { "push_notifications_walkthrough_alert", "push_notifications_walkthrough_alert" },
    { "push_notifications_walkthrough_lockscreen", "push_notifications_walkthrough_lockscreen" },
} };

constexpr double kWalkthroughPictureSide = 35;
constexpr double kWalkthroughPictureTop = 15;
// Zero-based index of the row that shows "Icon-72"; it must move along with that entry, or another
// picture gets the rounded corners.
constexpr std::size_t kApplicationIconRow = 2;

} // namespace

std::shared_ptr<RQPushNotificationAlertReenableView> RQPushNotificationAlertReenableView::create(const platform::Rect& frame)
{
    // The constructor leaves the view empty, so one made without create() has no subviews, and its
    // labels and container are null.
    auto view = std::make_shared<RQPushNotificationAlertReenableView>(frame);
    view->build();
    return view;
}

RQPushNotificationAlertReenableView::RQPushNotificationAlertReenableView(const platform::Rect& frame)
    : View(frame)
{
}

void RQPushNotificationAlertReenableView::build()
{
    const double width = bounds().width();
    const auto localization = RQSharedLocalizationRider();
    setBackgroundColor(platform::Color::white());
    setAccessibilityIdentifier("pushNotifications.walkthrough");

    // Whatever is chosen here is also the height of the gap that the description is centred in at
    // the end.
    const double containerTop = platform::Screen::main().size().height == 568 ? 113 : 80;
    m_container = platform::View::create({ 0, containerTop, width, 0 });
    // One physical pixel in points: at a scale of 2 this is 0.5, and the first row's line then
    // runs from 64.5 to 65.
    const double hairline = 1 / platform::Screen::main().scale();
    double pictureBottom = 0;
    for (std::size_t index = 0; index < kWalkthroughSteps.size(); ++index) {
        const double rowTop = static_cast<double>(index) * kRowHeight;
        auto number = platform::Label::create();
        number->setFont(RQFont::narrowNews14());
        number->setTextColor(RQColor::tavoBlack100());
        number->setText(std::to_string(index + 1));
        number->sizeToFit();
        const auto numberSize = number->frame().size;
        // Centres the number in its row: if it is 17 high, the second row's number starts at 65 +
        // (65 - 17) / 2 = 89.
        number->setFrame({ 22, rowTop + (kRowHeight - numberSize.height) / 2, numberSize.width, numberSize.height });
        m_container->addSubview(number);

        auto picture = platform::ImageView::create(platform::Image::named(kWalkthroughSteps[index].picture));
        picture->setFrame({ 40, rowTop + kWalkthroughPictureTop, kWalkthroughPictureSide, kWalkthroughPictureSide });
        if (index == kApplicationIconRow) {
            picture->layer()->setCornerRadius(5.5);
            picture->setClipsToBounds(true);
        }
        m_container->addSubview(picture);
        pictureBottom = picture->frame().maxY();

        auto text = platform::Label::create();
        text->setFont(RQFont::news13());
        text->setTextColor(RQColor::tavoBlack100());
        text->setAdjustsFontSizeToFitWidth(true);
        text->setMinimumScaleFactor(0.6);
        text->setText(localization->localizationForStringKey(kWalkthroughSteps[index].text));
        // Takes the number's top and height, so the two share one band although their fonts
        // differ. On a 320-point width the text gets 210 points and shrinks, down to 0.6 of its
        // size, when it needs more.
        text->setFrame({ 85, number->frame().origin.y, width - 85 - 25, numberSize.height });
        m_container->addSubview(text);
        m_stepLabels.push_back(text);

        if (index + 1 < kWalkthroughSteps.size()) {
            auto line = platform::View::create({ 20, rowTop + kRowHeight - hairline, width - 40, hairline });
            line->setBackgroundColor(RQColor::tavoGrey80());
            m_container->addSubview(line);
        }
    }
    // The last picture ends at 4 * 65 + 15 + 35 = 310, so the container becomes 325 high, exactly
    // five rows.
    m_container->setFrame({ 0, containerTop, width, pictureBottom + 15 });
    addSubview(m_container);

    m_descriptionLabel = platform::Label::create();
    m_descriptionLabel->setFont(RQFont::book12());
    m_descriptionLabel->setTextColor(RQColor::tavoBlack100());
    m_descriptionLabel->setTextAlignment(platform::TextAlignment::Center);
    m_descriptionLabel->setNumberOfLines(3);
    m_descriptionLabel->setText(localization->localizationForStringKey("push_notifications_walkthrough_description"));
    m_descriptionLabel->setFrame({ 20, 0, width - 40, 0 });
    m_descriptionLabel->sizeToFit();
    // Fitting can change the width too, so the full width is put back and only the measured height
    // is kept before the lines are evened out.
    m_descriptionLabel->setFrame({ 20, 0, width - 40, m_descriptionLabel->frame().height() });
    equalizeMaxNumberOfLines(*m_descriptionLabel, 3, 10);
    auto frame = m_descriptionLabel->frame();
    // Has to follow the evening out, which can change the size used here. With containerTop 80 and
    // a text 36 high, the top is (80 - 36) / 2 = 22.
    frame.origin = { (width - frame.width()) / 2, (containerTop - frame.height()) / 2 };
    m_descriptionLabel->setFrame(frame);
    addSubview(m_descriptionLabel);
}

} // namespace rider
