/*
 * Shows a grouped list as one outer scroll view holding a separate, non-scrolling table for each
 * visible section. reloadData() asks the data source for everything and stacks the pieces from top
 * to bottom, with a running y as the next free position. The index of a table in m_tableViews is
 * its section number in the list, while inside its own table every row belongs to section 0. The
 * lookups, row changes and table callbacks translate between these two numberings through
 * sectionOf() and tableOf(). No table exists before the first reloadData().
 */
#include "rider/UI/RQGroupedTableView.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQTableViewCell.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>

namespace rider {

using platform::IndexPath;
using platform::Rect;

namespace {

// Vertical room around the header view, between a table and what follows, and below a custom
// section header or footer.
constexpr double kGap = 15;
constexpr double kViewGap = 5;
// The full height of a section title; for a footer note, only the starting height before the text
// is measured.
constexpr double kTitleHeight = 22;

// Adds a custom section header or footer at `y`, keeping its x and size; answers where the next
// piece starts (the same `y` when there is no view).
double stackSectionView(platform::ScrollView& scrollView, const std::shared_ptr<platform::View>& view, double y)
{
    if (!view)
        return y;
    const Rect frame = view->frame();
    view->setFrame({ frame.x(), y, frame.width(), frame.height() });
    scrollView.addSubview(view);
    // For example, a view 30 high placed at 100 ends at 130, and the next piece starts at 135.
    return view->frame().maxY() + kViewGap;
}

} // namespace

std::shared_ptr<RQGroupedTableView> RQGroupedTableView::create(const Rect& frame, platform::TableViewCellStyle style)
{
    // The delegate is set here and not in the constructor, because a shared pointer to the view
    // exists only once make_shared has returned.
    auto view = std::make_shared<RQGroupedTableView>(Passkey(), frame, style);
    view->m_scrollView->setDelegate(view);
    view->addSubview(view->m_scrollView);
    return view;
}

RQGroupedTableView::RQGroupedTableView(Passkey, const Rect& frame, platform::TableViewCellStyle style)
    : View(frame)
    , m_cellStyle(style)
{
    m_scrollView = platform::ScrollView::create({ 0, 0, frame.width(), frame.height() });
    m_scrollView->setAutoresizingMask(
        platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
}

RQGroupedTableView::~RQGroupedTableView() = default;

// Rebuilds the whole list from the data source. Frames are computed from the width at the time of
// the call. Without a data source the old content is still removed, and the list stays empty with
// a content height of kGap.
void RQGroupedTableView::reloadData()
{
    // Keep the views alive until the end: the data source may hand back a view it already gave.
    const auto oldSubviews = m_scrollView->subviews();
    for (const auto& view : oldSubviews)
        view->removeFromSuperview();
    // From here on sectionOf() no longer finds the old tables, so a late callback from one of them
    // is not mistaken for a new section.
    m_tableViews.clear();

    const auto source = dataSource();
    const double width = bounds().width();
    double y = kGap;

    if (auto header = source ? source->headerView(*this) : nullptr) {
        // The header keeps its own size. With a height of 40 it covers 15 to 55, and the first
        // section starts at 70.
        header->setFrame({ 0, kGap, header->frame().width(), header->frame().height() });
        m_scrollView->addSubview(header);
        y = header->frame().maxY() + kGap;
    }

    // A data source that gives no section count gets one section.
    const int sections = source ? source->numberOfSections(*this).value_or(1) : 0;
    for (int section = 0; section < sections; ++section) {
        const int rows = source->numberOfRowsInSection(*this, section);
        if (rows == 0 && !source->shouldShowSectionContainingNoRows(*this, section)) {
            // The empty entry keeps index and section number equal. If section 1 of three is
            // skipped, the entries are table, null, table, and the last one is still found as
            // section 2. A skipped section shows no title or footer either.
            m_tableViews.push_back(nullptr);
            continue;
        }

        // The answer is an optional holding a pointer. An empty optional falls through to the
        // title; an optional holding a null pointer suppresses the title and leaves y unchanged.
        if (auto custom = source->viewForHeaderInSection(*this, section)) {
            y = stackSectionView(*m_scrollView, *custom, y);
        } else if (auto title = source->titleForHeaderInSection(*this, section)) {
            auto holder = platform::View::create({ 0, y, width, kTitleHeight });
            auto label = platform::Label::create({ 15, 0, width - 30, kTitleHeight });
            label->setText(*title);
            label->setBackgroundColor(platform::Color::clear());
            label->setFont(RQFont::narrowNews11());
            label->setShadowColor(platform::Color::white());
            label->setShadowOffset({ 0, 1 });
            label->setTextColor(
                source->titleColorForHeaderInSection(*this, section).value_or(RQColor::tavoBlack80()));
            holder->addSubview(label);
            m_scrollView->addSubview(holder);
            // No gap is added, so the table starts directly below its title.
            y = holder->frame().maxY();
        }

        const auto stroke = source->strokeColorForSection(*this, section).value_or(RQColor::tavoGrey80());
        // The height fits the rows exactly, as the table does not scroll by itself; changeRows()
        // has to adjust it whenever the row count changes.
        auto table = platform::TableView::create({ 10, y, width - 20, rows * kRowHeight });
        table->setRowHeight(kRowHeight);
        table->setBackgroundColor(platform::Color::white());
        table->setSeparatorColor(RQColor::tavoGrey80());
        table->setScrollEnabled(false);
        table->layer()->setCornerRadius(3);
        table->layer()->setBorderWidth(1);
        table->layer()->setBorderColor(stroke);
        m_scrollView->addSubview(table);
        // The table is listed before it gets its data source and delegate, because the callbacks
        // find the section through this list; an unlisted table would be told it has 0 rows.
        m_tableViews.push_back(table);
        table->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(sharedAs<RQGroupedTableView>()));
        table->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(sharedAs<RQGroupedTableView>()));
        y = table->frame().maxY() + kGap;

        if (auto custom = source->viewForFooterInSection(*this, section)) {
            y = stackSectionView(*m_scrollView, *custom, y);
        } else if (auto note = source->titleForFooterInSection(*this, section)) {
            // y already includes kGap below the table, so a table ending at 100 gives y = 115 and
            // the note starts at 110.
            auto label = platform::Label::create({ 20, y - 5, width - 40, kTitleHeight });
            label->setText(*note);
            label->setFont(RQFont::narrowNews11());
            label->setTextColor(
                source->titleColorForFooterInSection(*this, section).value_or(RQColor::tavoBlack40()));
            label->setBackgroundColor(platform::Color::clear());
            label->setTextAlignment(platform::TextAlignment::Center);
            label->setNumberOfLines(0);
            const Rect frame = label->frame();
            // Text, font and unlimited line count must be set before this measurement, so that a
            // long note wraps within the width and the label takes the height it needs.
            label->setFrame({ frame.x(), frame.y(), frame.width(), label->sizeThatFits(frame.size).height });
            m_scrollView->addSubview(label);
            y = label->frame().maxY() + kGap;
        }
    }

