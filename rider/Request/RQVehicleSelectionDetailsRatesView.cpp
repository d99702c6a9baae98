/*
 * Shows one vehicle product's prices on a card: an optional surge header, a row with ETA, minimum
 * fare and capacity, and below it either the rates or a fare message with a link button. build()
 * creates the views once, and later updates only change their text, frames and alpha.
 * updateForVehicleView() stores the product, then runs fadeOut(), setTexts(), layOut(), fadeIn()
 * and finishUpdate() in that order, either at once or chained through animations. The stages share
 * m_parts and m_vehicleView, and fadeOut(), setTexts(), layOut() and fadeIn() each derive what to
 * show again through rateTextsOf(). The order matters because layOut() measures the texts that
 * setTexts() wrote, and fadeIn() adds the header to the heights that layOut() left.
 */
#include "rider/Request/RQVehicleSelectionDetailsRatesView.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"
#include "rider/Models/RQExperimentHelper.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQSurge.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Request/RQFareRate.h"
#include "rider/Models/StringAdditions.h"
#include "rider/Request/RQVehicleViewGroup.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/TextAdditions.h"
#include "rider/UI/ViewAdditions.h"

#include <cmath>

namespace rider {

namespace {

constexpr double kCornerRadius = 4;
// Row heights are nominal: lineTall may make a label taller than its row, so code that places
// these labels centres them with centredOnRow instead of using the row's top directly.
constexpr double kRateLabelHeight = 12;
constexpr double kThresholdHeight = 16;
constexpr double kAndOrHeight = 8;
// A starting height only; setTexts() fits the label to its wrapped text.
constexpr double kSurgeLabelHeight = 20;
constexpr double kSeparatorHeight = 9;
constexpr double kRatesCardURLButtonHeight = 24;
constexpr unsigned kFareDetailsButtonStyle = 11;
// Kept in upper case because setTexts() searches for it in copy that has already been uppercased.
constexpr const char* kNewSurgeCopyHighlight = "YOUR RIDE WILL STILL BE";

// The thickness of one device pixel in points, used for hairlines: at a screen scale of 2 this is
// 0.5.
double pixel()
{
    return 1.0 / platform::Screen::main().scale();
}

std::string upper(std::string_view text)
{
    return platform::Locale::current().uppercaseString(text);
}

// Missing and empty count alike here, so an empty price hides its part of the card just as an
// absent one does.
bool present(const std::optional<std::string>& text)
{
    return text && !text->empty();
}

// A label draws only inside its bounds: one shorter than its font's line (a 12-point row in a
// 13-point face) cuts the tops and tails of its glyphs, the "$" first. A label with a height is
// made at least a whole line tall, centred on the row it was given.
platform::Rect lineTall(platform::Rect frame, const platform::Font& font)
{
    const double line = std::ceil(font.lineHeight());
    // A zero height is left alone, since such a label gets its height later from a fitting call.
    // For a line of 14, a 12-point row at y 15 becomes a frame at y 14 that is 14 tall, with the
    // same centre.
    if (frame.height() > 0 && frame.height() < line) {
        frame.origin.y -= (line - frame.height()) * 0.5;
        frame.size.height = line;
    }
    return frame;
}

// The top of a label centred on a row of `rowHeight` points whose top is `rowTop`.
double centredOnRow(const platform::Label& label, double rowTop, double rowHeight)
{
    // A label taller than the row gets a negative offset and sticks out equally on both sides: a
    // 14-point label on a 12-point row at 40 starts at 39.
    return rowTop + (rowHeight - height(label)) * 0.5;
}

// The frame passes through lineTall, so the label's real height and y may differ from those asked
// for; read them back from the label when placing something next to it.
std::shared_ptr<platform::Label> makeLabel(
    const platform::Rect& frame, const platform::Font& font, const platform::Color& color, bool centred = false)
{
    auto label = platform::Label::create(lineTall(frame, font));
    label->setBackgroundColor(platform::Color::clear());
    label->setFont(font);
    label->setTextColor(color);
    if (centred)
        label->setTextAlignment(platform::TextAlignment::Center);
    return label;
}

// Rounded up to a whole point, so that aligning the frame to pixels never cuts the text short.
double textWidth(const platform::Label& label)
{
    return std::ceil(platform::TextLayout::measure(label.text(), label.font()).width);
}

// A strip as wide as `width` holding a hairline broken behind a centred "+".
std::shared_ptr<platform::View> makePlusSeparator(double width, const platform::Color& background)
{
    // The hairline is inset by 20 points at both ends, and its flexible width keeps that inset if
    // the strip is resized.
    auto separator = platform::View::create({ 0, 0, width, kSeparatorHeight });
    separator->setBackgroundColor(platform::Color::clear());
    separator->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    auto line = platform::View::create({ 20, 4, width - 40, pixel() });
    line->setBackgroundColor(RQColor::tavoGrey80());
    line->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    separator->addSubview(line);
    // Taller than the strip and centred on the line, so that the glyph is never cut.
    auto plus = makeLabel({ (width - 45) * 0.5, -4, 45, 17 }, RQFont::narrowNewsWithFontSize(14),
        RQColor::tavoBlack60(), true);
    plus->setText("+");
    // The label is added after the line and filled with the card's colour, and this is what breaks
    // the hairline behind the "+". The colour passed in must therefore match the surface under the
    // strip, or a 45-point box shows.
    plus->setBackgroundColor(background);
    plus->setAutoresizingMask(platform::AutoresizingMask::FlexibleLeftMargin | platform::AutoresizingMask::FlexibleRightMargin);
    separator->addSubview(plus);
    // Starts hidden; fadeIn() shows a separator only when there are parts on both sides of it to
    // join.
    separator->setAlpha(0);
    return separator;
}

// Value and caption side by side, centred together in [left, left + span) and on the rate row
// whose top is `y`.
void centrePair(platform::Label& value, platform::Label& caption, double left, double span, double y)
{
    // The value is measured here because its text changes with the product, while the caption must
    // already have its final width. With left 0, span 150, a value 30 wide and a caption 40 wide,
    // x is 40 and the caption starts at 70.
    const double valueWidth = textWidth(value);
    const double captionWidth = width(caption);
    const double x = left + (span - valueWidth - captionWidth) * 0.5;
    value.setFrame({ x, centredOnRow(value, y, kRateLabelHeight), valueWidth, height(value) });
    caption.setFrame({ x + valueWidth, centredOnRow(caption, y, kRateLabelHeight), captionWidth, height(caption) });
    alignFrame(value);
    alignFrame(caption);
}

} // namespace

// Construction takes two steps, and the object must be owned by a shared_ptr because
// updateForVehicleView() calls shared_from_this(). Until build() has run, the views in m_parts do
// not exist.
std::shared_ptr<RQVehicleSelectionDetailsRatesView> RQVehicleSelectionDetailsRatesView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQVehicleSelectionDetailsRatesView>(Passkey {}, frame);
    view->build();
    return view;
}

