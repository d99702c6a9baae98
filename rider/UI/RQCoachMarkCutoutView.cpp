/*
 * Draws a translucent dark overlay with a hole over a target view and, in the Full style, a line
 * from the hole to a picture with three texts. An unpainted helper view is tied to the target by
 * constraints; layoutSubviews() turns its frame into the hole's path, the line and the mask. The
 * same path lets touches in the hole through, while a tap on the overlay fades it out and removes
 * it. After create(), alignCutoutToView() places the hole and animate() reveals the line and
 * texts, which start invisible.
 */
#include "rider/UI/RQCoachMarkCutoutView.h"

#include "rider/UI/LayerAdditions.h"
#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Transaction.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rider {

using platform::LayoutAttribute;
using platform::LayoutConstraint;
using platform::LayoutRelation;

namespace {

constexpr double kCutoutTop = 100;
constexpr double kSideMargin = 20;
constexpr double kCircleRadius = 25;
constexpr double kHoleCornerRadius = 2;
// Both animations start together in animate(): the texts fade in from 300 to 500 ms, while the
// line is still being drawn until 700 ms.
constexpr platform::Duration kLineDuration = std::chrono::milliseconds(700);
constexpr platform::Duration kTextFadeDuration = std::chrono::milliseconds(200);
constexpr platform::Duration kTextFadeDelay = std::chrono::milliseconds(300);

std::shared_ptr<platform::Label> makeText(const platform::Font& font, bool multiline)
{
    auto label = platform::Label::create();
    label->setTextColor(RQColor::whiteColor());
    label->setFont(font);
    label->setTextAlignment(platform::TextAlignment::Center);
    if (multiline)
        label->setNumberOfLines(0);
    label->setBackgroundColor(RQColor::clearColor());
    label->setAlpha(0);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    return label;
}

// The label spans the coach mark's width less the margins: at least the margin from the left,
// and (being centred) its right edge no nearer than the margin to the right.
std::vector<std::shared_ptr<LayoutConstraint>> spanning(
    const std::shared_ptr<platform::View>& label, const std::shared_ptr<platform::View>& mark)
{
    // On a mark 320 wide the left edge is at least 20 and the right edge at least 300; as the
    // label is centred, both hold only at exactly 20 and 300.
    return {
        LayoutConstraint::create(
            label, LayoutAttribute::Left, LayoutRelation::GreaterThanOrEqual, mark, LayoutAttribute::Left, 1, kSideMargin),
        LayoutConstraint::create(label, LayoutAttribute::Right, LayoutRelation::GreaterThanOrEqual, mark,
            LayoutAttribute::Right, 1, -kSideMargin),
    };
}

} // namespace

std::shared_ptr<RQCoachMarkCutoutView> RQCoachMarkCutoutView::create(unsigned style)
{
    // buildParts() asks for shared and weak pointers to the view, which need a shared_ptr that
    // already owns it, so it cannot run in the constructor.
    auto view = std::make_shared<RQCoachMarkCutoutView>(Passkey(), style);
    view->buildParts();
    return view;
}

RQCoachMarkCutoutView::RQCoachMarkCutoutView(Passkey, unsigned style)
    : View(platform::Rect {})
    , m_style(style)
{
    setBackgroundColor(RQColor::blackColor().withAlpha(style == Full ? 0.8 : 0.6));
}

RQCoachMarkCutoutView::~RQCoachMarkCutoutView() = default;