    if (auto footer = source ? source->footerView(*this) : nullptr) {
        // After a section without a footer, y is 15 below the table, which puts this view 11 below
        // it.
        footer->setFrame({ 0, y - 4, footer->frame().width(), footer->frame().height() });
        m_scrollView->addSubview(footer);
        y = footer->frame().maxY();
    }

    // With a footer view the content ends at its bottom edge; otherwise it ends with the gap that
    // follows the last piece.
    m_scrollView->setContentSize({ m_scrollView->bounds().width(), y });
}

std::optional<int> RQGroupedTableView::sectionOf(const platform::TableView& table) const
{
    // Tables are compared by address, so the null entries of skipped sections cannot match. A
    // table from before the last reload gives no section.
    const auto it = std::find_if(
        m_tableViews.begin(), m_tableViews.end(), [&](const auto& entry) { return entry.get() == &table; });
    if (it == m_tableViews.end())
        return std::nullopt;
    return static_cast<int>(it - m_tableViews.begin());
}

std::shared_ptr<platform::TableView> RQGroupedTableView::tableOf(int section) const
{
    // Callers get null both for a section out of range and for a skipped one, so one check covers
    // both.
    if (section < 0 || section >= static_cast<int>(m_tableViews.size()))
        return nullptr;
    return m_tableViews[static_cast<std::size_t>(section)];
}