RQVehicleSelectionDetailsRatesView::RQVehicleSelectionDetailsRatesView(Passkey, const platform::Rect& frame)
    : View(frame)
{
}

RQVehicleSelectionDetailsRatesView::~RQVehicleSelectionDetailsRatesView() = default;

// Used when a product brings no address of its own, both for the button's title and for the tap.
const char* RQVehicleSelectionDetailsRatesView::defaultFareDetailsURLString()
{
    return "https://www.tavo.com/cities";
}

void RQVehicleSelectionDetailsRatesView::build()
{
    auto& p = m_parts;
    const double w = kCardWidth;
    setAccessibilityIdentifier("vehicle rate card");

    // The shadow has a view of its own because m_ratesView clips to its bounds for the rounded
    // corners, and clipping would cut its shadow off as well. Wherever the card's frame changes,
    // this view has to be given the same frame.
    p.containerShadowView = platform::View::create();
    p.containerShadowView->setBackgroundColor(platform::Color::white(1));
    p.containerShadowView->layer()->setCornerRadius(5);
    p.containerShadowView->layer()->setShadowColor(platform::Color::black());
    p.containerShadowView->layer()->setShadowOffset({ 0, 4 });
    p.containerShadowView->layer()->setShadowOpacity(0.4);
    p.containerShadowView->layer()->setShadowRadius(6);
    addSubview(p.containerShadowView);

    // Centred across the view with no height yet; the first layOut() gives it one.
    m_ratesView = platform::View::create({ (width(*this) - w) * 0.5, 0, w, 0 });
    m_ratesView->setBackgroundColor(platform::Color::clear());
    m_ratesView->setClipsToBounds(true);
    m_ratesView->layer()->setCornerRadius(kCornerRadius);
    addSubview(m_ratesView);

    // The surge header.
    p.surgeView = platform::View::create({ 0, 0, w, kSurgeHeaderHeight });
    p.surgeView->setBackgroundColor(RQColor::tavoBlack100());
    auto grid = platform::View::create({ 0, 0, w, 120 });
    if (auto tile = platform::Image::named("generic_grid"))
        grid->setBackgroundColor(platform::Color::patternImage(tile));
    p.surgeView->addSubview(grid);
    // The outline is an 8-point-high rounded rectangle, but this view clips it to 3 points, so
    // just the top edge and the start of the corners show as a highlight, without a line along the
    // bottom.
    auto topEdge = platform::View::create({ 0, 0, w, 3 });
    topEdge->setClipsToBounds(true);
    auto edge = platform::ShapeLayer::create();
    edge->setFrame({ 0, 0, w, 3 });
    edge->setPath(platform::Path::roundedRect({ 0, 0, w, 8 }, kCornerRadius));
    edge->setLineWidth(pixel());
    edge->setStrokeColor(platform::Color::white(1, 0.2));
    edge->setFillColor(platform::Color::clear());
    topEdge->layer()->addSublayer(edge);
    p.surgeView->addSubview(topEdge);
    const auto blackIcon = platform::Image::named("surge_icon_black");
    // The white icon's frame takes its size from the black one, with 15 by 15 as the fallback when
    // that image cannot be loaded. The x of 0 is provisional: layOut() centres the icon together
    // with the multiplier.
    const auto iconSize = blackIcon ? blackIcon->size() : platform::Size { 15, 15 };
    p.surgeIconImageView = platform::ImageView::create(platform::Image::named("surge_icon_white"));
    p.surgeIconImageView->setFrame({ 0, 25, iconSize.width, iconSize.height });
    p.surgeView->addSubview(p.surgeIconImageView);
    p.surgeMultiplierLabel = makeLabel({ 0, 16, w, 30 }, RQFont::bookWithFontSize(30), RQColor::tavoAccentBlue100());
    p.surgeView->addSubview(p.surgeMultiplierLabel);
    p.surgeMultiplierTimesLabel = makeLabel({ 0, 28, w, 0 }, RQFont::bookWithFontSize(22), RQColor::tavoAccentBlue100());
    p.surgeMultiplierTimesLabel->setText("x");
    // The label was made with height 0, which lineTall leaves as it is, so it must be fitted here
    // before its height is used to work out y.
    p.surgeMultiplierTimesLabel->sizeToFit();
    // The whole glyph height, ending on the multiplier's baseline, so that the "x" is not cut.
    setY(*p.surgeMultiplierTimesLabel, static_cast<float>(46 - height(*p.surgeMultiplierTimesLabel) + 3));
    p.surgeView->addSubview(p.surgeMultiplierTimesLabel);
    p.normalFareLabel = makeLabel({ 0, bottom(*p.surgeMultiplierLabel) + 1, w, 14 }, RQFont::narrowNewsWithFontSize(9),
        RQColor::tavoBlack40(), true);
    p.normalFareLabel->setText(upper(localized("the_normal_fare")));
    p.surgeView->addSubview(p.normalFareLabel);
    m_ratesView->addSubview(p.surgeView);

    // The row of ETA, minimum fare and capacity.
    p.ratesTopHalfView = platform::View::create({ 0, 0, w, kTopHalfHeight });
    p.ratesTopHalfView->setBackgroundColor(platform::Color::white(1));
    const double a = w / 3;
    // The row is split into three equal columns, with dividers at one and two thirds of the width.
    for (int k = 1; k <= 2; ++k) {
        auto divider = platform::View::create({ k * a, 10, pixel(), kTopHalfHeight - 20 });
        divider->setBackgroundColor(RQColor::tavoGrey80());
        alignFrame(*divider);
        p.ratesTopHalfView->addSubview(divider);
    }
    const char* captions[] = { "eta_abbr", "min_fare_abbr", "max_capacity_abbr" };
    // Runs parallel to captions, so the entries of both arrays must stay in the same order. The
    // pointers lead to the fields in m_parts, which lets the loop fill those fields directly.
    std::shared_ptr<platform::Label>* values[] = { &p.etaLabel, &p.minimumFareLabel, &p.maximumSizeLabel };
    for (int k = 0; k < 3; ++k) {
        auto caption = makeLabel({ k * a + 5, 15, a - 10, kRateLabelHeight }, RQFont::narrowNewsWithFontSize(11),
            RQColor::tavoBlack60(), true);
        caption->setText(upper(localized(captions[k])));
        p.ratesTopHalfView->addSubview(caption);
        *values[k] = makeLabel({ k * a + 5, kTopHalfHeight - 15 - kRateLabelHeight, a - 10, kRateLabelHeight },
            RQFont::narrowMediumWithFontSize(13), RQColor::tavoBlack80(), true);
        p.ratesTopHalfView->addSubview(*values[k]);
    }
    // Lies inside the row's own bottom edge, so it adds nothing to kTopHalfHeight.
    auto hairline = platform::View::create({ 0, kTopHalfHeight - pixel(), w, pixel() });
    hairline->setBackgroundColor(RQColor::tavoGrey80());
    p.ratesTopHalfView->addSubview(hairline);
    m_ratesView->addSubview(p.ratesTopHalfView);

    p.ratesBackgroundView = platform::View::create({ 0, bottom(*p.ratesTopHalfView), w, 60 });
    p.ratesBackgroundView->setBackgroundColor(RQColor::tavoGrey20());
    m_ratesView->addSubview(p.ratesBackgroundView);

    // The rates.
    p.ratesDataView = platform::View::create({ 0, y(*p.ratesBackgroundView), w, 140 });
    p.ratesDataView->setBackgroundColor(platform::Color::clear());
    p.ratesDataView->setAlpha(0);
    const auto valueFont = RQFont::narrowNewsWithFontSize(11);
    const auto captionFont = RQFont::narrowNewsWithFontSize(11);
    // Stores the new label in the given m_parts field and adds it to the rates view; the slot is
    // taken by reference for that reason.
    auto addLabel = [&](std::shared_ptr<platform::Label>& slot, const platform::Rect& frame, const platform::Font& font,
                        const platform::Color& color) {
        slot = makeLabel(frame, font, color);
        p.ratesDataView->addSubview(slot);
    };
    // Rows start with no width. Captions whose text never changes are sized here, the distance
    // caption is sized in updateForVehicleView() once its unit is known, and the values are
    // measured in centrePair().
    const platform::Rect row { 0, 0, 0, kRateLabelHeight };
    addLabel(p.ratePerMinuteLabel, row, valueFont, RQColor::tavoBlack80());
    addLabel(p.ratePerMinuteUnitLabel, row, captionFont, RQColor::tavoBlack40());
    // The leading space belongs to the caption and makes the gap to the value, since centrePair()
    // puts the two frames edge to edge.
    p.ratePerMinuteUnitLabel->setText(" / " + upper(localized("min")));
    sizeWidthToFit(*p.ratePerMinuteUnitLabel);
    addLabel(p.ratePerDistanceLabel, row, valueFont, RQColor::tavoBlack80());
    addLabel(p.ratePerDistanceUnitLabel, row, captionFont, RQColor::tavoBlack40());
    addLabel(p.baseFareLabel, row, valueFont, RQColor::tavoBlack80());
    addLabel(p.baseFareUnitLabel, row, captionFont, RQColor::tavoBlack40());
    p.baseFareUnitLabel->setText(" " + upper(localized("base_fare")));
    sizeWidthToFit(*p.baseFareUnitLabel);
    addLabel(p.belowThresholdSpeedLabel, { 0, 0, 0, kThresholdHeight }, RQFont::narrowNewsWithFontSize(8), RQColor::tavoBlack40());
    addLabel(p.aboveThresholdSpeedLabel, { 0, 0, 0, kThresholdHeight }, RQFont::narrowNewsWithFontSize(8), RQColor::tavoBlack40());
    addLabel(p.andOrLabel, { 0, 0, 0, kAndOrHeight }, RQFont::narrowMediumWithFontSize(9), RQColor::tavoBlack40());
    addLabel(p.safeRidesFeeLabel, { 10, 0, 0, kRateLabelHeight }, valueFont, RQColor::tavoBlack80());
    addLabel(p.safeRidesFeeUnitLabel, row, captionFont, RQColor::tavoBlack40());
    p.safeRidesFeeUnitLabel->setText(" " + upper(localized("safe_rides_fee")));
    sizeWidthToFit(*p.safeRidesFeeUnitLabel);
    p.baseFareSeparatorView = makePlusSeparator(w, RQColor::tavoGrey20());
    p.ratesDataView->addSubview(p.baseFareSeparatorView);
    p.safeRidesFeeSeparatorView = makePlusSeparator(w, RQColor::tavoGrey20());
    p.ratesDataView->addSubview(p.safeRidesFeeSeparatorView);
    p.adjustedRatesSurgeDivider = platform::View::create({ 0, 0, w, pixel() });
    p.adjustedRatesSurgeDivider->setBackgroundColor(RQColor::tavoGrey80());
    p.ratesDataView->addSubview(p.adjustedRatesSurgeDivider);
    addLabel(p.adjustedRatesSurgeLabel, { 0, 0, w - 10, kSurgeLabelHeight }, RQFont::narrowNewsWithFontSize(8),
        RQColor::tavoBlack40());
    p.adjustedRatesSurgeLabel->setTextAlignment(platform::TextAlignment::Center);
    p.adjustedRatesSurgeLabel->setNumberOfLines(0);
    m_ratesView->addSubview(p.ratesDataView);

    // Created without a frame; setTexts() gives it a width and a fitted height, and layOut() its
    // y.
    p.fareMessageLabel = makeLabel({}, RQFont::narrowNewsWithFontSize(10), RQColor::tavoBlack40(), true);
    p.fareMessageLabel->setNumberOfLines(0);
    p.fareMessageLabel->setLineBreakMode(platform::LineBreakMode::WordWrap);
    p.fareMessageLabel->setAlpha(0);
    m_ratesView->addSubview(p.fareMessageLabel);

    // Only x, width and height are settled here. The y follows the bottom of the fare message and
    // is set again whenever that message moves.
    p.fareDetailsURLButton = RQButton::buttonWithStyle(kFareDetailsButtonStyle);
    p.fareDetailsURLButton->setFrame({ 5, 0, width(*p.ratesBackgroundView) - 10, kRatesCardURLButtonHeight });
    p.fareDetailsURLButton->setAlpha(0);
    p.fareDetailsURLButton->setAccessibilityIdentifier("vehicle rate card fare details");
    p.fareDetailsURLButton->addTarget(this, &RQVehicleSelectionDetailsRatesView::fareDetailsURLButtonTouchUpInside,
        platform::ControlEvent::TouchUpInside);
    m_ratesView->addSubview(p.fareDetailsURLButton);
}

