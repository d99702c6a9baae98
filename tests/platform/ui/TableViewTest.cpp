/*
 * Drives a table view through a real window, with a data source and a delegate that the tests can
 * reshape. A test usually sets the row counts, reloads, lays out, and then scrolls, updates or
 * touches the table; cells exist only for rows in view. Counters of cells made, cells requested
 * and reuses show how the table recycles, and the delegate's event list shows the order of its
 * calls. During updates the data source must already hold the new counts when the table checks
 * them. The last tests lay out single cells without a table.
 */
#include "UITest.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

using namespace platform;

namespace tavo::test {

namespace {

// A cell that counts how often it is prepared for reuse.
class CountingCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    int reuses { 0 };
    // The base call does the real reset, such as clearing the selection; the count is added on top
    // of it.
    void prepareForReuse() override
    {
        TableViewCell::prepareForReuse();
        ++reuses;
    }
};

// Rows per section, with optional titles and index; counts the cells it configures.
class Rows : public TableViewDataSource {
public:
    // One section of 100 rows by default, which at 44 points a row makes 4400 points of content.
    std::vector<int> counts { 100 };
    // May be shorter than counts; sections beyond its end are untitled.
    std::vector<std::optional<std::string>> headerTitles;
    std::vector<std::string> indexTitles;
    // Maps an index title to a section. A title not listed here leads to the section with the
    // title's own position.
    std::map<std::string, int> indexSections;
    int cellRequests { 0 };

    int numberOfSections(TableView&) override { return int(counts.size()); }
    int numberOfRowsInSection(TableView&, int section) override { return counts[std::size_t(section)]; }
    // Writes "section.row" into the cell each time it is asked. A cell that moves with its row is
    // not asked for again and keeps its old text, which lets tests tell moved cells from newly
    // configured ones.
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& path) override
    {
        ++cellRequests;
        auto cell = table.dequeueReusableCell("Cell", path);
        cell->textLabel()->setText(std::to_string(path.section) + "." + std::to_string(path.row()));
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(TableView&, int section) override
    {
        return std::size_t(section) < headerTitles.size() ? headerTitles[std::size_t(section)] : std::nullopt;
    }
    std::vector<std::string> sectionIndexTitles(TableView&) override { return indexTitles; }
    // Row number that cannot be edited, in whichever section it occurs. While empty it equals no
    // row number, so every row is editable.
    std::optional<int> lockedRow;
    std::vector<std::pair<TableViewCellEditingStyle, IndexPath>> commits;
    bool canEditRow(TableView&, const IndexPath& p) override { return p.row() != lockedRow; }
    // Whether the data source claims to handle edits; when false, a swipe offers no delete button.
    bool deletes { true };
    bool commitsEditing(TableView&) override { return deletes; }
    // Records the request, then for Delete lowers the count before calling deleteRows, because the
    // table compares the new count with the old one less the deleted rows. Insert is only
    // recorded, so the number of rows stays as it was.
    void commitEditingStyle(TableView& table, TableViewCellEditingStyle style, const IndexPath& p) override
    {
        commits.emplace_back(style, p);
        if (style == TableViewCellEditingStyle::Delete) {
            --counts[std::size_t(p.section)];
            table.deleteRows({ p }, TableViewRowAnimation::Automatic);
        }
    }
    int sectionForSectionIndexTitle(TableView&, const std::string& title, int index) override
    {
        auto it = indexSections.find(title);
        return it == indexSections.end() ? index : it->second;
    }
};

// Records what the delegate hears; heights and refusals can be set.
class Recorder : public TableViewDelegate {
public:
    std::vector<std::string> events;
    // Rows missing from this map answer nullopt and get the table's standard 44 points.
    std::map<IndexPath, double> rowHeights;
    std::optional<double> headerHeight;
    TableViewCellEditingStyle editingStyle { TableViewCellEditingStyle::Delete };
    bool highlight { true };
    std::optional<IndexPath> redirect;
    bool refuse { false };

    std::optional<double> heightForRow(TableView&, const IndexPath& p) override
    {
        auto it = rowHeights.find(p);
        return it == rowHeights.end() ? std::nullopt : std::optional<double>(it->second);
    }
    std::optional<double> heightForHeaderInSection(TableView&, int) override { return headerHeight; }
    bool shouldHighlightRow(TableView&, const IndexPath&) override { return highlight; }
    TableViewCellEditingStyle editingStyleForRow(TableView&, const IndexPath&) override
    {
        return editingStyle;
    }
    void didHighlightRow(TableView&, const IndexPath& p) override { log("highlight", p); }
    void didUnhighlightRow(TableView&, const IndexPath& p) override { log("unhighlight", p); }
    // Logs the question before answering it, so a refused selection still leaves a "willSelect"
    // entry. Refusal wins over a redirect, and without either the tapped row is returned.
    std::optional<IndexPath> willSelectRow(TableView&, const IndexPath& p) override
    {
        log("willSelect", p);
        if (refuse)
            return std::nullopt;
        return redirect.value_or(p);
    }
    void didSelectRow(TableView&, const IndexPath& p) override { log("didSelect", p); }
    void didDeselectRow(TableView&, const IndexPath& p) override { log("didDeselect", p); }
    void log(const char* what, const IndexPath& p)
    {
        events.push_back(std::string(what) + " " + std::to_string(p.section) + "." + std::to_string(p.row()));
    }
};

// Index paths of one section from the first row to the last, both included: rows(0, 4, 4) is a
// single path, and an end below the start gives an empty list.
std::vector<IndexPath> rows(int section, int from, int to)
{
    std::vector<IndexPath> paths;
    for (int r = from; r <= to; ++r)
        paths.push_back(IndexPath::forRow(r, section));
    return paths;
}

} // namespace

