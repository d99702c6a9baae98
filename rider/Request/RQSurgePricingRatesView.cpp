/*
 * Draws a card with the minimum fare on its upper row and the per-minute and per-distance rates on
 * the lower one. The subviews are built once; a new product then changes only the texts and the
 * distance unit, which is remembered for the next time the unit words are written. Each change of
 * text asks for a layout, and the layout measures the labels again and centres or spreads them
 * over the card's width.
 */
#include "rider/Request/RQSurgePricingRatesView.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Request/RQFareRate.h"
#include "rider/UI/ImageAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/ViewAdditions.h"

#include <algorithm>
#include <cmath>

namespace rider {

namespace {

// With this height the upper row covers 4 to 44 and the lower one 46 to 86, so the two rows do not
// overlap.
constexpr double surgeRatesLabelHeight = 40;
constexpr double surgeRatesMinimumY = 4;
constexpr double surgeRatesLineY = 46;

std::shared_ptr<platform::Label> makeSurgeRatesLabel(const platform::Color& color)
{
    auto label = platform::Label::create();
    label->setBackgroundColor(platform::Color::clear());
    label->setFont(RQFont::narrowMedium13());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setTextColor(color);
    return label;
}

// Its text's width, rounded up so that aligning to pixels never cuts the text.
double surgeRatesFittedWidth(platform::Label& label)
{
    return std::ceil(label.sizeThatFits({ 10000, surgeRatesLabelHeight }).width);
}

std::string surgeRatesUpper(const std::string& key)
{
    // Uppercasing follows the current locale, since some languages have their own rules for it.
    return platform::Locale::current().uppercaseString(localized(key));
}

} // namespace

std::shared_ptr<RQSurgePricingRatesView> RQSurgePricingRatesView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQSurgePricingRatesView>(Passkey {}, frame);
    // The labels are null until build has run, and the update and layout methods use them
    // unchecked. The passkey steers callers to this function, so they get a view that is already
    // built.
    view->build();
    return view;
}

RQSurgePricingRatesView::RQSurgePricingRatesView(Passkey, const platform::Rect& frame)
    : View(frame)
{
}

RQSurgePricingRatesView::~RQSurgePricingRatesView() = default;

void RQSurgePricingRatesView::build()
{
    setAccessibilityIdentifier("surge rates");
    // The insets keep 5 points at each edge unstretched, so the border holds its shape when the
    // card grows.
    auto background = platform::ImageView::create(resizableImageNamed("surge_rates_background_white", { 5, 5, 5, 5 }));
    background->setFrame(bounds());
    background->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    addSubview(background);

    const double w = frame().size.width;
    auto divider = platform::ImageView::create(platform::Image::named("surge_rates_plus_divider_white"));
    divider->sizeToFit();
    // sizeToFit must come first, as the image's own width is used here. On a card 280 wide, a
    // divider 20 wide starts at 130; rounding keeps the start on a whole point.
    divider->setFrame({ std::round((w - width(*divider)) / 2), 39, width(*divider), height(*divider) });
    addSubview(divider);
    // Pokes out above the card, towards the circle it explains.
    auto arrow = platform::ImageView::create(platform::Image::named("surge_rates_arrow_white"));
    arrow->sizeToFit();
    arrow->setFrame({ std::round((w - width(*arrow)) / 2), -5, width(*arrow), height(*arrow) });
    addSubview(arrow);

    m_minimumFareAmountLabel = makeSurgeRatesLabel(RQColor::tavoBlack100());
    m_minimumFareDescriptionLabel = makeSurgeRatesLabel(RQColor::tavoBlack40());
    m_minimumFareDescriptionLabel->setAdjustsFontSizeToFitWidth(true);
    m_ratePerMinuteLabel = makeSurgeRatesLabel(RQColor::tavoBlack100());
    m_ratePerMinuteUnitLabel = makeSurgeRatesLabel(RQColor::tavoBlack40());
    m_ratePerDistanceLabel = makeSurgeRatesLabel(RQColor::tavoBlack100());
    m_ratePerDistanceUnitLabel = makeSurgeRatesLabel(RQColor::tavoBlack40());
    // The labels are added after the background and the images, and so are drawn over them.
    for (const auto* label : { &m_minimumFareAmountLabel, &m_minimumFareDescriptionLabel, &m_ratePerMinuteLabel,
             &m_ratePerMinuteUnitLabel, &m_ratePerDistanceLabel, &m_ratePerDistanceUnitLabel })
        addSubview(*label);
    // Writes the descriptions and units at once, in miles or kilometres as the flag starts out;
    // the amounts stay blank until a product is given.
    updateStrings();
}

