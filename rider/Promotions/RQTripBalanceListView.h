#pragma once

// The rider's free rides as a list of rounded rows, one for each trip balance, with a footer below
// the rows. A balance whose end lies no further than the same moment one calendar year from now
// (or whose end is missing or unreadable) shows its detail in red. The list is built for the
// balances it is given and never changes them. Main thread only.
//
//   auto list = rider::RQTripBalanceListView::create(frame, *rider->tripBalances());
//   list->setFooterView(note);

#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DateFormatter;
}

namespace rider {

class RQTripBalance;

class RQTripBalanceListView final : public platform::View,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate {
public:
    using TripBalances = std::vector<std::shared_ptr<RQTripBalance>>;
    static constexpr double kTripBalanceListContentInset = 20;
    static constexpr const char* kTripBalanceCellIdentifier = "tripbalance_cell";

    static std::shared_ptr<RQTripBalanceListView> create(const platform::Rect& frame, TripBalances);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQTripBalanceListView(Passkey, const platform::Rect& frame, TripBalances);
    ~RQTripBalanceListView() override;

    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    const TripBalances& tripBalances() const { return m_tripBalances; }
    void setFooterView(std::shared_ptr<platform::View>);

    // Whether a balance ending at `endsAt` ("yyyy-MM-dd HH:mm:ssZZZZ") counts as expiring at
    // `now` (seconds since 1970): an end not later than one calendar year after now, in the
    // user's zone, or an end that is absent or cannot be read.
    bool isExpiring(const std::optional<std::string>& endsAt, double now);

    // TableViewDataSource
    int numberOfSections(platform::TableView&) override { return 1; }
    int numberOfRowsInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    // TableViewDelegate
    void didSelectRow(platform::TableView&, const platform::IndexPath&) override;

private:
    void build();
    platform::DateFormatter& dateFormatter();

    std::shared_ptr<platform::TableView> m_tableView;
    const TripBalances m_tripBalances;
    std::unique_ptr<platform::DateFormatter> m_dateFormatter;
};

} // namespace rider
