/*
 * Shows the playlists of one group in a list whose look follows the group's type: a two-column
 * grid of pictures for the curated type, full-width rows for the personal one. The group comes in
 * at creation, and the cells, sizes, spacing and insets are worked out from it each time the list
 * asks. Pictures load on their own and are matched to their cell through m_awaitedPictures,
 * because cells are reused. A tap goes to the delegate with the playlist found by the same lookup
 * that filled the cell.
 */
#include "rider/Accessories/RQTunesGroupViewController.h"

#include "rider/Developer/RQTunesModels.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQBadgeView.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQCollectionViewCell.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQImageCollectionViewCell.h"

#include "platform/net/ImageLoader.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <string>

namespace rider {

namespace {

// Serves as the grid's margins, line gap and column gap alike; the item width below relies on the
// side margins and the column gap all having this value.
constexpr double kTunesGridSpacing = 20;
constexpr double kTunesRowHeight = 50;

} // namespace

std::shared_ptr<RQTunesGroupViewController> RQTunesGroupViewController::create(std::shared_ptr<const RQTunesGroup> group)
{
    return std::make_shared<RQTunesGroupViewController>(std::move(group));
}

RQTunesGroupViewController::RQTunesGroupViewController(std::shared_ptr<const RQTunesGroup> group)
    : m_group(std::move(group))
{
}

RQTunesGroupViewController::~RQTunesGroupViewController()
{
    // The list exists only once viewDidLoad has run, so a controller whose view never loaded has
    // nothing to detach.
    if (m_collectionView) {
        m_collectionView->setDataSource({});
        m_collectionView->setDelegate({});
    }
}

std::string RQTunesGroupViewController::tracksCountText(const RQTunesPlaylist& playlist)
{
    return std::to_string(playlist.tracksCount().value_or(0));
}

std::string RQTunesGroupViewController::songsCountText(const RQTunesPlaylist& playlist)
{
    // Only a count of exactly 1 takes the singular; a missing count is not equal to 1, so it takes
    // the plural with "0".
    return localized(playlist.tracksCount() == 1 ? "songs_count" : "songs_count_plural", { tracksCountText(playlist) });
}

std::int64_t RQTunesGroupViewController::groupType() const
{
    return m_group ? m_group->type().value_or(0) : 0;
}

std::shared_ptr<const RQTunesPlaylist> RQTunesGroupViewController::playlistAt(int item) const
{
    // An index outside the playlists gives null, which the callers take as nothing to show or
    // select.
    if (!m_group || item < 0 || static_cast<std::size_t>(item) >= m_group->playlists().size())
        return nullptr;
    return m_group->playlists()[static_cast<std::size_t>(item)];
}

void RQTunesGroupViewController::viewDidLoad()
{
    RQAnalyticsViewController::viewDidLoad();
    const auto& root = view();
    m_collectionView = RQCollectionView::create(root->bounds(), 0);
    m_collectionView->setDataSource(sharedAs<RQTunesGroupViewController>());
    m_collectionView->setDelegate(sharedAs<RQTunesGroupViewController>());
    m_collectionView->setBackgroundColor(platform::Color::white());
    // Both cell kinds are registered whatever the group's type, so that each static cast in the
    // cell method matches the class made for its identifier.
    m_collectionView->registerClass(RQCollectionViewCell::identifier(), [] { return RQCollectionViewCell::create(); });
    m_collectionView->registerClass(
        RQImageCollectionViewCell::identifier(), [] { return RQImageCollectionViewCell::create(); });
    m_collectionView->setAccessibilityIdentifier("tunesGroup.list");
    root->addSubview(m_collectionView);
}

void RQTunesGroupViewController::viewWillLayoutSubviews()
{
    RQAnalyticsViewController::viewWillLayoutSubviews();
    // The list's edges are the view's.
    m_collectionView->setFrame(view()->bounds());
}

int RQTunesGroupViewController::collectionViewNumberOfItemsInSection(RQCollectionView&, int)
{
    return m_group ? static_cast<int>(m_group->playlists().size()) : 0;
}

std::shared_ptr<platform::CollectionViewCell> RQTunesGroupViewController::collectionViewCellForItemAtIndexPath(
    RQCollectionView& list, const platform::IndexPath& path)
{
    const auto playlist = playlistAt(path.item);
    const auto type = groupType();
    if (!playlist)
        return nullptr;
    const std::string identifier = "tunesGroup.playlist." + std::to_string(path.item);
    if (type == RQTunesGroup::kTypeCurated) {
        auto cell = std::static_pointer_cast<RQImageCollectionViewCell>(
            list.dequeueReusableCellWithIdentifier(RQImageCollectionViewCell::identifier(), path));
        cell->textLabel()->setText(playlist->name().value_or(""));
        cell->detailTextLabel()->setText(songsCountText(*playlist));
        // A reused cell may still show another playlist's picture, so it is cleared at once.
        cell->imageView()->setImage(nullptr);
        // Forgets the URL the cell was waiting for, so that its late answer is dropped even when
        // the new playlist has no picture.
        m_awaitedPictures.erase(cell.get());
        if (!playlist->images().empty() && playlist->images().front() && playlist->images().front()->url())
            loadPicture(cell, *playlist->images().front()->url());
        cell->setAccessibilityIdentifier(identifier);
        cell->setNeedsUpdateConstraints();
        return cell;
    }
    // Every other type gets the list's row; its items have no size, so none shows.
    auto cell = std::static_pointer_cast<RQCollectionViewCell>(
        list.dequeueReusableCellWithIdentifier(RQCollectionViewCell::identifier(), path));
    cell->textLabel()->setText(playlist->name().value_or(""));
    cell->textLabel()->setHighlightedTextColor(RQColor::tavoAccentBlue100());
    cell->badgeView()->textLabel()->setFont(RQFont::book10());
    cell->badgeView()->textLabel()->setText(tracksCountText(*playlist));
    cell->setAccessoryStyle(1);
    // A transparent view replaces the selection background, leaving the highlighted text colour to
    // mark a selected row.
    auto clear = platform::View::create();
    clear->setBackgroundColor(platform::Color::clear());
    cell->setSelectedBackgroundView(clear);
    cell->setAccessibilityIdentifier(identifier);
    cell->setNeedsUpdateConstraints();
    return cell;
}

void RQTunesGroupViewController::loadPicture(const std::shared_ptr<platform::CollectionViewCell>& cell, const std::string& url)
{
    // Recorded before the load starts, so that a picture delivered at once still finds its entry.
    m_awaitedPictures[cell.get()] = url;
    std::weak_ptr<RQTunesGroupViewController> weakSelf = sharedAs<RQTunesGroupViewController>();
    std::weak_ptr<platform::CollectionViewCell> weakCell = cell;
    platform::ImageLoader::shared()->load(url, {}, [weakSelf, weakCell, url](const platform::ImageLoadResult& result) {
        auto self = weakSelf.lock();
        auto target = std::static_pointer_cast<RQCollectionViewCell>(weakCell.lock());
        if (!self || !target)
            return;
        const auto awaited = self->m_awaitedPictures.find(target.get());
        // If the cell was given another playlist after asking for picture A, its entry now holds
        // B's URL or is gone, and A is dropped.
        if (awaited == self->m_awaitedPictures.end() || awaited->second != url)
            return;
        // A failed load also ends the wait; the cell stays without a picture until it is filled
        // again.
        self->m_awaitedPictures.erase(awaited);
        if (result.outcome == platform::ImageLoadResult::Outcome::Loaded)
            target->imageView()->setImage(result.image);
    });
}

void RQTunesGroupViewController::collectionViewDidSelectItemAtIndexPath(RQCollectionView& list, const platform::IndexPath& path)
{
    // Deselected before the checks, so that the row does not stay selected when no delegate takes
    // the tap.
    list.deselectItemAtIndexPath(path, platform::Animated::Yes);
    auto delegate = m_delegate.lock();
    const auto playlist = playlistAt(path.item);
    if (!delegate || !delegate->respondsToDidSelectPlaylist() || !playlist)
        return;
    auto protector = sharedAs<RQTunesGroupViewController>(); // The delegate may dismiss us.
    delegate->tunesGroupViewControllerDidSelectPlaylist(*this, playlist);
}

std::optional<platform::Size> RQTunesGroupViewController::collectionViewLayoutSizeForItemAtIndexPath(
    RQCollectionView& list, RQCollectionViewLayout&, const platform::IndexPath&)
{
    const double width = list.bounds().width();
    switch (groupType()) {
    case RQTunesGroup::kTypeCurated: {
        // Three spacings are taken off: left margin, middle gap and right margin. A list 320 wide
        // gives (320 - 60) * 0.5 = 130, and 20 + 130 + 20 + 130 + 20 fills it exactly.
        const double itemWidth = (width - 3 * kTunesGridSpacing) * 0.5;
        return platform::Size { itemWidth, RQImageCollectionViewCell::heightForWidth(itemWidth) };
    }
    case RQTunesGroup::kTypePersonal:
        return platform::Size { width, kTunesRowHeight };
    default:
        return platform::Size { 0, 0 };
    }
}

std::optional<double> RQTunesGroupViewController::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
    RQCollectionView&, RQCollectionViewLayout&, int)
{
    return groupType() == RQTunesGroup::kTypeCurated ? kTunesGridSpacing : 0;
}

std::optional<double> RQTunesGroupViewController::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    RQCollectionView&, RQCollectionViewLayout&, int)
{
    // The middle one of the three spacings that the grid's item width subtracts; a larger gap here
    // alone would no longer leave room for two columns.
    return groupType() == RQTunesGroup::kTypeCurated ? kTunesGridSpacing : 0;
}

std::optional<platform::EdgeInsets> RQTunesGroupViewController::collectionViewLayoutInsetForSectionAtIndex(
    RQCollectionView&, RQCollectionViewLayout&, int)
{
    // Left and right are the other two spacings in that width. Rows of the other types run edge to
    // edge.
    if (groupType() == RQTunesGroup::kTypeCurated)
        return platform::EdgeInsets { kTunesGridSpacing, kTunesGridSpacing, kTunesGridSpacing, kTunesGridSpacing };
    return platform::EdgeInsets { 0, 0, 0, 0 };
}

} // namespace rider
