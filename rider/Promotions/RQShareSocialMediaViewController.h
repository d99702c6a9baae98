#pragma once

// The list of social networks that the invitation screen pushes: one row per network, each
// sharing the rider's invitation through the screen's own share controller with the reason
// "native". Main thread only.

#include "rider/Promotions/RQShareController.h"
#include "rider/UI/RQCollectionView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <memory>
#include <vector>

namespace rider {

class RQShareSocialMediaViewController final : public RQViewController,
                                               public RQCollectionViewDataSource,
                                               public RQCollectionViewDelegate,
                                               public RQTitleBarDelegate {
public:
    // The networks, by item code.
    enum Item { Facebook = 0, Twitter = 1, TencentWeibo = 2, SinaWeibo = 3 };

    static std::shared_ptr<RQShareSocialMediaViewController> create();
    RQShareSocialMediaViewController();
    ~RQShareSocialMediaViewController() override;

    const std::vector<Item>& items() const { return m_items; }
    const std::shared_ptr<RQCollectionView>& collectionView() const { return m_collectionView; }

    // RQViewController
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQCollectionViewDataSource
    int collectionViewNumberOfItemsInSection(RQCollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        RQCollectionView&, const platform::IndexPath&) override;
    // RQCollectionViewDelegate
    std::optional<platform::Size> collectionViewLayoutSizeForItemAtIndexPath(
        RQCollectionView&, RQCollectionViewLayout&, const platform::IndexPath&) override;
    void collectionViewDidSelectItemAtIndexPath(RQCollectionView&, const platform::IndexPath&) override;

private:
    std::shared_ptr<RQShareController> m_shareController;
    std::vector<Item> m_items;
    std::shared_ptr<RQCollectionView> m_collectionView;
};

} // namespace rider
