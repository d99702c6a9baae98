#pragma once

// The about screen, pushed by the account menu: the application's version beside a store rating,
// the service's social network page, the legal pages, the service's web site and, for the
// service's employees, the employee settings. Addresses go to the desktop's opener; a social page
// the desktop cannot open in an application opens in the browser. Coming into view it brings the
// request screen's strip back. Main thread only.
//
//   navigation->pushViewController(rider::RQAboutViewController::create(), platform::Animated::Yes);

#include "rider/Legal/RQLegalInfoType.h"
#include "rider/UI/RQCollectionView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace rider {

enum class RQAboutRow {
    RateUs = 0,
    LikeUs = 1,
    Legal = 2,
    WebSite = 3,
    EmployeeSettings = 4,
};

// The rows: the employee settings only for an administrator.
std::vector<RQAboutRow> RQAboutRows(bool isAdmin);
// The legal pages the about screen offers: the four of every rider, the regional notices where
// they apply, the zero-tolerance policy when the current trip falls under it.
unsigned RQAboutLegalInfoType(bool otherNoticesApply, bool zeroToleranceTrip);
// The version row's info text: "v" directly followed by the version.
std::string RQAboutVersionText(const std::string& appVersion);

class RQAboutViewController final : public RQViewController,
                                    public RQCollectionViewDataSource,
                                    public RQCollectionViewDelegate,
                                    public RQTitleBarDelegate {
public:
    // The service's own places.
    static constexpr const char* kStoreIdentifier = "990123456";
    static constexpr const char* kStoreHost = "apps.tavo.com";
    static constexpr const char* kSocialPageIdentifier = "190214583";
    static constexpr const char* kSocialWebPageURL = "https://www.facebook.com/tavo";
    static constexpr const char* kWebSiteName = "tavo.com";
    static constexpr const char* kWebSiteURL = "https://www.tavo.com";
    static constexpr double kTopInset = 25;

    // The application's page in the store, where the rider rates it.
    static std::string storePageURL();
    // The service's page in the social network's application.
    static std::string socialAppPageURL();

    static std::shared_ptr<RQAboutViewController> create();
    ~RQAboutViewController() override;

    const std::vector<RQAboutRow>& rows() const { return m_rows; }
    const std::shared_ptr<RQCollectionView>& collectionView() const { return m_collectionView; }

    // RQViewController
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    // The request screen's strip comes back in view under this screen.
    void viewWillAppear(bool animated) override;

    // RQCollectionViewDataSource
    int collectionViewNumberOfItemsInSection(RQCollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        RQCollectionView&, const platform::IndexPath&) override;
    // RQCollectionViewDelegate
    void collectionViewDidSelectItemAtIndexPath(RQCollectionView&, const platform::IndexPath&) override;
    std::optional<platform::Size> collectionViewLayoutSizeForItemAtIndexPath(
        RQCollectionView&, RQCollectionViewLayout&, const platform::IndexPath&) override;
    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;

private:
    void openRow(RQAboutRow);
    void showRequestScreenStrip(bool animated);

    std::vector<RQAboutRow> m_rows;
    std::shared_ptr<RQCollectionView> m_collectionView;
};

} // namespace rider
