/*
 * Shows payment profiles in a table with an optional add row at the end, and turns taps into
 * delegate calls. create() constructs the view and then runs build(), which makes the view its own
 * table's data source and delegate. Row count, heights, cells and corners are all worked out from
 * m_paymentProfiles and m_showsAddButton, so a change to either idea of the rows has to reach all
 * of them. Row taps and rewards picks from an Amex cell meet in choosePaymentProfileAtRow, which
 * asks the delegate before telling it. A tap leaves m_selectedPaymentProfile as it was.
 */
#include "rider/Payment/RQCardListView.h"

#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFlatButton.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace rider {

std::shared_ptr<RQCardListView> RQCardListView::create(
    const platform::Rect& frame, PaymentProfiles profiles, unsigned viewContext, unsigned corners, bool showsAddButton)
{
    auto list = std::make_shared<RQCardListView>(Passkey {}, frame, viewContext, corners, showsAddButton);
    // Wiring up the table needs shared_from_this(), which works only once a shared_ptr owns the
    // object, so it can't move into the constructor.
    list->build(std::move(profiles));
    return list;
}

RQCardListView::RQCardListView(Passkey, const platform::Rect& frame, unsigned viewContext, unsigned corners, bool showsAddButton)
    : platform::View(frame)
    , m_corners(corners)
    , m_showsAddButton(showsAddButton)
    , m_viewContext(viewContext)
{
}

RQCardListView::~RQCardListView() = default;

void RQCardListView::build(PaymentProfiles profiles)
{
    m_tableView = platform::TableView::create(bounds(), platform::TableViewStyle::Plain);
    m_tableView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    m_tableView->setContentInset({ kListContentInset, 0, kListContentInset, 0 });
    // The list starts at the top of its inset, resting, so that a first tap selects a row.
    m_tableView->setContentOffset({ 0, -kListContentInset });
    m_tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    m_tableView->setBackgroundColor(platform::Color::clear());
    m_tableView->setBounces(false);
    auto self = std::static_pointer_cast<RQCardListView>(shared_from_this());
    m_tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
    m_tableView->setAccessibilityIdentifier("cardList.table");
    addSubview(m_tableView);
    // Comes last because setPaymentProfiles reloads m_tableView, which must exist and have its
    // data source by then.
    setPaymentProfiles(std::move(profiles));
}

void RQCardListView::setPaymentProfiles(PaymentProfiles profiles)
{
    // Always read again: the rider keeps a known profile's object from ping to ping while its
    // values (an expiry, an enrolment) change, so the same objects can need new rows.
    m_paymentProfiles = std::move(profiles);
    m_tableView->reloadData();
}

// Null clears the choice, leaving no row checked. The profile need not be an object from the list,
// since cellForRow compares with isEqual. Call setRewardsPreference first when both change: it
// does not reload, so the reload here then shows the two together.
void RQCardListView::setSelectedPaymentProfile(std::shared_ptr<RQPaymentProfile> profile)
{
    m_selectedPaymentProfile = std::move(profile);
    m_tableView->reloadData();
}

// A profile without rewards counts as not eligible and of unknown enrolment, so it gets the plain
// row. The payment menu uses the Amex row for an eligible card whether enrolled or not; elsewhere
// enrolment decides. An eligible card that is not enrolled is thus an Amex row in the menu and a
// plain one in the arrears list.
const RQPaymentProfileCellClass& RQCardListView::cellClassForPaymentProfile(const RQPaymentProfile& profile) const
{
    const auto& rewards = profile.rewardsProfile();
    const auto eligibility = rewards ? rewards->eligibilityType() : kRQRewardsEligibilityNone;
    const auto enrollment = rewards ? rewards->enrollmentStatus() : kRQRewardsEnrollmentUnknown;
    if (m_viewContext == kRQCardListContextPaymentMenu && eligibility != kRQRewardsEligibilityNone)
        return RQAmexPaymentProfileCell::cellClass();
    if (enrollment == kRQRewardsEnrollmentEnrolled)
        return RQAmexPaymentProfileCell::cellClass();
    return RQPaymentProfileCell::cellClass();
}

