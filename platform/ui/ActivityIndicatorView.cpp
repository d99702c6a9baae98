/*
 * Draws a wheel of spokes once and turns the whole wheel layer with a repeating keyframe
 * animation. Colour and size are baked into the spoke layers, so changing either rebuilds them,
 * while the animation sits on the wheel and is not touched by that. The animating flag records
 * what the caller asked for; the wheel is attached, and the spin added again if it is missing,
 * when the view moves to a window.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Transaction.h"

#include <numbers>

namespace platform {

namespace {

constexpr int kSpokes = 12;
constexpr const char* kSpinKey = "spin";

Color defaultColor(ActivityIndicatorView::Style style)
{
    return style == ActivityIndicatorView::Style::Gray ? Color::gray() : Color::white();
}

} // namespace

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::create(Style style)
{
    // The constructor leaves the frame empty, so the view is given its natural size here.
    auto view = std::make_shared<ActivityIndicatorView>(style);
    view->sizeToFit();
    return view;
}

ActivityIndicatorView::ActivityIndicatorView(Style style)
    : View(Rect {})
    , m_style(style)
    , m_color(defaultColor(style))
    , m_wheel(Layer::create())
{
    setUserInteractionEnabled(false);
    m_wheel->setBounds({ 0, 0, side(), side() });
    buildSpokes();
    // Matches the initial state: not animating, and hidden when stopped.
    layer()->setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView() = default;

double ActivityIndicatorView::side() const
{
    return m_style == Style::WhiteLarge ? 37 : 20;
}

void ActivityIndicatorView::buildSpokes()
{
    // Actions are off so that swapping the spokes shows at once instead of being animated.
    Transaction::begin();
    Transaction::setDisableActions(true);
    // Loops over a copy, because removing a spoke changes the wheel's own list of sublayers.
    for (auto& spoke : std::vector(m_wheel->sublayers()))
        spoke->removeFromSuperlayer();
    double s = side();
    m_wheel->setBounds({ 0, 0, s, s });
    double width = s / 10;
    for (int i = 0; i < kSpokes; ++i) {
        auto spoke = ShapeLayer::create();
        spoke->setFrame({ 0, 0, s, s });
        Path line;
        // Each spoke has the same upright line and is set in place by its rotation alone. For a
        // side of 20 the line runs from y 3.6 to 8 at x 10, and is 2 wide.
        line.moveTo({ s / 2, s * 0.18 });
        line.lineTo({ s / 2, s * 0.40 });
        spoke->setPath(line);
        spoke->setFillColor(Color::clear());
        // Alpha climbs from 0.3125 of the colour's own alpha on the first spoke to all of it on
        // the last. The product starts with a double, so the division by kSpokes does not
        // truncate.
        spoke->setStrokeColor(m_color.withAlpha(m_color.a * (0.25 + 0.75 * (i + 1) / kSpokes)));
        spoke->setLineWidth(width);
        spoke->setLineCap(LineCap::Round);
        spoke->setTransform(AffineTransform::rotation(2 * std::numbers::pi * i / kSpokes));
        m_wheel->addSublayer(spoke);
    }
    Transaction::commit();
}

void ActivityIndicatorView::setStyle(Style style)
{
    if (m_style == style)
        return;
    m_style = style;
    // A change of style drops a colour set earlier with setColor(); setting the same style again
    // returns above and keeps it.
    m_color = defaultColor(style);
    buildSpokes();
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

void ActivityIndicatorView::setColor(const Color& color)
{
    if (m_color == color)
        return;
    m_color = color;
    buildSpokes();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // While animating, the new value is only stored, and stopAnimating() applies it.
    if (!m_animating)
        setHidden(hides);
}

void ActivityIndicatorView::startSpinning()
{
    // Steps of one spoke, as the wheel is drawn: a discrete turn.
    std::vector<AnimationValue> angles;
    // The angles go from 0 to 330 degrees in steps of 30. A full turn is left out because it looks
    // the same as 0, which the next repeat begins with.
    for (int i = 0; i < kSpokes; ++i)
        angles.push_back(2 * std::numbers::pi * i / kSpokes);
    auto spin = KeyframeAnimation::create("transform.rotation.z", std::move(angles));
    spin->setCalculationMode(KeyframeAnimation::Mode::Discrete);
    spin->setDuration(kTurnDuration);
    spin->setRepeatCount(LayerAnimation::kRepeatForever);
    m_wheel->addAnimation(spin, kSpinKey);
}

void ActivityIndicatorView::startAnimating()
{
    // A second start is ignored, so the running turn does not jump back to its first angle.
    if (m_animating)
        return;
    m_animating = true;
    if (!m_wheel->superlayer())
        layer()->addSublayer(m_wheel);
    setHidden(false);
    startSpinning();
}

void ActivityIndicatorView::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    m_wheel->removeAnimation(kSpinKey);
    if (m_hidesWhenStopped)
        setHidden(true);
}

void ActivityIndicatorView::didMoveToWindow()
{
    // The wheel's layer is kept when stopped, so it shows (unturned) when not hidden.
    if (!m_wheel->superlayer())
        layer()->addSublayer(m_wheel);
    // Adds the turn only if the wheel has none under this key, so a running one is not restarted.
    if (m_animating && !m_wheel->animationForKey(kSpinKey))
        startSpinning();
}

void ActivityIndicatorView::layoutSubviews()
{
    View::layoutSubviews();
    Transaction::begin();
    Transaction::setDisableActions(true);
    Rect b = bounds();
    m_wheel->setPosition({ b.midX(), b.midY() });
    if (!m_wheel->superlayer())
        layer()->addSublayer(m_wheel);
    Transaction::commit();
}

Size ActivityIndicatorView::sizeThatFits(Size) const
{
    // The proposed size is ignored, as the wheel has one fixed size for each style.
    return { side(), side() };
}

Size ActivityIndicatorView::intrinsicContentSize() const
{
    return { side(), side() };
}

std::string ActivityIndicatorView::accessibilityLabel() const
{
    if (auto& label = explicitAccessibilityLabel())
        return *label;
    return m_animating ? "In progress" : std::string();
}

} // namespace platform
