#pragma once

// The rider's free rides as a small list: one row for each trip balance with its label and the
// number of rides it still holds. The whole list is one button: a tap tells the delegate, which
// opens the free-rides screen. It is built for the balances it is given; an owner with other
// balances builds a new one. Main thread only.
//
//   auto rides = rider::RQPromotionListView::create({ 10, 0, 335, 0 }, *rider->tripBalances());
//   rides->setDelegate(weak_from_this());

#include "platform/ui/Control.h"

#include <memory>
#include <vector>

namespace platform {
class Label;
}

namespace rider {

class RQPromotionListView;
class RQTripBalance;

class RQPromotionListViewDelegate {
public:
    virtual ~RQPromotionListViewDelegate() = default;
    virtual void promotionListViewDidSelect(RQPromotionListView&) { }
};

class RQPromotionListView final : public platform::Control {
public:
    using TripBalances = std::vector<std::shared_ptr<RQTripBalance>>;
    static constexpr double kPromotionRowHeight = 40;

    // The frame's height is replaced by the rows' height.
    static std::shared_ptr<RQPromotionListView> create(const platform::Rect& frame, const TripBalances&);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQPromotionListView(Passkey, const platform::Rect& frame);
    ~RQPromotionListView() override;

    std::shared_ptr<RQPromotionListViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQPromotionListViewDelegate> d) { m_delegate = std::move(d); }

    const TripBalances& tripBalances() const { return m_tripBalances; }
    // Per row: the balance's label and its count of rides.
    const std::vector<std::shared_ptr<platform::Label>>& titleLabels() const { return m_titleLabels; }
    const std::vector<std::shared_ptr<platform::Label>>& countLabels() const { return m_countLabels; }

    // Control
    void setHighlighted(bool) override;

private:
    void build(const TripBalances&);
    void tapped();

    std::weak_ptr<RQPromotionListViewDelegate> m_delegate;
    TripBalances m_tripBalances;
    std::vector<std::shared_ptr<platform::Label>> m_titleLabels;
    std::vector<std::shared_ptr<platform::Label>> m_countLabels;
};

} // namespace rider
