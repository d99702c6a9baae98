/*
 * Builds the content of the surge screen from a vehicle view, a surge and a fare id, and passes
 * presses on its buttons to a delegate. The factory constructs the view and then runs the build
 * step, which stacks subviews downwards from the circle and buttons upwards from the bottom edge,
 * both from the frame it was given. The string update ends the build and can be called again
 * later; it sets localized texts and fits the description above the circle by trying a smaller
 * font. The surge copy and the labels are the state these steps share.
 */
#include "rider/Request/RQSurgePricingView.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "rider/Models/RQExperimentHelper.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Request/RQSurgeRider.h"
#include "rider/Request/RQSurgePricingRatesView.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/TextAdditions.h"
#include "rider/UI/ViewAdditions.h"

#include <cmath>
#include <sstream>

namespace rider {

namespace {

constexpr double surgePricingCircleDiameter = 230;
constexpr unsigned surgePricingNotifyButtonStyle = 1;
constexpr unsigned surgePricingContinueButtonStyle = 3;
// Both phrases are searched for in the localized sentence, and what stands between them is
// coloured. A sentence without them, such as a translation, keeps one colour.
constexpr const char* surgePricingHighlightStart = "Surge it's still";
constexpr const char* surgePricingHighlightEnd = "than a taxi";

bool surgePricingTallScreen()
{
    return platform::Screen::main().bounds().size.height == 568;
}

std::string surgePricingUpper(const std::string& text)
{
    return platform::Locale::current().uppercaseString(text);
}

std::shared_ptr<platform::Label> makeSurgePricingLabel(const platform::Rect& frame)
{
    auto label = platform::Label::create(frame);
    label->setBackgroundColor(platform::Color::clear());
    label->setTextAlignment(platform::TextAlignment::Center);
    return label;
}

// A number as "%@" prints it: no trailing zeros, no locale.
std::string surgePricingNumberText(double value)
{
    // Default stream formatting keeps up to six significant digits, so 2.0 gives "2" and 1.25
    // gives "1.25". The classic locale keeps the decimal point a point whatever the global locale
    // is.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

} // namespace

std::shared_ptr<RQSurgePricingView> RQSurgePricingView::create(const platform::Rect& frame,
    std::shared_ptr<RQVehicleViewRider> vehicleView, std::shared_ptr<RQSurgeRider> surge, std::optional<std::int64_t> fareId)
{
    auto view = std::make_shared<RQSurgePricingView>(Passkey {}, frame, std::move(vehicleView), std::move(surge), fareId);
    view->build();
    return view;
}

// The surge is taken through copy(), and a null one becomes an empty RQSurgeRider, so the other
// methods use m_surge without a null check. The vehicle view is kept as passed and may be null,
// which is why it is tested before it is dereferenced.
RQSurgePricingView::RQSurgePricingView(Passkey, const platform::Rect& frame, std::shared_ptr<RQVehicleViewRider> vehicleView,
    std::shared_ptr<RQSurgeRider> surge, std::optional<std::int64_t> fareId)
    : View(frame)
    , m_surge(surge ? std::static_pointer_cast<RQSurgeRider>(surge->copy()) : std::make_shared<RQSurgeRider>())
    , m_vehicleView(std::move(vehicleView))
    , m_fareId(fareId)
{
}

RQSurgePricingView::~RQSurgePricingView() = default;

void RQSurgePricingView::build()
{
    setAccessibilityIdentifier("surge pricing");
    const double w = frame().size.width;
    const double h = frame().size.height;
    const bool tall = surgePricingTallScreen();
    setBackgroundColor(platform::Color::white(1));
    setContentMode(platform::ContentMode::Redraw);

    m_descriptionLabel = makeSurgePricingLabel({ 22, 0, w - 44, 0 });
    m_descriptionLabel->setTextColor(RQColor::tavoBlack100());
    m_descriptionLabel->setNumberOfLines(0);
    m_descriptionLabel->setLineBreakMode(platform::LineBreakMode::WordWrap);
    addSubview(m_descriptionLabel);

    m_circleView = platform::View::create({ std::round((w - surgePricingCircleDiameter) / 2), tall ? 75.0 : 62.0,
        surgePricingCircleDiameter, surgePricingCircleDiameter });
    m_circleView->setBackgroundColor(RQColor::tavoBlack100());
    m_circleView->layer()->setCornerRadius(surgePricingCircleDiameter / 2);
    m_circleView->setClipsToBounds(true);
    addSubview(m_circleView);

    m_vehicleImageView = platform::ImageView::create();
    m_vehicleImageView->setFrame({ (w - 30) / 2, y(*m_circleView) + 10.0, 30, 10 });
    m_vehicleImageView->setContentMode(platform::ContentMode::ScaleAspectFit);
    alignFrame(*m_vehicleImageView);
    addSubview(m_vehicleImageView);
    if (m_vehicleView) {
        // The callback holds the image view weakly, so a picture arriving after the screen is gone
        // is dropped, and a null image leaves the view as it was. The white tint makes the picture
        // visible on the dark circle.
        m_vehicleView->monoImageWithPreDownloadBlock({},
            [weak = std::weak_ptr<platform::ImageView>(m_vehicleImageView)](const std::shared_ptr<platform::Image>& image) {
                auto view = weak.lock();
                if (view && image)
                    view->setImage(image->withTint(platform::Color::white(1)));
            },
            {});
    }

    const std::string multiplierText = m_surge->multiplierString().value_or("") + "x";
    m_multiplierLabel = makeSurgePricingLabel({ 30, bottom(*m_vehicleImageView) - 6.0, w - 60, 80 });
    m_multiplierLabel->setTextColor(RQColor::tavoAccentBlue100());
    m_multiplierLabel->setFont(RQFont::condensedNews76());
    m_multiplierLabel->setAdjustsFontSizeToFitWidth(true);
    m_multiplierLabel->setText(multiplierText);
    m_multiplierLabel->setAccessibilityLabel(multiplierText + " " + localized("the_normal_fare"));
    // Needs the font and text set above, as the height is measured from them; the description
    // below is placed from the resulting bottom edge, overlapping it by 26.
    sizeHeightToFit(*m_multiplierLabel);
    addSubview(m_multiplierLabel);

    m_multiplierDescriptionLabel = makeSurgePricingLabel({ 20, bottom(*m_multiplierLabel) - 26.0, w - 40, 36 });
    m_multiplierDescriptionLabel->setTextColor(platform::Color::white(1));
    m_multiplierDescriptionLabel->setFont(RQFont::narrowNews10());
    m_multiplierDescriptionLabel->setNumberOfLines(2);
    m_multiplierDescriptionLabel->setLineBreakMode(platform::LineBreakMode::WordWrap);
    // The multiplier's own label already says it.
    m_multiplierDescriptionLabel->setIsAccessibilityElement(false);
    addSubview(m_multiplierDescriptionLabel);

    // Every surge shows its rates here, whatever its flag for the rate cards says.
    m_ratesView = RQSurgePricingRatesView::create({ 56, bottom(*m_multiplierDescriptionLabel) - 3.0, w - 112, 90 });
    m_ratesView->updateForVehicleView(m_vehicleView);
    addSubview(m_ratesView);

    auto icon = platform::ImageView::create(platform::Image::named("surge_icon_white"));
    // A missing image gives a zero size, so the icon ends up with an empty frame instead of a null
    // dereference.
    const auto iconSize = icon->image() ? icon->image()->size() : platform::Size {};
    icon->setFrame({ (w - iconSize.width * 0.9) / 2, bottom(*m_ratesView) + 3.0, iconSize.width * 0.9, iconSize.height * 0.9 });
    alignFrame(*icon);
    addSubview(icon);

    const double expirationMargin = tall ? 16 : 6;
    const double buttonMargin = tall ? 10 : 5;
    m_rateExpirationLabel = makeSurgePricingLabel({ 0, h - 14 - expirationMargin, w, 14 });
    m_rateExpirationLabel->setTextColor(RQColor::tavoBlack60());
    m_rateExpirationLabel->setFont(RQFont::narrowNews10());
    m_rateExpirationLabel->setAutoresizingMask(platform::AutoresizingMask::FlexibleTopMargin);
    addSubview(m_rateExpirationLabel);

    const double buttonHeight = RQButton::height();
    double buttonsTop = y(*m_rateExpirationLabel);
    // Each call places a button above buttonsTop and then moves buttonsTop to that button's top,
    // so the order of calls is the order from the bottom up. With buttonsTop 474, margin 10 and a
    // height of 44, the first lands at 420 and the second at 366.
    auto setUpButton = [&](const std::shared_ptr<RQButton>& button) {
        button->setFrame({ 21, buttonsTop - buttonMargin - buttonHeight, w - 42, buttonHeight });
        button->setAutoresizingMask(platform::AutoresizingMask::FlexibleTopMargin);
        button->setTitleEdgeInsets({ 0, 6, 0, 6 });
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        buttonsTop = y(*button);
        addSubview(button);
    };
    // Set up before Continue so that it takes the lower place. Without drop notifications this
    // button and m_orLabel stay null and Continue moves down into its slot.
    if (m_surge->dropNotificationEnabled()) {
        m_pushNotificationsButton = RQButton::buttonWithStyle(surgePricingNotifyButtonStyle);
        m_pushNotificationsButton->setAccessibilityIdentifier(kNotifyButtonAccessibilityIdentifier);
        setUpButton(m_pushNotificationsButton);
        m_pushNotificationsButton->addTarget(this, &RQSurgePricingView::pushNotificationsButtonPressed,
            platform::ControlEvent::TouchUpInside);
    }
    m_continueButton = RQButton::buttonWithStyle(surgePricingContinueButtonStyle);
    m_continueButton->setAccessibilityIdentifier(kContinueButtonAccessibilityIdentifier);
    setUpButton(m_continueButton);
    m_continueButton->addTarget(this, &RQSurgePricingView::continueButtonPressed, platform::ControlEvent::TouchUpInside);

    if (m_pushNotificationsButton) {
        // The badge sits on the seam between the two buttons, overlapping both.
        const double d = tall ? 24 : 20;
        // If Continue ends at 410 and the lower button starts at 420, the seam is 415 and a badge
        // of 24 spans 403 to 427, covering 7 of each.
        const double seam = (bottom(*m_continueButton) + y(*m_pushNotificationsButton)) / 2;
        auto badge = platform::View::create({ (w - d) / 2, seam - d / 2, d, d });
        badge->setBackgroundColor(platform::Color::white(1));
        badge->layer()->setCornerRadius(d / 2);
        badge->setClipsToBounds(true);
        badge->setAutoresizingMask(platform::AutoresizingMask::FlexibleTopMargin);
        m_orLabel = makeSurgePricingLabel({ 2, (d - 9) / 2, d - 4, 9 });
        m_orLabel->setFont(RQFont::narrowMedium9());
        m_orLabel->setTextColor(platform::Color::black());
        m_orLabel->setAdjustsFontSizeToFitWidth(true);
        m_orLabel->setMinimumScaleFactor(0.6);
        badge->addSubview(m_orLabel);
        addSubview(badge);
    }
    updateStrings();
}

// The old copy is plain text; the new one is attributed text that carries the label's current font
// with it. A caller therefore has to set the font first and call this again after changing it.
void RQSurgePricingView::setDescriptionText()
{
    if (!RQExperimentHelper::useNewSurgeCopy()) {
        m_descriptionLabel->setText(localized("surge_description"));
        return;
    }
    const std::string multiplier = m_surge->multiplier() ? surgePricingNumberText(*m_surge->multiplier()) : "";
    const auto percentage = m_vehicleView ? m_vehicleView->getPercentageSavingsVsTaxiString() : std::nullopt;
    const std::string text = percentage
        ? localized("surge_description_with_percent", { multiplier, *percentage })
        : localized("surge_description_without_percent", { multiplier });
    platform::AttributedString attributed(text, { m_descriptionLabel->font(), RQColor::tavoBlack100() });
    const std::string start = surgePricingHighlightStart;
    const auto from = text.find(start);
    const auto to = text.find(surgePricingHighlightEnd);
    // The end phrase must not begin before the start phrase ends, otherwise the unsigned length
    // would wrap. In "Surge it's still 20% cheaper than a taxi" the start phrase covers 16
    // characters and the end phrase begins at 29, so 13 characters from 16 on are coloured.
    if (from != std::string::npos && to != std::string::npos && to >= from + start.size())
        attributed.updateAttributes(from + start.size(), to - (from + start.size()),
            [](platform::TextAttributes& attributes) { attributes.color = RQColor::tavoAccentBlue100(); });
    m_descriptionLabel->setAttributedText(attributed);
}

void RQSurgePricingView::updateStrings()
{
    const double w = frame().size.width;
    // Font and frame go back to their full size first, because an earlier call may have left the
    // smaller font or a changed frame behind; the fit then begins from the same state each time.
    m_descriptionLabel->setFont(RQFont::newsWithFontSize(13));
    m_descriptionLabel->setFrame({ 22, 0, w - 44, 0 });
    setDescriptionText();
    equalizeMaxNumberOfLines(*m_descriptionLabel, 3, 30);
    setX(*m_descriptionLabel, static_cast<float>((w - width(*m_descriptionLabel)) / 2));
    const float circleTop = y(*m_circleView);
    // Ten points must stay free above the circle: with its top at 75, a text taller than 65 drops
    // from size 13 to 11.
    if (height(*m_descriptionLabel) > circleTop - 10) {
        m_descriptionLabel->setFont(RQFont::newsWithFontSize(11));
        // Plain text follows the label's font, but the attributed text still carries the old one
        // and has to be rebuilt.
        if (RQExperimentHelper::useNewSurgeCopy())
            setDescriptionText();
    }
    setHeight(*m_descriptionLabel, circleTop);
    alignFrame(*m_descriptionLabel);

    m_multiplierDescriptionLabel->setText(surgePricingUpper(localized("the_normal_fare")));
    const char* continueKey = m_surge->forceFareEstimate() ? "surge_button_title_force_fare_estimate"
        : RQExperimentHelper::useNewSurgeCopy()            ? "send_my_tavo"
                                                           : "accept_higher_fare";
    m_continueButton->setTitle(surgePricingUpper(localized(continueKey)));
    if (m_orLabel)
        m_orLabel->setText(surgePricingUpper(localized("or")));
    // A rate offered without an expiry (or with none left to count) holds until the rider leaves,
    // as the surge screen keeps no timer for it: no line counts down to "0 seconds".
    const auto& expiration = m_surge->expirationTime();
    // An expiry of 0.5, a NaN or an infinity hides the line; 1 is the smallest value shown.
    const bool expires = expiration && std::isfinite(*expiration) && *expiration >= 1;
    m_rateExpirationLabel->setHidden(!expires);
    m_rateExpirationLabel->setText(
        expires ? surgePricingUpper(localized("this_rate_expires_in", { m_surge->rateExpirationTimeString() })) : std::string());
    if (m_pushNotificationsButton)
        m_pushNotificationsButton->setTitle(surgePricingUpper(localized("surge_notification_button_title")));
}

// The delegate is held weakly, so a press after it is gone does nothing. The fare id is passed on
// even when it is none.
void RQSurgePricingView::continueButtonPressed(platform::Control&)
{
    if (auto delegate = m_delegate.lock())
        delegate->surgePricingViewDidPressContinue(*this, m_fareId);
}

void RQSurgePricingView::pushNotificationsButtonPressed(platform::Control&)
{
    if (auto delegate = m_delegate.lock())
        delegate->surgePricingViewDidPressPushNotificationsButton(*this, m_fareId);
}

} // namespace rider