// Heights are whole multiples of kProfileRowHeight. For an eligible, enrolled card the menu and
// arrears contexts give two, and an unlisted context gives one.
double RQCardListView::heightForPaymentProfile(const RQPaymentProfile& profile) const
{
    constexpr double row = RQPaymentProfileCell::kProfileRowHeight;
    const auto& rewards = profile.rewardsProfile();
    if (!rewards || rewards->eligibilityType() == kRQRewardsEligibilityNone)
        return row;
    const bool enrolled = rewards->enrollmentStatus() == kRQRewardsEnrollmentEnrolled;
    switch (m_viewContext) {
    case kRQCardListContextPaymentMenu:
        return 2 * row;
    case kRQCardListContextArrears:
        return enrolled ? 2 * row : row;
    case kRQCardListContextTripPayment:
        // Tested before enrolment, so that an enrolled card meeting this condition gets three rows
        // and not two.
        if (rewards->enabled() && rewards->eligibilityType() == kRQRewardsEligibilityBurnAndEarn)
            return 3 * row;
        return enrolled ? 2 * row : row;
    default:
        return row;
    }
}

// The add row sits just past the last profile: with three profiles it is row 3, and with none it
// is row 0.
bool RQCardListView::isAddRow(int row) const
{
    return m_showsAddButton && row == static_cast<int>(m_paymentProfiles.size());
}

// The two tests are independent, so a lone row gets both its top and bottom corners. With two
// profiles and the add row, row 0 gets the top pair, row 1 nothing and row 2 the bottom pair. The
// final mask drops corners the owner did not ask for in create().
unsigned RQCardListView::cornersForRow(int row) const
{
    const int count = static_cast<int>(m_paymentProfiles.size()) + (m_showsAddButton ? 1 : 0);
    unsigned corners = 0;
    if (row == 0)
        corners |= RQRectCorner::TopLeft | RQRectCorner::TopRight;
    if (row == count - 1)
        corners |= RQRectCorner::BottomLeft | RQRectCorner::BottomRight;
    return corners & m_corners;
}

int RQCardListView::numberOfRowsInSection(platform::TableView&, int)
{
    return static_cast<int>(m_paymentProfiles.size()) + (m_showsAddButton ? 1 : 0);
}

std::shared_ptr<platform::TableViewCell> RQCardListView::addCardCell(platform::TableView& table, int row)
{
    auto cell = std::dynamic_pointer_cast<RQCardListViewCell>(table.dequeueReusableCell(kAddCardReuseIdentifier));
    if (!cell) {
        cell = RQCardListViewCell::create(platform::TableViewCellStyle::Default, kAddCardReuseIdentifier);
        // Text, image and labels are the same for each add row, so they are set once and stay with
        // a reused cell.
        cell->setTextColor(RQColor::tavoAccentBlue100());
        cell->textLabel()->setFont(RQFont::narrowNews13());
        cell->textLabel()->setText(localizedCapitals("add_credit_card"));
        cell->imageView()->setImage(platform::Image::named("card_plus.png"));
        cell->setAccessibilityLabel(localized("add_credit_card"));
        cell->setAccessibilityIdentifier("cardList.addCard");
    }
    cell->setPosition(1);
    // Set on reuse too, because the corners depend on the profiles: with an empty list the add row
    // is also the first row and has its top rounded as well.
    cell->setCornersToRound(cornersForRow(row));
    return cell;
}

