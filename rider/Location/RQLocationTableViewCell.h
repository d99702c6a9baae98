#pragma once

// The table row of one place of the search lists: its nickname over its address in capitals when
// it has both, else whichever of the two it has. A place with a nickname uses the subtitle style
// and its own reuse identifier, so that rows of the two shapes are not reused for each other.
// Main thread only.
//
//   auto identifier = RQLocationTableViewCell::reuseIdentifierForSearchLocation(place);
//   auto cell = RQLocationTableViewCell::create(RQLocationTableViewCell::cellStyleForSearchLocation(place), identifier);
//   cell->updateWithSearchLocation(place);

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace rider {

class RQLocation;

class RQLocationTableViewCell : public platform::TableViewCell {
public:
    static std::shared_ptr<RQLocationTableViewCell> create(platform::TableViewCellStyle, std::string reuseIdentifier);
    RQLocationTableViewCell(platform::TableViewCellStyle, std::string reuseIdentifier);

    static platform::TableViewCellStyle cellStyleForSearchLocation(const RQLocation&);
    // "subtitile_location_cell" for a place with a nickname, else "default_location_cell".
    static std::string reuseIdentifierForSearchLocation(const RQLocation&);

    // A plain line of text (the search-for row) in place of a place.
    void updateWithString(const std::string&);
    void updateWithSearchLocation(const RQLocation&);
};

} // namespace rider