// During an update the new times are stored but not shown, because m_vehicleView is already the
// new product while the old text may still be fading. finishUpdate() then refreshes the label.
void RQVehicleSelectionDetailsRatesView::setEtaDictionary(RQEtaDictionary dictionary)
{
    m_etaDictionary = std::move(dictionary);
    if (!m_isUpdatingVehicleView)
        updateETALabel();
}

void RQVehicleSelectionDetailsRatesView::updateETALabel()
{
    // The dashes stay when there is no product, no entry for its identifier, or an empty entry.
    std::string text = "--";
    if (m_vehicleView) {
        auto it = m_etaDictionary.find(RQVehicleViewGroup::identifierText(m_vehicleView->identifier()));
        if (it != m_etaDictionary.end() && !it->second.empty())
            text = upper(it->second);
    }
    // The label is left untouched when the text is the same, so repeated ETA updates do not set it
    // again.
    if (m_parts.etaLabel->text() != text)
        m_parts.etaLabel->setText(text);
}

// Decides between the two lower halves of the card. The message wins when there is no product,
// when the product brings its own message, or when either the per-minute or the per-distance rate
// is missing. This tests whether a value is set, not whether it is empty, and it looks at
// fareRate(), whereas the displayed prices come from surgeAdjustedFareRate().
bool RQVehicleSelectionDetailsRatesView::shouldUseFareMessage() const
{
    if (!m_vehicleView || m_vehicleView->fareMessageString())
        return true;
    const auto& rate = m_vehicleView->fareRate();
    return !rate || !rate->perMinute() || !rate->perDistanceUnit();
}

