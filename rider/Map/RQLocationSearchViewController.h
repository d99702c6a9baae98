#pragma once

// The modal screen on which the rider finds a pickup (search mode 0) or a destination (mode 1):
// a search field in a tall title bar over the places the search service predicts. Typing searches
// 0.3 s after the last change; the Search key and the "search for" row search the full text. An
// answer slower than 1.6 s brings a searching notice; an answer overtaken by a newer search is
// dropped. A chosen result without a coordinate is resolved through its details first. The screen
// hands the place to its delegate and never closes itself after a choice: the delegate does.
// Main thread only.
//
//   auto search = RQLocationSearchViewController::create(nullptr, token);
//   search->setSearchMode(1);
//   search->setDelegate(weak_from_this());

#include "rider/UI/RQModalViewController.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/TextField.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ImageView;
class Label;
struct Notification;
class ObserverToken;
} // namespace platform

namespace rider {

class RQCancelableBlock;
class RQLocation;
class RQLocationSearch;
class RQLocationSearchResult;
class RQLocationSearchViewController;

class RQLocationSearchViewControllerDelegate {
public:
    virtual ~RQLocationSearchViewControllerDelegate() = default;
    // The place's type ("cache", "backfill" or none) comes along as the result type.
    virtual void locationSearchViewControllerDidSelectLocation(
        RQLocationSearchViewController&, const std::shared_ptr<RQLocation>&, const std::optional<std::string>& /*resultType*/)
    {
    }
};

class RQLocationSearchViewController : public RQModalViewController,
                                       public platform::TextFieldDelegate,
                                       public platform::CollectionViewDataSource,
                                       public platform::CollectionViewDelegateFlowLayout {
public:
    static constexpr platform::Duration kSearchDelay = std::chrono::milliseconds(300);
    static constexpr platform::Duration kSearchingNoticeDelay = std::chrono::milliseconds(1600);
    static constexpr const char* kLocationCellIdentifier = "LocationCell";

    // Without a service the screen makes its own around the default region of the current locale,
    // for the signed-in rider. The token argument is not used: the service carries one.
    static std::shared_ptr<RQLocationSearchViewController> create(std::shared_ptr<RQLocationSearch> locationSearch,
        std::optional<std::string> token, std::optional<std::string> query = std::nullopt);

    struct Passkey {
        explicit Passkey() = default;
    };
    RQLocationSearchViewController(Passkey, std::shared_ptr<RQLocationSearch>, std::optional<std::string> query);
    ~RQLocationSearchViewController() override;

    std::shared_ptr<RQLocationSearchViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQLocationSearchViewControllerDelegate> d) { m_delegate = std::move(d); }
    int searchMode() const { return m_searchMode; }
    void setSearchMode(int);
    // Read once, when the view is built.
    bool hideCancelButton() const { return m_hideCancelButton; }
    void setHideCancelButton(bool h) { m_hideCancelButton = h; }
    const std::optional<std::string>& tripStatus() const { return m_tripStatus; }
    void setTripStatus(std::optional<std::string> s) { m_tripStatus = std::move(s); }
    long openReason() const { return m_openReason; }
    void setOpenReason(long r) { m_openReason = r; }
    const std::optional<std::string>& searchFieldPlaceholderText() const { return m_searchFieldPlaceholderText; }
    void setSearchFieldPlaceholderText(std::optional<std::string>);
    std::uint64_t latestSearchIndex() const { return m_latestSearchIndex; }
    void setLatestSearchIndex(std::uint64_t i) { m_latestSearchIndex = i; }

