#pragma once

// One line of a trip's receipt: the name on the left (after the card's picture, on the card's
// row), the amount on the right and, left of the amount, the rate of a charge by the unit. 35
// points high; filled through the kit cell's labels and picture (RQFillTripReceiptBreakdownCell).
// Main thread only.

#include "rider/UI/RQCollectionViewCell.h"

namespace rider {

class RQTripReceiptBreakdownCollectionViewCell : public RQCollectionViewCell {
public:
    static std::shared_ptr<RQTripReceiptBreakdownCollectionViewCell> create(const platform::Rect& frame = {});
    using RQCollectionViewCell::RQCollectionViewCell;

    static std::string identifier() { return "RQTripReceiptBreakdownCollectionViewCell"; }
    static double cellHeight() { return 35; }

    // View
    void updateConstraints() override;

protected:
    void setUp() override;
};

} // namespace rider