// Puts a 320 by 440 table at the window's origin, so exactly ten standard rows fit and, while the
// table is not scrolled, window and content points are the same.
class TableViewTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        makeTable(TableViewStyle::Plain);
    }

    // Replaces the table but keeps the same data source and delegate, so settings made before the
    // call apply to the new table. The old table leaves the window first, so that touches reach
    // the new one. The count of cells made runs on across tables.
    void makeTable(TableViewStyle style)
    {
        if (m_table)
            m_table->removeFromSuperview();
        m_table = TableView::create({ 0, 0, 320, 440 }, style);
        window().addSubview(m_table);
        m_table->registerCell("Cell", [this](const std::string& id) {
            ++m_cellsMade;
            return std::make_shared<CountingCell>(TableViewCellStyle::Default, id);
        });
        m_table->setDataSource(m_rows);
        m_table->setDelegate(m_recorder);
    }

    TableView& table() { return *m_table; }
    Rows& data() { return *m_rows; }
    Recorder& recorder() { return *m_recorder; }
    int cellsMade() const { return m_cellsMade; }
    // The row must have a cell at the moment: cellForRow returns null for rows out of view, and
    // the result is used unchecked.
    std::string textOf(const IndexPath& path) { return table().cellForRow(path)->textLabel()->text(); }
    // A tap at a point of the table's content.
    void tapContent(Point p)
    {
        // Touches are sent in window points, so the scroll offset has to be taken out: at offset
        // 1000, content y 1050 is touched at window y 50.
        Point inWindow = table().convertPoint(p, nullptr);
        down(inWindow);
        up(inWindow);
    }

private:
    std::shared_ptr<TableView> m_table;
    std::shared_ptr<Rows> m_rows { std::make_shared<Rows>() };
    std::shared_ptr<Recorder> m_recorder { std::make_shared<Recorder>() };
    int m_cellsMade { 0 };
};

TEST_F(TableViewTest, OnlyVisibleRowsHaveCells)
{
    table().layoutIfNeeded();

    // 440 points hold ten rows of 44, rows 0 to 9.
    EXPECT_EQ(table().indexPathsForVisibleRows(), rows(0, 0, 9));
    EXPECT_EQ(cellsMade(), 10);
    EXPECT_EQ(table().contentSize(), (Size { 320, 4400 }));
    auto cell = table().cellForRow(IndexPath::forRow(3, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->frame(), (Rect { 0, 132, 320, 44 }));
    EXPECT_EQ(cell->superview().get(), &table());
    EXPECT_EQ(textOf(IndexPath::forRow(3, 0)), "0.3");
    // Row 10 starts at 440, exactly on the lower edge, and that does not count as visible.
    EXPECT_EQ(table().cellForRow(IndexPath::forRow(10, 0)), nullptr);
}

TEST_F(TableViewTest, ScrollingReusesTheCellsThatLeft)
{
    // The window now spans 22 to 462, cutting row 0 and row 10, so an eleventh cell is needed.
    table().setContentOffset({ 0, 22 });
    EXPECT_EQ(table().indexPathsForVisibleRows(), rows(0, 0, 10)) << "a half row shows at each end";
    EXPECT_EQ(cellsMade(), 11);

    table().setContentOffset({ 0, 440 });
    EXPECT_EQ(table().indexPathsForVisibleRows(), rows(0, 10, 19));
    EXPECT_EQ(cellsMade(), 11) << "the rows that left lend their cells";
    EXPECT_EQ(textOf(IndexPath::forRow(15, 0)), "0.15");
    // Sums the reuses over the cells now on screen. Rows 11 to 19 each took a returned cell, which
    // makes nine, while row 10 was in view before and after. The cast holds because the registered
    // factory makes only CountingCell objects.
    int reused = 0;
    for (auto& cell : table().visibleCells())
        reused += static_cast<CountingCell&>(*cell).reuses;
    EXPECT_EQ(reused, 9) << "row 10 kept its cell";

    table().setContentOffset({ 0, 4400 - 440 });
    EXPECT_EQ(table().indexPathsForVisibleRows(), rows(0, 90, 99));
    EXPECT_EQ(cellsMade(), 11);
}

TEST_F(TableViewTest, SectionsHeadersAndRowsHaveTheirPlaces)
{
    struct Case {
        TableViewStyle style;
        Rect header1;
        Rect row10;
        double contentHeight;
    };
    // Section 0: 2 rows, titled; section 1: 3 rows, untitled. Grouped sections have untitled
    // headers and footers of 18 points.
    const Case cases[] = {
        { TableViewStyle::Plain, { 0, 116, 320, 0 }, { 0, 116, 320, 44 }, 248 },
        { TableViewStyle::Grouped, { 0, 144, 320, 18 }, { 0, 162, 320, 44 }, 312 },
    };
    // Plain: a 28-point titled header and two rows end at 116, the untitled header has no height,
    // and three more rows reach 248. Grouped: the titled header takes 38 points, so rows end at
    // 126, the footer at 144 and the next header at 162; three rows and a last footer reach 312.
    for (auto& c : cases) {
        SCOPED_TRACE(c.style == TableViewStyle::Plain ? "plain" : "grouped");
        data().counts = { 2, 3 };
        data().headerTitles = { "First" };
        makeTable(c.style);
        EXPECT_EQ(table().numberOfSections(), 2);
        EXPECT_EQ(table().numberOfRowsInSection(1), 3);
        EXPECT_EQ(table().rectForHeaderInSection(1), c.header1);
        EXPECT_EQ(table().rectForRow(IndexPath::forRow(0, 1)), c.row10);
        EXPECT_EQ(table().contentSize().height, c.contentHeight);
        EXPECT_EQ(table().indexPathForRowAtPoint({ 10, c.row10.y() + 1 }), IndexPath::forRow(0, 1));
        EXPECT_EQ(table().indexPathForRowAtPoint({ 10, 5 }), std::nullopt) << "the header is no row";
        EXPECT_EQ(table().indexPathForRowAtPoint({ 10, 5000 }), std::nullopt);
        // Header views, like cells, are looked up after a layout pass has put them in place.
        table().layoutIfNeeded();
        auto header = std::dynamic_pointer_cast<TableViewHeaderFooterView>(table().headerViewForSection(0));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->textLabel()->text(), "First");
    }
}

