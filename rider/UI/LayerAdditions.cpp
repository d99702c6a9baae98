/*
 * Reads and changes a layer's frame one value at a time, rounds frames to device pixels, and runs
 * changes with implicit animations off. Each setter goes through one helper that copies the frame,
 * edits it and writes it back whole. The setters open no transaction themselves, so a caller
 * wanting an immediate move wraps them.
 */
#include "rider/UI/LayerAdditions.h"

#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Transaction.h"

#include <cmath>
#include <functional>

namespace rider {

namespace {

void moveFrame(platform::Layer& layer, const std::function<void(platform::Rect&)>& change)
{
    // The callback edits a copy, so the values it does not touch are written back as they were
    // read.
    platform::Rect frame = layer.frame();
    change(frame);
    layer.setFrame(frame);
}

} // namespace

void withoutImplicitAnimation(const std::function<void()>& change)
{
    // Closed on the way out, also when `change` throws, so that no later change is left inside it.
    struct Immediate {
        Immediate()
        {
            platform::Transaction::begin();
            platform::Transaction::setDisableActions(true);
        }
        ~Immediate() { platform::Transaction::commit(); }
        // A copy would commit a second time for a single begin.
        Immediate(const Immediate&) = delete;
        Immediate& operator=(const Immediate&) = delete;
    } immediate;
    change();
}

float x(const platform::Layer& l)
{
    return float(l.frame().x());
}
void setX(platform::Layer& l, float value)
{
    moveFrame(l, [&](platform::Rect& f) { f.origin.x = value; });
}
float y(const platform::Layer& l)
{
    return float(l.frame().y());
}
void setY(platform::Layer& l, float value)
{
    moveFrame(l, [&](platform::Rect& f) { f.origin.y = value; });
}
float width(const platform::Layer& l)
{
    return float(l.frame().width());
}
void setWidth(platform::Layer& l, float value)
{
    moveFrame(l, [&](platform::Rect& f) { f.size.width = value; });
}
float height(const platform::Layer& l)
{
    return float(l.frame().height());
}
void setHeight(platform::Layer& l, float value)
{
    moveFrame(l, [&](platform::Rect& f) { f.size.height = value; });
}

void alignFrame(platform::Layer& l)
{
    l.setFrame(alignedToPixels(l.frame()));
}

platform::Rect alignedToPixels(const platform::Rect& frame)
{
    double scale = platform::Screen::main().scale();
    // std::round rounds halves away from zero.
    auto align = [scale](double value) { return std::round(value * scale) / scale; };
    // Each value is rounded on its own. At scale 2, x 10.25 becomes 20.5 pixels, then 21, then
    // 10.5 points. With x and width both 0.25, each becomes 0.5, so the right edge moves from 0.5
    // to 1.
    return { align(frame.x()), align(frame.y()), align(frame.width()), align(frame.height()) };
}

} // namespace rider
