/*
 * Shows and tracks a star rating by moving the right edge of a clipping mask over two identical
 * rows. The tracking methods pass the finger's position to one fill method, which finds the
 * nearest star, replaces the mask's constraints, lays out and records the new count. The count
 * from before the touch is kept, so that ending can tell whether the value changed and cancelling
 * can go back to it. Accessibility elements are built once from the empty row's stars, and their
 * frames and marking have to be refreshed as layout and count change.
 */
#include "rider/Trip/RQReceiptStarsControl.h"

#include "rider/Trip/RQReceiptStarsContainerView.h"
#include "rider/Trip/RQStarAccessibilityElements.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace rider {

namespace {

using platform::LayoutAttribute;
using platform::LayoutConstraint;
using platform::LayoutRelation;

// Only creates the constraints. The caller activates them, and both views must be in the same
// hierarchy by then.
std::vector<std::shared_ptr<LayoutConstraint>> starsControlEdges(
    const std::shared_ptr<platform::View>& view, const std::shared_ptr<platform::View>& to)
{
    std::vector<std::shared_ptr<LayoutConstraint>> edges;
    for (auto attribute : { LayoutAttribute::Top, LayoutAttribute::Bottom, LayoutAttribute::Left, LayoutAttribute::Right })
        edges.push_back(LayoutConstraint::create(view, attribute, LayoutRelation::Equal, to, attribute));
    return edges;
}

} // namespace

// Construction and building are split because build needs shared_from_this, which requires an
// owning shared_ptr.
std::shared_ptr<RQReceiptStarsControl> RQReceiptStarsControl::create(const platform::Rect& frame)
{
    auto control = std::make_shared<RQReceiptStarsControl>(frame);
    control->build();
    return control;
}

RQReceiptStarsControl::RQReceiptStarsControl(const platform::Rect& frame)
    : platform::Control(frame)
{
}

RQReceiptStarsControl::~RQReceiptStarsControl() = default;

void RQReceiptStarsControl::build()
{
    const auto self = std::static_pointer_cast<platform::View>(shared_from_this());
    m_emptyStarsContainerView = RQReceiptStarsContainerView::create(frame(), false);
    m_emptyStarsContainerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(m_emptyStarsContainerView);
    m_maskView = platform::View::create();
    // The opaque background hides the empty stars beneath the mask, so they do not show through
    // around the full ones.
    m_maskView->setBackgroundColor(RQColor::whiteColor());
    m_maskView->setClipsToBounds(true);
    // Leaves touches to the control itself, which does the tracking.
    m_maskView->setUserInteractionEnabled(false);
    m_maskView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(m_maskView);
    m_fullStarsContainerView = RQReceiptStarsContainerView::create(frame(), true);
    m_fullStarsContainerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_maskView->addSubview(m_fullStarsContainerView);

    LayoutConstraint::activate(starsControlEdges(m_emptyStarsContainerView, self));
    // Starts closed with a width of 0. This width is part of the replaceable set, so the first
    // fill removes it before giving the mask a right edge.
    remakeMaskConstraints({ LayoutConstraint::create(m_maskView, LayoutAttribute::Width, LayoutRelation::Equal, 0) });
    // The full row is tied to the empty row and not to the mask that contains it. A narrower mask
    // therefore cuts stars off without squeezing them, and both rows' stars coincide.
    LayoutConstraint::activate(starsControlEdges(m_fullStarsContainerView, m_emptyStarsContainerView));
    // Comes last because the elements take their frames from the empty row's stars, which must
    // exist and be constrained.
    accessibleElements();
}

void RQReceiptStarsControl::remakeMaskConstraints(std::vector<std::shared_ptr<LayoutConstraint>> rightEdge)
{
    // The old set goes first: two different right edges active together would conflict. The new
    // edge moves the mask only at the next layout, so callers lay out afterwards, inside an
    // animation block if the move should be animated.
    LayoutConstraint::deactivate(m_maskConstraints);
    const auto self = std::static_pointer_cast<platform::View>(shared_from_this());
    m_maskConstraints.clear();
    for (auto attribute : { LayoutAttribute::Top, LayoutAttribute::Bottom, LayoutAttribute::Left })
        m_maskConstraints.push_back(LayoutConstraint::create(m_maskView, attribute, LayoutRelation::Equal, self, attribute));
    m_maskConstraints.insert(m_maskConstraints.end(), rightEdge.begin(), rightEdge.end());
    LayoutConstraint::activate(m_maskConstraints);
}