std::optional<IndexPath> RQGroupedTableView::indexPathForCell(const platform::TableViewCell& cell) const
{
    for (std::size_t section = 0; section < m_tableViews.size(); ++section) {
        if (!m_tableViews[section])
            continue;
        // The table answers with its own section 0; only the row is taken over, and the section
        // comes from the list index.
        if (auto path = m_tableViews[section]->indexPathForCell(cell))
            return IndexPath::forRow(path->row(), static_cast<int>(section));
    }
    return std::nullopt;
}

std::optional<IndexPath> RQGroupedTableView::indexPathForRowAtPoint(platform::Point point) const
{
    for (std::size_t section = 0; section < m_tableViews.size(); ++section) {
        const auto& table = m_tableViews[section];
        if (!table)
            continue;
        // The point is given in this view's coordinates; the conversion to the table's own also
        // accounts for how far the list is scrolled. Points on titles, notes or gaps lie in no
        // table and give no path.
        const auto inTable = convertPoint(point, table.get());
        if (!table->bounds().contains(inTable))
            continue;
        if (auto path = table->indexPathForRowAtPoint(inTable))
            return IndexPath::forRow(path->row(), static_cast<int>(section));
    }
    return std::nullopt;
}

std::shared_ptr<platform::TableViewCell> RQGroupedTableView::cellForRow(const IndexPath& path) const
{
    auto table = tableOf(path.section);
    return table ? table->cellForRow(IndexPath::forRow(path.row(), 0)) : nullptr;
}

// Shared by insertRows() and deleteRows(): `sign` is +1 to insert and -1 to delete, and also gives
// the direction of the height change. Nothing happens for a section without a table.
void RQGroupedTableView::changeRows(
    const std::vector<int>& rows, int section, platform::TableViewRowAnimation animation, int sign)
{
    auto table = tableOf(section);
    if (!table)
        return;
    std::vector<IndexPath> paths;
    paths.reserve(rows.size());
    for (int row : rows)
        paths.push_back(IndexPath::forRow(row, 0));
    if (sign > 0)
        table->insertRows(paths, animation);
    else
        table->deleteRows(paths, animation);
    // Deleting 2 rows at a row height of 50 gives -100, which keeps the frame as high as the
    // remaining rows.
    const double change = sign * table->rowHeight() * static_cast<double>(rows.size());
    platform::Animation::animate(kRowAnimationDuration, {}, {}, [&] {
        const Rect frame = table->frame();
        table->setFrame({ frame.x(), frame.y(), frame.width(), frame.height() + change });
    });
}

void RQGroupedTableView::insertRows(const std::vector<int>& rows, int section, platform::TableViewRowAnimation animation)
{
    changeRows(rows, section, animation, +1);
}

void RQGroupedTableView::deleteRows(const std::vector<int>& rows, int section, platform::TableViewRowAnimation animation)
{
    changeRows(rows, section, animation, -1);
}

void RQGroupedTableView::moveRow(int fromRow, int toRow, int section)
{
    // The row count stays the same, so the table's frame needs no change.
    if (auto table = tableOf(section))
        table->moveRow(IndexPath::forRow(fromRow, 0), IndexPath::forRow(toRow, 0));
}

void RQGroupedTableView::reloadRows(const std::vector<IndexPath>& paths, platform::TableViewRowAnimation animation)
{
    // The paths may lie in different sections and so in different tables, hence one call for each
    // path. Paths to sections without a table are ignored.
    for (const auto& path : paths) {
        if (auto table = tableOf(path.section))
            table->reloadRows({ IndexPath::forRow(path.row(), 0) }, animation);
    }
}