namespace {

// What one product shows, read once per update.
struct RateTexts {
    std::shared_ptr<RQFareRate> rate;
    bool surging { false };
    bool timeAndDistance { false };
    bool baseFare { false };
    bool fee { false };
    bool rates { false };
};

// Handles a null product and a null rate, so callers can test the flags without checking either.
// Code that uses the rate pointer itself must still check it.
RateTexts rateTextsOf(const std::shared_ptr<RQVehicleViewRider>& product)
{
    RateTexts texts;
    if (!product)
        return texts;
    texts.rate = product->surgeAdjustedFareRate();
    texts.surging = product->isSurging();
    texts.timeAndDistance = product->fareType() == kRQFareTypeTimeAndDistance;
    if (texts.rate) {
        texts.baseFare = present(texts.rate->base());
        texts.fee = present(texts.rate->safeRidesFee());
        texts.rates = present(texts.rate->perMinute()) || present(texts.rate->perDistanceUnit());
    }
    return texts;
}

} // namespace

void RQVehicleSelectionDetailsRatesView::updateForVehicleView(const std::shared_ptr<RQVehicleViewRider>& product, bool animated)
{
    // The first update runs without animation whatever the caller asked for, as there is no
    // earlier content to fade from.
    if (!m_hasBeenLayedOutYet) {
        m_hasBeenLayedOutYet = true;
        animated = false;
    }
    // Must be set before the stages run, since they take the product from this field and not from
    // the argument.
    m_vehicleView = product;
    m_isUpdatingVehicleView = true;
    auto& p = m_parts;
    const auto texts = rateTextsOf(product);

    const std::string joinWord = localized(texts.timeAndDistance ? "and" : "or");
    // On the first update the label gets its word right away, so that fadeOut() finds it matching.
    // Later changes of word wait for setTexts(), after fadeOut() has hidden the old one.
    if (p.andOrLabel->text().empty()) {
        p.andOrLabel->setText(joinWord);
        sizeWidthToFit(*p.andOrLabel);
        setX(*p.andOrLabel, static_cast<float>((width(*p.ratesBackgroundView) - width(*p.andOrLabel)) * 0.5));
        alignFrame(*p.andOrLabel);
    }

    // Without a rate the card falls back to kilometres.
    const bool kilometres = !texts.rate || texts.rate->distanceUnit() == kRQFareRateDistanceUnitKilometers;
    p.ratePerDistanceUnitLabel->setText(" / " + upper(localized(kilometres ? "kilometer_abbr" : "mile")));
    // This caption and the two threshold labels must have their widths before layOut(), which
    // centres them by those widths.
    sizeWidthToFit(*p.ratePerDistanceUnitLabel);

    // Rounded to whole metres per second first, then converted and cut to a whole number.
    const double metresPerSecond = std::floor(texts.rate ? texts.rate->speedThreshold().value_or(0) + 0.5 : 0.5);
    const int speed = static_cast<int>(metresPerSecond * (kilometres ? 3.6 : 2.23694));
    const std::string speedText = std::to_string(speed) + " " + (kilometres ? "KM/H" : "MPH");
    p.belowThresholdSpeedLabel->setText(upper(RQSharedLocalizationRider()->localizationForStringKey("below_threshold", { speedText })));
    sizeWidthToFit(*p.belowThresholdSpeedLabel);
    p.aboveThresholdSpeedLabel->setText(upper(RQSharedLocalizationRider()->localizationForStringKey("above_threshold", { speedText })));
    sizeWidthToFit(*p.aboveThresholdSpeedLabel);

    // The completion handlers hold the view weakly, so a view released in the middle of an update
    // simply ends the chain at the next step.
    auto weak = std::weak_ptr(std::static_pointer_cast<RQVehicleSelectionDetailsRatesView>(shared_from_this()));
    auto finish = [weak](bool) {
        if (auto self = weak.lock())
            self->finishUpdate();
    };
    if (!animated) {
        fadeOut();
        setTexts();
        layOut();
        fadeIn();
        finishUpdate();
        return;
    }
    // The same stages as above, now one after another: fade out, swap the texts while the values
    // are invisible, slide to the new layout, then fade in. Starting a stage before the previous
    // one has completed would show new text in old positions.
    rider::animate(true, defaultAnimationSpeed(), [this] { fadeOut(); }, [weak, finish](bool) {
        auto self = weak.lock();
        if (!self)
            return;
        self->setTexts();
        rider::animate(true, defaultAnimationSpeed(), [self] { self->layOut(); }, [weak, finish](bool) {
            if (auto again = weak.lock())
                rider::animate(true, defaultAnimationSpeed(), [again] { again->fadeIn(); }, finish);
        });
    });
}

