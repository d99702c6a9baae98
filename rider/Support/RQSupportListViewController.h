#pragma once

// The children of one plain category of the help tree, one row each. A plain child opens a further
// list, any other child the form of its problem (not about a trip); both take this list's support
// server and completion screen, the screen a filed ticket returns to. The children came with the
// tree, so nothing is fetched. Main thread only.
//
//   auto list = RQSupportListViewController::create(category, server, completion);
//   navigation->pushViewController(list, platform::Animated::Yes);
//
// The support home and the trip screen walk the tree the same way: the static helpers below are
// what the three screens share.

#include "rider/UI/RQCollectionView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class LayoutConstraint;
}

namespace rider {

class RQCollectionViewCell;
class RQSupportCategory;
class RQSupportServer;
class RQTripReceipt;

class RQSupportListViewController : public RQViewController,
                                    public RQTitleBarDelegate,
                                    public RQCollectionViewDataSource,
                                    public RQCollectionViewDelegateFlowLayout {
public:
    static std::shared_ptr<RQSupportListViewController> create(std::shared_ptr<RQSupportCategory> supportCategory,
        std::shared_ptr<RQSupportServer> supportServer, std::shared_ptr<platform::ViewController> completionViewController);
    RQSupportListViewController(std::shared_ptr<RQSupportCategory> supportCategory,
        std::shared_ptr<RQSupportServer> supportServer, std::shared_ptr<platform::ViewController> completionViewController);
    ~RQSupportListViewController() override;

    const std::shared_ptr<RQSupportCategory>& supportCategory() const { return m_supportCategory; }
    const std::shared_ptr<RQSupportServer>& supportServer() const { return m_supportServer; }
    const std::shared_ptr<platform::ViewController>& completionViewController() const { return m_completionViewController; }
    const std::shared_ptr<RQCollectionView>& collectionView() const { return m_collectionView; }

    // Dismisses the list when it was presented rather than pushed.
    void dismiss();

    // The screen a chosen category opens: a list for a plain category, else the form of its
    // problem, about `tripReceipt` when one is given.
    static std::shared_ptr<platform::ViewController> screenForCategory(const std::shared_ptr<RQSupportCategory>&,
        const std::shared_ptr<RQTripReceipt>& tripReceipt, const std::shared_ptr<RQSupportServer>&,
        const std::shared_ptr<platform::ViewController>& completionViewController);
    // Pushes `screen` over `from`, animated, with `from`'s title bar shown or hidden alike.
    static void pushSupportScreen(RQViewController& from, const std::shared_ptr<platform::ViewController>& screen);
    // A row of the tree: the category's name with a disclosure chevron, its corners rounded by its
    // place among `count` rows; `identifier` names it for a screen reader and the scripts.
    static std::shared_ptr<platform::CollectionViewCell> categoryCell(RQCollectionView&, const platform::IndexPath&,
        const RQSupportCategory&, int count, const std::string& identifier);
    // The size of a row of the tree in `list`.
    static platform::Size categoryRowSize(const RQCollectionView& list);
    // A title's text as the support screens write it: in capitals.
    static void showSupportTitle(RQViewController&, const std::string& title);

    // RQViewController
    void viewDidLoad() override;
    void updateViewConstraints() override;

    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;

    // RQCollectionViewDataSource
    int collectionViewNumberOfItemsInSection(RQCollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        RQCollectionView&, const platform::IndexPath&) override;

    // RQCollectionViewDelegateFlowLayout
    std::optional<platform::Size> collectionViewLayoutSizeForItemAtIndexPath(
        RQCollectionView&, RQCollectionViewLayout&, const platform::IndexPath&) override;
    void collectionViewDidSelectItemAtIndexPath(RQCollectionView&, const platform::IndexPath&) override;

private:
    std::shared_ptr<RQSupportCategory> m_supportCategory;
    std::shared_ptr<RQSupportServer> m_supportServer;
    std::shared_ptr<platform::ViewController> m_completionViewController;
    std::shared_ptr<RQCollectionView> m_collectionView;
    std::vector<std::shared_ptr<platform::LayoutConstraint>> m_constraints;
};

} // namespace rider
