#pragma once

// A block of wrapped body text, as tall as its text: size the item with cellHeightWithText().
// Main thread only.
//
//   double height = rider::RQTextBodyCollectionViewCell::cellHeightWithText(terms, 345);
//   cell->textLabel()->setText(terms);

#include "rider/UI/RQCollectionViewCell.h"

#include <optional>
#include <string>

namespace rider {

class RQTextBodyCollectionViewCell : public RQCollectionViewCell {
public:
    static std::shared_ptr<RQTextBodyCollectionViewCell> create(const platform::Rect& frame = {});
    using RQCollectionViewCell::RQCollectionViewCell;

    static std::string identifier() { return "RQTextBodyCollectionViewCell"; }
    // The wrapped text's height at `cellWidth` with some air below the last line; 0 without a text.
    static float cellHeightWithText(const std::optional<std::string>& text, double cellWidth);

    // View
    void updateConstraints() override;

protected:
    void setUp() override;
};

} // namespace rider