TEST_F(TableViewTest, DelegateHeightsPlaceTheRows)
{
    // Row 1 starts below the 100 points of row 0. Row 3 starts at 100 + 44 + 10 = 154, and the
    // other 98 rows keep their 44 points.
    recorder().rowHeights = { { IndexPath::forRow(0, 0), 100 }, { IndexPath::forRow(2, 0), 10 } };
    table().reloadData();
    EXPECT_EQ(table().rectForRow(IndexPath::forRow(1, 0)), (Rect { 0, 100, 320, 44 }));
    EXPECT_EQ(table().rectForRow(IndexPath::forRow(3, 0)), (Rect { 0, 154, 320, 44 }));
    EXPECT_EQ(table().contentSize().height, 100 + 10 + 98 * 44);
    // Rows run from 0 to 99, so 100 is the first path out of range.
    EXPECT_THROW(table().rectForRow(IndexPath::forRow(100, 0)), std::out_of_range);
}

TEST_F(TableViewTest, PlainHeadersStayAtTheTopOfTheirSection)
{
    data().counts = { 20, 20 };
    data().headerTitles = { "A", "B" };
    table().reloadData();
    // Section 0: header 0-28, rows to 908; section 1 header at 908.
    table().setContentOffset({ 0, 300 });
    // The header's own place is at 0, but it floats at the scroll offset while its section fills
    // the window.
    EXPECT_EQ(table().headerViewForSection(0)->frame(), (Rect { 0, 300, 320, 28 }));

    table().setContentOffset({ 0, 890 });
    // At offset 890 the header would reach to 918, past the end of its section at 908, so it is
    // held 28 points above that end.
    EXPECT_EQ(table().headerViewForSection(0)->frame().y(), 908 - 28) << "pushed up by the next section";
    EXPECT_EQ(table().headerViewForSection(1)->frame().y(), 908);
}

TEST_F(TableViewTest, TableHeaderAndFooterViewsFrameTheSections)
{
    // Only the height of these views counts: their width of 10 is stretched to the table's 320.
    // Two rows under the 60-point header end at 148, where the footer begins, and its 30 points
    // bring the content to 178.
    table().setTableHeaderView(View::create({ 0, 0, 10, 60 }));
    table().setTableFooterView(View::create({ 0, 0, 10, 30 }));
    data().counts = { 2 };
    table().reloadData();
    table().layoutIfNeeded();
    EXPECT_EQ(table().tableHeaderView()->frame(), (Rect { 0, 0, 320, 60 }));
    EXPECT_EQ(table().rectForRow(IndexPath::forRow(0, 0)).y(), 60);
    EXPECT_EQ(table().tableFooterView()->frame(), (Rect { 0, 148, 320, 30 }));
    EXPECT_EQ(table().contentSize().height, 178);
}