void RQCoachMarkCutoutView::buildParts()
{
    auto self = sharedAs<RQCoachMarkCutoutView>();
    m_cutoutView = platform::View::create();
    m_cutoutView->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The helper must not catch touches: a tap is accepted only if the hit test ends at the mark
    // itself.
    m_cutoutView->setUserInteractionEnabled(false);
    addSubview(m_cutoutView);

    std::vector<std::shared_ptr<LayoutConstraint>> constraints;
    // Other styles leave the line, picture and labels null, which layoutSubviews() and animate()
    // check for.
    if (m_style == Full) {
        m_calloutLayer = platform::ShapeLayer::create();
        m_calloutLayer->setStrokeColor(RQColor::tavoAccentBlue100());
        m_calloutLayer->setLineWidth(1);
        m_calloutLayer->setFillColor(RQColor::clearColor());
        // With the anchor at the middle of the top edge, the layer's position is the point where
        // the line starts, (25, 0) in its own coordinates.
        m_calloutLayer->setBounds({ 0, 0, 50, 0 });
        m_calloutLayer->setAnchorPoint({ 0.5, 0 });
        m_calloutLayer->setStrokeEnd(0);
        layer()->addSublayer(m_calloutLayer);

        m_imageView = platform::ImageView::create();
        m_imageView->setTranslatesAutoresizingMaskIntoConstraints(false);
        addSubview(m_imageView);
        m_headerLabel = makeText(RQFont::book17(), false);
        addSubview(m_headerLabel);
        m_bodyLabel = makeText(RQFont::news13(), true);
        addSubview(m_bodyLabel);
        m_footerLabel = makeText(RQFont::narrowMedium13(), true);
        addSubview(m_footerLabel);

        constraints = {
            pin(m_imageView, LayoutAttribute::CenterX, self, LayoutAttribute::CenterX),
            pin(m_imageView, LayoutAttribute::Bottom, m_headerLabel, LayoutAttribute::Top, -20),
            pin(m_headerLabel, LayoutAttribute::CenterX, m_bodyLabel, LayoutAttribute::CenterX),
            pin(m_headerLabel, LayoutAttribute::CenterY, self, LayoutAttribute::CenterY),
            pin(m_bodyLabel, LayoutAttribute::CenterX, self, LayoutAttribute::CenterX),
            pin(m_bodyLabel, LayoutAttribute::Top, m_headerLabel, LayoutAttribute::Bottom, 10),
            pin(m_footerLabel, LayoutAttribute::CenterX, m_bodyLabel, LayoutAttribute::CenterX),
            pin(m_footerLabel, LayoutAttribute::Top, m_bodyLabel, LayoutAttribute::Bottom, 10),
        };
        for (const auto& label : { m_headerLabel, m_bodyLabel, m_footerLabel }) {
            auto span = spanning(label, self);
            constraints.insert(constraints.end(), span.begin(), span.end());
        }
    }
    LayoutConstraint::activate(constraints);
    // A 1 by 1 hole until a target is set, kept apart from the fixed constraints above so that it
    // can be swapped.
    setCutoutConstraints({
        pin(m_cutoutView, LayoutAttribute::Width, 1),
        pin(m_cutoutView, LayoutAttribute::Height, 1),
        pin(m_cutoutView, LayoutAttribute::CenterX, self, LayoutAttribute::CenterX),
        pin(m_cutoutView, LayoutAttribute::Top, self, LayoutAttribute::Top, kCutoutTop),
    });

    m_tapGestureRecognizer = platform::TapGestureRecognizer::create();
    m_tapGestureRecognizer->addTarget(this, [](RQCoachMarkCutoutView& mark) { mark.dismiss(); });
    m_tapGestureRecognizer->setDelegate(weakAs<RQCoachMarkCutoutView>());
    addGestureRecognizer(m_tapGestureRecognizer);
}

void RQCoachMarkCutoutView::setCutoutConstraints(std::vector<std::shared_ptr<LayoutConstraint>> constraints)
{
    // The old set must go first, or two sets would tie the same view to different places. Layout
    // is requested because the hole, line and mask are recomputed in layoutSubviews().
    LayoutConstraint::deactivate(m_cutoutConstraints);
    m_cutoutConstraints = std::move(constraints);
    LayoutConstraint::activate(m_cutoutConstraints);
    setNeedsLayout();
}

void RQCoachMarkCutoutView::alignCutoutToView(const std::shared_ptr<platform::View>& target)
{
    // Positive insets move the edges inwards, negative ones outwards: with -10 on all sides the
    // hole for a 100 by 40 target is 120 by 60.
    setCutoutConstraints({
        pin(m_cutoutView, LayoutAttribute::Top, target, LayoutAttribute::Top, m_insets.top),
        pin(m_cutoutView, LayoutAttribute::Left, target, LayoutAttribute::Left, m_insets.left),
        pin(m_cutoutView, LayoutAttribute::Bottom, target, LayoutAttribute::Bottom, -m_insets.bottom),
        pin(m_cutoutView, LayoutAttribute::Right, target, LayoutAttribute::Right, -m_insets.right),
    });
}

void RQCoachMarkCutoutView::alignCutoutToView(const std::shared_ptr<platform::View>& target, const platform::EdgeInsets& insets)
{
    // Stored before the call, which builds the pins from m_insets. kRoundedRectRadius only selects
    // the shape in layoutSubviews(); the corners themselves get kHoleCornerRadius.
    m_insets = insets;
    m_radius = kRoundedRectRadius;
    alignCutoutToView(target);
}

void RQCoachMarkCutoutView::alignCutoutToView(const std::shared_ptr<platform::View>& target, float radius)
{
    // Clearing the insets keeps the circle on the target's centre; its size comes from the radius
    // alone, whatever the target measures.
    m_insets = {};
    m_radius = radius;
    alignCutoutToView(target);
}

