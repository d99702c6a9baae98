#pragma once

// The base row of the card list (RQCardListView): a kit table cell whose content, background and
// selected background sit inside edge insets, so that the list's rounded group stands clear of the
// screen's sides. The rows of payment profiles and the list's add row build on it. Main thread
// only.
//
//   auto cell = rider::RQCardListViewCell::create(platform::TableViewCellStyle::Default, "add_card_cell");
//   cell->setCornersToRound(rider::RQRectCorner::AllCorners);

#include "rider/UI/RQTableViewCell.h"

#include "platform/graphics/Geometry.h"

#include <memory>
#include <string>

namespace rider {

class RQCardListViewCell : public RQTableViewCell {
public:
    // The sides the rows keep clear by default.
    static constexpr double kCardListSideInset = 10;

    static std::shared_ptr<RQCardListViewCell> create(platform::TableViewCellStyle, std::string reuseIdentifier);
    RQCardListViewCell(platform::TableViewCellStyle, std::string reuseIdentifier);
    ~RQCardListViewCell() override;

    const platform::EdgeInsets& edgeInsets() const { return m_edgeInsets; }
    void setEdgeInsets(const platform::EdgeInsets&);

    // View
    void layoutSubviews() override;

private:
    platform::EdgeInsets m_edgeInsets { 0, kCardListSideInset, 0, kCardListSideInset };
};

} // namespace rider
