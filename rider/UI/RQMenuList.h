#pragma once

// The grey lists of plain rows under a screen's title bar (the about screen, the legal lists):
// a kit collection view of cell style 0 that rests at its top with an inset above the first row
// and never scrolls, rows as wide as the list with a disclosure chevron. Main thread only.
//
//   m_list = RQMakeMenuList(view()->bounds(), 25);
//   m_list->setDataSource(self);
//   ...
//   auto cell = RQDequeueMenuCell(list, path, localized("legal"));

#include "platform/graphics/Geometry.h"
#include "platform/ui/IndexPath.h"

#include <memory>
#include <string>

namespace rider {

class RQCollectionView;
class RQCollectionViewCell;

std::shared_ptr<RQCollectionView> RQMakeMenuList(const platform::Rect& frame, double topInset);
// A row of `list` at `path` showing `text` in black, with the chevron and no info text.
std::shared_ptr<RQCollectionViewCell> RQDequeueMenuCell(RQCollectionView& list, const platform::IndexPath& path,
    const std::string& text);
// The size of every row of `list`.
platform::Size RQMenuListRowSize(const RQCollectionView& list);

} // namespace rider
