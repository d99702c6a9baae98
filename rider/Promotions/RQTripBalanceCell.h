#pragma once

// One row of the free-rides list: the balance's label on the main line and its detail below, in
// a white rounded row that stands 10 points off both sides of the list. The detail turns red for
// a balance the list counts as expiring. Main thread only.
//
//   auto cell = rider::RQTripBalanceCell::create("tripbalance_cell");
//   cell->setTripBalance(balance);
//   cell->setShowExpiringColor(true);

#include "rider/Payment/RQCardListViewCell.h"

#include <memory>
#include <string>

namespace rider {

class RQTripBalance;

class RQTripBalanceCell final : public RQCardListViewCell {
public:
    static std::shared_ptr<RQTripBalanceCell> create(std::string reuseIdentifier);
    RQTripBalanceCell(platform::TableViewCellStyle, std::string reuseIdentifier);
    ~RQTripBalanceCell() override;

    const std::shared_ptr<RQTripBalance>& tripBalance() const { return m_tripBalance; }
    // Shows the balance's label and detail; the label also names the row for accessibility.
    void setTripBalance(std::shared_ptr<RQTripBalance>);
    // The detail in red when true, else in the list's dark grey.
    void setShowExpiringColor(bool);

    // View
    void layoutSubviews() override;

private:
    std::shared_ptr<RQTripBalance> m_tripBalance;
};

} // namespace rider