// The flag is cleared first, then the label is refreshed to pick up times that arrived through
// setEtaDictionary() during the update.
void RQVehicleSelectionDetailsRatesView::finishUpdate()
{
    m_isUpdatingVehicleView = false;
    updateETALabel();
}

// Values are hidden for every product because their text is about to change. Captions, separators
// and the join word are hidden only if the new product does not show them, so what two products
// have in common stays in place without flickering. m_vehicleView is already the new product here.
void RQVehicleSelectionDetailsRatesView::fadeOut()
{
    auto& p = m_parts;
    const auto texts = rateTextsOf(m_vehicleView);
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>> { p.ratePerMinuteLabel,
             p.ratePerDistanceLabel, p.baseFareLabel, p.etaLabel, p.minimumFareLabel, p.maximumSizeLabel,
             p.safeRidesFeeLabel, p.fareMessageLabel, p.fareDetailsURLButton, p.surgeMultiplierLabel,
             p.surgeMultiplierTimesLabel })
        view->setAlpha(0);
    if (shouldUseFareMessage())
        p.ratesDataView->setAlpha(0);
    if (!texts.fee) {
        p.safeRidesFeeUnitLabel->setAlpha(0);
        p.safeRidesFeeSeparatorView->setAlpha(0);
    }
    if (!texts.baseFare) {
        p.baseFareUnitLabel->setAlpha(0);
        p.baseFareSeparatorView->setAlpha(0);
    }
    // With no running rates there is one part fewer to join, so one "+" has to go: the fee's if
    // there is a fee, otherwise the base fare's. Base fare and fee together thus keep a single "+"
    // between them.
    if (!texts.rates) {
        for (const auto& view : { p.ratePerMinuteLabel, p.ratePerDistanceLabel, p.ratePerMinuteUnitLabel,
                 p.ratePerDistanceUnitLabel, p.andOrLabel, p.belowThresholdSpeedLabel, p.aboveThresholdSpeedLabel })
            view->setAlpha(0);
        (texts.fee ? p.safeRidesFeeSeparatorView : p.baseFareSeparatorView)->setAlpha(0);
    }
    // Hidden only when the word will change between "and" and "or"; the label still holds the
    // previous product's word.
    if (p.andOrLabel->text() != localized(texts.timeAndDistance ? "and" : "or"))
        p.andOrLabel->setAlpha(0);
    // For a time-and-distance fare both rates apply together, so no speed decides between them and
    // the threshold captions are not shown.
    if (texts.timeAndDistance) {
        p.belowThresholdSpeedLabel->setAlpha(0);
        p.aboveThresholdSpeedLabel->setAlpha(0);
    }
    if (!texts.surging) {
        p.adjustedRatesSurgeDivider->setAlpha(0);
        p.adjustedRatesSurgeLabel->setAlpha(0);
        // Without surge the card loses its header; its bottom edge stays where it was.
        m_ratesView->setFrame({ x(*m_ratesView), kSurgeHeaderHeight, kCardWidth,
            height(*p.ratesTopHalfView) + height(*p.ratesBackgroundView) });
        p.containerShadowView->setFrame(m_ratesView->frame());
        setY(*p.ratesTopHalfView, 0);
        setY(*p.ratesBackgroundView, bottom(*p.ratesTopHalfView));
        alignFrame(*p.ratesBackgroundView);
        // The frames below depend on one another from top to bottom: the background follows the
        // top row, the rates follow the background, and the button follows the message.
        p.ratesDataView->setFrame(p.ratesBackgroundView->frame());
        setY(*p.fareMessageLabel, bottom(*p.ratesTopHalfView) + 15);
        alignFrame(*p.fareMessageLabel);
        setY(*p.fareDetailsURLButton, bottom(*p.fareMessageLabel));
        alignFrame(*p.fareDetailsURLButton);
    }
}

