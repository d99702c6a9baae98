#pragma once

// Five stars the rider rates a trip with, drawn as layers. A touch chooses a whole number of
// stars by its horizontal position; the stars fill left to right or empty right to left 25
// milliseconds apart, and when the touch ends the delegate is told. Each star is also an
// accessibility element ("3 stars"), so screen readers and scripts find and tap it. Main thread
// only.
//
//   auto stars = rider::RQReceiptStarsView::create({ 0, 11, 375, 54 });
//   stars->setDelegate(receiptView);
//   stars->fillInStars(4);

#include "platform/ui/View.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class Image;
class Layer;
} // namespace platform

namespace rider {

class RQReceiptStarsView;

class RQReceiptStarsViewDelegate {
public:
    virtual ~RQReceiptStarsViewDelegate() = default;
    // A touch on the stars ended; the count is the view's currentStarCount().
    virtual void starsSelected(RQReceiptStarsView&) = 0;
};

class RQReceiptStarsView : public platform::View {
public:
    static constexpr unsigned kStarCount = 5;
    static constexpr double kStarSide = 36;
    static constexpr double kStarSpacing = 44; // a star and the gap after it
    static constexpr double kRowWidth = 212;   // five stars of 36 with gaps of 8
    static constexpr double kStarTop = 10;
    // How long one star waits after the one before it when the stars fill or empty.
    static constexpr double kFillStagger = 0.025;
    // The accessibility identifier of the nth star (1 to 5) is this followed by its number.
    static constexpr const char* kStarIdentifierPrefix = "receipt.star.";

    static std::shared_ptr<RQReceiptStarsView> create(const platform::Rect& frame);
    explicit RQReceiptStarsView(const platform::Rect& frame);
    ~RQReceiptStarsView() override;

    void touchesBegan(const platform::TouchSet&, const platform::Event&) override;
    void touchesMoved(const platform::TouchSet&, const platform::Event&) override;
    void touchesEnded(const platform::TouchSet&, const platform::Event&) override;
    void touchesCancelled(const platform::TouchSet&, const platform::Event&) override;

    // Shows that many stars full (at most 5): the pictures change one after another, the count
    // and the accessibility traits at once. A later fill supersedes the pictures an earlier one
    // has not changed yet, so the stars always end as the latest count says.
    void fillInStars(unsigned count);

    unsigned currentStarCount() const { return m_currentStarCount; }
    std::shared_ptr<RQReceiptStarsViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQReceiptStarsViewDelegate> d) { m_delegate = std::move(d); }

    // The stars, left to right.
    const std::vector<std::shared_ptr<platform::Layer>>& starRatingLayers() const { return m_starRatingLayers; }
    const std::shared_ptr<const platform::Image>& starEmptyImage() const { return m_starEmptyImage; }
    const std::shared_ptr<const platform::Image>& starFullImage() const { return m_starFullImage; }

    // Accessibility container: the view itself is not an element; its five stars are.
    bool isAccessibilityElement() const override { return false; }
    std::size_t accessibilityElementCount();
    std::shared_ptr<platform::View> accessibilityElementAtIndex(std::size_t index);
    // The element's index, or -1 when it is not one of this view's.
    std::ptrdiff_t indexOfAccessibilityElement(const platform::View& element);
    const std::vector<std::shared_ptr<platform::View>>& accessibleElements();
    // An element's frame in window coordinates (its star's frame when the view has no window).
    platform::Rect accessibilityFrameOfElement(std::size_t index) const;

    // The count a touch at x (in this view) chooses.
    unsigned _starIndexForX(double x) const;

private:
    void build();
    void _updateAccessibilityFrames();
    void updateAccessibilityTraits();
    double firstStarLeft() const;

    std::vector<std::shared_ptr<platform::Layer>> m_starRatingLayers;
    unsigned m_currentStarCount { 0 };
    unsigned m_preTouchStarCount { 0 };
    std::shared_ptr<const platform::Image> m_starEmptyImage;
    std::shared_ptr<const platform::Image> m_starFullImage;
    std::vector<std::shared_ptr<platform::View>> m_accessibleElements;
    std::weak_ptr<RQReceiptStarsViewDelegate> m_delegate;
    // Each fill takes the next generation; a picture change scheduled by an earlier fill finds
    // its generation passed and leaves the star alone.
    std::uint64_t m_fillGeneration { 0 };
    // What each star shows once every scheduled change has run.
    std::array<bool, kStarCount> m_starShownFull {};
};

} // namespace rider