TEST_F(TableViewTest, DequeueNeedsARegistrationOrAWaitingCell)
{
    // The form without a path answers null for an unknown identifier, while the form with a path
    // treats it as a programming error and throws.
    EXPECT_EQ(table().dequeueReusableCell("Unknown"), nullptr);
    EXPECT_THROW(table().dequeueReusableCell("Unknown", IndexPath::forRow(0, 0)), std::logic_error);
    auto cell = table().dequeueReusableCell("Cell", IndexPath::forRow(0, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "Cell");
    EXPECT_EQ(cell->frame().size, (Size { 320, 44 })) << "sized for its row";
}

TEST_F(TableViewTest, UpdatesMoveCellsAndSelectionWithTheirRows)
{
    data().counts = { 5 };
    table().reloadData();
    table().layoutIfNeeded();
    auto third = table().cellForRow(IndexPath::forRow(2, 0));
    auto fifth = table().cellForRow(IndexPath::forRow(4, 0));
    table().selectRow(IndexPath::forRow(4, 0), Animated::No, TableViewScrollPosition::None);

    // Two rows go and two come, so the count stays at 5; it has to be in place before endUpdates
    // compares it with the old one.
    data().counts = { 5 };
    table().beginUpdates();
    // Within one group of updates, deletions name rows by their old numbers and insertions by
    // their new ones. The insertions are listed out of order to show that the order does not
    // matter.
    table().deleteRows(
        { IndexPath::forRow(0, 0), IndexPath::forRow(1, 0) }, TableViewRowAnimation::Automatic);
    table().insertRows({ IndexPath::forRow(3, 0), IndexPath::forRow(0, 0) }, TableViewRowAnimation::Fade);
    table().endUpdates();

    // Old rows 2, 3, 4 are now 1, 2, 4 (new rows at 0 and 3).
    EXPECT_EQ(table().cellForRow(IndexPath::forRow(1, 0)), third);
    EXPECT_EQ(table().cellForRow(IndexPath::forRow(4, 0)), fifth);
    // The selected row was the old row 4; its number is the same afterwards only because the
    // deletions above it are balanced by the insertions.
    EXPECT_EQ(table().indexPathForSelectedRow(), IndexPath::forRow(4, 0));
    EXPECT_TRUE(fifth->isSelected());
    EXPECT_EQ(table().indexPathsForVisibleRows(), rows(0, 0, 4));
    EXPECT_EQ(textOf(IndexPath::forRow(0, 0)), "0.0") << "a new row gets a cell of its own";
}

TEST_F(TableViewTest, SectionUpdatesMoveTheRowsBelow)
{
    data().counts = { 2, 2 };
    table().reloadData();
    table().layoutIfNeeded();
    auto lastCell = table().cellForRow(IndexPath::forRow(1, 1));

    // The new section goes in at the front with one row, so the old section 1 becomes section 2
    // and its cell moves along.
    data().counts = { 1, 2, 2 };
    table().insertSections({ 0 }, TableViewRowAnimation::Automatic);
    EXPECT_EQ(table().cellForRow(IndexPath::forRow(1, 2)), lastCell);

    data().counts = { 1, 2 };
    // Removes what is now the middle section, the original section 0, and the followed cell's
    // section goes back from 2 to 1. Outside beginUpdates and endUpdates each call takes effect at
    // once.
    table().deleteSections({ 1 }, TableViewRowAnimation::Automatic);
    EXPECT_EQ(table().cellForRow(IndexPath::forRow(1, 1)), lastCell);
    EXPECT_EQ(table().numberOfSections(), 2);
}

TEST_F(TableViewTest, MovedRowsTakeTheirCellsAlong)
{
    data().counts = { 4, 2 };
    table().reloadData();
    table().layoutIfNeeded();
    auto first = table().cellForRow(IndexPath::forRow(0, 0));
    auto last = table().cellForRow(IndexPath::forRow(3, 0));

    // A move within a section leaves its count alone. Row 0 goes to the end and the rows between
    // slide up by one, so the old row 3 is now row 2.
    table().moveRow(IndexPath::forRow(0, 0), IndexPath::forRow(3, 0));
    EXPECT_EQ(table().cellForRow(IndexPath::forRow(3, 0)), first);
    EXPECT_EQ(table().cellForRow(IndexPath::forRow(2, 0)), last);

    // A move across sections changes both counts, from 4 and 2 to 3 and 3, and the data source
    // must report this before the move.
    data().counts = { 3, 3 };
    table().moveRow(IndexPath::forRow(3, 0), IndexPath::forRow(0, 1));
    EXPECT_EQ(table().cellForRow(IndexPath::forRow(0, 1)), first);
    EXPECT_EQ(first->frame().y(), table().rectForRow(IndexPath::forRow(0, 1)).y());
}

TEST_F(TableViewTest, ReloadedSectionsMayChangeTheirCounts)
{
    data().counts = { 4, 2 };
    table().reloadData();
    table().layoutIfNeeded();
    data().counts = { 12, 2 };
    // A reloaded section is read afresh, so going from 4 rows to 12 needs no matching insertions.
    table().reloadSections({ 0 }, TableViewRowAnimation::Fade);
    EXPECT_EQ(table().numberOfRowsInSection(0), 12);
    // Section 1 now begins at 12 * 44 = 528, below the 440 points in view.
    EXPECT_EQ(table().cellForRow(IndexPath::forRow(0, 1)), nullptr) << "pushed off the screen";
    table().setContentOffset({ 0, 12 * 44 });
    EXPECT_EQ(textOf(IndexPath::forRow(0, 1)), "1.0");
    EXPECT_EQ(textOf(IndexPath::forRow(1, 1)), "1.1");
}

TEST_F(TableViewTest, InconsistentUpdatesThrow)
{
    // Each case starts from sections of 3 and 2 rows; "after" is what the data source reports once
    // the update is checked, and "message" is a part of the expected error text.
    struct Case {
        const char* name;
        std::vector<int> after;
        std::function<void(TableView&)> update;
        const char* message;
    };
    // In the first case one of three rows is deleted, yet the data source still reports three
    // where two are due. In the second a third section appears although only a row was reloaded.
    // The third deletes a row that was not there before the update, and the last inserts at row 3
    // of a section whose new rows are 0 to 2.
    const Case cases[] = {
        { "row count", { 3, 2 },
            [](TableView& t) { t.deleteRows({ IndexPath::forRow(0, 0) }, TableViewRowAnimation::None); },
            "invalid number of rows in section 0. The number of rows contained in an existing section after "
            "the update "
            "(3) must be equal to the number of rows contained in that section before the update (3), plus "
            "or minus "
            "the number of rows inserted or deleted from that section (0 inserted, 1 deleted)" },
        { "section count", { 3, 2, 1 },
            [](TableView& t) { t.reloadRows({ IndexPath::forRow(0, 0) }, TableViewRowAnimation::None); },
            "invalid number of sections" },
        { "row beyond the section", { 3, 1 },
            [](TableView& t) { t.deleteRows({ IndexPath::forRow(5, 1) }, TableViewRowAnimation::None); },
            "attempt to delete row 5 from section 1 which only contains 2 rows before the update" },
        { "insert beyond the end", { 3, 3 },
            [](TableView& t) { t.insertRows({ IndexPath::forRow(3, 1) }, TableViewRowAnimation::None); },
            "attempt to insert row 3 into section 1" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes back to the same counts and reloads, so that no case depends on the state in which
        // the previous exception left the table.
        data().counts = { 3, 2 };
        table().reloadData();
        table().layoutIfNeeded();
        data().counts = c.after;
        try {
            c.update(table());
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(TableViewTest, ReloadRowsAsksForThoseRowsOnly)
{
    data().counts = { 5 };
    table().reloadData();
    table().layoutIfNeeded();
    // The first layout has already asked for cells, so the test compares against this count, not
    // against zero.
    int before = data().cellRequests;
    auto kept = table().cellForRow(IndexPath::forRow(0, 0));

    table().reloadRows({ IndexPath::forRow(2, 0) }, TableViewRowAnimation::None);
    table().layoutIfNeeded();

    EXPECT_EQ(data().cellRequests, before + 1);
    EXPECT_EQ(table().cellForRow(IndexPath::forRow(0, 0)), kept);
    EXPECT_EQ(cellsMade(), 5) << "the reloaded row reuses its own old cell";
}

TEST_F(TableViewTest, ReloadDataReusesEveryCellAndClearsTheSelection)
{
    table().layoutIfNeeded();
    table().selectRow(IndexPath::forRow(1, 0), Animated::No, TableViewScrollPosition::None);
    data().counts = { 50 };
    table().reloadData();
    table().layoutIfNeeded();
    // The ten cells on screen go back for reuse at the reload and serve the ten visible rows
    // again, so none is made.
    EXPECT_EQ(cellsMade(), 10);
    EXPECT_EQ(table().indexPathForSelectedRow(), std::nullopt);
    EXPECT_EQ(table().contentSize().height, 50 * 44);
}

TEST_F(TableViewTest, TappingRowsSelectsThem)
{
    table().layoutIfNeeded();
    // Content y 50 lies in row 1 (44 to 88), and y 200 below lies in row 4 (176 to 220).
    tapContent({ 100, 50 });
    EXPECT_EQ(table().indexPathForSelectedRow(), IndexPath::forRow(1, 0));
    EXPECT_TRUE(table().cellForRow(IndexPath::forRow(1, 0))->isSelected());

    tapContent({ 100, 200 });
    // The highlight ends before the delegate is asked about the selection. In single selection the
    // old row is deselected only after the new one has been approved, and before the new one is
    // reported as selected.
    EXPECT_EQ(recorder().events,
        (std::vector<std::string> { "highlight 0.1", "unhighlight 0.1", "willSelect 0.1", "didSelect 0.1",
            "highlight 0.4", "unhighlight 0.4", "willSelect 0.4", "didDeselect 0.1", "didSelect 0.4" }));
    EXPECT_EQ(table().indexPathsForSelectedRows(), rows(0, 4, 4));
    EXPECT_FALSE(table().cellForRow(IndexPath::forRow(1, 0))->isSelected());
}

TEST_F(TableViewTest, SelectionCanBeRefusedOrRedirected)
{
    struct Case {
        const char* name;
        std::function<void(TableView&, Recorder&)> setUp;
        std::optional<IndexPath> selected;
    };
    const Case cases[] = {
        { "allowed", [](TableView&, Recorder&) {}, IndexPath::forRow(1, 0) },
        { "no highlight", [](TableView&, Recorder& r) { r.highlight = false; }, std::nullopt },
        { "refused", [](TableView&, Recorder& r) { r.refuse = true; }, std::nullopt },
        { "redirected", [](TableView&, Recorder& r) { r.redirect = IndexPath::forRow(3, 0); },
            IndexPath::forRow(3, 0) },
        { "selection off", [](TableView& t, Recorder&) { t.setAllowsSelection(false); }, std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table for each case keeps a selection or a switched-off allowsSelection from
        // carrying over to the next.
        makeTable(TableViewStyle::Plain);
        // Assigns into the existing object, so the table's delegate stays the same one and only
        // its settings and events are cleared.
        recorder() = Recorder();
        c.setUp(table(), recorder());
        table().layoutIfNeeded();
        // The tap falls on row 1, so row 3 can only come from the redirect. A row that may not be
        // highlighted is not selected either.
        tapContent({ 100, 50 });
        EXPECT_EQ(table().indexPathForSelectedRow(), c.selected);
    }
}

TEST_F(TableViewTest, MultipleSelectionTogglesRows)
{
    table().setAllowsMultipleSelection(true);
    table().layoutIfNeeded();
    tapContent({ 100, 10 });
    tapContent({ 100, 100 });
    EXPECT_EQ(table().indexPathsForSelectedRows(),
        (std::vector { IndexPath::forRow(0, 0), IndexPath::forRow(2, 0) }));
    // A second tap on a selected row takes it out of the selection and leaves row 2 alone; with
    // multiple selection on, tapping one row does not clear the others.
    tapContent({ 100, 10 });
    EXPECT_EQ(table().indexPathsForSelectedRows(), rows(0, 2, 2));
    EXPECT_EQ(recorder().events.back(), "didDeselect 0.0");
}

TEST_F(TableViewTest, DraggingUnhighlightsWithoutSelecting)
{
    table().layoutIfNeeded();
    // The touch highlights row 4 at once; the highlight is taken back when the finger's movement
    // turns into a scroll.
    down({ 100, 200 });
    EXPECT_TRUE(table().cellForRow(IndexPath::forRow(4, 0))->isHighlighted());
    // The clock advances between the moves so that each step has its own time, giving a steady
    // upward drag of 10 points every 10 ms.
    for (int y = 190; y > 100; y -= 10) {
        clock().advance(10ms);
        move({ 100, double(y) });
    }
    clock().advance(300ms);
    up({ 100, 100 });

    // Accepts either sign of scrolling: the table is still gliding or its offset has already
    // moved.
    EXPECT_TRUE(table().isDecelerating() || table().contentOffset().y > 0);
    EXPECT_EQ(recorder().events, (std::vector<std::string> { "highlight 0.4", "unhighlight 0.4" }));
    EXPECT_EQ(table().indexPathForSelectedRow(), std::nullopt);
}

TEST_F(TableViewTest, TouchThatStopsScrollingSelectsNothing)
{
    table().layoutIfNeeded();
    table().setContentOffset({ 0, 1000 }, Animated::Yes);
    // Part of the way into the animation, so the table is still moving when the finger comes down.
    clock().advance(100ms);
    // The offset is read again for each tap, so both land 50 points below the table's top edge.
    // The first only stops the scrolling; the second finds the table at rest and selects.
    tapContent({ 100, table().contentOffset().y + 50 });
    EXPECT_EQ(table().indexPathForSelectedRow(), std::nullopt);
    tapContent({ 100, table().contentOffset().y + 50 });
    EXPECT_NE(table().indexPathForSelectedRow(), std::nullopt);
}

TEST_F(TableViewTest, ProgrammaticSelectionTellsNoDelegate)
{
    table().layoutIfNeeded();
    // Selecting in code also scrolls: Top brings row 30 to offset 1320, which puts it in view and
    // gives it a cell to inspect.
    table().selectRow(IndexPath::forRow(30, 0), Animated::No, TableViewScrollPosition::Top);
    EXPECT_EQ(table().contentOffset().y, 30 * 44);
    EXPECT_TRUE(table().cellForRow(IndexPath::forRow(30, 0))->isSelected());
    table().deselectRow(IndexPath::forRow(30, 0), Animated::No);
    EXPECT_EQ(table().indexPathForSelectedRow(), std::nullopt);
    EXPECT_TRUE(recorder().events.empty());
    // The path is checked even when no scrolling is asked for.
    EXPECT_THROW(table().selectRow(IndexPath::forRow(100, 0), Animated::No, TableViewScrollPosition::None),
        std::out_of_range);
}

TEST_F(TableViewTest, ScrollToRowPlacesItWhereAsked)
{
    struct Case {
        TableViewScrollPosition position;
        double startY;
        double offset;
    };
    // Row 50 spans 2200-2244; the table shows 440 points.
    const Case cases[] = {
        { TableViewScrollPosition::Top, 0, 2200 },
        { TableViewScrollPosition::Middle, 0, 2222 - 220 },
        { TableViewScrollPosition::Bottom, 0, 2244 - 440 },
        { TableViewScrollPosition::None, 0, 2244 - 440 },
        { TableViewScrollPosition::None, 3000, 2200 },
        { TableViewScrollPosition::None, 2000, 2000 },
    };
    // None scrolls as little as it can: from 0 the row lies below, so it comes to the bottom edge;
    // from 3000 it lies above, so it comes to the top; from 2000 the window reaches 2440 and
    // already shows it, so nothing moves.
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.position) << " from " << c.startY);
        table().setContentOffset({ 0, c.startY });
        table().scrollToRow(IndexPath::forRow(50, 0), c.position, Animated::No);
        EXPECT_EQ(table().contentOffset().y, c.offset);
    }
    table().scrollToRow(IndexPath::forRow(99, 0), TableViewScrollPosition::Top, Animated::No);
    // Row 99 starts at 4356, but the last full window of content starts at 3960.
    EXPECT_EQ(table().contentOffset().y, 4400 - 440) << "no further than the end";
}

TEST_F(TableViewTest, SectionIndexLeadsToItsSection)
{
    data().counts = { 10, 10, 10 };
    data().indexTitles = { "A", "B", "C" };
    // Sends the third title to section 1 instead of section 2, so the expected offset is 10 * 44 =
    // 440 and not 880.
    data().indexSections = { { "C", 1 } };
    table().reloadData();
    table().layoutIfNeeded();
    EXPECT_EQ(table().sectionIndexTitles(), (std::vector<std::string> { "A", "B", "C" }));

    table().scrollToSectionIndexTitle(2);
    EXPECT_EQ(table().contentOffset().y, 440);

    // Touching the strip along the right edge: the titles are centred, 14 points each.
    double top = 220 - 21;
    // Three titles make a strip 42 points high, from 199 to 241 around the middle at 220. The
    // third title's centre is at 199 + 28 + 7 = 234. The table is already at 440, so this touch
    // must leave it there, while the first title at 206 takes it back to 0.
    down({ 315, top + 14 * 2 + 7 });
    up({ 315, top + 14 * 2 + 7 });
    EXPECT_EQ(table().contentOffset().y, 440);
    down({ 315, top + 7 });
    up({ 315, top + 7 });
    EXPECT_EQ(table().contentOffset().y, 0);
}

TEST_F(TableViewTest, PerformBatchUpdatesCompletesOnTheMainQueue)
{
    data().counts = { 3 };
    table().reloadData();
    table().layoutIfNeeded();
    bool finished = false;
    data().counts = { 4 };
    // The changes are made during the call, but the completion is queued until runPending. It
    // writes to a local variable by reference, so it has to run before the test ends.
    table().performBatchUpdates(
        [&] { table().insertRows({ IndexPath::forRow(3, 0) }, TableViewRowAnimation::None); },
        [&](bool f) { finished = f; });
    EXPECT_FALSE(finished);
    runPending();
    EXPECT_TRUE(finished);
    EXPECT_EQ(table().numberOfRowsInSection(0), 4);
}

TEST_F(TableViewTest, SwipeLeftOffersDeleteAndTheDataSourceDeletes)
{
    data().counts = { 5 };
    data().lockedRow = 3;
    table().reloadData();
    table().layoutIfNeeded();
    // Slides left from x 250 to 150 in five steps of 20 points, 10 ms apart, at a constant height.
    // It takes window points, which match content points here because the table stays unscrolled.
    auto swipe = [&](double y) {
        down({ 250, y });
        for (int i = 1; i <= 5; ++i) {
            clock().advance(10ms);
            move({ 250 - 20.0 * i, y });
        }
        up({ 150, y });
    };

    // y 152 lies in row 3, which spans 132 to 176.
    swipe(3 * 44 + 20);
    EXPECT_FALSE(table().cellForRow(IndexPath::forRow(3, 0))->showingDeleteConfirmation())
        << "row 3 cannot be edited";
    data().deletes = false;
    swipe(44 + 20);
    EXPECT_FALSE(table().cellForRow(IndexPath::forRow(1, 0))->showingDeleteConfirmation())
        << "nothing would delete it";
    EXPECT_EQ(table().indexPathForSelectedRow(), IndexPath::forRow(1, 0))
        << "a slide that nothing takes is a tap";
    // Clears the selection left by that slide, so that the later check for no selection tests the
    // tap that dismisses the button.
    table().deselectRow(IndexPath::forRow(1, 0), Animated::No);
    data().deletes = true;

    swipe(44 + 20);
    auto cell = table().cellForRow(IndexPath::forRow(1, 0));
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    EXPECT_EQ(table().contentOffset(), (Point {})) << "a sideways stroke does not scroll";

    // A tap elsewhere puts the button away and selects nothing.
    tapContent({ 100, 200 });
    EXPECT_FALSE(cell->showingDeleteConfirmation());
    EXPECT_EQ(table().indexPathForSelectedRow(), std::nullopt);

    swipe(44 + 20);
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    // Taps the delete button at the right end of row 1, which commits the edit through the data
    // source.
    tapContent({ 300, 44 + 20 });
    // Stops the test when nothing was committed, since the next line reads the first entry.
    ASSERT_EQ(data().commits.size(), 1u);
    EXPECT_EQ(data().commits[0], std::make_pair(TableViewCellEditingStyle::Delete, IndexPath::forRow(1, 0)));
    EXPECT_EQ(table().numberOfRowsInSection(0), 4);
    // The old row 2 moved up with its cell and was not configured again, so it still shows its
    // former number.
    EXPECT_EQ(textOf(IndexPath::forRow(1, 0)), "0.2");
}

TEST_F(TableViewTest, EditingControlsDeleteOrInsert)
{
    data().counts = { 3 };
    table().reloadData();
    table().setEditing(true);
    table().layoutIfNeeded();
    auto cell = table().cellForRow(IndexPath::forRow(0, 0));
    EXPECT_TRUE(cell->isEditing());
    EXPECT_EQ(cell->editingStyle(), TableViewCellEditingStyle::Delete);
    EXPECT_EQ(cell->contentView()->frame().x(), TableViewCell::kEditingIndent);

    tapContent({ 100, 20 });
    EXPECT_EQ(table().indexPathForSelectedRow(), std::nullopt) << "no selection while editing";

    // For the Delete style the round control only brings up the confirmation button; the row goes
    // when that button is tapped.
    tapContent({ 19, 22 }); // The round control on the left.
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    tapContent({ 300, 22 });
    EXPECT_EQ(table().numberOfRowsInSection(0), 2);

    recorder().editingStyle = TableViewCellEditingStyle::Insert;
    // Editing is switched off and on again so that the cells take up the new style from the
    // delegate.
    table().setEditing(false);
    table().setEditing(true);
    // The Insert style commits on the first tap, with no confirmation. It is the second commit of
    // this test, after the deletion above.
    tapContent({ 19, 22 });
    ASSERT_EQ(data().commits.size(), 2u);
    EXPECT_EQ(data().commits[1], std::make_pair(TableViewCellEditingStyle::Insert, IndexPath::forRow(0, 0)));

    table().setEditing(false);
    table().layoutIfNeeded();
    // Leaving edit mode takes the indent away, and the content starts at the left edge again.
    EXPECT_EQ(table().cellForRow(IndexPath::forRow(0, 0))->contentView()->frame().x(), 0);
}

// A suite of its own for cells that are created directly, with no table to size or recycle them.
class TableViewCellTest : public UITest { };

TEST_F(TableViewCellTest, StandardStylesPlaceTheirLabels)
{
    struct Case {
        TableViewCellStyle style;
        bool hasDetail;
    };
    const Case cases[] = {
        { TableViewCellStyle::Default, false },
        { TableViewCellStyle::Subtitle, true },
        { TableViewCellStyle::Value1, true },
        { TableViewCellStyle::Value2, true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(int(c.style));
        auto cell = TableViewCell::create(c.style, "id");
        cell->setFrame({ 0, 0, 320, 60 });
        cell->textLabel()->setText("Title");
        // The Default style has no detail label and returns null for it, so the later steps that
        // use the label are guarded by the same flag.
        EXPECT_EQ(cell->detailTextLabel() != nullptr, c.hasDetail);
        if (c.hasDetail)
            cell->detailTextLabel()->setText("Detail");
        cell->layoutIfNeeded();
        Rect text = cell->textLabel()->frame();
        EXPECT_GE(text.x(), TableViewCell::kMargin);
        EXPECT_EQ(cell->contentView()->frame(), (Rect { 0, 0, 320, 60 }));
        if (!c.hasDetail)
            continue;
        Rect detail = cell->detailTextLabel()->frame();
        // Subtitle puts the detail under the title on the same left edge. The two Value styles put
        // it to the right, with the margin kept free at the cell's end.
        if (c.style == TableViewCellStyle::Subtitle) {
            EXPECT_EQ(detail.x(), text.x());
            EXPECT_GE(detail.y(), text.maxY());
        } else {
            EXPECT_GE(detail.x(), text.maxX());
            EXPECT_LE(detail.maxX(), 320 - TableViewCell::kMargin);
        }
    }
}

TEST_F(TableViewCellTest, AccessoryTakesRoomFromTheContent)
{
    auto cell = TableViewCell::create();
    cell->setFrame({ 0, 0, 320, 44 });
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->layoutIfNeeded();
    // The 8-point indicator ends at 305, 15 points from the right edge, and (44 - 13) / 2 = 15.5
    // centres it. The content stops 10 points before it, at 287.
    EXPECT_EQ(cell->accessoryFrame(), (Rect { 297, 15.5, 8, 13 }));
    EXPECT_EQ(cell->contentView()->frame().width(), 287);

    auto toggle = View::create({ 0, 0, 51, 31 });
    cell->setAccessoryView(toggle);
    cell->layoutIfNeeded();
    EXPECT_EQ(toggle->superview(), cell);
    // A custom view takes the place of the indicator and keeps its own size. It also ends at 305,
    // so it starts at 254, and the content shrinks to 244.
    EXPECT_EQ(toggle->frame(), (Rect { 254, 6.5, 51, 31 }));
    EXPECT_EQ(cell->contentView()->frame().width(), 244);
}

TEST_F(TableViewCellTest, SelectionShowsTheSelectedBackgroundUnlessStyleIsNone)
{
    auto cell = TableViewCell::create();
    cell->setFrame({ 0, 0, 320, 44 });
    cell->setSelected(true);
    // The selected background is part of the cell's view tree only while it is shown, so its
    // superview tells whether it is visible.
    EXPECT_EQ(cell->selectedBackgroundView()->superview(), cell);
    EXPECT_TRUE(cell->textLabel()->isHighlighted());

    // Reuse must clear the selection and detach the background, or a recycled cell would show
    // another row's state.
    cell->prepareForReuse();
    EXPECT_FALSE(cell->isSelected());
    EXPECT_EQ(cell->selectedBackgroundView()->superview(), nullptr);

    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    // Highlighting would otherwise bring up the same background; the None style holds it back.
    cell->setHighlighted(true);
    EXPECT_EQ(cell->selectedBackgroundView()->superview(), nullptr);
}

} // namespace tavo::test
