/*
 * Turns one of two pictures, the spinner or the tracer, by a repeating rotation on its layer.
 * m_animating records that the view should be turning, apart from the animation itself, so the
 * turn can be started afresh when the view changes window, the application returns to the
 * foreground or the picture is switched. The tracer's background is a third layer that does not
 * turn and is made only when the tracer is first shown.
 */
#include "rider/UI/RQSpinnerView.h"

#include "rider/UI/LayerAdditions.h"
#include "platform/foundation/Application.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Transaction.h"

#include <numbers>
#include <variant>

namespace rider {

namespace {

constexpr const char* kRotationKeyPath = "transform.rotation.z";

} // namespace

std::shared_ptr<RQSpinnerView> RQSpinnerView::create(const platform::Rect& frame)
{
    auto spinner = std::make_shared<RQSpinnerView>(Passkey(), frame);
    // Registered here rather than in the constructor because the weak block needs a shared
    // spinner.
    spinner->m_foregroundObserver = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kApplicationWillEnterForegroundNotification, nullptr,
        platform::weakBlock(spinner, [](RQSpinnerView& self, const platform::Notification&) { self.willEnterForeground(); }));
    return spinner;
}

RQSpinnerView::RQSpinnerView(Passkey, const platform::Rect& frame)
    : View(frame)
{
    m_spinnerLayer = platform::Layer::create();
    layer()->addSublayer(m_spinnerLayer);
    updateSpinnerImage();

    m_tracerLayer = platform::Layer::create();
    // Opacity and picture are set without implicit animation, so the tracer does not fade on its
    // way to hidden.
    withoutImplicitAnimation([&] {
        m_tracerLayer->setContents(platform::Image::named("tracer"));
        m_tracerLayer->setOpacity(0);
    });
    layer()->addSublayer(m_tracerLayer);
    layoutSubviews();
}

// The token stops the foreground observation.
RQSpinnerView::~RQSpinnerView() = default;

platform::Layer& RQSpinnerView::visibleLayer() const
{
    return m_showTracer ? *m_tracerLayer : *m_spinnerLayer;
}

void RQSpinnerView::startAnimatingAtAngle(float radians)
{
    m_animating = true;
    // Both layers are cleared, since the picture may have been switched since the last start and
    // the hidden one must not go on turning.
    m_spinnerLayer->removeAllAnimations();
    m_tracerLayer->removeAllAnimations();
    // The layers themselves are never turned, so a turn from the angle to one full turn further
    // shows the same as adding the turn to the layer's own rotation.
    auto turn = platform::BasicAnimation::create(kRotationKeyPath, static_cast<double>(radians),
        static_cast<double>(radians) + 2 * std::numbers::pi);
    turn->setTimingFunction(platform::TimingFunction::linear());
    turn->setDuration(m_showTracer ? kTracerTurn : kSpinnerTurn);
    turn->setRepeatCount(platform::LayerAnimation::kRepeatForever);
    visibleLayer().addAnimation(turn, kRotationAnimationKey);
}

void RQSpinnerView::stopAnimating()
{
    m_animating = false;
    m_spinnerLayer->removeAllAnimations();
    m_tracerLayer->removeAllAnimations();
}

float RQSpinnerView::currentAnimationAngle() const
{
    // The presentation layer holds the value on screen during the animation; the layer's own
    // rotation stays unturned. With no such layer, or no number under the key, the angle is 0.
    auto shown = visibleLayer().presentationLayer();
    auto angle = shown ? shown->valueForKey(kRotationKeyPath) : std::nullopt;
    if (!angle || !std::holds_alternative<double>(*angle))
        return 0;
    return static_cast<float>(std::get<double>(*angle));
}

void RQSpinnerView::setShowTracer(bool showTracer)
{
    if (showTracer == m_showTracer)
        return;
    // Set before the restart below, because visibleLayer() and the choice of duration both read
    // it.
    m_showTracer = showTracer;
    m_spinnerLayer->setOpacity(showTracer ? 0 : 1);
    m_tracerLayer->setOpacity(showTracer ? 1 : 0);
    if (showTracer && !m_tracerBackgroundLayer) {
        m_tracerBackgroundLayer = platform::Layer::create();
        m_tracerBackgroundLayer->setFrame(bounds());
        // Placed below the tracer so that the tracer turns in front of it.
        layer()->insertSublayerBelow(m_tracerBackgroundLayer, *m_tracerLayer);
        updateTracerBackground();
    }
    if (m_tracerBackgroundLayer)
        m_tracerBackgroundLayer->setOpacity(m_tracerLayer->opacity());
    if (m_animating)
        startAnimatingAtAngle(0);
}

void RQSpinnerView::setTracerSchema(int schema)
{
    // Stored even while there is no background layer yet; setShowTracer() applies it when it makes
    // one.
    m_tracerSchema = schema;
    updateTracerBackground();
}

void RQSpinnerView::setSpinnerSchema(int schema)
{
    m_spinnerSchema = schema;
    updateSpinnerImage();
}

void RQSpinnerView::didMoveToWindow()
{
    View::didMoveToWindow();
    // Layer animations can be lost when a view leaves its window, so a spinner that should be
    // turning starts again from angle 0.
    if (m_animating)
        startAnimatingAtAngle(0);
}

void RQSpinnerView::layoutSubviews()
{
    View::layoutSubviews();
    const platform::Rect box = bounds();
    withoutImplicitAnimation([&] {
        m_spinnerLayer->setFrame(box);
        // The tracer is inset by a thirtieth on each side: in a box of 60 it starts at 2 and is 56
        // wide, which keeps it centred on the spinner.
        m_tracerLayer->setFrame(
            { box.width() / 30, box.height() / 30, box.width() * 28 / 30, box.height() * 28 / 30 });
    });
}

void RQSpinnerView::updateTracerBackground()
{
    if (!m_tracerBackgroundLayer)
        return;
    platform::Transaction::begin();
    platform::Transaction::setAnimationDuration(platform::Duration::zero());
    // Schema 0 picks the upward picture, any other value the downward one.
    m_tracerBackgroundLayer->setContents(
        platform::Image::named(m_tracerSchema == 0 ? "tracer_background_up" : "tracer_background_down"));
    platform::Transaction::commit();
}

void RQSpinnerView::updateSpinnerImage()
{
    withoutImplicitAnimation([&] {
        // Only 0 and 1 have a picture; any other schema leaves the spinner layer empty.
        const char* name = m_spinnerSchema == 0 ? "spinner" : m_spinnerSchema == 1 ? "spinner_large" : nullptr;
        m_spinnerLayer->setContents(name ? platform::Image::named(name) : nullptr);
    });
}

void RQSpinnerView::willEnterForeground()
{
    // Animations may have been removed while the application was in the background; a stopped
    // spinner stays still.
    if (m_animating)
        startAnimatingAtAngle(0);
}

} // namespace rider