// Takes a location in the control's coordinates, which match the empty row's because their edges
// are pinned together. With stars 36 wide and gaps of 10, x = 100 picks index 2 and so a count of
// 3; rounding puts the mask's edge at 128, the third star's right side, and without rounding it
// stays at 100.
void RQReceiptStarsControl::_fillInStarsWithLocation(platform::Point location, bool animated, bool roundToEdge)
{
    const unsigned index = m_emptyStarsContainerView->starIndexForPoint(location);
    const unsigned count = index + 1;
    // While a fill is running, further touches on the same star are ignored, so the snap is not
    // restarted or pulled off its target. A different count goes through at once.
    if (m_animating && count == m_currentStarCount)
        return;
    m_animating = true;
    // Settles pending layout first, so that the animation covers only the change of the mask.
    layoutIfNeeded();

    platform::AnimationOptions options;
    options.beginFromCurrentState = true;
    options.curve = platform::AnimationCurve::Linear;
    const auto self = std::static_pointer_cast<platform::View>(shared_from_this());
    const auto& stars = m_emptyStarsContainerView->starRatingViews();
    const unsigned before = m_currentStarCount;
    // The completion may run after the control is gone, so it holds no strong reference.
    std::weak_ptr<RQReceiptStarsControl> weakSelf = std::static_pointer_cast<RQReceiptStarsControl>(shared_from_this());
    // The change block captures locals by reference and must run before this method returns; the
    // completion captures by value and may run later.
    animate(
        animated, std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(kFillDuration)), {},
        options,
        [&] {
            std::vector<std::shared_ptr<LayoutConstraint>> rightEdge;
            if (roundToEdge) {
                rightEdge.push_back(LayoutConstraint::create(
                    m_maskView, LayoutAttribute::Right, LayoutRelation::Equal, stars[index], LayoutAttribute::Right));
            } else {
                auto finger = LayoutConstraint::create(
                    m_maskView, LayoutAttribute::Right, LayoutRelation::Equal, self, LayoutAttribute::Left, 1, location.x);
                // Below required, so the minimum added next can win over the finger. With a star
                // already shown and the finger at x = 10, the mask stops at the first star's right
                // side, 36 for a star 36 wide.
                finger->setPriority(platform::kLayoutPriorityDefaultHigh);
                rightEdge.push_back(finger);
                if (before != 0)
                    rightEdge.push_back(LayoutConstraint::create(m_maskView, LayoutAttribute::Right,
                        LayoutRelation::GreaterThanOrEqual, stars.front(), LayoutAttribute::Right));
            }
            remakeMaskConstraints(std::move(rightEdge));
            layoutIfNeeded();
        },
        [weakSelf](bool) {
            if (auto control = weakSelf.lock())
                control->m_animating = false;
        });
    // The count changes at once, without waiting for the animation, so endTracking can compare it
    // straight after the fill.
    _updateAccessibilityElementsAndCurrentCount(count);
}

void RQReceiptStarsControl::_updateAccessibilityElementsAndCurrentCount(unsigned count)
{
    RQMarkChosenStar(m_accessibleElements, count);
    m_currentStarCount = count;
}

void RQReceiptStarsControl::_updateAccessibilityFrames()
{
    const auto& stars = m_emptyStarsContainerView->starRatingViews();
    // Star bounds are converted to the control's coordinates, since the stars sit inside the row.
    // Both sizes are checked because setAccessibleElements accepts a list of any length.
    for (std::size_t i = 0; i < m_accessibleElements.size() && i < stars.size(); ++i)
        m_accessibleElements[i]->setFrame(stars[i]->convertRect(stars[i]->bounds(), this));
}

