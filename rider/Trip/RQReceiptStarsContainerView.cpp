/*
 * Builds a row of five identical star pictures and tells which of them is nearest to a point. The
 * factory constructs the view and then builds it, picking one picture for the whole row and
 * letting constraints place the stars. The nearest-star search reads the centres that layout
 * produced, so the row has to be laid out before its answer means anything.
 */
#include "rider/Trip/RQReceiptStarsContainerView.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQEvenlySpacedViewConstraints.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace rider {

// Building is a separate step because it calls shared_from_this, which works only once a
// shared_ptr owns the view, and so not in the constructor. A row made through the constructor
// alone has no stars.
std::shared_ptr<RQReceiptStarsContainerView> RQReceiptStarsContainerView::create(const platform::Rect& frame, bool full)
{
    auto view = std::make_shared<RQReceiptStarsContainerView>(frame, full);
    view->build();
    return view;
}

RQReceiptStarsContainerView::RQReceiptStarsContainerView(const platform::Rect& frame, bool full)
    : platform::View(frame)
    , m_full(full)
{
}

RQReceiptStarsContainerView::~RQReceiptStarsContainerView() = default;

std::shared_ptr<const platform::Image> RQReceiptStarsContainerView::_starImageWithColor(const platform::Color& color)
{
    // Drawn at the main screen's scale, so the glyph has the screen's full pixel density at its
    // size in points.
    return platform::Image::draw(
        { kDrawnStarSide, kDrawnStarSide }, platform::Screen::main().scale(), [&](platform::Context& context) {
            platform::TextAttributes attributes;
            attributes.font = RQFont::boldSystemFont72();
            attributes.color = color;
            context.drawText("\u2605", { 0, 0, kDrawnStarSide, kDrawnStarSide }, attributes);
        });
}

double RQReceiptStarsContainerView::_distanceBetweenPoint(platform::Point a, platform::Point b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

void RQReceiptStarsContainerView::build()
{
    // Touches pass through to the view that holds the row, which is where they are tracked.
    setUserInteractionEnabled(false);
    std::shared_ptr<const platform::Image> picture
        = platform::Image::named(m_full ? "rating_star_full.png" : "rating_star_empty.png");
    if (!picture)
        picture = _starImageWithColor(m_full ? RQColor::tavoAccentBlue100() : RQColor::tavoBlack40());

    using platform::LayoutAttribute;
    using platform::LayoutConstraint;
    using platform::LayoutRelation;
    const auto self = std::static_pointer_cast<platform::View>(shared_from_this());
    std::vector<std::shared_ptr<platform::View>> spaced;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints;
    for (int i = 0; i < 5; ++i) {
        auto star = platform::ImageView::create(picture);
        star->setTranslatesAutoresizingMaskIntoConstraints(false);
        for (auto axis : { platform::LayoutAxis::Horizontal, platform::LayoutAxis::Vertical }) {
            // Required priorities in both directions keep a star at its picture's own size, so
            // spare or missing width goes into the gaps and does not stretch or squash the stars.
            star->setContentHuggingPriority(platform::kLayoutPriorityRequired, axis);
            star->setContentCompressionResistancePriority(platform::kLayoutPriorityRequired, axis);
        }
        addSubview(star);
        // With top and bottom pinned as well as the centre, the row's height is tied to the height
        // of the picture.
        for (auto attribute : { LayoutAttribute::CenterY, LayoutAttribute::Top, LayoutAttribute::Bottom })
            constraints.push_back(LayoutConstraint::create(star, attribute, LayoutRelation::Equal, self, attribute));
        m_starRatingViews.push_back(star);
        spaced.push_back(star);
    }
    // The two ends are fixed here and the spacing constraints share out the rest. With pictures 36
    // wide in a row of 220, the stars take 180 and the remaining 40 makes four gaps of 10.
    constraints.push_back(LayoutConstraint::create(
        m_starRatingViews.front(), LayoutAttribute::Left, LayoutRelation::Equal, self, LayoutAttribute::Left));
    constraints.push_back(LayoutConstraint::create(
        m_starRatingViews.back(), LayoutAttribute::Right, LayoutRelation::Equal, self, LayoutAttribute::Right));
    LayoutConstraint::activate(constraints);
    m_spacing = RQEvenlySpacedViewConstraints::installEvenlySpacingViews(spaced, *this, platform::LayoutAxis::Horizontal);
}

// The point must be in the row's own coordinates, like the centres. With stars 36 wide and gaps of
// 10, the centres lie at x = 18, 64, 110, 156 and 202, so x = 100 on the centre line gives index
// 2. There is no upper limit on the distance: a point far outside the row still gets a star. A row
// without stars gives 0.
unsigned RQReceiptStarsContainerView::starIndexForPoint(platform::Point point) const
{
    unsigned best = 0;
    if (m_starRatingViews.empty())
        return best;
    double bestDistance = _distanceBetweenPoint(point, m_starRatingViews[0]->center());
    for (unsigned i = 1; i < m_starRatingViews.size(); ++i) {
        const double distance = _distanceBetweenPoint(point, m_starRatingViews[i]->center());
        // The strict comparison settles ties: at x = 87, 23 away from both 64 and 110, index 1
        // stays.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace rider
