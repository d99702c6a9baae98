#pragma once

// Five stars as a control: an empty row under a white mask that holds a full row, so that the
// mask's width shows how many stars are full. While a finger drags, the mask's edge follows it;
// when a touch begins or ends it snaps to the edge of the star nearest the finger, and a touch that
// ends on another count than it began with sends the value-changed event. A touch anywhere chooses
// at least one star. Each star is an accessibility element. Main thread only.
//
//   auto stars = rider::RQReceiptStarsControl::create({ 20, 300, 220, 36 });
//   stars->addTarget(this, &Screen::ratingChanged, platform::ControlEvent::ValueChanged);

#include "platform/ui/Control.h"

#include <memory>
#include <vector>

namespace platform {
class LayoutConstraint;
}

namespace rider {

class RQReceiptStarsContainerView;

class RQReceiptStarsControl : public platform::Control {
public:
    static constexpr double kFillDuration = 0.15;
    static constexpr const char* kStarIdentifierPrefix = "starsControl.star.";

    static std::shared_ptr<RQReceiptStarsControl> create(const platform::Rect& frame);
    explicit RQReceiptStarsControl(const platform::Rect& frame);
    ~RQReceiptStarsControl() override;

    // No star chosen, the mask closed at once.
    void reset();

    bool beginTracking(const platform::Touch&, const platform::Event&) override;
    bool continueTracking(const platform::Touch&, const platform::Event&) override;
    void endTracking(const platform::Touch*, const platform::Event*) override;
    void cancelTracking(const platform::Event*) override;

    unsigned currentStarCount() const { return m_currentStarCount; }
    void setCurrentStarCount(unsigned count) { m_currentStarCount = count; }
    bool isAnimating() const { return m_animating; }
    void setAnimating(bool animating) { m_animating = animating; }

    const std::shared_ptr<RQReceiptStarsContainerView>& emptyStarsContainerView() const { return m_emptyStarsContainerView; }
    const std::shared_ptr<RQReceiptStarsContainerView>& fullStarsContainerView() const { return m_fullStarsContainerView; }
    const std::shared_ptr<platform::View>& maskView() const { return m_maskView; }

    // Accessibility container: the control is not an element; its five stars are.
    bool isAccessibilityElement() const override { return false; }
    std::size_t accessibilityElementCount();
    std::shared_ptr<platform::View> accessibilityElementAtIndex(std::size_t index);
    std::ptrdiff_t indexOfAccessibilityElement(const platform::View& element);
    const std::vector<std::shared_ptr<platform::View>>& accessibleElements();
    void setAccessibleElements(std::vector<std::shared_ptr<platform::View>> elements);

private:
    void build();
    void _fillInStarsWithLocation(platform::Point, bool animated, bool roundToEdge);
    void _updateAccessibilityElementsAndCurrentCount(unsigned count);
    void _updateAccessibilityFrames();
    // Replaces the mask's constraints: top, bottom and left on the control's, and its right edge.
    void remakeMaskConstraints(std::vector<std::shared_ptr<platform::LayoutConstraint>> rightEdge);

    std::shared_ptr<RQReceiptStarsContainerView> m_emptyStarsContainerView;
    std::shared_ptr<RQReceiptStarsContainerView> m_fullStarsContainerView;
    std::shared_ptr<platform::View> m_maskView;
    unsigned m_previousStarCount { 0 };
    bool m_animating { false };
    unsigned m_currentStarCount { 0 };
    std::vector<std::shared_ptr<platform::View>> m_accessibleElements;
    std::vector<std::shared_ptr<platform::LayoutConstraint>> m_maskConstraints;
};

} // namespace rider
