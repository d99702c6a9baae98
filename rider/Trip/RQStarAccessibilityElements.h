#pragma once

// The accessibility elements of a row of five stars, shared by the stars view and the stars
// control: one view per star that takes no touches itself (a tap found by a star's label lands on
// the row at that star), labelled "1 star", "2 stars" ..., with the button trait and, for the
// chosen count's star, the selected trait. Main thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class View;
}

namespace rider {

using RQStarAccessibilityElements = std::vector<std::shared_ptr<platform::View>>;

// Five elements added to `row`, identified by `identifierPrefix` and their number.
RQStarAccessibilityElements RQMakeStarAccessibilityElements(platform::View& row, const std::string& identifierPrefix);
// Every element a button; the one numbered `count` also selected.
void RQMarkChosenStar(const RQStarAccessibilityElements&, unsigned count);
std::shared_ptr<platform::View> RQStarAccessibilityElementAt(const RQStarAccessibilityElements&, std::size_t index);
// The element's index, -1 when it is none of them.
std::ptrdiff_t RQIndexOfStarAccessibilityElement(const RQStarAccessibilityElements&, const platform::View& element);

} // namespace rider