// Runs while the values are invisible. Missing prices become empty strings, so nothing is left
// over from the previous product.
void RQVehicleSelectionDetailsRatesView::setTexts()
{
    auto& p = m_parts;
    const auto texts = rateTextsOf(m_vehicleView);
    const auto& rate = texts.rate;
    auto text = [](const std::optional<std::string>& value) { return value.value_or(""); };
    p.ratePerMinuteLabel->setText(rate ? text(rate->perMinute()) : "");
    p.ratePerDistanceLabel->setText(rate ? text(rate->perDistanceUnit()) : "");
    p.baseFareLabel->setText(rate ? text(rate->base()) : "");
    p.minimumFareLabel->setText(rate ? text(rate->minimum()) : "");
    p.safeRidesFeeLabel->setText(rate ? text(rate->safeRidesFee()) : "");
    // Without a capacity the number is left out and the abbreviation alone remains.
    const auto capacity = m_vehicleView && m_vehicleView->capacity() ? std::to_string(*m_vehicleView->capacity()) : "";
    p.maximumSizeLabel->setText(upper(capacity + " " + localized("people_abbr")));
    p.andOrLabel->setText(localized(texts.timeAndDistance ? "and" : "or"));
    updateETALabel();
    const auto multiplier = m_vehicleView && m_vehicleView->surge() ? m_vehicleView->surge()->multiplierString() : std::nullopt;
    p.surgeMultiplierLabel->setText(multiplier.value_or(""));

    // The surge explanation.
    const double dataWidth = width(*p.ratesDataView);
    // The width is set before the height is fitted, because the wrapping depends on it; x is
    // worked out last, from the width the label ends up with.
    setWidth(*p.adjustedRatesSurgeLabel, static_cast<float>(dataWidth - 10));
    if (RQExperimentHelper::useNewSurgeCopy()) {
        const auto savings = m_vehicleView ? m_vehicleView->getPercentageSavingsVsTaxiString() : std::nullopt;
        const std::string copy = upper(savings
                ? RQSharedLocalizationRider()->localizationForStringKey("surge_rates_adjusted_description_with_percent", { *savings })
                : localized("surge_rates_adjusted_description_without_percent"));
        const platform::TextAttributes plain { p.adjustedRatesSurgeLabel->font(), RQColor::tavoBlack40() };
        platform::AttributedString attributed(copy, plain);
        // The accent colour goes to the text after the phrase, not to the phrase itself. The
        // phrase has 23 characters, so if it is found at 10 the colour starts at 33. Copy that
        // does not contain it stays in the plain colour.
        if (auto at = copy.find(kNewSurgeCopyHighlight); at != std::string::npos) {
            const auto start = at + std::string_view(kNewSurgeCopyHighlight).size();
            attributed.setAttributes(start, copy.size() - start, { plain.font, RQColor::tavoAccentBlue100() });
        }
        p.adjustedRatesSurgeLabel->setAttributedText(attributed);
    } else {
        std::string copy = upper(localized("surge_rates_adjusted_description"));
        // The copy has already been uppercased, so the placeholder goes through the same function
        // to match it.
        const std::string placeholder = upper("{string}");
        const std::string filled = multiplier.value_or("") + "x";
        // Replaces each occurrence and continues after the inserted text, so that text is never
        // searched again. With "1.5x" put in at 4, the next search starts at 8. The "x" stays in
        // lower case because it is inserted after the uppercasing.
        for (auto at = copy.find(placeholder); at != std::string::npos; at = copy.find(placeholder, at + filled.size()))
            copy.replace(at, placeholder.size(), filled);
        p.adjustedRatesSurgeLabel->setText(copy);
    }
    sizeHeightToFit(*p.adjustedRatesSurgeLabel);
    equalizeMaxNumberOfLines(*p.adjustedRatesSurgeLabel, 5, 5);
    setX(*p.adjustedRatesSurgeLabel, static_cast<float>((dataWidth - width(*p.adjustedRatesSurgeLabel)) * 0.5));

    if (shouldUseFareMessage()) {
        const auto message = m_vehicleView ? m_vehicleView->fareMessageString() : std::nullopt;
        p.fareMessageLabel->setText(upper(message ? *message : localized("fare_rate_message_default_prefix")));
        // Keeps the current y and starts from height 0 with 15 points free on each side; the
        // fitted height is what layOut() later builds the background from.
        p.fareMessageLabel->setFrame({ 0, y(*p.fareMessageLabel), kCardWidth - 30, 0 });
        sizeHeightToFit(*p.fareMessageLabel);
        equalizeMaxNumberOfLines(*p.fareMessageLabel, 5, 5);
        setX(*p.fareMessageLabel, static_cast<float>((kCardWidth - width(*p.fareMessageLabel)) * 0.5));
        const auto address = m_vehicleView && m_vehicleView->fareDetailsURLString() ? *m_vehicleView->fareDetailsURLString()
                                                                                     : std::string(defaultFareDetailsURLString());
        // Only the title is uppercased and shortened; the tap handler reads the address again in
        // its original form.
        p.fareDetailsURLButton->setTitle(RQStringByRemovingURLPrefix(upper(address)), platform::ControlState::Normal);
    }
}

