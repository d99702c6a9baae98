/*
 * Draws page dots from a page count and a current index, and lets assistive technology step
 * through them. The setters store state and ask for a redraw; draw() then takes the dot squares
 * from dotRects() and paints them in page order. The accessibility steps go through
 * setCurrentPage() and afterwards tell the delegate, which is held weakly and also decides whether
 * the view is an accessibility element at all.
 */
#include "rider/UI/RQPageControlView.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQColor.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Screen.h"

#include <numbers>
#include <tuple>
#include <string>

namespace rider {

RQPageControlView::RQPageControlView(const platform::Rect& frame)
    : View(frame)
    , m_defaultColor(RQColor::tavoBlack40())
    , m_highlightedColor(RQColor::tavoAccentBlue100())
{
    // Nothing but the dots is painted, so whatever lies behind the view shows between them.
    setBackgroundColor(RQColor::clearColor());
}

RQPageControlView::~RQPageControlView() = default;

void RQPageControlView::setNumberOfPages(std::size_t pages)
{
    if (pages == m_numberOfPages)
        return;
    m_numberOfPages = pages;
    setNeedsDisplay();
}

// The delegate is not told of changes made here, only of accessibility steps, so a delegate may
// call this from its callback without being called again. With 5 pages, a request for 9 is stored
// as 4.
void RQPageControlView::setCurrentPage(std::size_t page)
{
    if (page == m_currentPage)
        return;
    // With no pages the last index wraps to the largest value and caps nothing.
    m_currentPage = std::min(page, m_numberOfPages - 1);
    setNeedsDisplay();
}

void RQPageControlView::setDotSpacing(float spacing)
{
    // The gap between the edges of neighbouring dots, not between their centres.
    m_dotSpacing = spacing;
    setNeedsDisplay();
}

void RQPageControlView::setDotRadius(float radius)
{
    m_dotRadius = radius;
    setNeedsDisplay();
}

void RQPageControlView::setDefaultColor(const platform::Color& color)
{
    if (color == m_defaultColor)
        return;
    m_defaultColor = color;
    setNeedsDisplay();
}

void RQPageControlView::setHighlightedColor(const platform::Color& color)
{
    if (color == m_highlightedColor)
        return;
    m_highlightedColor = color;
    setNeedsDisplay();
}

std::vector<platform::Rect> RQPageControlView::dotRects() const
{
    std::vector<platform::Rect> rects;
    const double n = static_cast<double>(m_numberOfPages);
    const double diameter = 2.0 * m_dotRadius;
    const double length = n * diameter + m_dotSpacing * (n - 1);
    const bool row = m_direction == 0;
    const platform::Size size = bounds().size;
    double along = ((row ? size.width : size.height) - length) * 0.5;
    const double across = ((row ? size.height : size.width) - diameter) * 0.5;
    for (std::size_t i = 0; i < m_numberOfPages; ++i) {
        rects.push_back(row ? platform::Rect(along, across, diameter, diameter)
                            : platform::Rect(across, along, diameter, diameter));
        along += diameter + m_dotSpacing;
    }
    return rects;
}

void RQPageControlView::draw(platform::Context& context, const platform::Rect&)
{
    const bool outlined = m_shadowColor && *m_shadowColor != RQColor::clearColor();
    platform::StrokeStyle outline;
    // One device pixel in view units, for example 0.5 at a screen scale of 2.
    outline.width = 1.0 / platform::Screen::main().scale();
    const auto rects = dotRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        context.fill(platform::Path::ellipse(rects[i]), i == m_currentPage ? m_highlightedColor : m_defaultColor);
        if (!outlined)
            continue;
        // The upper half of the outline, then its upper quarter again, so the top reads darker.
        const platform::Point centre = rects[i].center();
        const double pi = std::numbers::pi;
        // Angles are in radians: the first arc runs from 180 to 360 degrees, the second from 225
        // to 315, centred on the top of the dot.
        for (auto [alpha, start, end] : { std::tuple { 0.4, pi, 2 * pi }, std::tuple { 0.6, 5 * pi / 4, 7 * pi / 4 } }) {
            platform::Path arc;
            arc.addArc(centre, m_dotRadius, start, end, true);
            context.setAlpha(alpha);
            context.stroke(arc, *m_shadowColor, outline);
        }
        // Without this the next dot's fill would be drawn at the outline's 0.6.
        context.setAlpha(1);
    }
}

bool RQPageControlView::isAccessibilityElement() const
{
    // The delegate is not kept alive by the view, so this turns false by itself once the delegate
    // is destroyed.
    return !m_delegate.expired();
}

platform::AccessibilityTraits RQPageControlView::accessibilityTraits() const
{
    return platform::AccessibilityTrait::Adjustable;
}

std::string RQPageControlView::accessibilityValue() const
{
    // Pages are stored from zero but spoken from one: index 1 of 5 is given as "2" and "5".
    return RQSharedLocalizationRider()->localizationForStringKey(
        "page_n_of_n", { std::to_string(m_currentPage + 1), std::to_string(m_numberOfPages) });
}

void RQPageControlView::accessibilityIncrement()
{
    auto delegate = m_delegate.lock();
    // The zero test must come before the subtraction, because an unsigned 0 - 1 wraps to the
    // largest value and the last-page test would never stop the step.
    if (!delegate || m_numberOfPages == 0 || m_currentPage >= m_numberOfPages - 1)
        return;
    setCurrentPage(m_currentPage + 1);
    // Called after the new page is stored, so a delegate that reads currentPage() sees the page it
    // is told of.
    delegate->pageControlViewDidSelectPage(*this, m_currentPage);
}

void RQPageControlView::accessibilityDecrement()
{
    // The locked pointer keeps the delegate alive until its callback returns.
    auto delegate = m_delegate.lock();
    if (!delegate || m_currentPage == 0)
        return;
    setCurrentPage(m_currentPage - 1);
    delegate->pageControlViewDidSelectPage(*this, m_currentPage);
}

} // namespace rider