std::shared_ptr<platform::TableViewCell> RQCardListView::cellForRow(platform::TableView& table, const platform::IndexPath& path)
{
    const int row = path.row();
    // An index outside the profiles falls back to the add cell instead of reading past the vector.
    // heightForRow makes the same test, so cell and height agree.
    if (isAddRow(row) || row < 0 || row >= static_cast<int>(m_paymentProfiles.size()))
        return addCardCell(table, row);
    const auto& profile = m_paymentProfiles[static_cast<std::size_t>(row)];
    auto cell = cellClassForPaymentProfile(*profile).cellForTableView(table, m_viewContext);
    cell->setPaymentProfile(profile);
    cell->setPosition(row);
    cell->setCornersToRound(cornersForRow(row));
    auto rider = RQSharedRider();
    cell->setShowsAccountName(rider && rider->hasMultiplePayPalAccounts());
    // Null for a plain row, which has no rewards controls to fill in.
    auto amex = std::dynamic_pointer_cast<RQAmexPaymentProfileCell>(cell);
    const bool selected = m_selectedPaymentProfile && profile->isEqual(*m_selectedPaymentProfile);
    cell->setShowCheckMark(selected);
    if (amex) {
        // The list holds one preference, and it belongs to the chosen profile; other Amex rows are
        // given 0.
        amex->setRewardsPreference(selected ? m_rewardsPreference : 0);
        amex->setDelegate(std::static_pointer_cast<RQCardListView>(shared_from_this()));
    }
    // An expired profile shows its warning in place of the check mark, even when it is the chosen one.
    if (profile->isExpired()) {
        cell->setShowExpiredWarning(true);
        cell->setShowCheckMark(false);
    } else {
        // Cleared explicitly, since a reused cell may still carry the warning from the profile it
        // showed before.
        cell->setShowExpiredWarning(false);
    }
    cell->setAccessibilityIdentifier("cardList.profile." + std::to_string(row));
    return cell;
}

std::optional<double> RQCardListView::heightForRow(platform::TableView&, const platform::IndexPath& path)
{
    const int row = path.row();
    if (isAddRow(row) || row < 0 || row >= static_cast<int>(m_paymentProfiles.size()))
        return kAddRowHeight;
    return heightForPaymentProfile(*m_paymentProfiles[static_cast<std::size_t>(row)]);
}

void RQCardListView::didSelectRow(platform::TableView& table, const platform::IndexPath& path)
{
    // Keeps the list alive through the delegate calls, which may drop its last owner.
    auto protector = shared_from_this();
    table.deselectRow(path, platform::Animated::Yes);
    if (isAddRow(path.row())) {
        if (auto delegate = m_delegate.lock())
            delegate->cardListViewDidSelectAddCard(*this);
        return;
    }
    // A tap on the row itself carries no rewards preference; a pick inside an Amex cell arrives
    // through the method below.
    choosePaymentProfileAtRow(path.row(), kRQRewardsPreferenceNone);
}

void RQCardListView::paymentProfileCellRewardsPreferenceTypeSelected(RQAmexPaymentProfileCell& cell, std::uint32_t preference)
{
    auto protector = shared_from_this();
    // The row is looked up at the moment of the pick, so it is the cell's current one. A cell with
    // no path is ignored.
    const auto path = m_tableView->indexPathForCell(cell);
    if (!path || isAddRow(path->row()))
        return;
    choosePaymentProfileAtRow(path->row(), preference);
}

void RQCardListView::choosePaymentProfileAtRow(int row, std::uint32_t preference)
{
    if (row < 0 || row >= static_cast<int>(m_paymentProfiles.size()))
        return;
    // The profile is held across the calls: a delegate may replace the list's profiles.
    const auto profile = m_paymentProfiles[static_cast<std::size_t>(row)];
    if (auto delegate = m_delegate.lock()) {
        // Only an explicit false stops the choice; true and nullopt both go on.
        if (auto answer = delegate->cardListViewShouldSelectPaymentProfile(*this, profile, preference); answer && !*answer)
            return;
    }
    // Locked afresh, because the delegate may have been replaced or released while it was being
    // asked.
    if (auto delegate = m_delegate.lock())
        delegate->cardListViewDidSelectPaymentProfile(*this, profile, preference);
}

} // namespace rider
