#pragma once

// A picture tile of a grid: a square rounded picture as wide as the tile with a centred caption
// and a second line under it. Main thread only.

#include "rider/UI/RQCollectionViewCell.h"

namespace rider {

class RQImageCollectionViewCell : public RQCollectionViewCell {
public:
    static std::shared_ptr<RQImageCollectionViewCell> create(const platform::Rect& frame = {});
    using RQCollectionViewCell::RQCollectionViewCell;

    static std::string identifier() { return "RQImageCollectionViewCell"; }
    // The picture is as high as the tile is wide; the captions take 40 more.
    static double heightForWidth(double width) { return width + 40; }

    // View
    void updateConstraints() override;

protected:
    void setUp() override;
};

} // namespace rider
