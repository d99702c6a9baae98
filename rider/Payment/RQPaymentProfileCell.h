#pragma once

// The card list's row of one payment profile: the profile's small picture on the left, its title,
// and at the right end a check mark while it is the chosen profile or a warning while it has
// expired. Rows are reused per class: each class has its own reuse identifier (its name), so an
// Amex rewards row is only ever reused as one. Main thread only.
//
//   auto cell = rider::RQPaymentProfileCell::cellForTableView(table, rider::kRQCardListContextPaymentMenu);
//   cell->setPaymentProfile(profile);
//   cell->setShowCheckMark(profile->isEqual(*selected));

#include "rider/Payment/RQCardListViewCell.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class ImageView;
class Label;
class TableView;
}

namespace rider {

class RQPaymentProfile;
class RQPaymentProfileCell;

// Where a card list is shown.
inline constexpr unsigned kRQCardListContextPaymentMenu = 0;
inline constexpr unsigned kRQCardListContextArrears = 1;
inline constexpr unsigned kRQCardListContextTripPayment = 2;

// A row class of the card list: its reuse identifier and how a row of it is had from a table.
struct RQPaymentProfileCellClass {
    std::string_view name;
    std::shared_ptr<RQPaymentProfileCell> (*cellForTableView)(platform::TableView&, unsigned viewContext);
    bool operator==(const RQPaymentProfileCellClass& other) const { return name == other.name; }
};

class RQPaymentProfileCell : public RQCardListViewCell {
public:
    // The profile row's standard height, and the width the title leaves for the pictures.
    static constexpr double kProfileRowHeight = 45;
    static constexpr double kTitleLeft = 45;
    static constexpr double kTitleWidthReserve = 120;
    static constexpr double kPictureRightInset = 15;

    static const RQPaymentProfileCellClass& cellClass();
    static std::string cellReuseIdentifier() { return "RQPaymentProfileCell"; }
    // A reused row of this class from `table`, or a new one for `viewContext`.
    static std::shared_ptr<RQPaymentProfileCell> cellForTableView(platform::TableView&, unsigned viewContext);
    // Built through cellForTableView() or create().
    static std::shared_ptr<RQPaymentProfileCell> create(
        platform::TableViewCellStyle, const std::string& reuseIdentifier, unsigned viewContext);
    RQPaymentProfileCell(platform::TableViewCellStyle, const std::string& reuseIdentifier, unsigned viewContext);
    ~RQPaymentProfileCell() override;

    unsigned viewContext() const { return m_viewContext; }
    const std::shared_ptr<RQPaymentProfile>& paymentProfile() const { return m_paymentProfile; }
    // The title, picture and accessibility label come from the profile.
    virtual void setPaymentProfile(std::shared_ptr<RQPaymentProfile>);
    bool showCheckMark() const { return m_showCheckMark; }
    void setShowCheckMark(bool);
    bool showExpiredWarning() const { return m_showExpiredWarning; }
    void setShowExpiredWarning(bool);
    bool showsAccountName() const { return m_showsAccountName; }
    // For a PayPal profile, the title is "PAYPAL" unless the account name shows; set after the profile.
    void setShowsAccountName(bool);

    const std::shared_ptr<platform::Label>& cardTitleLabel() const { return m_cardTitleLabel; }
    const std::shared_ptr<platform::ImageView>& selectedImageView() const { return m_selectedImageView; }
    const std::shared_ptr<platform::ImageView>& expiredImageView() const { return m_expiredImageView; }

    // Called once after construction (RQMakePaymentProfileCell), when the row is shared:
    // subclasses add their parts here.
    virtual void build();

private:
    unsigned m_viewContext;
    std::shared_ptr<RQPaymentProfile> m_paymentProfile;
    bool m_showCheckMark { false };
    bool m_showExpiredWarning { false };
    bool m_showsAccountName { false };
    std::shared_ptr<platform::Label> m_cardTitleLabel;
    std::shared_ptr<platform::ImageView> m_selectedImageView;
    std::shared_ptr<platform::ImageView> m_expiredImageView;
};

// A new row of `Cell` (a profile row class), built.
template <class Cell> std::shared_ptr<Cell> RQMakePaymentProfileCell(const std::string& reuseIdentifier, unsigned viewContext)
{
    auto cell = std::make_shared<Cell>(platform::TableViewCellStyle::Default, reuseIdentifier, viewContext);
    cell->build();
    return cell;
}

} // namespace rider