bool RQReceiptStarsControl::beginTracking(const platform::Touch& touch, const platform::Event&)
{
    // Must be saved before the fill, which overwrites the current count.
    m_previousStarCount = m_currentStarCount;
    _fillInStarsWithLocation(touch.locationInView(this), true, true);
    return true;
}

bool RQReceiptStarsControl::continueTracking(const platform::Touch& touch, const platform::Event&)
{
    // Follows the finger without animation or snapping, and sends no event while dragging.
    _fillInStarsWithLocation(touch.locationInView(this), false, false);
    return true;
}

void RQReceiptStarsControl::endTracking(const platform::Touch* touch, const platform::Event*)
{
    // Without a touch, the count from the last fill stands.
    if (touch)
        _fillInStarsWithLocation(touch->locationInView(this), true, true);
    // Going from 3 to 5 and back to 3 within one touch sends nothing; ending on 4 sends one event,
    // and by then currentStarCount already returns 4.
    if (m_currentStarCount != m_previousStarCount)
        sendActionsForControlEvents(platform::ControlEvent::ValueChanged);
    _updateAccessibilityFrames();
}

void RQReceiptStarsControl::cancelTracking(const platform::Event*)
{
    // A fill chooses at least one star, so going back to none needs reset.
    if (m_previousStarCount == 0) {
        reset();
        return;
    }
    // Counts start at 1 and indexes at 0: a previous count of 3 takes star 2. Its centre,
    // converted to the control's coordinates, leads the fill back to the same star. No event is
    // sent.
    const auto& star = m_emptyStarsContainerView->starRatingViews()[m_previousStarCount - 1];
    _fillInStarsWithLocation(star->convertPoint(star->bounds().center(), this), true, true);
}

void RQReceiptStarsControl::reset()
{
    m_currentStarCount = 0;
    // Putting the right edge on the control's left, where the mask's left edge already is, leaves
    // no width.
    auto closed = LayoutConstraint::create(m_maskView, LayoutAttribute::Right, LayoutRelation::Equal,
        std::static_pointer_cast<platform::View>(shared_from_this()), LayoutAttribute::Left);
    closed->setPriority(platform::kLayoutPriorityDefaultHigh);
    remakeMaskConstraints({ closed });
    // Laid out directly, outside an animation block. Targets are not notified of a reset.
    layoutIfNeeded();
    _updateAccessibilityElementsAndCurrentCount(0);
}

// Builds the elements on first use and afterwards returns the same list, so their identity and
// order stay stable between calls.
const std::vector<std::shared_ptr<platform::View>>& RQReceiptStarsControl::accessibleElements()
{
    if (!m_accessibleElements.empty())
        return m_accessibleElements;
    m_accessibleElements = RQMakeStarAccessibilityElements(*this, kStarIdentifierPrefix);
    _updateAccessibilityElementsAndCurrentCount(m_currentStarCount);
    // The stars need their final positions before the element frames are read from them.
    layoutIfNeeded();
    _updateAccessibilityFrames();
    return m_accessibleElements;
}

// Replaces the list as it is, without marking or placing the new elements. An empty list makes the
// next accessibleElements call build a new set.
void RQReceiptStarsControl::setAccessibleElements(std::vector<std::shared_ptr<platform::View>> elements)
{
    m_accessibleElements = std::move(elements);
}

// This and the two lookups below go through accessibleElements, so count, element and index refer
// to one list, whichever is asked first.
std::size_t RQReceiptStarsControl::accessibilityElementCount()
{
    return accessibleElements().size();
}

std::shared_ptr<platform::View> RQReceiptStarsControl::accessibilityElementAtIndex(std::size_t index)
{
    return RQStarAccessibilityElementAt(accessibleElements(), index);
}

std::ptrdiff_t RQReceiptStarsControl::indexOfAccessibilityElement(const platform::View& element)
{
    return RQIndexOfStarAccessibilityElement(accessibleElements(), element);
}

} // namespace rider
