#pragma once

// A row of five star pictures, all full or all empty, spaced evenly across the row by layout: the
// first star at the left edge, the fifth at the right. It takes no touches; the stars control
// lays a full row over an empty one. Main thread only.
//
//   auto row = rider::RQReceiptStarsContainerView::create({ 0, 0, 220, 36 }, false);
//   row->layoutIfNeeded();
//   auto nearest = row->starIndexForPoint({ 100, 18 });   // 0 to 4

#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace platform {
struct Color;
class Image;
class ImageView;
} // namespace platform

namespace rider {

class RQEvenlySpacedViewConstraints;

class RQReceiptStarsContainerView : public platform::View {
public:
    static constexpr double kDrawnStarSide = 36;

    static std::shared_ptr<RQReceiptStarsContainerView> create(const platform::Rect& frame, bool full);
    RQReceiptStarsContainerView(const platform::Rect& frame, bool full);
    ~RQReceiptStarsContainerView() override;

    bool isFull() const { return m_full; }
    void setFull(bool f) { m_full = f; }
    const std::vector<std::shared_ptr<platform::ImageView>>& starRatingViews() const { return m_starRatingViews; }

    // The index (0 to 4) of the star whose centre lies nearest the point; ties keep the lower.
    unsigned starIndexForPoint(platform::Point) const;

    // A star glyph drawn in the colour, for a picture the application lacks.
    static std::shared_ptr<const platform::Image> _starImageWithColor(const platform::Color&);
    static double _distanceBetweenPoint(platform::Point, platform::Point);

private:
    void build();

    bool m_full { false };
    std::vector<std::shared_ptr<platform::ImageView>> m_starRatingViews;
    std::shared_ptr<RQEvenlySpacedViewConstraints> m_spacing;
};

} // namespace rider
