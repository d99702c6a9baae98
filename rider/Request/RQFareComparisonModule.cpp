/*
 * Builds and feeds a card with a product's arrival time and seats, a price gauge and a fare
 * estimate button. The setters store their values even before the view is loaded; viewDidLoad
 * builds the views and ends with one unanimated update that shows whatever is stored, while later
 * changes animate. For the gauge, fareAmount turns fare texts into numbers and comparisonValue
 * divides the product's minimum by the dearest one. Subview frames wait for viewDidLayoutSubviews,
 * and a button tap ends in the stored handler.
 */
#include "rider/Request/RQFareComparisonModule.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/View.h"
#include "platform/ui/Label.h"
#include "rider/Models/Request/RQFareRate.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Request/RQFareComparisonGraphView.h"
#include "rider/Request/RQFareComparisonLabelView.h"
#include "rider/Request/RQVehicleViewGroup.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace rider {

namespace {

constexpr double kFareCardCornerRadius = 1.5;
constexpr double kFareCardSeparatorMargin = 16;
constexpr unsigned kFareEstimateButtonStyle = 2;
// Shown for a product whose arrival is not known.
constexpr const char* kFareCardUnknownEta = "\u2014";

// Looks the text up first and uppercases the result by the current locale's rules, so inserted
// arguments are uppercased too.
std::string fareCardText(const std::string& key, const std::vector<std::string>& args = {})
{
    const auto text = args.empty() ? RQSharedLocalizationRider()->localizationForStringKey(key)
                                   : RQSharedLocalizationRider()->localizationForStringKey(key, args);
    return platform::Locale::current().uppercaseString(text);
}

} // namespace

std::shared_ptr<RQFareComparisonModule> RQFareComparisonModule::create()
{
    // Shared ownership is required: fareButtonAction calls shared_from_this().
    return std::make_shared<RQFareComparisonModule>();
}

RQFareComparisonModule::RQFareComparisonModule() = default;

RQFareComparisonModule::~RQFareComparisonModule() = default;

// Used for the card's border and both separator lines, so they match.
platform::Color RQFareComparisonModule::borderColor()
{
    return RQColor::tavoGrey60();
}

// Reads the first number in the text, from its first digit to the first character that is no
// digit, point or comma: "$5-7" gives 5. A sign before the number is ignored, so the result is not
// negative.
std::optional<double> RQFareComparisonModule::fareAmount(const std::string& text)
{
    // The unsigned char parameter matters: isdigit is undefined for negative values, which the
    // bytes of a non-ASCII currency sign can be.
    const auto first = std::find_if(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
    if (first == text.end())
        return std::nullopt;
    std::string run;
    for (auto it = first; it != text.end() && (std::isdigit(static_cast<unsigned char>(*it)) || *it == '.' || *it == ','); ++it)
        run += *it;
    // Drops punctuation after the number. Left in, the comma of "$1.50," would count as the last
    // separator, the point would be dropped and the result would be 150.
    while (!run.empty() && !std::isdigit(static_cast<unsigned char>(run.back())))
        run.pop_back();
    // The last separator with one or two digits after it marks the cents; any other groups thousands.
    const auto last = run.find_last_of(".,");
    // Rebuilt with at most one point: "1,234.50" becomes "1234.50", "12,5" becomes "12.5", and
    // "1.234" becomes "1234" because three digits follow its separator.
    std::string digits;
    for (std::size_t i = 0; i < run.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(run[i])))
            digits += run[i];
        else if (i == last && run.size() - i - 1 <= 2)
            digits += '.';
    }
    // stod throws when the number is too large for a double; that counts as an unreadable fare.
    try {
        return std::stod(digits);
    } catch (...) {
        return std::nullopt;
    }
}

// The product's own minimum must be readable; null or unreadable entries among the others are
// merely skipped.
std::optional<double> RQFareComparisonModule::comparisonValue(const RQVehicleViewRider& product, const VehicleViews& others)
{
    // Works on the surge-adjusted rate, so the comparison follows surge pricing.
    auto minimumOf = [](const RQVehicleViewRider& p) -> std::optional<double> {
        const auto rate = p.surgeAdjustedFareRate();
        if (!rate || !rate->minimum())
            return std::nullopt;
        return fareAmount(*rate->minimum());
    };
    const auto own = minimumOf(product);
    if (!own)
        return std::nullopt;
    // Starting from the product's own fare keeps the ratio at 1 or below, even if `others` is
    // empty or leaves the product out. A fare of 5 beside 8 and 20 gives 5 / 20 = 0.25.
    double dearest = *own;
    for (const auto& other : others) {
        if (!other)
            continue;
        if (const auto fare = minimumOf(*other))
            dearest = std::max(dearest, *fare);
    }
    // Happens when each readable fare is zero; there is no ratio to form then.
    if (dearest <= 0)
        return std::nullopt;
    return std::clamp(*own / dearest, 0.0, 1.0);
}

