#pragma once

// The list of the rider's payment profiles, with an optional add row at the end: the payment menu,
// the payment picker, the trip payment screen and the arrears screen all show it. It knows how tall
// a row is and which row class shows a profile (an Amex rewards row where the card's points
// programme has something to show in the list's context), rounds the group's outer corners, and
// reports taps to its owner; it never moves the check mark itself: the owner sets
// selectedPaymentProfile when it takes a choice. Main thread only.
//
//   auto list = rider::RQCardListView::create(frame, profiles, rider::kRQCardListContextTripPayment,
//       rider::RQRectCorner::AllCorners, true);
//   list->setDelegate(weak_from_this());
//   list->setSelectedPaymentProfile(current);

#include "rider/Payment/RQAmexPaymentProfileCell.h"
#include "rider/Payment/RQPaymentProfileCell.h"

#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace rider {

class RQCardListView;
class RQPaymentProfile;

class RQCardListViewDelegate {
public:
    virtual ~RQCardListViewDelegate() = default;
    // The rider chose a profile (with a rewards preference from an Amex row, else 0).
    virtual void cardListViewDidSelectPaymentProfile(
        RQCardListView&, const std::shared_ptr<RQPaymentProfile>&, std::uint32_t rewardsPreference) = 0;
    virtual void cardListViewDidSelectAddCard(RQCardListView&) { }
    // May the tap choose the profile? Not answered (nullopt): yes.
    virtual std::optional<bool> cardListViewShouldSelectPaymentProfile(
        RQCardListView&, const std::shared_ptr<RQPaymentProfile>&, std::uint32_t /*rewardsPreference*/)
    {
        return std::nullopt;
    }
};

class RQCardListView final : public platform::View,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate,
                             public RQAmexPaymentProfileCellDelegate {
public:
    using PaymentProfiles = std::vector<std::shared_ptr<RQPaymentProfile>>;

    static constexpr double kAddRowHeight = 45;
    static constexpr double kListContentInset = 20;
    static constexpr const char* kAddCardReuseIdentifier = "add_card_cell";

    static std::shared_ptr<RQCardListView> create(const platform::Rect& frame, PaymentProfiles profiles,
        unsigned viewContext, unsigned corners, bool showsAddButton);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQCardListView(Passkey, const platform::Rect& frame, unsigned viewContext, unsigned corners, bool showsAddButton);
    ~RQCardListView() override;

    std::shared_ptr<RQCardListViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQCardListViewDelegate> d) { m_delegate = std::move(d); }

    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    unsigned viewContext() const { return m_viewContext; }
    bool showsAddButton() const { return m_showsAddButton; }

    const PaymentProfiles& paymentProfiles() const { return m_paymentProfiles; }
    // Stores the profiles and reloads the rows.
    void setPaymentProfiles(PaymentProfiles);
    const std::shared_ptr<RQPaymentProfile>& selectedPaymentProfile() const { return m_selectedPaymentProfile; }
    // Stores the profile (the row showing the check mark) and reloads the rows.
    void setSelectedPaymentProfile(std::shared_ptr<RQPaymentProfile>);
    std::uint32_t rewardsPreference() const { return m_rewardsPreference; }
    // Stored only: the selected row shows it from the next reload.
    void setRewardsPreference(std::uint32_t p) { m_rewardsPreference = p; }

    // The row class that shows `profile` in this list's context.
    const RQPaymentProfileCellClass& cellClassForPaymentProfile(const RQPaymentProfile&) const;
    // The row height of `profile` in this list's context.
    double heightForPaymentProfile(const RQPaymentProfile&) const;

    // TableViewDataSource
    int numberOfRowsInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    // TableViewDelegate
    std::optional<double> heightForRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView&, const platform::IndexPath&) override;
    // RQAmexPaymentProfileCellDelegate
    void paymentProfileCellRewardsPreferenceTypeSelected(RQAmexPaymentProfileCell&, std::uint32_t preference) override;

private:
    void build(PaymentProfiles);
    bool isAddRow(int row) const;
    unsigned cornersForRow(int row) const;
    std::shared_ptr<platform::TableViewCell> addCardCell(platform::TableView&, int row);
    // Asks, then tells, the delegate of a choice of the profile at `row`.
    void choosePaymentProfileAtRow(int row, std::uint32_t preference);

    std::weak_ptr<RQCardListViewDelegate> m_delegate;
    unsigned m_corners;
    bool m_showsAddButton;
    std::shared_ptr<platform::TableView> m_tableView;
    unsigned m_viewContext;
    PaymentProfiles m_paymentProfiles;
    std::shared_ptr<RQPaymentProfile> m_selectedPaymentProfile;
    std::uint32_t m_rewardsPreference { 0 };
};

} // namespace rider
