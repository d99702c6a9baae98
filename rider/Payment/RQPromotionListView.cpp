/*
 * Sums the trips of the given balances into one table row and passes a tap on it to a weakly held
 * delegate. The view is its own table's data source and delegate, so creation has two steps: the
 * constructor stores the balances, then build() makes the table and connects it through
 * shared_from_this(). The table asks cellForRow for the row, and didSelectRow carries the tap out.
 */
#include "rider/Payment/RQPromotionListView.h"

#include "rider/Models/Promotions/RQTripBalance.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/LayerAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFlatButton.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQTableViewCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"

namespace rider {

std::shared_ptr<RQPromotionListView> RQPromotionListView::create(const platform::Rect& frame, const TripBalances& balances)
{
    // build() needs a shared_ptr that already owns the view, so it can't run inside the
    // constructor.
    auto view = std::make_shared<RQPromotionListView>(Passkey {}, frame, balances);
    view->build();
    return view;
}

RQPromotionListView::RQPromotionListView(Passkey, const platform::Rect& frame, const TripBalances& balances)
    : platform::View({ frame.x(), frame.y(), frame.width(), kPromotionListHeight })
    , m_tripBalances(balances)
{
}

RQPromotionListView::~RQPromotionListView()
{
    // tableView() hands out shared ownership, so the table can outlive this view and must not keep
    // calling it. It is null if build() never ran.
    if (m_tableView) {
        m_tableView->setDataSource({});
        m_tableView->setDelegate({});
    }
}

void RQPromotionListView::build()
{
    m_tableView = platform::TableView::create(bounds(), platform::TableViewStyle::Plain);
    m_tableView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    m_tableView->setContentInset({ kPromotionListContentInset, 0, kPromotionListContentInset, 0 });
    // Matches the top inset: at offset -20 the content starts 20 points down. At 0 it would start
    // at the top edge, and with scrolling off the rider could not move it.
    m_tableView->setContentOffset({ 0, -kPromotionListContentInset });
    m_tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    m_tableView->setBackgroundColor(platform::Color::clear());
    m_tableView->setBounces(false);
    m_tableView->setScrollEnabled(false);
    auto self = std::static_pointer_cast<RQPromotionListView>(shared_from_this());
    m_tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
    addSubview(m_tableView);
}

std::shared_ptr<RQTableViewCell> RQPromotionListView::makeSummaryCell() const
{
    auto cell = RQTableViewCell::create(platform::TableViewCellStyle::Default, kPromotionCellIdentifier);
    // A null balance counts as zero: trips of 2, null and 1 give 3. An empty list gives 0, which
    // takes the plural text, as only exactly 1 takes the singular.
    std::int64_t rides = 0;
    for (const auto& balance : m_tripBalances)
        rides += balance ? balance->trips() : 0;
    const auto count = std::to_string(rides);
    auto& text = *cell->textLabel();
    text.setText(localized(rides == 1 ? "num_free_ride" : "num_free_rides", { count }));
    text.setFont(RQFont::narrowNews14());
    text.setTextAlignment(platform::TextAlignment::Left);
    cell->setTextColor(RQColor::tavoBlack80());
    // The outline is part of the row's look from the start: a summary made anew at a ping shows
    // it at once, never fading in over the layer's implicit animation.
    withoutImplicitAnimation([&] {
        cell->maskLayer()->setFillColor(platform::Color::white());
        cell->maskLayer()->setStrokeColor(RQColor::tavoGrey80());
        cell->maskLayer()->setLineWidth(platform::Screen::main().hairlineWidth());
    });
    cell->setCornersToRound(RQRectCorner::AllCorners);
    cell->setAccessibilityLabel(text.text());
    cell->setAccessibilityIdentifier("payment.freeRides");
    return cell;
}

std::shared_ptr<platform::TableViewCell> RQPromotionListView::cellForRow(platform::TableView& table, const platform::IndexPath&)
{
    // The summary is made once: the balances never change under it.
    if (auto cell = table.dequeueReusableCell(kPromotionCellIdentifier))
        return cell;
    return makeSummaryCell();
}

void RQPromotionListView::didSelectRow(platform::TableView& table, const platform::IndexPath& path)
{
    // The delegate may drop the last outside reference to this view during the call, and the row
    // still has to be deselected afterwards.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->promotionListViewDidSelect(*this);
    table.deselectRow(path, platform::Animated::Yes);
}

} // namespace rider
