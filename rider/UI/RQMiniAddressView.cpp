#include "rider/UI/RQMiniAddressView.h"

#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/LayoutSolver.h"
#include "platform/ui/ShapeLayer.h"

namespace rider {

using platform::LayoutAttribute;
using platform::LayoutConstraint;
using platform::LayoutRelation;

namespace {

constexpr double kLabelInset = 15;
constexpr double kArrowGap = 7;
constexpr double kBottomLineHeight = 1;

// An arrow 18 points long and 7 high pointing right, with a shaft 1.4 points thick.
platform::Path arrowPath()
{
    platform::Path path;
    path.moveTo({ 0, 2.8 });
    path.lineTo({ 12.8, 2.8 });
    path.lineTo({ 12.8, 0 });
    path.lineTo({ 18, 3.5 });
    path.lineTo({ 12.8, 7 });
    path.lineTo({ 12.8, 4.2 });
    path.lineTo({ 0, 4.2 });
    path.close();
    return path;
}

std::shared_ptr<platform::Label> addressLabel(const std::string& address, platform::TextAlignment alignment)
{
    auto label = platform::Label::create();
    label->setFont(RQFont::news11());
    label->setTextColor(RQColor::tavoGrey120());
    label->setTextAlignment(alignment);
    label->setText(platform::Locale::current().uppercaseString(address));
    label->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    return label;
}

} // namespace

std::shared_ptr<RQMiniAddressView> RQMiniAddressView::create(
    const platform::Rect& frame, const std::string& pickupAddress, const std::string& dropoffAddress)
{
    auto view = std::make_shared<RQMiniAddressView>(Passkey(), frame);
    view->buildParts(pickupAddress, dropoffAddress);
    return view;
}

RQMiniAddressView::RQMiniAddressView(Passkey, const platform::Rect& frame)
    : View(frame)
{
}

RQMiniAddressView::~RQMiniAddressView() = default;

void RQMiniAddressView::buildParts(const std::string& pickupAddress, const std::string& dropoffAddress)
{
    setBackgroundColor(platform::Color::white());
    m_addressContainerView = platform::View::create();
    m_addressContainerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(m_addressContainerView);

    m_pickupLabel = addressLabel(pickupAddress, platform::TextAlignment::Right);
    m_addressContainerView->addSubview(m_pickupLabel);
    m_dropoffLabel = addressLabel(dropoffAddress, platform::TextAlignment::Left);
    m_addressContainerView->addSubview(m_dropoffLabel);

    m_arrowView = platform::View::create();
    m_arrowView->setClipsToBounds(true);
    m_arrowView->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto arrow = platform::ShapeLayer::create();
    arrow->setPath(arrowPath());
    arrow->setFillColor(RQColor::tavoGrey120());
    m_arrowView->layer()->addSublayer(arrow);
    m_addressContainerView->addSubview(m_arrowView);

    m_bottomLineView = platform::View::create();
    m_bottomLineView->setBackgroundColor(RQColor::tavoGrey80());
    addSubview(m_bottomLineView);
    setNeedsUpdateConstraints();
}

void RQMiniAddressView::setAddressContainerView(std::shared_ptr<platform::View> view)
{
    m_addressContainerView = std::move(view);
    setNeedsUpdateConstraints();
}

void RQMiniAddressView::updateConstraints()
{
    View::updateConstraints();
    LayoutConstraint::deactivate(m_constraints);
    m_constraints.clear();
    if (!m_addressContainerView)
        return;

    auto self = std::static_pointer_cast<platform::View>(shared_from_this());
    const auto& container = m_addressContainerView;
    const auto& pickup = m_pickupLabel;
    const auto& dropoff = m_dropoffLabel;
    const auto& arrow = m_arrowView;
    const bool bothAddresses = !pickup->text().empty() && !dropoff->text().empty();
    // Two labels of at least 150 points, their insets and the arrow need 362 points: on a narrower
    // screen the minimums give way rather than the layout of the screen the view is in, which
    // would otherwise be laid out wider than the screen and cut off at its right.
    const auto atLeastMinimumWidth = [](const std::shared_ptr<platform::Label>& label) {
        auto minimum = LayoutConstraint::create(label, LayoutAttribute::Width, LayoutRelation::GreaterThanOrEqual, kMinimumLabelWidth);
        minimum->setPriority(platform::kLayoutPriorityRequired - 1);
        return minimum;
    };
    m_constraints = {
        pin(container, LayoutAttribute::CenterX, self, LayoutAttribute::CenterX),
        pin(container, LayoutAttribute::Top, self, LayoutAttribute::Top),
        pin(container, LayoutAttribute::Bottom, self, LayoutAttribute::Bottom),
        LayoutConstraint::create(container, LayoutAttribute::Left, LayoutRelation::GreaterThanOrEqual, self, LayoutAttribute::Left),
        LayoutConstraint::create(container, LayoutAttribute::Right, LayoutRelation::LessThanOrEqual, self, LayoutAttribute::Right),

        pin(pickup, LayoutAttribute::Left, container, LayoutAttribute::Left, kLabelInset),
        pin(pickup, LayoutAttribute::Right, arrow, LayoutAttribute::Left, -kArrowGap),
        pin(pickup, LayoutAttribute::CenterY, container, LayoutAttribute::CenterY),
        atLeastMinimumWidth(pickup),

        pin(dropoff, LayoutAttribute::Top, pickup, LayoutAttribute::Top),
        pin(dropoff, LayoutAttribute::Left, arrow, LayoutAttribute::Right, kArrowGap),
        pin(dropoff, LayoutAttribute::Right, container, LayoutAttribute::Right, -kLabelInset),
        pin(dropoff, LayoutAttribute::CenterY, container, LayoutAttribute::CenterY),
        atLeastMinimumWidth(dropoff),

        pin(arrow, LayoutAttribute::CenterY, pickup, LayoutAttribute::CenterY),
        pin(arrow, LayoutAttribute::Height, kArrowHeight),
        pin(arrow, LayoutAttribute::Width, bothAddresses ? kArrowWidth : 0),
    };
    // Two addresses too long for the card each give way to the same degree, so they share the room
    // equally rather than as the solver's order happens to decide. Weaker than any label's wish to
    // keep its own size, so it never widens a text that fits.
    auto shareTheRoom = pin(pickup, LayoutAttribute::Width, dropoff, LayoutAttribute::Width);
    shareTheRoom->setPriority(platform::kLayoutPriorityFittingSizeLevel);
    m_constraints.push_back(std::move(shareTheRoom));
    LayoutConstraint::activate(m_constraints);
}

void RQMiniAddressView::layoutSubviews()
{
    View::layoutSubviews();
    // One rule, moved with the bounds however often layout runs.
    const auto b = bounds();
    m_bottomLineView->setFrame({ 0, b.height() - kBottomLineHeight, b.width(), kBottomLineHeight });
}

} // namespace rider
