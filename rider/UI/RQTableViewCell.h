#pragma once

// The kit's table cell. Its normal and selected backgrounds are filled shapes (white, and a light
// grey while selected) whose corners can be rounded one by one, so the first and last rows of a
// group can follow the group's rounded border. It keeps its text colours, and can reserve a
// minimum width for the detail label, taking the room from the text label.
//
//   auto cell = rider::RQTableViewCell::create(platform::TableViewCellStyle::Value1, "about_cell");
//   cell->setCornersToRound(rider::RQRectCorner::TopLeft | rider::RQRectCorner::TopRight);
//   cell->setMinDetailsWidth(80);

#include "rider/UI/RQFlatButton.h"

#include "platform/graphics/Color.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace platform {
class ShapeLayer;
} // namespace platform

namespace rider {

class RQTableViewCell : public platform::TableViewCell {
public:
    // The radius of every rounded corner.
    static constexpr double kCornerRadius = 4;

    static std::shared_ptr<RQTableViewCell> create(
        platform::TableViewCellStyle = platform::TableViewCellStyle::Default, std::string reuseIdentifier = {});
    RQTableViewCell(platform::TableViewCellStyle, std::string reuseIdentifier);
    ~RQTableViewCell() override;

    // The shape behind the cell, and the one behind it while selected.
    const std::shared_ptr<platform::ShapeLayer>& maskLayer() const { return m_maskLayer; }
    const std::shared_ptr<platform::ShapeLayer>& selectedMaskLayer() const { return m_selectedMaskLayer; }

    const platform::Color& textColor() const { return m_textColor; }
    void setTextColor(const platform::Color&);
    const platform::Color& detailTextColor() const { return m_detailTextColor; }
    void setDetailTextColor(const platform::Color&);

    // The cell's row in its group, kept for the owner.
    int position() const { return m_position; }
    void setPosition(int p) { m_position = p; }

    // RQRectCorner bits; none by default (plain rectangles).
    unsigned cornersToRound() const { return m_cornersToRound; }
    void setCornersToRound(unsigned);

    // The narrowest the detail label may be; 0 for no minimum.
    double minDetailsWidth() const { return m_minDetailsWidth; }
    void setMinDetailsWidth(double w) { m_minDetailsWidth = w; }

    // View
    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ShapeLayer> m_maskLayer;
    std::shared_ptr<platform::ShapeLayer> m_selectedMaskLayer;
    platform::Color m_textColor;
    platform::Color m_detailTextColor;
    int m_position { 0 };
    unsigned m_cornersToRound { 0 };
    double m_minDetailsWidth { 0 };
};

} // namespace rider
