#pragma once

// The fare breakdown of a past trip, as rows: the primary charges, the surge, the subtotal with the
// charge modifiers, the split deductions and the amount charged to the card. The trip details
// screen and the receipt popup list the same rows, each under its own sections and headers, and
// fill their breakdown cells from here. Main thread only.
//
//   for (int row = 0; row < RQTripReceiptBreakdownRowCount(receipt, Group::Surge); ++row)
//       RQFillTripReceiptBreakdownCell(*cell, RQTripReceiptBreakdownRowAt(receipt, Group::Surge, row));

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rider {

class RQTripReceipt;
class RQTripReceiptBreakdownCollectionViewCell;

enum class RQTripReceiptBreakdownGroup : int {
    PrimaryCharges = 0,
    Surge = 1,
    SubtotalAndModifiers = 2,
    SplitDeductions = 3,
    Charged = 4,
};
inline constexpr int kRQTripReceiptBreakdownGroupCount = 5;

struct RQTripReceiptBreakdownRow {
    std::string text;   // The name of the line, or the units charged.
    std::string detail; // The amount.
    std::string info;   // The rate per unit, upper-cased; empty for a fixed charge.
    // The brand whose card picture stands left of the text (the charged card's row only).
    std::optional<std::string> cardBrand;
    // The caption over the charged card, drawn in a paler colour.
    bool caption { false };
    bool operator==(const RQTripReceiptBreakdownRow&) const = default;
};

int RQTripReceiptBreakdownRowCount(const RQTripReceipt&, RQTripReceiptBreakdownGroup);
// The row's content; an empty row for a row past the group's count.
RQTripReceiptBreakdownRow RQTripReceiptBreakdownRowAt(const RQTripReceipt&, RQTripReceiptBreakdownGroup, int row);
// Clears the cell, then shows the row in it.
void RQFillTripReceiptBreakdownCell(RQTripReceiptBreakdownCollectionViewCell&, const RQTripReceiptBreakdownRow&);

// The number a text starts with ("3.456 mi" reads 3.456); 0 when it starts with none.
double RQLeadingDecimalValue(std::string_view);

} // namespace rider