void RQSurgePricingRatesView::updateForVehicleView(const std::shared_ptr<RQVehicleViewRider>& vehicleView)
{
    // Without a product or a rate the three amounts become empty, which also clears those of the
    // product shown before.
    const auto rate = vehicleView ? vehicleView->surgeAdjustedFareRate() : nullptr;
    m_minimumFareAmountLabel->setText(rate ? rate->minimum().value_or("") : "");
    m_ratePerMinuteLabel->setText(rate ? rate->perMinute().value_or("") : "");
    m_ratePerDistanceLabel->setText(rate ? rate->perDistanceUnit().value_or("") : "");
    // A missing rate, or a unit other than kilometres, shows miles. The flag must be set before
    // updateStrings reads it.
    m_kilometres = rate && rate->distanceUnit() == kRQFareRateDistanceUnitKilometers;
    updateStrings();
}

void RQSurgePricingRatesView::updateStrings()
{
    // The leading space parts the description from the amount, because the layout puts the two
    // labels edge to edge.
    m_minimumFareDescriptionLabel->setText(" " + surgeRatesUpper("minimum_fare"));
    m_ratePerMinuteUnitLabel->setText(" / " + surgeRatesUpper("min"));
    m_ratePerDistanceUnitLabel->setText(" / " + surgeRatesUpper(m_kilometres ? "kilometer_abbr" : "mile"));
    // The frames depend on the widths of the texts, so new texts need a new layout.
    setNeedsLayout();
}

void RQSurgePricingRatesView::layoutSubviews()
{
    View::layoutSubviews();
    const double w = frame().size.width;

    const double amountWidth = surgeRatesFittedWidth(*m_minimumFareAmountLabel);
    // On a card 280 wide, an amount of 60 and a description of 250 exceed the 270 allowed, so the
    // description is cut to 210. An amount wider than 270 leaves it zero, never a negative width.
    double descriptionWidth = surgeRatesFittedWidth(*m_minimumFareDescriptionLabel);
    // Too wide together: the description gives way, and its font shrinks to fit.
    if (w - 10 < amountWidth + descriptionWidth)
        descriptionWidth = std::max(0.0, (w - 10) - amountWidth);
    // Centres the pair as one block. In the example above it starts at 5, which leaves 5 free on
    // each side.
    const double minimumX = (w - amountWidth - descriptionWidth) / 2;
    m_minimumFareAmountLabel->setFrame({ minimumX, surgeRatesMinimumY, amountWidth, surgeRatesLabelHeight });
    m_minimumFareDescriptionLabel->setFrame(
        { minimumX + amountWidth, surgeRatesMinimumY, descriptionWidth, surgeRatesLabelHeight });

    // Each rate and its unit are measured apart because they are separate labels in different
    // colours, but they are placed as one piece.
    const double minute = surgeRatesFittedWidth(*m_ratePerMinuteLabel);
    const double minuteUnit = surgeRatesFittedWidth(*m_ratePerMinuteUnitLabel);
    const double distance = surgeRatesFittedWidth(*m_ratePerDistanceLabel);
    const double distanceUnit = surgeRatesFittedWidth(*m_ratePerDistanceUnitLabel);
    // Three equal gaps: left, between the two rates and right.
    const double gap = (w - (minute + minuteUnit) - (distance + distanceUnit)) / 3;
    m_ratePerMinuteLabel->setFrame({ gap, surgeRatesLineY, minute, surgeRatesLabelHeight });
    m_ratePerMinuteUnitLabel->setFrame({ gap + minute, surgeRatesLineY, minuteUnit, surgeRatesLabelHeight });
    // Skips two gaps and the first rate. On a card 280 wide, with rates of 70 and 90 including
    // their units, the gap is 40, the second rate starts at 150 and ends at 240, and 40 remains on
    // the right.
    const double distanceX = gap + gap + minute + minuteUnit;
    m_ratePerDistanceLabel->setFrame({ distanceX, surgeRatesLineY, distance, surgeRatesLabelHeight });
    m_ratePerDistanceUnitLabel->setFrame({ distanceX + distance, surgeRatesLineY, distanceUnit, surgeRatesLabelHeight });

    // Aligning comes last, when all the frames are final; setting a frame after it would undo the
    // alignment.
    for (const auto* label : { &m_minimumFareAmountLabel, &m_minimumFareDescriptionLabel, &m_ratePerMinuteLabel,
             &m_ratePerMinuteUnitLabel, &m_ratePerDistanceLabel, &m_ratePerDistanceUnitLabel })
        alignFrame(**label);
}

} // namespace rider
