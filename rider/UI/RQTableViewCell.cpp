/*
 * Gives a table cell a rounded background and adjusts its labels. Two shape layers, one for the
 * normal and one for the selected look, share a path that setCornersToRound() builds from their
 * current size. layoutSubviews() lets the base class place the parts first, then resizes the
 * shapes and corrects the image, text and detail frames in that order, since later steps start
 * from the frames left by earlier ones.
 */
#include "rider/UI/RQTableViewCell.h"

#include "rider/UI/LayerAdditions.h"
#include "rider/UI/RQColor.h"

#include "platform/graphics/Path.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"

namespace rider {

using platform::Rect;

namespace {

// A view filling the cell that holds `shape`.
std::shared_ptr<platform::View> shapeHolder(const Rect& bounds, const std::shared_ptr<platform::ShapeLayer>& shape)
{
    // The view follows the cell through its mask, but the shape inside does not; layoutSubviews()
    // resizes it.
    auto view = platform::View::create(bounds);
    view->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    view->layer()->addSublayer(shape);
    return view;
}

} // namespace

std::shared_ptr<RQTableViewCell> RQTableViewCell::create(platform::TableViewCellStyle style, std::string reuseIdentifier)
{
    return std::make_shared<RQTableViewCell>(style, std::move(reuseIdentifier));
}

RQTableViewCell::RQTableViewCell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier))
{
    // Clear, so that what lies behind the cell shows outside the rounded corners.
    setBackgroundColor(platform::Color::clear());
    m_maskLayer = platform::ShapeLayer::create();
    m_maskLayer->setFillColor(platform::Color::white());
    m_selectedMaskLayer = platform::ShapeLayer::create();
    m_selectedMaskLayer->setFillColor(RQColor::tavoGrey20());
    setBackgroundView(shapeHolder(bounds(), m_maskLayer));
    setSelectedBackgroundView(shapeHolder(bounds(), m_selectedMaskLayer));
    setTextColor(RQColor::tavoBlack60());
    setDetailTextColor(RQColor::tavoAccentBlue100());
}

RQTableViewCell::~RQTableViewCell() = default;

void RQTableViewCell::setTextColor(const platform::Color& color)
{
    m_textColor = color;
    textLabel()->setTextColor(color);
}

void RQTableViewCell::setDetailTextColor(const platform::Color& color)
{
    m_detailTextColor = color;
    // Some cell styles have no detail label; the colour is stored all the same.
    if (detailTextLabel())
        detailTextLabel()->setTextColor(color);
}

// `corners` is a bit mask: TopLeft | TopRight rounds the upper two by kCornerRadius and leaves the
// lower two square. The path is measured from the layer's bounds, so it has to be built again
// after each resize.
void RQTableViewCell::setCornersToRound(unsigned corners)
{
    m_cornersToRound = corners;
    auto radius = [corners](unsigned corner) { return (corners & corner) ? kCornerRadius : 0.0; };
    const auto path = platform::Path::roundedRect(m_selectedMaskLayer->bounds(),
        platform::CornerRadii { radius(RQRectCorner::TopLeft), radius(RQRectCorner::TopRight),
            radius(RQRectCorner::BottomRight), radius(RQRectCorner::BottomLeft) });
    // The shapes are part of the cell's look: they change with it at once, never fading over the
    // layers' implicit animation.
    withoutImplicitAnimation([&] {
        m_maskLayer->setPath(path);
        m_selectedMaskLayer->setPath(path);
    });
}

void RQTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();

    // The shapes follow every resize of the cell.
    const Rect cellBounds = bounds();
    // Skips rebuilding the path when the size is unchanged. The frames must be set before
    // setCornersToRound(), or the path would keep the old size.
    if (m_maskLayer->frame() != cellBounds || m_selectedMaskLayer->frame() != cellBounds) {
        withoutImplicitAnimation([&] {
            m_maskLayer->setFrame(cellBounds);
            m_selectedMaskLayer->setFrame(cellBounds);
        });
        setCornersToRound(m_cornersToRound);
    }

    auto& image = imageView();
    auto& text = textLabel();
    Rect imageFrame = image->frame();
    image->setFrame({ 10, imageFrame.y(), imageFrame.width(), imageFrame.height() });
    Rect textFrame = text->frame();
    // Text starts at 45 beside an image and at 10 without one. The width is still the base
    // class's.
    text->setFrame({ image->image() ? 45.0 : 10.0, textFrame.y(), textFrame.width(), textFrame.height() });
    if (selectedBackgroundView())
        selectedBackgroundView()->setFrame(cellBounds);

    auto& detail = detailTextLabel();
    // A narrow detail label grows to the left and keeps its right edge. With a minimum of 80, a
    // label 50 wide at x 240 moves to 210 and still ends at 290. In a content view 300 wide, text
    // at 45 then gets 300 - 45 - 80 - 10 = 165 points and ends at 210, where the detail begins.
    if (detail && detail->frame().width() < m_minDetailsWidth) {
        Rect frame = detail->frame();
        const double added = m_minDetailsWidth - frame.width();
        detail->setFrame({ frame.x() - added, frame.y(), m_minDetailsWidth, frame.height() });
        textFrame = text->frame();
        text->setFrame({ textFrame.x(), textFrame.y(),
            contentView()->bounds().width() - textFrame.x() - m_minDetailsWidth - 10, textFrame.height() });
    }

    // Text of two or more lines gets the full height to wrap in, and the detail label gets the
    // same so that both share one middle. This comes last and keeps the x positions and widths set
    // above.
    if (text->numberOfLines() >= 2) {
        const double height = contentView()->bounds().height();
        textFrame = text->frame();
        text->setFrame({ textFrame.x(), 0, textFrame.width(), height });
        if (detail) {
            Rect detailFrame = detail->frame();
            detail->setFrame({ detailFrame.x(), 0, detailFrame.width(), height });
        }
    }
}

} // namespace rider