// Places everything inside the lower half first, then derives the background height from it, and
// last the card and its shadow. Parts that the product lacks may keep old positions, since they
// are hidden.
void RQVehicleSelectionDetailsRatesView::layOut()
{
    auto& p = m_parts;
    const auto texts = rateTextsOf(m_vehicleView);
    const double w = width(*p.ratesBackgroundView);
    // A base fare takes a row at 18 and a separator at 40, which pushes the rest down by 40.
    // Without threshold captions the rates sit higher. With base fare, fee and time-and-distance,
    // the rates row is at 59.5, the fee's separator at 80 and the fee at 100.
    const double top = texts.baseFare ? 40 : 0;
    const double rowOffset = texts.timeAndDistance ? 19.5 : 28;

    if (texts.baseFare)
        setY(*p.baseFareSeparatorView, 40);
    auto place = [](platform::Label& label, double x, double y) {
        label.setFrame({ x, y, label.frame().size.width, label.frame().size.height });
        alignFrame(label);
    };
    // The "below" caption is centred over the per-minute rate in the left half and the "above"
    // caption over the per-distance rate in the right half. At a width of 300, captions 60 wide
    // start at 45 and 195.
    place(*p.belowThresholdSpeedLabel, (w * 0.5 - width(*p.belowThresholdSpeedLabel)) * 0.5, top + 12);
    place(*p.aboveThresholdSpeedLabel, w * 0.5 + (w * 0.5 - width(*p.aboveThresholdSpeedLabel)) * 0.5, top + 12);
    centrePair(*p.ratePerMinuteLabel, *p.ratePerMinuteUnitLabel, 0, w * 0.5, top + rowOffset);
    centrePair(*p.ratePerDistanceLabel, *p.ratePerDistanceUnitLabel, w * 0.5, w * 0.5, top + rowOffset);
    // Measured again because setTexts() may have changed the word since the label was last sized.
    setWidth(*p.andOrLabel, static_cast<float>(textWidth(*p.andOrLabel)));
    place(*p.andOrLabel, (w - width(*p.andOrLabel)) * 0.5, centredOnRow(*p.andOrLabel, top + 22, kAndOrHeight));
    if (texts.baseFare)
        centrePair(*p.baseFareLabel, *p.baseFareUnitLabel, 0, w, 18);
    if (texts.fee) {
        setY(*p.safeRidesFeeSeparatorView, static_cast<float>(top + (texts.timeAndDistance ? 40 : 48)));
        centrePair(*p.safeRidesFeeLabel, *p.safeRidesFeeUnitLabel, 0, w, top + (texts.timeAndDistance ? 60 : 68));
        // The surge explanation hangs below whichever row comes last, the fee or the rates.
        setY(*p.adjustedRatesSurgeDivider, bottom(*p.safeRidesFeeUnitLabel) + 12);
    } else {
        setY(*p.adjustedRatesSurgeDivider, bottom(*p.ratePerDistanceLabel) + 12);
    }
    setY(*p.adjustedRatesSurgeLabel, bottom(*p.adjustedRatesSurgeDivider) + 12);
    alignFrame(*p.adjustedRatesSurgeLabel);

    if (texts.surging) {
        // The multiplier must have its new width before the group can be centred. For a 290-point
        // header, an icon of 15, a multiplier of 40 and an "x" of 12, plus the gap of 3, make 70,
        // so the icon starts at 110, the multiplier at 128 and the "x" at 168.
        sizeWidthToFit(*p.surgeMultiplierLabel);
        setWidth(*p.surgeMultiplierLabel, static_cast<float>(std::ceil(width(*p.surgeMultiplierLabel))));
        const double headerWidth = width(*p.surgeView);
        const double iconX = (headerWidth - (width(*p.surgeMultiplierTimesLabel) + width(*p.surgeMultiplierLabel)
                                                + width(*p.surgeIconImageView) + 3)) * 0.5;
        setX(*p.surgeIconImageView, static_cast<float>(iconX));
        setX(*p.surgeMultiplierLabel, right(*p.surgeIconImageView) + 3);
        setX(*p.surgeMultiplierTimesLabel, right(*p.surgeMultiplierLabel));
    }

    // The message comes first because the rates are hidden in that case, even under surge.
    // Otherwise the bottom of the last visible part sets the height, plus a margin. A message 30
    // high with the 24-point button gives 30 + 15 + 24 + 10 = 79.
    double backgroundHeight = 0;
    if (shouldUseFareMessage())
        backgroundHeight = height(*p.fareMessageLabel) + 15 + height(*p.fareDetailsURLButton) + 10;
    else if (texts.surging)
        backgroundHeight = bottom(*p.adjustedRatesSurgeLabel) + 10;
    else if (texts.fee)
        backgroundHeight = bottom(*p.safeRidesFeeLabel) + 15;
    else
        backgroundHeight = bottom(*p.ratePerMinuteLabel) + 15;
    p.ratesBackgroundView->setFrame({ 0, bottom(*p.ratesTopHalfView), w, backgroundHeight });
    alignFrame(*p.ratesBackgroundView);

    // The position of the top row, not the surge flag, tells whether the header is open now. When
    // a product with surge follows one without, the header is still closed at this stage and opens
    // in fadeIn(), so counting it here would make the card too tall.
    const double headerHeight = y(*p.ratesTopHalfView) == 0 ? 0 : kSurgeHeaderHeight;
    setHeight(*m_ratesView, static_cast<float>(headerHeight + height(*p.ratesTopHalfView) + height(*p.ratesBackgroundView)));
    alignFrame(*m_ratesView);
    p.containerShadowView->setFrame(m_ratesView->frame());
    p.ratesDataView->setFrame(p.ratesBackgroundView->frame());
    // The message and the button lie directly in m_ratesView, not in the rates view, so they have
    // to be moved separately.
    setY(*p.fareMessageLabel, bottom(*p.ratesTopHalfView) + 15);
    alignFrame(*p.fareMessageLabel);
    setY(*p.fareDetailsURLButton, bottom(*p.fareMessageLabel));
    alignFrame(*p.fareDetailsURLButton);
}