void RQFareComparisonModule::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto root = view();
    root->setFrame({ 0, 0, root->frame().width(), kHeight });

    // The pattern lies at the bottom with a half-opaque tint over it. Without the image the tint
    // is still drawn.
    m_backgroundLayer = platform::Layer::create();
    if (auto pattern = platform::Image::named("vehicle_picker_background_pattern"))
        m_backgroundLayer->setBackgroundColor(platform::Color::patternImage(pattern));
    m_backgroundTintLayer = platform::Layer::create();
    m_backgroundTintLayer->setBackgroundColor(RQColor::tavoGrey80());
    m_backgroundTintLayer->setOpacity(0.5);
    m_backgroundLayer->addSublayer(m_backgroundTintLayer);
    // Index 0 keeps the backdrop beneath the card, which is added to the root later.
    root->layer()->insertSublayer(m_backgroundLayer, 0);

    m_background = platform::View::create();
    m_background->setBackgroundColor(RQColor::tavoGrey20());
    m_background->layer()->setBorderWidth(borderWidth());
    m_background->layer()->setBorderColor(borderColor());
    m_background->layer()->setCornerRadius(kFareCardCornerRadius);

    m_topContainerView = platform::View::create();
    m_topContainerView->setBackgroundColor(platform::Color::clear());
    m_leftLabel = RQFareComparisonLabelView::create();
    m_leftLabel->setTypeText(fareCardText("eta_abbr"));
    m_leftLabel->setInformationText(kFareCardUnknownEta);
    m_rightLabel = RQFareComparisonLabelView::create();
    m_rightLabel->setTypeText(fareCardText("fare_comparison_seats"));
    m_rightLabel->setInformationText(capacityText());
    m_horizontalSeparatorLine = platform::View::create();
    m_horizontalSeparatorLine->setBackgroundColor(borderColor());
    m_verticalSeparatorLine = platform::View::create();
    m_verticalSeparatorLine->setBackgroundColor(borderColor());
    m_topContainerView->addSubview(m_leftLabel);
    m_topContainerView->addSubview(m_rightLabel);
    m_topContainerView->addSubview(m_horizontalSeparatorLine);
    m_topContainerView->addSubview(m_verticalSeparatorLine);
    m_background->addSubview(m_topContainerView);

    m_fareEstimateButton = RQButton::buttonWithStyle(kFareEstimateButtonStyle);
    m_fareEstimateButton->layer()->setCornerRadius(kFareCardCornerRadius);
    m_fareEstimateButton->setTitle(fareCardText("fare_comparison_get_fare_estimate"), platform::ControlState::Normal);
    m_fareEstimateButton->setTitleColor(RQColor::tavoBlack80(), platform::ControlState::Normal);
    m_fareEstimateButton->setAccessibilityIdentifier(kFareEstimateButtonIdentifier);
    m_fareEstimateButton->addTarget(this, &RQFareComparisonModule::fareButtonAction, platform::ControlEvent::TouchUpInside);
    m_buttonGradientLayer = platform::GradientLayer::create();
    m_buttonGradientLayer->setOpacity(0.5);
    m_buttonGradientLayer->setColors({ platform::Color::white(), RQColor::tavoGrey80() });
    m_buttonGradientLayer->setStartPoint({ 0.5, 0 });
    m_buttonGradientLayer->setEndPoint({ 0.5, 1 });
    // Under the title, which it would otherwise wash out.
    m_fareEstimateButton->layer()->insertSublayer(m_buttonGradientLayer, 0);
    m_background->addSubview(m_fareEstimateButton);

    // Added after the separators and overlapping the horizontal one, which stays visible because
    // the graph's background is clear.
    m_graphView = RQFareComparisonGraphView::create();
    m_topContainerView->addSubview(m_graphView);
    root->addSubview(m_background);
    // Must come last, since it touches both labels, the graph and the button. It also shows a
    // product or arrival times set before loading.
    updateViewsForVehicleViewPropertiesChanged(false);
}