    const std::shared_ptr<RQLocationSearch>& locationSearch() const { return m_locationSearch; }
    const std::vector<std::shared_ptr<RQLocationSearchResult>>& searchResults() const { return m_searchResults; }
    const std::shared_ptr<platform::TextField>& searchField() const { return m_searchField; }
    const std::shared_ptr<platform::CollectionView>& collectionView() const { return m_collectionView; }
    const std::shared_ptr<platform::View>& noticeView() const { return m_noticeView; }
    const std::shared_ptr<platform::Label>& noticeTitleLabel() const { return m_noticeTitleLabel; }
    const std::shared_ptr<platform::Label>& noticeSubtitleLabel() const { return m_noticeSubtitleLabel; }
    const std::shared_ptr<platform::View>& progressSpinnerView() const { return m_progressSpinnerView; }
    const std::shared_ptr<platform::View>& verticalRule() const { return m_verticalRule; }

    void clearSelectionAnimated(bool animated);
    // The keyboard's Search key and the "search for" row.
    void performFullTextSearch();

    // ViewController
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // RQTitleBarDelegate: the cancel button.
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;

    // TextFieldDelegate
    bool textFieldShouldReturn(platform::TextField&) override;

    // CollectionViewDataSource
    int numberOfSections(platform::CollectionView&) override;
    int numberOfItemsInSection(platform::CollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> cellForItem(platform::CollectionView&, const platform::IndexPath&) override;
    // CollectionViewDelegateFlowLayout
    std::optional<platform::Size> sizeForItem(
        platform::CollectionView&, platform::CollectionViewLayout&, const platform::IndexPath&) override;
    void didSelectItem(platform::CollectionView&, const platform::IndexPath&) override;

private:
    void loadPrefetchedLocations();
    void performSearchWithQuery(const std::string& query, bool fullTextSearch);
    void searchChanged(platform::Control&);
    void showSearchingNotice();
    void setNoticeShown(bool shown);
    void selectLocation(const std::shared_ptr<RQLocation>&);
    void showAddressError();
    void logLocationSelection(std::int64_t relativeRank, std::int64_t absoluteRank, const RQLocationSearchResult&);
    void registerEvent(int type, const std::string& name, std::optional<std::int64_t> valuePosition = std::nullopt);
    void keyboardWillShow(const platform::Notification&);
    void keyboardWillHide(const platform::Notification&);
    void rotateLoadingImages();
    void startProgressSpinner();
    void stopProgressSpinner();
    void updateSearchFieldPlaceholderText();
    bool showsFullTextRow() const;
    std::string fieldText() const;

    std::weak_ptr<RQLocationSearchViewControllerDelegate> m_delegate;
    int m_searchMode { 0 };
    bool m_hideCancelButton { false };
    std::optional<std::string> m_tripStatus;
    long m_openReason { 0 };
    std::optional<std::string> m_searchFieldPlaceholderText;
    std::uint64_t m_latestSearchIndex { 0 };

    std::shared_ptr<RQLocationSearch> m_locationSearch;
    std::vector<std::shared_ptr<RQLocationSearchResult>> m_searchResults;
    std::optional<std::string> m_initialQuery;
    bool m_viewHasAppeared { false };
    bool m_lastSearchWasFullText { false };
    std::shared_ptr<RQCancelableBlock> m_delayedSearch;
    std::shared_ptr<RQCancelableBlock> m_delayedNotice;
    std::shared_ptr<RQCancelableBlock> m_pictureRotation;
    int m_rotationIndex { 0 };
    std::shared_ptr<void> m_prefetchObservation;
    std::vector<std::shared_ptr<platform::ObserverToken>> m_keyboardObservers;

    std::shared_ptr<platform::TextField> m_searchField;
    std::shared_ptr<platform::ImageView> m_searchIcon;
    std::shared_ptr<platform::View> m_progressSpinnerView;
    std::shared_ptr<platform::ImageView> m_spinnerImageView;
    std::shared_ptr<platform::View> m_verticalRule;
    std::shared_ptr<platform::CollectionView> m_collectionView;
    std::shared_ptr<platform::View> m_noticeView;
    std::shared_ptr<platform::View> m_pictureStrip;
    std::shared_ptr<platform::Label> m_noticeTitleLabel;
    std::shared_ptr<platform::Label> m_noticeSubtitleLabel;
    std::shared_ptr<platform::ImageView> m_providerLogo;
};

} // namespace rider