void RQCoachMarkCutoutView::layoutSubviews()
{
    // The texts wrap within the width their constraints give them.
    for (const auto& label : { m_bodyLabel, m_footerLabel }) {
        // A mark 320 wide gives 280, and one narrower than 40 gives 0. Set before the base layout
        // so that this pass can use it.
        if (label)
            label->setPreferredMaxLayoutWidth(std::max(0.0, bounds().width() - 2 * kSideMargin));
    }
    View::layoutSubviews();
    const platform::Rect hole = m_cutoutView->frame();

    if (m_calloutLayer) {
        withoutImplicitAnimation([&] {
            m_calloutLayer->setPosition({ hole.midX(), hole.maxY() });
            // From the middle of the hole's lower edge down to the top of a circle around the picture.
            const double w = std::floor(m_calloutLayer->bounds().width() * 0.5);
            // The picture's centre measured from the hole's lower edge. With that edge at 150 and
            // the centre at 260, cy is 110 and the straight line ends at 85.
            const double cy = m_imageView->center().y - m_calloutLayer->position().y;
            platform::Path line;
            line.moveTo({ w, 0 });
            line.lineTo({ w, cy - kCircleRadius });
            // Starts at the circle's top, where the line ended, and makes one full turn, so that
            // strokeEnd draws line and circle as one stroke.
            line.addArc({ w, cy }, kCircleRadius, -std::numbers::pi / 2, -5 * std::numbers::pi / 2, false);
            m_calloutLayer->setPath(line);
        });
    }

    if (m_radius == kRoundedRectRadius)
        m_cutoutPath = platform::Path::roundedRect(hole, kHoleCornerRadius);
    else {
        m_cutoutPath = platform::Path();
        m_cutoutPath.addArc(hole.center(), m_radius, 0, 2 * std::numbers::pi, true);
        m_cutoutPath.close();
    }

    // Everything of the coach mark is cut away inside the hole.
    auto mask = platform::ShapeLayer::create();
    mask->setFrame(layer()->bounds());
    mask->setFillColor(RQColor::blackColor());
    platform::Path outline = platform::Path::rect(mask->bounds());
    outline.addPath(m_cutoutPath);
    mask->setPath(outline);
    // Even-odd fills points inside an odd number of shapes: outside the hole that is one, the
    // rectangle; inside it is two, so the mask is empty there.
    mask->setFillRuleEvenOdd(true);
    layer()->setMask(mask);
}

bool RQCoachMarkCutoutView::pointInside(platform::Point point, const platform::Event* event) const
{
    // A touch in the hole misses the mark and can reach the view beneath. The path is the one from
    // the last layout pass.
    if (m_cutoutPath.contains(point))
        return false;
    return View::pointInside(point, event);
}

bool RQCoachMarkCutoutView::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, const platform::Touch& touch)
{
    // Refuses touches on a subview that takes them itself, and those in the hole, where
    // pointInside() is false.
    return hitTest(touch.locationInView(this), nullptr).get() == this;
}

void RQCoachMarkCutoutView::animate()
{
    if (m_calloutLayer) {
        platform::Transaction::begin();
        platform::Transaction::setAnimationTimingFunction(platform::TimingFunction::easeInEaseOut());
        auto draw = platform::BasicAnimation::create("strokeEnd", 0.0, 1.0);
        draw->setDuration(kLineDuration);
        draw->setTimingFunction(platform::TimingFunction::easeInEaseOut());
        m_calloutLayer->addAnimation(draw);
        platform::Transaction::commit();
        // The drawn line stays once the animation is over; no implicit animation over it.
        withoutImplicitAnimation([&] { m_calloutLayer->setStrokeEnd(1); });
    }
    // The three labels are created together, so checking one is enough.
    if (!m_headerLabel)
        return;
    platform::Animation::animate(kTextFadeDuration, kTextFadeDelay, {}, [this] {
        m_headerLabel->setAlpha(1);
        m_bodyLabel->setAlpha(1);
        m_footerLabel->setAlpha(1);
    });
}

void RQCoachMarkCutoutView::dismiss()
{
    // Removal waits for the fade to complete; done at once, the mark would vanish without fading.
    rider::animate(
        true, defaultAnimationSpeed(), [this] { setAlpha(0); },
        platform::weakBlock(sharedAs<RQCoachMarkCutoutView>(),
            [](RQCoachMarkCutoutView& mark, bool) { mark.removeFromSuperview(); }));
}

} // namespace rider