platform::Point RQGroupedTableView::contentOffset() const
{
    return m_scrollView->contentOffset();
}

void RQGroupedTableView::setContentOffset(platform::Point offset, platform::Animated animated)
{
    m_scrollView->setContentOffset(offset, animated);
}

void RQGroupedTableView::scrollViewDidScroll(platform::ScrollView& scrollView)
{
    // The section tables report here too, as their delegate; only the outer scroll view counts.
    if (&scrollView != m_scrollView.get())
        return;
    if (auto listener = delegate())
        listener->didScroll(*this);
}

// The unnamed parameter is the table's own section number, which says nothing about the list; the
// real section comes from which table is asking.
int RQGroupedTableView::numberOfRowsInSection(platform::TableView& table, int)
{
    const auto section = sectionOf(table);
    const auto source = dataSource();
    return section && source ? source->numberOfRowsInSection(*this, *section) : 0;
}

std::shared_ptr<platform::TableViewCell> RQGroupedTableView::cellForRow(platform::TableView& table, const IndexPath& path)
{
    const auto grouped = IndexPath::forRow(path.row(), sectionOf(table).value_or(0));
    const auto source = dataSource();
    if (source) {
        // A data source can supply its own cell here. If it returns null, a default cell is built
        // below and handed to configureCell() instead.
        if (auto cell = source->cellForRow(*this, grouped)) {
            // Separators run the table's full width.
            cell->setSeparatorInset({});
            return cell;
        }
    }
    // Default cells are made for each request and never reused.
    auto cell = RQTableViewCell::create(m_cellStyle, kDefaultCellIdentifier);
    cell->setPosition(path.row());
    auto background = platform::View::create();
    background->setBackgroundColor(platform::Color::white());
    cell->setBackgroundView(background);
    cell->contentView()->setBackgroundColor(platform::Color::white());
    cell->textLabel()->setFont(RQFont::narrowNews13());
    // Some cell styles have no detail label.
    if (cell->detailTextLabel())
        cell->detailTextLabel()->setFont(cell->textLabel()->font());
    cell->setSeparatorInset({});
    // Called last, so the data source can override the fonts and colours set above.
    if (source)
        source->configureCell(*this, *cell, grouped);
    return cell;
}

bool RQGroupedTableView::canEditRow(platform::TableView& table, const IndexPath& path)
{
    const auto section = sectionOf(table);
    const auto source = dataSource();
    return section && source && source->canEditRow(*this, IndexPath::forRow(path.row(), *section));
}

bool RQGroupedTableView::commitsEditing(platform::TableView&)
{
    const auto source = dataSource();
    return source && source->commitsEditing(*this);
}

void RQGroupedTableView::commitEditingStyle(
    platform::TableView& table, platform::TableViewCellEditingStyle style, const IndexPath& path)
{
    const auto section = sectionOf(table);
    const auto source = dataSource();
    // The data source is asked again whether it handles edits, so a commit reaches it only while
    // it says yes.
    if (section && source && source->commitsEditing(*this))
        source->commitEditingStyle(*this, style, IndexPath::forRow(path.row(), *section));
}

void RQGroupedTableView::didSelectRow(platform::TableView& table, const IndexPath& path)
{
    const auto section = sectionOf(table);
    if (!section)
        return;
    // The delegate may reload the list; the table it was asked from still deselects its row.
    const auto keep = tableOf(*section);
    if (auto listener = delegate())
        listener->didSelectRow(*this, IndexPath::forRow(path.row(), *section));
    // The delegate may have removed rows. If row 2 was tapped and the table is down to 2 rows,
    // there is nothing left to deselect. `path` is still in the table's own numbering, as
    // deselectRow() needs.
    if (path.row() < keep->numberOfRowsInSection(0))
        keep->deselectRow(path, platform::Animated::Yes);
}

} // namespace rider
