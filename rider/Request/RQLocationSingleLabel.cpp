/*
 * Builds the row's labels and fade, reduces a location to two optional texts, swaps them in with a
 * two-stage fade and strokes the lines. create() makes the object and then its subviews, which
 * must exist before updateLocation() is called. updateLocation() keeps the chosen texts in members
 * and, when they need refreshing, hands over to showTexts(), which reads those members to place
 * and fill the labels. The line colour and the lowest-row flag take a separate path: they are
 * stored, a redraw is requested, and draw() reads them.
 */
#include "rider/Request/RQLocationSingleLabel.h"

#include "rider/Models/RQAddress.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Label.h"

#include <chrono>
#include <cmath>

namespace rider {

namespace {

constexpr double kLocationLabelTextLeft = 44;
// The smallest share of its font size a label may shrink to: 13-point text can go down to 9
// points.
constexpr double kLocationLabelMinimumScale = 9.0 / 13.0;
constexpr double kLocationLabelFadeWidth = 35;
constexpr auto kLocationLabelFadeDuration = std::chrono::milliseconds(200);
// The lines are placed for 13-point text; a little more height keeps descenders from being cut.
constexpr double kLocationLabelLineHeight = 16;

// Treats an empty string as a missing one, so the fallback text and the one- or two-line placement
// depend only on whether an optional holds a value.
std::optional<std::string> locationLabelNonEmpty(const std::optional<std::string>& text)
{
    return text && !text->empty() ? text : std::nullopt;
}

} // namespace

std::shared_ptr<RQLocationSingleLabel> RQLocationSingleLabel::create(const platform::Rect& frame, int type)
{
    auto label = std::make_shared<RQLocationSingleLabel>(Passkey(), frame, type);
    // Runs after construction because the labels and the fade are separate objects that
    // updateLocation() and showTexts() dereference without a null check.
    label->buildParts();
    return label;
}

RQLocationSingleLabel::RQLocationSingleLabel(Passkey, const platform::Rect& frame, int type)
    : m_labelType(type)
{
    setFrame(frame);
    setBackgroundColor(platform::Color::white());
}

RQLocationSingleLabel::~RQLocationSingleLabel() = default;

void RQLocationSingleLabel::buildParts()
{
    const double width = frame().width();
    const auto localization = RQSharedLocalizationRider();
    m_containerView = platform::View::create({ kLocationLabelTextLeft, 0, width - kLocationLabelTextLeft - 40, frame().height() });
    m_containerView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    // The container stands for the whole row to accessibility: its label tells pickup from
    // destination, its value is filled in by showTexts(), and both text labels are left out so
    // that they are not read separately.
    m_containerView->setIsAccessibilityElement(true);
    m_containerView->setAccessibilityLabel(
        localization->localizationForStringKey(m_labelType == kTypePickup ? "pickup_location" : "dropoff_location_title"));
    addSubview(m_containerView);

    // The text starts 48 points from the row's left edge (44 for the container plus the label's
    // own 4) and stops 12 short of the right edge. A 320-point row gives 260 points, from 48 to
    // 308.
    const double textWidth = width - 48 - 12;
    m_nicknameLabel = platform::Label::create({ 4, 11, textWidth, kLocationLabelLineHeight });
    m_nicknameLabel->setFont(RQFont::narrowMedium13());
    m_nicknameLabel->setTextColor(RQColor::tavoBlack60());
    m_nicknameLabel->setBackgroundColor(platform::Color::clear());
    m_nicknameLabel->setMinimumScaleFactor(kLocationLabelMinimumScale);
    m_nicknameLabel->setAdjustsFontSizeToFitWidth(true);
    m_nicknameLabel->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    m_nicknameLabel->setIsAccessibilityElement(false);
    m_containerView->addSubview(m_nicknameLabel);

    m_addressLabel = platform::Label::create({ 4, 0, textWidth, kLocationLabelLineHeight });
    m_addressLabel->setFont(RQFont::narrowNews13());
    m_addressLabel->setTextColor(RQColor::tavoBlack60());
    m_addressLabel->setBackgroundColor(platform::Color::clear());
    m_addressLabel->setMinimumScaleFactor(kLocationLabelMinimumScale);
    m_addressLabel->setAdjustsFontSizeToFitWidth(true);
    // Clips instead of adding an ellipsis, since the gradient marks the cut end of an address.
    m_addressLabel->setLineBreakMode(platform::LineBreakMode::Clip);
    m_addressLabel->setIsAccessibilityElement(false);
    m_containerView->addSubview(m_addressLabel);

    // A white fade over the right end of an address that runs past the line.
    m_addressTextFadeLayer = platform::GradientLayer::create();
    m_addressTextFadeLayer->setFrame({ 0, 0, kLocationLabelFadeWidth, kLocationLabelLineHeight });
    m_addressTextFadeLayer->setOpacity(0);
    m_addressTextFadeLayer->setBackgroundColor(platform::Color::clear());
    // The ramp starts from white at zero alpha, so only the opacity changes along it. With the
    // stops below, the 35-point fade goes from transparent to solid over its first 14 points and
    // hides the last 21 completely.
    m_addressTextFadeLayer->setColors({ platform::Color::white().withAlpha(0), platform::Color::white(), platform::Color::white() });
    m_addressTextFadeLayer->setLocations({ 0, 0.4, 1 });
    m_addressTextFadeLayer->setStartPoint({ 0, 0.5 });
    m_addressTextFadeLayer->setEndPoint({ 1, 0.5 });
    m_addressLabel->layer()->addSublayer(m_addressTextFadeLayer);
}

void RQLocationSingleLabel::setLineRed(double v)
{
    m_lineRed = v;
    setNeedsDisplay();
}

void RQLocationSingleLabel::setLineGreen(double v)
{
    m_lineGreen = v;
    setNeedsDisplay();
}

void RQLocationSingleLabel::setLineBlue(double v)
{
    m_lineBlue = v;
    setNeedsDisplay();
}

void RQLocationSingleLabel::setLineColor(double red, double green, double blue)
{
    setLineRed(red);
    setLineGreen(green);
    setLineBlue(blue);
}

// Picks the texts and refreshes the labels only if needed. A null location is accepted and leaves
// both texts to the fallback.
void RQLocationSingleLabel::updateLocation(const std::shared_ptr<RQLocation>& location, bool isLowestField, bool animated)
{
    // Holds a copy, and replaces it even when the texts turn out unchanged and the labels are left
    // alone.
    m_location = location ? std::static_pointer_cast<RQLocation>(location->copy()) : nullptr;
    m_isLowestButton = isLowestField;

    std::optional<std::string> nickname = location ? locationLabelNonEmpty(location->nickname()) : std::nullopt;
    std::optional<std::string> address;
    if (location && location->address())
        address = locationLabelNonEmpty(location->address()->shortFormatted());
    // The fallback is used only when both texts are missing; a nickname alone stays alone and is
    // centred by showTexts().
    if (!nickname && !address) {
        const auto localization = RQSharedLocalizationRider();
        if (m_labelType == kTypePickup)
            address = localization->localizationForStringKey("pin_location");
        else
            address = localization->localizationForStringKey(location && location->isMyLocation() ? "my_location" : "dropoff_location_title");
    }
    // The separator depends on whether this is the lowest label.
    setNeedsDisplay();

    // A missing address is never taken as unchanged, so a label without one always refreshes.
    if (nickname == m_nicknameString && address && address == m_addressString)
        return;
    m_nicknameString = std::move(nickname);
    m_addressString = std::move(address);
    // The first call gets this far whatever its texts are, because the stored address starts out
    // missing and so cannot match.
    if (!m_hasUpdated) {
        m_hasUpdated = true;
        animated = false;
    }
    showTexts(animated);
}

// Fades the old texts out, then changes text and position while they are invisible, then fades the
// new ones in. The completion reads the member strings when it runs, so if another update arrives
// during the fade-out, the latest texts are shown.
void RQLocationSingleLabel::showTexts(bool animated)
{
    auto weak = std::weak_ptr<RQLocationSingleLabel>(std::static_pointer_cast<RQLocationSingleLabel>(shared_from_this()));
    rider::animate(animated, kLocationLabelFadeDuration, [this] {
        m_nicknameLabel->setAlpha(0);
        m_addressLabel->setAlpha(0);
        m_addressTextFadeLayer->setOpacity(0);
    }, [weak, animated](bool) {
        // The weak pointer lets the row be destroyed during the fade-out; the completion then does
        // nothing.
        auto self = weak.lock();
        if (!self)
            return;
        auto& nicknameLabel = *self->m_nicknameLabel;
        auto& addressLabel = *self->m_addressLabel;
        if (self->m_nicknameString) {
            nicknameLabel.setText(*self->m_nicknameString);
            if (self->m_addressString) {
                rider::setY(nicknameLabel, 11);
                rider::setY(addressLabel, 26);
            } else {
                // A single line is centred in the 48-point row: 17.5 plus half of 13-point text is
                // 24. The same offset serves an address without a nickname below.
                rider::setY(nicknameLabel, 17.5);
                rider::setY(addressLabel, 17.5);
            }
        } else {
            nicknameLabel.setText("");
            rider::setY(nicknameLabel, 11);
            rider::setY(addressLabel, 17.5);
        }
        rider::alignFrame(nicknameLabel);
        rider::alignFrame(addressLabel);
        // Must be set before the measurement below, which reads the text back from the label.
        addressLabel.setText(self->m_addressString.value_or(""));
        self->m_containerView->setAccessibilityValue(
            (self->m_nicknameString ? *self->m_nicknameString + ", " : std::string()) + self->m_addressString.value_or(""));

        // Measured at the smallest size the label may shrink to: only an address that does not
        // fit even then is cut, and only then does its end fade out.
        const platform::Font smallest = RQFont::narrowNewsWithFontSize(addressLabel.font().size() * kLocationLabelMinimumScale);
        const double needed = platform::TextLayout::measure(addressLabel.text(), smallest).width;
        const bool overflows = needed > rider::width(addressLabel);
        rider::animate(animated, kLocationLabelFadeDuration, [self, overflows] {
            self->m_nicknameLabel->setAlpha(1);
            self->m_addressLabel->setAlpha(1);
            auto& fade = *self->m_addressTextFadeLayer;
            if (overflows) {
                const platform::Rect f = fade.frame();
                // Moves the fade to the label's right end: for a 260-point label it covers 225 to
                // 260.
                fade.setFrame({ rider::width(*self->m_addressLabel) - kLocationLabelFadeWidth, f.y(), f.width(), f.height() });
                fade.setOpacity(1);
            } else {
                fade.setOpacity(0);
            }
        });
    });
}

// The vertical lines take their length from the fixed height(), while the separator follows the
// bounds, so the two meet at the bottom only when the row is 48 points tall.
void RQLocationSingleLabel::draw(platform::Context& context, const platform::Rect& rect)
{
    platform::View::draw(context, rect);
    const double h = height();
    const double w = bounds().width();
    auto verticalLine = [&](double x, const platform::Color& color, double lineWidth) {
        platform::Path line;
        line.moveTo({ x, 0 });
        line.lineTo({ x, h });
        platform::StrokeStyle style;
        style.width = lineWidth;
        context.stroke(line, color, style);
    };
    // The pale line covers 25.5 to 27.5 and is drawn first; the route line then covers 26.5 to
    // 27.5, leaving one pale point showing on its left.
    verticalLine(26.5, platform::Color::rgb(0.9019608, 0.9764706, 0.9215686, 0.25), 2);
    verticalLine(27, platform::Color::rgb(m_lineRed, m_lineGreen, m_lineBlue), 1);

    // Half a point above the bottom edge, so the one-point stroke fills exactly the last point of
    // the row, 47 to 48 in a 48-point one.
    const double bottomY = bounds().height() - 0.5;
    platform::Path separator;
    // Rows above the lowest start their separator at 25, just left of the route line, and draw it
    // in a lighter grey.
    separator.moveTo({ m_isLowestButton ? 0.0 : 25.0, bottomY });
    separator.lineTo({ w, bottomY });
    platform::StrokeStyle style;
    style.width = 1;
    context.stroke(separator, platform::Color::white(m_isLowestButton ? 0.8 : 0.8784314), style);
}

} // namespace rider
