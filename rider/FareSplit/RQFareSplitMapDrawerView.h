#pragma once

// The fare split over the map of the request screen. While the rider takes part in a split that is
// settled for them (their own entry Accepted), a bar above the driver card reads how many riders
// split the fare; a tap on it slides up the list of every participant, grouped by how far each
// has got (splitting, invited, waiting for sign-up, the rest), with a row to invite one more
// friend for the rider who started the split, and remove buttons on the rows the rider may take
// out (everyone but the initiator for the initiator, only themselves for the others). Removing
// sends an uninvite or, for one's own row, a decline; the answer is a ping, so the list follows
// the model. The drawer is a clear view as large as the map area that lets every touch through
// but those on the bar and the open list. Main thread only.
//
//   auto drawer = RQFareSplitMapDrawerView::initWithFrame(mapArea);
//   drawer->setDelegate(screen);
//   drawer->setAllowDrawerToBeShown(true);   // once the driver has arrived

#include "rider/FareSplit/RQFareSplitRidersTableViewCell.h"
#include "rider/Request/RQRequestScreenSeam.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace rider {

class RQButton;
class RQFareSplitMapDrawerViewHeaderButton;
class RQFareSplitRider;
class RQSpinnerView;

class RQFareSplitMapDrawerView final : public platform::View,
                                       public RQRequestScreenFareSplitDrawer,
                                       public platform::TableViewDataSource,
                                       public platform::TableViewDelegate,
                                       public RQFareSplitRidersTableViewCellDelegate {
public:
    using Clients = std::vector<std::shared_ptr<RQFareSplitRider>>;

    static constexpr const char* kBarIdentifier = "fareSplitDrawer.bar";
    static constexpr const char* kListIdentifier = "fareSplitDrawer.list";
    static constexpr const char* kInviteAnotherIdentifier = "fareSplitDrawer.inviteAnother";
    static constexpr platform::Duration kBarSlideDuration = std::chrono::milliseconds(300);
    static constexpr platform::Duration kDrawerSlideDuration = std::chrono::milliseconds(200);
    static constexpr platform::Duration kReloadDuration = std::chrono::milliseconds(300);
    static constexpr double kRowHeight = 44;
    static constexpr double kDividerHeight = 23;
    // The driver card's class height, which the bar sits on.
    static constexpr double kDriverCardHeight = 76;

    // The sections of the list.
    enum Section { Accepted = 0, Pending = 1, NoAccount = 2, Other = 3, InviteAnother = 4, SectionCount = 5 };

    static std::shared_ptr<RQFareSplitMapDrawerView> initWithFrame(const platform::Rect&);
    RQFareSplitMapDrawerView(const platform::Rect&);
    ~RQFareSplitMapDrawerView() override;

    std::shared_ptr<RQFareSplitMapDrawerViewDelegate> delegate() const { return m_delegate.lock(); }
    bool allowDrawerToBeShown() const { return m_allowDrawerToBeShown; }
    bool drawerIsOpen() const { return m_drawerIsOpen; }

    void openDrawer();
    void updateStrings();
    // The bar counts as gone for the host's layout.
    void repositionCenterButton();

    // The participants the list shows in a section (0 to 3), as last reloaded.
    const Clients& shownClients(int section) const { return m_shown.at(static_cast<std::size_t>(section)); }
    bool showInviteRow() const { return m_showInviteRow; }
    const std::shared_ptr<RQFareSplitMapDrawerViewHeaderButton>& headerButton() const { return m_headerButton; }
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<platform::View>& drawerView() const { return m_drawerView; }
    const std::shared_ptr<RQSpinnerView>& masterSpinner() const { return m_masterSpinner; }

    // The order of the list: the rider first, then the initiator, then by status.
    static bool sortsBefore(const RQFareSplitRider& a, const RQFareSplitRider& b);

    // RQRequestScreenFareSplitDrawer
    void setDelegate(std::weak_ptr<RQFareSplitMapDrawerViewDelegate> d) override { m_delegate = std::move(d); }
    std::shared_ptr<platform::View> view() override { return sharedAs<platform::View>(); }
    bool isOpen() const override { return m_drawerIsOpen; }
    void closeDrawer(bool animated = true, std::function<void()> done = {}) override;
    void setAllowDrawerToBeShown(bool) override;
    void setDriverView(const std::shared_ptr<RQRequestScreenDriverCard>& card) override { m_driverView = card; }
    double barHeight() const override { return m_barHeight; }

    // View
    bool pointInside(platform::Point, const platform::Event*) const override;

    // TableViewDataSource
    int numberOfSections(platform::TableView&) override { return SectionCount; }
    int numberOfRowsInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    // TableViewDelegate
    std::optional<double> heightForHeaderInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView&, int section) override;
    void didSelectRow(platform::TableView&, const platform::IndexPath&) override;
    // RQFareSplitRidersTableViewCellDelegate
    void fareSplitClientsTableViewCellUninviteButtonTouchUpInside(RQFareSplitRidersTableViewCell&) override;

private:
    struct Grouped {
        std::array<Clients, 4> lists;
        double contentHeight { 0 };
        bool showInviteRow { false };
    };
    static Grouped group(bool initiator);
    void build();
    void _reloadTable(bool animated);
    void reloadRowsAnimated(const Grouped&);
    void layoutPanel(double contentHeight, bool animated);
    void _showDrawerIfNecessary();
    void _headerButtonTouchUpInside();
    void _fareSplitPropertiesChanged(const platform::Notification&);
    std::shared_ptr<RQFareSplitRider> _fareSplitClientAtIndexPath(const platform::IndexPath&) const;
    bool dividerShown() const;
    std::shared_ptr<platform::TableViewCell> inviteAnotherCell();
    std::shared_ptr<platform::TableViewCell> waitingForSignUpCell();
    double driverCardHeight() const;
    // The panel's place while closed, just above the driver card, and its shift while open, which
    // brings its bottom to the drawer's.
    double panelY() const;
    platform::AffineTransform openTransform() const;

    std::weak_ptr<RQFareSplitMapDrawerViewDelegate> m_delegate;
    std::weak_ptr<RQRequestScreenDriverCard> m_driverView;
    bool m_allowDrawerToBeShown { false };
    bool m_drawerIsOpen { false };
    bool m_barShown { false };
    double m_barHeight { 0 };

    std::array<Clients, 4> m_shown;
    bool m_showInviteRow { false };
    // Whether the shown lists were grouped for the initiator (the waiting row stands for the
    // no-account section otherwise).
    bool m_shownAsInitiator { false };

    std::shared_ptr<RQButton> m_dismissButton;
    std::shared_ptr<RQFareSplitMapDrawerViewHeaderButton> m_headerButton;
    std::shared_ptr<platform::View> m_drawerView;
    std::shared_ptr<platform::TableView> m_tableView;
    std::shared_ptr<RQSpinnerView> m_masterSpinner;
    platform::ObserverToken m_fareSplitObserver; // Last: goes first, so no late notification.
};

} // namespace rider