// Counterpart of fadeOut(): it raises the alpha of what the new product shows and relies on
// fadeOut() having hidden the rest.
void RQVehicleSelectionDetailsRatesView::fadeIn()
{
    auto& p = m_parts;
    const auto texts = rateTextsOf(m_vehicleView);
    for (const auto& view : { p.etaLabel, p.minimumFareLabel, p.maximumSizeLabel })
        view->setAlpha(1);
    if (shouldUseFareMessage()) {
        p.fareMessageLabel->setAlpha(1);
        p.fareDetailsURLButton->setAlpha(1);
        // Set regardless of surge; for a product without surge the top row lies at y 0, over the
        // header.
        p.surgeMultiplierLabel->setAlpha(1);
        p.surgeMultiplierTimesLabel->setAlpha(1);
    } else {
        p.ratesDataView->setAlpha(1);
        p.ratePerMinuteLabel->setAlpha(1);
        p.ratePerDistanceLabel->setAlpha(1);
        if (texts.fee) {
            p.safeRidesFeeLabel->setAlpha(1);
            p.safeRidesFeeUnitLabel->setAlpha(1);
            // The fee's "+" joins it to the rates above, so it needs both. The base fare's "+"
            // appears when anything follows the base fare. Base fare, rates and fee together give
            // two, and a single part gives none.
            p.safeRidesFeeSeparatorView->setAlpha(texts.rates ? 1 : 0);
        }
        if (texts.baseFare) {
            p.baseFareLabel->setAlpha(1);
            p.baseFareUnitLabel->setAlpha(1);
            p.baseFareSeparatorView->setAlpha(texts.fee || texts.rates ? 1 : 0);
        }
        if (texts.rates) {
            for (const auto& view : { p.ratePerMinuteLabel, p.ratePerDistanceLabel, p.ratePerMinuteUnitLabel,
                     p.ratePerDistanceUnitLabel, p.andOrLabel })
                view->setAlpha(1);
            if (!texts.timeAndDistance) {
                p.belowThresholdSpeedLabel->setAlpha(1);
                p.aboveThresholdSpeedLabel->setAlpha(1);
            }
        }
        p.surgeMultiplierLabel->setAlpha(1);
        p.surgeMultiplierTimesLabel->setAlpha(1);
        if (texts.surging) {
            p.adjustedRatesSurgeDivider->setAlpha(1);
            p.adjustedRatesSurgeLabel->setAlpha(1);
        }
    }
    if (texts.surging) {
        // The header grows the card upward: its bottom edge does not move.
        m_ratesView->setFrame({ x(*m_ratesView), 0, kCardWidth,
            kSurgeHeaderHeight + height(*p.ratesTopHalfView) + height(*p.ratesBackgroundView) });
        alignFrame(*m_ratesView);
        p.containerShadowView->setFrame(m_ratesView->frame());
        setY(*p.ratesTopHalfView, static_cast<float>(kSurgeHeaderHeight));
        setY(*p.ratesBackgroundView, bottom(*p.ratesTopHalfView));
        alignFrame(*p.ratesBackgroundView);
        p.ratesDataView->setFrame(p.ratesBackgroundView->frame());
        setY(*p.fareMessageLabel, bottom(*p.ratesTopHalfView) + 15);
        alignFrame(*p.fareMessageLabel);
        setY(*p.fareDetailsURLButton, bottom(*p.fareMessageLabel));
        alignFrame(*p.fareDetailsURLButton);
    }
}

// Looks the address up at the time of the tap, with the same fallback as the title, so both refer
// to the product currently shown.
void RQVehicleSelectionDetailsRatesView::fareDetailsURLButtonTouchUpInside(platform::Control&)
{
    const auto address = m_vehicleView && m_vehicleView->fareDetailsURLString() ? *m_vehicleView->fareDetailsURLString()
                                                                                 : std::string(defaultFareDetailsURLString());
    platform::Application::shared().openURL(address);
}

// Touches count only on the card itself. The strip that is empty while the header is closed, and
// the margins beside the card, let them through to whatever lies behind. The frame can be compared
// directly because the card is a direct subview.
bool RQVehicleSelectionDetailsRatesView::pointInside(platform::Point point, const platform::Event*) const
{
    return m_ratesView->frame().contains(point);
}

// The spoken name comes from the product's own voice-over description and is empty without a
// product.
std::string RQVehicleSelectionDetailsRatesView::accessibilityLabel() const
{
    const std::string name = m_vehicleView ? m_vehicleView->voiceOverDescription() : std::string();
    return name + " " + localized("rates");
}

// Builds the spoken text from the labels' current contents, using the same choice between message
// and rates as the visible card.
std::string RQVehicleSelectionDetailsRatesView::accessibilityValue() const
{
    const auto& p = m_parts;
    if (shouldUseFareMessage()) {
        const auto title = p.fareDetailsURLButton->titleForState(platform::ControlState::Normal);
        return p.fareMessageLabel->text() + " " + title.value_or("");
    }
    const auto texts = rateTextsOf(m_vehicleView);
    std::string value;
    if (texts.baseFare)
        value += p.baseFareLabel->text() + " " + localized("base_fare");
    if (texts.fee) {
        // The separator is added only when something precedes it, so the text never starts with "
        // + ". The spoken order is base fare, fee, then rates, while on the card the fee stands
        // below the rates.
        if (!value.empty())
            value += " + ";
        value += p.safeRidesFeeLabel->text() + " " + localized("safe_rides_fee");
    }
    if (texts.rates) {
        if (!value.empty())
            value += " + ";
        // As on the card, the "below" caption goes with the per-minute rate and the "above"
        // caption with the per-distance rate; both are left out when time and distance are charged
        // together.
        value += p.ratePerMinuteLabel->text() + p.ratePerMinuteUnitLabel->text() + " ";
        if (!texts.timeAndDistance)
            value += p.belowThresholdSpeedLabel->text();
        value += " " + localized(texts.timeAndDistance ? "and" : "or") + " ";
        value += p.ratePerDistanceLabel->text() + p.ratePerDistanceUnitLabel->text() + " ";
        if (!texts.timeAndDistance)
            value += p.aboveThresholdSpeedLabel->text();
    }
    return value;
}

} // namespace rider