void RQFareComparisonModule::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    const auto b = view()->bounds();
    m_backgroundLayer->setFrame(b);
    m_backgroundTintLayer->setFrame({ 0, 0, b.width(), b.height() });

    // Inset at the left, right and bottom but flush with the top: a view 320 by 213 gives a card
    // 260 by 183.
    const platform::Rect card { kCardInset, 0, std::max(0.0, b.width() - 2 * kCardInset), std::max(0.0, b.height() - kCardInset) };
    m_background->setFrame(card);
    const double w = card.width();
    // What the button leaves of the card: 183 - 40 = 143.
    const double top = std::max(0.0, card.height() - kButtonHeight);
    m_fareEstimateButton->setFrame({ 0, top, w, kButtonHeight });
    m_buttonGradientLayer->setFrame(m_fareEstimateButton->bounds());
    m_topContainerView->setFrame({ 0, 0, w, top });
    // Halves that space around the separator: (143 - 1) / 2 = 71 for the figures. The graph starts
    // at 71 too and gets 72, the separator's point included.
    const double line = (top - borderWidth()) / 2;
    m_horizontalSeparatorLine->setFrame({ 0, line, w, borderWidth() });
    // Margins above and below shorten the line to 71 - 32 = 39.
    m_verticalSeparatorLine->setFrame({ (w - borderWidth()) / 2, kFareCardSeparatorMargin, borderWidth(),
        std::max(0.0, line - 2 * kFareCardSeparatorMargin) });
    m_leftLabel->setFrame({ 0, 0, w / 2, line });
    m_rightLabel->setFrame({ w / 2, 0, w / 2, line });
    m_graphView->setFrame({ 0, line, w, top - line });
}

void RQFareComparisonModule::setEtaDictionary(const std::map<std::string, double>& etas)
{
    // An equal dictionary needs no update. Any other is kept even before loading, and viewDidLoad
    // shows it later.
    if (etas == m_etaDictionary)
        return;
    m_etaDictionary = etas;
    // The shown product's arrival moves with each new dictionary, not only with a new product.
    if (isViewLoaded())
        updateEtaText(true);
}

void RQFareComparisonModule::setVehicleView(const std::shared_ptr<RQVehicleViewRider>& product)
{
    // An absent product yields nullopt, so going from none to none counts as no change, and from
    // none to some as one.
    const auto id = [](const std::shared_ptr<RQVehicleViewRider>& p) {
        return p ? std::optional(RQVehicleViewGroup::identifierText(p->identifier())) : std::nullopt;
    };
    const bool sameProduct = id(product) == id(m_vehicleView);
    // Stored even when the identifier is the same, so later updates and the estimate handler work
    // with the newest object.
    m_vehicleView = product;
    if (!sameProduct && isViewLoaded())
        updateViewsForVehicleViewPropertiesChanged(true);
}

void RQFareComparisonModule::setComparedVehicleViews(const VehicleViews& products)
{
    // Only the gauge reads this list; its fraction can change while the product stays the same.
    m_comparedVehicleViews = products;
    if (isViewLoaded())
        updateViewsForVehicleViewPropertiesChanged(true);
}

void RQFareComparisonModule::updateEtaText(bool animated)
{
    std::string text = kFareCardUnknownEta;
    if (m_vehicleView) {
        // The dictionary's keys must be in the form identifierText gives, or the arrival counts as
        // unknown.
        const auto it = m_etaDictionary.find(RQVehicleViewGroup::identifierText(m_vehicleView->identifier()));
        // Converting NaN or infinity to an integer is undefined, hence the check. The cast drops
        // the fraction: 3.7 minutes show as "3".
        if (it != m_etaDictionary.end() && std::isfinite(it->second))
            text = std::to_string(static_cast<long long>(it->second));
    }
    m_leftLabel->setInformationText(text, animated);
}

std::string RQFareComparisonModule::capacityText() const
{
    // Missing seats get the same dash as a missing arrival.
    if (!m_vehicleView || !m_vehicleView->capacity())
        return kFareCardUnknownEta;
    return fareCardText("fare_comparison_persons", { std::to_string(*m_vehicleView->capacity()) });
}

void RQFareComparisonModule::updateViewsForVehicleViewPropertiesChanged(bool animated)
{
    updateEtaText(animated);
    m_rightLabel->setInformationText(capacityText(), animated);
    // The gauge shows only what the fares say; without readable fares it stays away.
    const auto value = m_vehicleView ? comparisonValue(*m_vehicleView, m_comparedVehicleViews) : std::nullopt;
    m_graphView->setHidden(!value);
    // Without a value the hidden gauge goes back to 0, so it fills from empty when it next
    // appears.
    m_graphView->setValue(value.value_or(0), animated);
    m_fareEstimateButton->setEnabled(m_vehicleView && m_vehicleView->allowFareEstimate());
}

void RQFareComparisonModule::fareButtonAction(platform::Control&)
{
    // Keeps the module alive through the call, as the handler may release its last other owner.
    auto protector = shared_from_this();
    if (m_vehicleView && m_fareEstimateHandler)
        m_fareEstimateHandler(*this);
}

} // namespace rider
