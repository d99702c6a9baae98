#pragma once

// The look and the taps that the legal list and the regional notices share: a grey list below
// the title bar, one row per page with a disclosure chevron, that never scrolls; a tap pushes a
// new page of its row. The subclass gives the title and the rows, fixed when it is made. Main
// thread only.
//
//   class RQLegalViewController : public RQLegalListViewController { ... };

#include "rider/Legal/RQLegalInfoScreen.h"
#include "rider/UI/RQCollectionView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace rider {

class RQLegalListViewController : public RQViewController,
                                  public RQCollectionViewDataSource,
                                  public RQCollectionViewDelegate,
                                  public RQTitleBarDelegate {
public:
    static constexpr double kTopInset = 25;

    RQLegalListViewController(std::string titleKey, std::string identifierPrefix, std::vector<RQLegalInfoScreen> rows);
    ~RQLegalListViewController() override;

    const std::vector<RQLegalInfoScreen>& rows() const { return m_rows; }
    const std::shared_ptr<RQCollectionView>& collectionView() const { return m_collectionView; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // RQCollectionViewDataSource
    int collectionViewNumberOfItemsInSection(RQCollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        RQCollectionView&, const platform::IndexPath&) override;
    // RQCollectionViewDelegate
    void collectionViewDidSelectItemAtIndexPath(RQCollectionView&, const platform::IndexPath&) override;
    std::optional<platform::Size> collectionViewLayoutSizeForItemAtIndexPath(
        RQCollectionView&, RQCollectionViewLayout&, const platform::IndexPath&) override;
    // RQTitleBarDelegate: back pops the list.
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;

private:
    std::string m_titleKey;
    std::string m_identifierPrefix;
    std::vector<RQLegalInfoScreen> m_rows;
    std::shared_ptr<RQCollectionView> m_collectionView;
};

} // namespace rider
