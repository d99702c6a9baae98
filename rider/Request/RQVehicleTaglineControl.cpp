/*
 * Draws a tagline as two labels over a bubble-shaped layer and keeps them in step with the model.
 * The parts are built once; after that, setTagline() wraps the tagline in a view model with fixed
 * fonts and colours, and setTaglineViewModel() fills the labels and starts observing. Later
 * changes of the tagline refresh only the label concerned, which reads its text from the view
 * model again.
 */
#include "rider/Request/RQVehicleTaglineControl.h"

#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "rider/Models/Request/RQVehicleViewTagline.h"
#include "rider/Request/RQVehicleTaglineViewModel.h"
#include "rider/UI/RQArrowLayer.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

namespace rider {

namespace {

// The smallest share of its size that text may shrink to, so 15 points become 12 at the least;
// text that still does not fit loses its tail.
constexpr double kMinimumScale = 0.8;
// Above and below the labels' lines, so that a full strip of them does not touch its edges.
constexpr double kTextMargin = 2;
constexpr platform::LayoutPriority kHuggingPriority = 750;

std::shared_ptr<platform::Label> makeTaglineLabel()
{
    auto label = platform::Label::create();
    label->setBackgroundColor(platform::Color::clear());
    label->setTextAlignment(platform::TextAlignment::Center);
    // Each label spans the strip's height and wraps onto as many lines as that holds (the detail
    // has only a third of its width), shrinking only when even those are too few, so that the
    // tagline is read whole.
    label->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    label->setNumberOfLines(0);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(kMinimumScale);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    return label;
}

} // namespace

std::shared_ptr<RQVehicleTaglineControl> RQVehicleTaglineControl::create(const platform::Rect& frame)
{
    // build() calls shared_from_this(), which needs an owning shared_ptr, so it cannot run inside
    // the constructor.
    auto control = std::make_shared<RQVehicleTaglineControl>(Passkey {}, frame);
    control->build();
    return control;
}

RQVehicleTaglineControl::RQVehicleTaglineControl(Passkey, const platform::Rect& frame)
{
    setFrame(frame);
}

RQVehicleTaglineControl::~RQVehicleTaglineControl() = default;

void RQVehicleTaglineControl::build()
{
    // Both priorities guard the intrinsic height of kHeight against stretching and squeezing; a
    // host constraint with a higher priority still wins.
    setContentHuggingPriority(kHuggingPriority, platform::LayoutAxis::Vertical);
    setContentCompressionResistancePriority(kHuggingPriority, platform::LayoutAxis::Vertical);

    m_backgroundLayer = RQArrowLayer::createWithArrowWidthScale(2.0f / 3.0f);
    m_backgroundLayer->setBackgroundLayerColor(RQColor::tavoGrey20(), RQColor::tavoGrey40());
    m_backgroundLayer->setArrowLayerColor(platform::Color::white(1), RQColor::tavoGrey20());
    // Added before the labels so that it lies beneath them.
    layer()->addSublayer(m_backgroundLayer);

    using platform::LayoutAttribute;
    using platform::LayoutConstraint;
    using platform::LayoutRelation;
    auto self = shared_from_this();
    m_titleLabel = makeTaglineLabel();
    addSubview(m_titleLabel);
    m_detailLabel = makeTaglineLabel();
    // Only the detail gets a font and colour here: the title's arrive with its attributed text.
    m_detailLabel->setFont(RQFont::navBarButtonText());
    m_detailLabel->setTextColor(RQColor::tavoBlack80());
    addSubview(m_detailLabel);
    auto view = std::static_pointer_cast<platform::View>(self);
    // At 375 by 40 points the title runs from 10 to 230 (250 - 30 wide) and the detail from 260 to
    // 365 (125 - 20 wide), which leaves 30 between them; both are 36 high.
    LayoutConstraint::activate({
        LayoutConstraint::create(m_titleLabel, LayoutAttribute::Left, LayoutRelation::Equal, view, LayoutAttribute::Left, 1, 10),
        LayoutConstraint::create(m_titleLabel, LayoutAttribute::Width, LayoutRelation::Equal, view, LayoutAttribute::Width, 2.0 / 3.0, -30),
        LayoutConstraint::create(m_titleLabel, LayoutAttribute::CenterY, LayoutRelation::Equal, view, LayoutAttribute::CenterY),
        LayoutConstraint::create(m_titleLabel, LayoutAttribute::Height, LayoutRelation::Equal, view, LayoutAttribute::Height, 1, -2 * kTextMargin),
        LayoutConstraint::create(m_detailLabel, LayoutAttribute::Right, LayoutRelation::Equal, view, LayoutAttribute::Right, 1, -10),
        LayoutConstraint::create(m_detailLabel, LayoutAttribute::Width, LayoutRelation::Equal, view, LayoutAttribute::Width, 1.0 / 3.0, -20),
        LayoutConstraint::create(m_detailLabel, LayoutAttribute::CenterY, LayoutRelation::Equal, view, LayoutAttribute::CenterY),
        LayoutConstraint::create(m_detailLabel, LayoutAttribute::Height, LayoutRelation::Equal, view, LayoutAttribute::Height, 1, -2 * kTextMargin),
    });
}

void RQVehicleTaglineControl::setTagline(std::shared_ptr<RQVehicleViewTagline> tagline)
{
    m_tagline = std::move(tagline);
    // Regular and bold spans use the same font, so only the colour sets them apart. A null tagline
    // still gets a view model, whose texts are empty.
    setTaglineViewModel(RQVehicleTaglineViewModel::create(m_tagline, RQFont::navBarButtonText(), RQColor::tavoBlack60(),
        RQFont::navBarButtonText(), RQColor::tavoAccentBlue100()));
}

void RQVehicleTaglineControl::setTaglineViewModel(std::shared_ptr<RQVehicleTaglineViewModel> model)
{
    m_taglineViewModel = std::move(model);
    // The labels follow the tagline the view model shows, for as long as it shows it.
    m_taglineObservation.reset();
    // The observation belongs to the tagline and not to the view model, so a model without one has
    // nothing to observe.
    if (m_taglineViewModel && m_taglineViewModel->tagline())
        m_taglineObservation = m_taglineViewModel->tagline()->addPropertyObserver(*this);
    // Done without a model or tagline too, so that the previous texts do not stay on the strip.
    refreshTitle();
    refreshDetail();
}

void RQVehicleTaglineControl::refreshTitle()
{
    m_titleLabel->setAttributedText(m_taglineViewModel ? std::optional(m_taglineViewModel->titleAttributedText()) : std::nullopt);
}

void RQVehicleTaglineControl::refreshDetail()
{
    m_detailLabel->setText(m_taglineViewModel ? m_taglineViewModel->detailText() : std::string());
}

void RQVehicleTaglineControl::observeValueForKey(platform::Model&, std::string_view key, platform::PropertyChange)
{
    // The keys are the tagline's property names; other keys are ignored. The new text is read
    // through the view model, so it is upper-cased like the first one.
    if (key == "title")
        refreshTitle();
    else if (key == "detail")
        refreshDetail();
}

void RQVehicleTaglineControl::setHighlighted(bool highlighted)
{
    Control::setHighlighted(highlighted);
    // The layer is no control and has to be told of the pressed state.
    m_backgroundLayer->setHighlighted(highlighted);
}

platform::Size RQVehicleTaglineControl::intrinsicContentSize() const
{
    // No width of its own: the host has to set one.
    return { platform::kNoIntrinsicMetric, kHeight };
}

void RQVehicleTaglineControl::layoutSubviews()
{
    Control::layoutSubviews();
    // Constraints do not reach a layer, so it is resized by hand on each layout pass, and its
    // sublayers are laid out at once to match the new bounds.
    m_backgroundLayer->setFrame(layer()->bounds());
    m_backgroundLayer->layoutSublayers();
}

} // namespace rider
