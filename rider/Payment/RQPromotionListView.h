#pragma once

// The payment screen's summary of the rider's free rides: one rounded white row telling how many
// rides the trip balances hold in all ("3 free rides"). The view is always 64 points high, the row
// 20 points down from its top. A tap on the row tells the delegate, which opens the free-rides
// screen. It is built for the balances it is given; an owner with other balances builds a new
// one. Main thread only.
//
//   auto rides = rider::RQPromotionListView::create({ 10, 20, 355, 0 }, *rider->tripBalances());
//   rides->setDelegate(weak_from_this());

#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace rider {

class RQPromotionListView;
class RQTableViewCell;
class RQTripBalance;

class RQPromotionListViewDelegate {
public:
    virtual ~RQPromotionListViewDelegate() = default;
    virtual void promotionListViewDidSelect(RQPromotionListView&) { }
};

class RQPromotionListView final : public platform::View,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate {
public:
    using TripBalances = std::vector<std::shared_ptr<RQTripBalance>>;
    static constexpr double kPromotionListHeight = 64;
    static constexpr double kPromotionListContentInset = 20;
    static constexpr const char* kPromotionCellIdentifier = "promotion_cell";

    // The frame's height is replaced by kPromotionListHeight.
    static std::shared_ptr<RQPromotionListView> create(const platform::Rect& frame, const TripBalances&);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQPromotionListView(Passkey, const platform::Rect& frame, const TripBalances&);
    ~RQPromotionListView() override;

    std::shared_ptr<RQPromotionListViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQPromotionListViewDelegate> d) { m_delegate = std::move(d); }

    const TripBalances& tripBalances() const { return m_tripBalances; }
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }

    // TableViewDataSource
    int numberOfSections(platform::TableView&) override { return 1; }
    int numberOfRowsInSection(platform::TableView&, int) override { return 1; }
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    // TableViewDelegate
    void didSelectRow(platform::TableView&, const platform::IndexPath&) override;

private:
    void build();
    std::shared_ptr<RQTableViewCell> makeSummaryCell() const;

    std::weak_ptr<RQPromotionListViewDelegate> m_delegate;
    const TripBalances m_tripBalances;
    std::shared_ptr<platform::TableView> m_tableView;
};

} // namespace rider
