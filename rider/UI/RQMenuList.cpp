/*
 * Builds the list and fills its rows through free functions that share no state beyond the list
 * itself. The list registers its cell class under RQCollectionViewCell::identifier(), and the
 * dequeue helper asks for that same identifier, so it needs a list with this registration.
 */
#include "rider/UI/RQMenuList.h"

#include "rider/UI/RQCollectionView.h"
#include "rider/UI/RQCollectionViewCell.h"
#include "rider/UI/RQColor.h"

#include "platform/ui/Label.h"

namespace rider {

std::shared_ptr<RQCollectionView> RQMakeMenuList(const platform::Rect& frame, double topInset)
{
    auto list = RQCollectionView::create(frame, 0);
    list->setBackgroundColor(RQColor::tavoGrey20());
    list->setContentInset({ topInset, 0, 0, 0 });
    // The list rests at its top, the inset showing above the first row; it never scrolls.
    list->setContentOffset({ 0, -topInset });
    list->setScrollEnabled(false);
    list->registerClass(RQCollectionViewCell::identifier(), [] { return RQCollectionViewCell::create(); });
    return list;
}

std::shared_ptr<RQCollectionViewCell> RQDequeueMenuCell(RQCollectionView& list, const platform::IndexPath& path,
    const std::string& text)
{
    // The cast is unchecked; it holds because the factory registered for this identifier creates
    // an RQCollectionViewCell.
    auto cell = std::static_pointer_cast<RQCollectionViewCell>(
        list.dequeueReusableCellWithIdentifier(RQCollectionViewCell::identifier(), path));
    // A dequeued cell may have served another row, so whatever that row could have left is written
    // again, the empty info text included.
    cell->setStyle(0);
    cell->setAccessoryStyle(1);
    cell->infoTextLabel()->setText({});
    cell->textLabel()->setText(text);
    cell->textLabel()->setTextColor(RQColor::tavoBlack100());
    cell->textLabel()->setHighlightedTextColor(RQColor::tavoBlack80());
    return cell;
}

platform::Size RQMenuListRowSize(const RQCollectionView& list)
{
    // Style 0 has to match the style set on the dequeued cell, or height and content disagree.
    return { list.bounds().width(), RQCollectionViewCell::cellHeightWithStyle(0) };
}

} // namespace rider
