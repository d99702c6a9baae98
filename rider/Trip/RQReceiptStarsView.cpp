#include "rider/Trip/RQReceiptStarsView.h"

#include "rider/Trip/RQStarAccessibilityElements.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

namespace rider {

namespace {

// A star picture drawn as the glyph "★" in the colour, for a picture the application lacks.
std::shared_ptr<const platform::Image> receiptStarsViewDrawnStar(const platform::Color& color)
{
    constexpr double kSide = 72;
    return platform::Image::draw({ kSide, kSide }, 1, [&](platform::Context& context) {
        platform::TextAttributes attributes;
        attributes.font = RQFont::boldSystemFont72();
        attributes.color = color;
        context.drawText("\u2605", { 0, 0, kSide, kSide }, attributes);
    });
}

std::shared_ptr<const platform::Image> receiptStarsViewPicture(const char* name, const platform::Color& fallback)
{
    std::shared_ptr<const platform::Image> picture = platform::Image::named(name);
    return picture ? picture : receiptStarsViewDrawnStar(fallback);
}

platform::Point firstTouchLocation(const platform::TouchSet& touches, const platform::View& view)
{
    return touches.empty() ? platform::Point {} : touches.front()->locationInView(&view);
}

} // namespace

std::shared_ptr<RQReceiptStarsView> RQReceiptStarsView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQReceiptStarsView>(frame);
    view->build();
    return view;
}

RQReceiptStarsView::RQReceiptStarsView(const platform::Rect& frame)
    : platform::View(frame)
{
}

RQReceiptStarsView::~RQReceiptStarsView() = default;

void RQReceiptStarsView::build()
{
    m_starEmptyImage = receiptStarsViewPicture("rating_star_empty.png", RQColor::tavoBlack40());
    m_starFullImage = receiptStarsViewPicture("rating_star_full.png", RQColor::tavoAccentBlue100());
    const double left = firstStarLeft();
    for (unsigned i = 0; i < kStarCount; ++i) {
        auto star = platform::Layer::create();
        star->setFrame({ left + kStarSpacing * i, kStarTop, kStarSide, kStarSide });
        star->setContents(m_starEmptyImage);
        layer()->addSublayer(star);
        m_starRatingLayers.push_back(std::move(star));
    }
    // The elements are views over the stars that take no touches themselves: a tap found by a
    // star's label lands on this view at that star.
    accessibleElements();
}

double RQReceiptStarsView::firstStarLeft() const
{
    return (bounds().size.width - kRowWidth) / 2;
}

unsigned RQReceiptStarsView::_starIndexForX(double x) const
{
    const double left = firstStarLeft();
    unsigned count = 0;
    if (x < left - 8)
        count = 0;
    else if (x < left - 4)
        count = 1;
    else
        count = std::min<unsigned>(kStarCount, static_cast<unsigned>(std::floor((x - (left - 4)) / kStarSpacing)) + 1);
    // Once stars are shown, a touch far left keeps one.
    if (count == 0 && m_currentStarCount != 0)
        count = 1;
    return count;
}

void RQReceiptStarsView::touchesBegan(const platform::TouchSet& touches, const platform::Event&)
{
    fillInStars(_starIndexForX(firstTouchLocation(touches, *this).x));
}

void RQReceiptStarsView::touchesMoved(const platform::TouchSet& touches, const platform::Event&)
{
    fillInStars(_starIndexForX(firstTouchLocation(touches, *this).x));
}

void RQReceiptStarsView::touchesEnded(const platform::TouchSet& touches, const platform::Event&)
{
    const unsigned count = _starIndexForX(firstTouchLocation(touches, *this).x);
    m_preTouchStarCount = count;
    fillInStars(count);
    _updateAccessibilityFrames();
    // A touch that ends left of the row with no star shown chose nothing: no rating of 0 stars
    // reaches the receipt.
    if (count == 0)
        return;
    if (auto delegate = m_delegate.lock())
        delegate->starsSelected(*this);
}

void RQReceiptStarsView::touchesCancelled(const platform::TouchSet&, const platform::Event&)
{
    fillInStars(m_preTouchStarCount);
}

void RQReceiptStarsView::fillInStars(unsigned count)
{
    count = std::min(count, kStarCount);
    if (count == m_currentStarCount)
        return;
    // Every star whose picture (shown, or due from an earlier fill) differs from the new count
    // changes, in the order of this fill; the changes an earlier fill has not made yet are
    // dropped, so a fast 1-5-1 never leaves star 5 full.
    const std::uint64_t generation = ++m_fillGeneration;
    const bool filling = count > m_currentStarCount;
    auto delay = std::chrono::duration<double>(0);
    const auto step = std::chrono::duration<double>(kFillStagger);
    for (unsigned visited = 0; visited < kStarCount; ++visited) {
        const unsigned index = filling ? visited : kStarCount - 1 - visited;
        const bool full = index < count;
        if (m_starShownFull[index] == full)
            continue;
        std::weak_ptr<RQReceiptStarsView> weakSelf = std::static_pointer_cast<RQReceiptStarsView>(shared_from_this());
        platform::dispatchAfterMain(std::chrono::duration_cast<platform::Duration>(delay), [weakSelf, generation, index, full] {
            auto self = weakSelf.lock();
            if (!self || self->m_fillGeneration != generation)
                return;
            self->m_starShownFull[index] = full;
            self->m_starRatingLayers[index]->setContents(full ? self->m_starFullImage : self->m_starEmptyImage);
        });
        delay += step;
    }
    m_currentStarCount = count;
    updateAccessibilityTraits();
}

const std::vector<std::shared_ptr<platform::View>>& RQReceiptStarsView::accessibleElements()
{
    if (!m_accessibleElements.empty())
        return m_accessibleElements;
    m_accessibleElements = RQMakeStarAccessibilityElements(*this, kStarIdentifierPrefix);
    updateAccessibilityTraits();
    _updateAccessibilityFrames();
    return m_accessibleElements;
}

void RQReceiptStarsView::updateAccessibilityTraits()
{
    RQMarkChosenStar(m_accessibleElements, m_currentStarCount);
}

void RQReceiptStarsView::_updateAccessibilityFrames()
{
    // The elements are subviews, so a star's frame in this view places its element; the window
    // frame follows from it (accessibilityFrameOfElement).
    for (std::size_t i = 0; i < m_accessibleElements.size() && i < m_starRatingLayers.size(); ++i)
        m_accessibleElements[i]->setFrame(m_starRatingLayers[i]->frame());
}

platform::Rect RQReceiptStarsView::accessibilityFrameOfElement(std::size_t index) const
{
    if (index >= m_starRatingLayers.size())
        return {};
    const platform::Rect frame = m_starRatingLayers[index]->frame();
    return window() ? convertRect(frame, nullptr) : frame;
}

std::size_t RQReceiptStarsView::accessibilityElementCount()
{
    return accessibleElements().size();
}

std::shared_ptr<platform::View> RQReceiptStarsView::accessibilityElementAtIndex(std::size_t index)
{
    return RQStarAccessibilityElementAt(accessibleElements(), index);
}

std::ptrdiff_t RQReceiptStarsView::indexOfAccessibilityElement(const platform::View& element)
{
    return RQIndexOfStarAccessibilityElement(accessibleElements(), element);
}

} // namespace rider
