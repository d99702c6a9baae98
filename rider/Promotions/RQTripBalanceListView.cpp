/*
 * Feeds a table from a fixed vector of balances and decides for each row whether its end date is
 * near enough to be shown as expiring. The build step creates the table and registers the list as
 * its data source and delegate; the table then calls back for the row count and the cells. Each
 * cell request reads the clock and compares the balance's end with a limit one calendar year
 * ahead, using the zone of one lazily made formatter.
 */
#include "rider/Promotions/RQTripBalanceListView.h"

#include "rider/Models/Promotions/RQTripBalance.h"
#include "rider/Promotions/RQTripBalanceCell.h"
#include "rider/UI/RQFlatButton.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZone.h"

#include <chrono>
#include <cstdio>

namespace rider {

namespace {

constexpr const char* kTripBalanceEndsAtPattern = "yyyy-MM-dd HH:mm:ssZZZZ";
constexpr const char* kTripBalanceWallTimePattern = "yyyy-MM-dd HH:mm:ss";

// The same wall-clock moment one calendar year after `now` in `zone`: 29 February goes to 28
// February, and the zone's offset on that day applies.
std::optional<double> tripBalanceOneYearAfter(double now, const std::string& zone)
{
    const platform::DateFormatter wall(kTripBalanceWallTimePattern, "en_US_POSIX", zone);
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (std::sscanf(wall.stringFromDate(now).c_str(), "%d-%u-%u %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6)
        return std::nullopt;
    // From 2024-02-29 this makes 2025-02-29, which is not a real date, so the last day of that
    // month, 2025-02-28, replaces it. The clock time is carried over unchanged.
    std::chrono::year_month_day date { std::chrono::year(year + 1), std::chrono::month(month), std::chrono::day(day) };
    if (!date.ok())
        date = std::chrono::year_month_day_last(date.year(), std::chrono::month_day_last(date.month()));
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), hour, minute, second);
    return wall.dateFromString(text);
}

} // namespace

std::shared_ptr<RQTripBalanceListView> RQTripBalanceListView::create(const platform::Rect& frame, TripBalances balances)
{
    auto list = std::make_shared<RQTripBalanceListView>(Passkey {}, frame, std::move(balances));
    // Runs once the list is owned by a shared_ptr, because build calls shared_from_this, which
    // fails inside a constructor.
    list->build();
    return list;
}

RQTripBalanceListView::RQTripBalanceListView(Passkey, const platform::Rect& frame, TripBalances balances)
    : platform::View(frame)
    , m_tripBalances(std::move(balances))
{
}

RQTripBalanceListView::~RQTripBalanceListView()
{
    // The table is handed out by tableView() and may outlive the list, so its callbacks are
    // cleared first. The check covers a list whose build never ran.
    if (m_tableView) {
        m_tableView->setDataSource({});
        m_tableView->setDelegate({});
    }
}

void RQTripBalanceListView::build()
{
    m_tableView = platform::TableView::create(bounds(), platform::TableViewStyle::Plain);
    m_tableView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    m_tableView->setContentInset({ kTripBalanceListContentInset, 0, kTripBalanceListContentInset, 0 });
    // The list rests at the top of its inset, so that the first row stands 20 points down.
    m_tableView->setContentOffset({ 0, -kTripBalanceListContentInset });
    m_tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    m_tableView->setBackgroundColor(platform::Color::clear());
    m_tableView->setBounces(false);
    m_tableView->setAccessibilityIdentifier("tripBalances.table");
    auto self = std::static_pointer_cast<RQTripBalanceListView>(shared_from_this());
    m_tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
    addSubview(m_tableView);
}

void RQTripBalanceListView::setFooterView(std::shared_ptr<platform::View> footer)
{
    m_tableView->setTableFooterView(std::move(footer));
}

platform::DateFormatter& RQTripBalanceListView::dateFormatter()
{
    // Made on first use and then kept, so the zone stays the one that was current at that moment.
    if (!m_dateFormatter)
        m_dateFormatter = std::make_unique<platform::DateFormatter>(
            kTripBalanceEndsAtPattern, "en_US_POSIX", platform::TimeZone::current().identifier());
    return *m_dateFormatter;
}

bool RQTripBalanceListView::isExpiring(const std::optional<std::string>& endsAt, double now)
{
    const auto end = endsAt ? dateFormatter().dateFromString(*endsAt) : std::nullopt;
    const auto limit = tripBalanceOneYearAfter(now, dateFormatter().timeZoneIdentifier());
    // The end is compared inclusively: at noon on 2025-03-10 the limit is noon on 2026-03-10, so
    // an end at exactly that moment is expiring and one a second later is not. A limit that could
    // not be worked out also counts as expiring.
    return !end || !limit || *end <= *limit;
}

int RQTripBalanceListView::numberOfRowsInSection(platform::TableView&, int)
{
    return static_cast<int>(m_tripBalances.size());
}

std::shared_ptr<platform::TableViewCell> RQTripBalanceListView::cellForRow(platform::TableView& table, const platform::IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<RQTripBalanceCell>(table.dequeueReusableCell(kTripBalanceCellIdentifier));
    if (!cell) {
        cell = RQTripBalanceCell::create(kTripBalanceCellIdentifier);
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    }
    const int row = path.row();
    const int count = static_cast<int>(m_tripBalances.size());
    // An index out of range yields a null balance, which the cell shows as blank. The conditional
    // makes a temporary pointer, which the reference keeps alive to the end of the method.
    const auto& balance = row >= 0 && row < count ? m_tripBalances[static_cast<std::size_t>(row)] : nullptr;
    cell->setTripBalance(balance);
    cell->setPosition(row);
    unsigned corners = 0;
    // In a list of one, row 0 is also the last row and gets all four corners; a middle row gets
    // none.
    if (row == 0)
        corners |= RQRectCorner::TopLeft | RQRectCorner::TopRight;
    if (row == count - 1)
        corners |= RQRectCorner::BottomLeft | RQRectCorner::BottomRight;
    cell->setCornersToRound(corners);
    cell->setShowExpiringColor(isExpiring(balance ? balance->endsAt() : std::nullopt, platform::Clock::current().secondsSince1970()));
    cell->setAccessibilityIdentifier("tripBalances.row." + std::to_string(row));
    return cell;
}

void RQTripBalanceListView::didSelectRow(platform::TableView& table, const platform::IndexPath& path)
{
    table.deselectRow(path, platform::Animated::Yes);
}

} // namespace rider
