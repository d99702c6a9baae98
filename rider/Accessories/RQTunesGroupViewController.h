#pragma once

// The playlists of one music group: a curated group as a two-column grid of playlist pictures
// with their song counts, a personal group as a list of rows with a count badge. Tapping a
// playlist tells the delegate. A group of any other type shows its playlists as nothing (items of
// no size). Main thread only.
//
//   auto screen = rider::RQTunesGroupViewController::create(group);
//   screen->setDelegate(player);   // hears tunesGroupViewControllerDidSelectPlaylist
//   navigation->pushViewController(screen, platform::Animated::Yes);

#include "rider/UI/RQAnalyticsViewController.h"
#include "rider/UI/RQCollectionView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace rider {

class RQTunesGroup;
class RQTunesPlaylist;
class RQTunesGroupViewController;

// Every operation is optional.
class RQTunesGroupViewControllerDelegate {
public:
    virtual ~RQTunesGroupViewControllerDelegate() = default;
    // Whether the delegate hears of chosen playlists; one that does not leaves taps without effect.
    virtual bool respondsToDidSelectPlaylist() const { return false; }
    virtual void tunesGroupViewControllerDidSelectPlaylist(RQTunesGroupViewController&, const std::shared_ptr<const RQTunesPlaylist>&)
    {
    }
};

class RQTunesGroupViewController final : public RQAnalyticsViewController,
                                         public RQCollectionViewDataSource,
                                         public RQCollectionViewDelegateFlowLayout {
public:
    static std::shared_ptr<RQTunesGroupViewController> create(std::shared_ptr<const RQTunesGroup> group);
    explicit RQTunesGroupViewController(std::shared_ptr<const RQTunesGroup> group);
    ~RQTunesGroupViewController() override;

    const std::shared_ptr<const RQTunesGroup>& group() const { return m_group; }
    const std::shared_ptr<RQCollectionView>& collectionView() const { return m_collectionView; }
    std::shared_ptr<RQTunesGroupViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQTunesGroupViewControllerDelegate> d) { m_delegate = std::move(d); }

    // The count a playlist's cell shows: its number of tracks (0 when unknown).
    static std::string tracksCountText(const RQTunesPlaylist&);
    // The curated grid's caption under a playlist: "songs_count" for one track, else
    // "songs_count_plural", with the count.
    static std::string songsCountText(const RQTunesPlaylist&);

    // RQAnalyticsViewController
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // RQCollectionViewDataSource
    std::optional<int> numberOfSectionsInCollectionView(RQCollectionView&) override { return 1; }
    int collectionViewNumberOfItemsInSection(RQCollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        RQCollectionView&, const platform::IndexPath&) override;
    // RQCollectionViewDelegateFlowLayout
    void collectionViewDidSelectItemAtIndexPath(RQCollectionView&, const platform::IndexPath&) override;
    std::optional<platform::Size> collectionViewLayoutSizeForItemAtIndexPath(
        RQCollectionView&, RQCollectionViewLayout&, const platform::IndexPath&) override;
    std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
        RQCollectionView&, RQCollectionViewLayout&, int section) override;
    std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
        RQCollectionView&, RQCollectionViewLayout&, int section) override;
    std::optional<platform::EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(
        RQCollectionView&, RQCollectionViewLayout&, int section) override;

private:
    std::int64_t groupType() const;
    std::shared_ptr<const RQTunesPlaylist> playlistAt(int item) const;
    // Loads the playlist's first picture into the cell, unless the cell has moved on meanwhile.
    void loadPicture(const std::shared_ptr<platform::CollectionViewCell>&, const std::string& url);

    std::shared_ptr<const RQTunesGroup> m_group;
    std::shared_ptr<RQCollectionView> m_collectionView;
    std::weak_ptr<RQTunesGroupViewControllerDelegate> m_delegate;
    // The picture each reused cell waits for, so that a late picture never lands in a cell that
    // shows another playlist by then.
    std::unordered_map<const platform::CollectionViewCell*, std::string> m_awaitedPictures;
};

} // namespace rider
