/*
 * Tests a grouped list that stacks one table per section inside a scroll view, and the rounded
 * cell it uses for rows. A test fills in a fake data source, has the list reload, then compares
 * frames, colours, row counts and callbacks. Each inner table has a single section 0, so much of
 * the checking concerns translation between a table's own index paths and the grouped ones that
 * the data source and delegate see. The fake must be filled before the reload that is to read it.
 * Animations run on the fixture's clock, which tests advance by hand, and two tests at the end
 * compare rendered pictures with snapshots.
 */
#include "rider/UI/RQGroupedTableView.h"
#include "rider/UI/RQTableViewCell.h"

#include "KitWindowTest.h"
#include "support/Snapshots.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ShapeLayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace std::chrono_literals;

namespace {

using platform::IndexPath;
using platform::Rect;
using rider::RQGroupedTableView;
using rider::RQTableViewCell;
namespace RQRectCorner = rider::RQRectCorner;

// The expected frames below assume this width: a table inset by 10 points on both sides is 320 -
// 20 = 300 wide.
constexpr double kWidth = 320;

// A data source answering only what a test sets.
class FakeSource : public rider::RQGroupedTableViewDataSource {
public:
    // Row count for each section, indexed by section number; its size is also the section count,
    // so { 2, 0, 3 } means three sections with the middle one empty.
    std::vector<int> rows;
    // When false, numberOfSections answers nullopt, which leaves the list to fall back on its own
    // count whatever the size of rows.
    bool answersSectionCount { true };
    std::shared_ptr<platform::View> header;
    std::shared_ptr<platform::View> footer;
    std::map<int, std::string> titles;
    std::map<int, std::string> notes;
    std::set<int> showWhenEmpty;
    // Present: the section answers with that view, null for none.
    std::map<int, std::shared_ptr<platform::View>> headerViews;
    std::map<int, std::shared_ptr<platform::View>> footerViews;
    // Left unset, or returning null for a path, it makes cellForRow answer null, and the list then
    // creates a cell of its own style.
    std::function<std::shared_ptr<platform::TableViewCell>(const IndexPath&)> makeCell;
    // Paths in the order the list asked for configuration. Loading adds to it as well, so a test
    // that wants only later requests clears it first.
    std::vector<IndexPath> configured;
    std::map<int, platform::Color> strokes;
    std::map<int, platform::Color> titleColors;
    std::map<int, platform::Color> noteColors;
    std::set<IndexPath> editable;
    // Independent of editable: a row can be editable while the source as a whole does not commit
    // edits.
    bool commits { false };
    std::vector<IndexPath> committed;

    int numberOfRowsInSection(RQGroupedTableView&, int section) override
    {
        // Uses at(), so a section outside rows, including a negative one turned into a huge index,
        // throws instead of reading past the vector.
        return rows.at(static_cast<std::size_t>(section));
    }
    std::optional<int> numberOfSections(RQGroupedTableView&) override
    {
        if (!answersSectionCount)
            return std::nullopt;
        return static_cast<int>(rows.size());
    }
    std::shared_ptr<platform::View> headerView(RQGroupedTableView&) override { return header; }
    std::shared_ptr<platform::View> footerView(RQGroupedTableView&) override { return footer; }
    std::optional<std::string> titleForHeaderInSection(RQGroupedTableView&, int section) override
    {
        return find(titles, section);
    }
    std::optional<std::string> titleForFooterInSection(RQGroupedTableView&, int section) override
    {
        return find(notes, section);
    }
    bool shouldShowSectionContainingNoRows(RQGroupedTableView&, int section) override
    {
        return showWhenEmpty.contains(section);
    }
    std::optional<std::shared_ptr<platform::View>> viewForHeaderInSection(RQGroupedTableView&, int section) override
    {
        // The result has two levels: no map entry gives nullopt, so the title still applies, while
        // an entry holding null gives an engaged optional with a null view, which means no header
        // at all.
        return find(headerViews, section);
    }
    std::optional<std::shared_ptr<platform::View>> viewForFooterInSection(RQGroupedTableView&, int section) override
    {
        return find(footerViews, section);
    }
    std::shared_ptr<platform::TableViewCell> cellForRow(RQGroupedTableView&, const IndexPath& path) override
    {
        return makeCell ? makeCell(path) : nullptr;
    }
    std::optional<platform::Color> strokeColorForSection(RQGroupedTableView&, int section) override
    {
        return find(strokes, section);
    }
    std::optional<platform::Color> titleColorForHeaderInSection(RQGroupedTableView&, int section) override
    {
        return find(titleColors, section);
    }
    std::optional<platform::Color> titleColorForFooterInSection(RQGroupedTableView&, int section) override
    {
        return find(noteColors, section);
    }
    bool canEditRow(RQGroupedTableView&, const IndexPath& path) override { return editable.contains(path); }
    bool commitsEditing(RQGroupedTableView&) override { return commits; }
    void commitEditingStyle(RQGroupedTableView&, platform::TableViewCellEditingStyle, const IndexPath& path) override
    {
        committed.push_back(path);
    }
    void configureCell(RQGroupedTableView&, platform::TableViewCell& cell, const IndexPath& path) override
    {
        configured.push_back(path);
        cell.textLabel()->setText("Row " + std::to_string(path.row()));
        // Cells of the Default style have no detail label, and DefaultCells configures such cells
        // through this same source.
        if (cell.detailTextLabel())
            cell.detailTextLabel()->setText("On");
    }

private:
    template <class T> static std::optional<T> find(const std::map<int, T>& map, int section)
    {
        auto it = map.find(section);
        // The value is wrapped explicitly so that a stored null pointer stays a present answer.
        // Only a missing key becomes nullopt.
        return it == map.end() ? std::nullopt : std::optional<T>(it->second);
    }
};

// Records what the list reports. The path is stored before onSelect runs, so a callback that
// reloads the list still leaves the selection recorded.
class RecordingDelegate : public rider::RQGroupedTableViewDelegate {
public:
    std::vector<IndexPath> selected;
    int scrolls { 0 };
    std::function<void()> onSelect;
    void didSelectRow(RQGroupedTableView&, const IndexPath& path) override
    {
        selected.push_back(path);
        if (onSelect)
            onSelect();
    }
    void didScroll(RQGroupedTableView&) override { ++scrolls; }
};

// The y of 0 is a placeholder, because the list assigns y while stacking. The x and size are the
// caller's and are what the custom header and footer case expects to find unchanged.
std::shared_ptr<platform::View> box(double x, double width, double height)
{
    return platform::View::create({ x, 0, width, height });
}

// Holds the fake source and builds lists on it. Tests change the source first, then call
// loadedList, or makeList when they want to reload by themselves.
class RQGroupedTableViewTest : public tavo::test::KitWindowTest {
protected:
    // Takes whatever source points to at the time of the call, so a test that replaces the source
    // must do it before this. It does not reload.
    std::shared_ptr<RQGroupedTableView> makeList(double height = 480)
    {
        auto list = RQGroupedTableView::create({ 0, 0, kWidth, height });
        list->setDataSource(source);
        window().addSubview(list);
        return list;
    }
    // Reloads and then runs layout, so the rows have their cells before a test asks for cells or
    // taps. Tests that look only at stacked frames can skip the layout, since reloadData places
    // the views itself.
    std::shared_ptr<RQGroupedTableView> loadedList(double height = 480)
    {
        auto list = makeList(height);
        list->reloadData();
        window().layoutIfNeeded();
        return list;
    }
    // Frames in subview order, which is stacking order: for a section its title, table and note,
    // each present only if the section has one. Tests index into this order.
    static std::vector<Rect> frames(const RQGroupedTableView& list)
    {
        std::vector<Rect> result;
        for (const auto& view : list.scrollView()->subviews())
            result.push_back(view->frame());
        return result;
    }
    // True for each section that has a table. A skipped section keeps a null entry in tableViews,
    // so the index remains the section number.
    static std::vector<bool> shown(const RQGroupedTableView& list)
    {
        std::vector<bool> result;
        for (const auto& table : list.tableViews())
            result.push_back(table != nullptr);
        return result;
    }

    std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
};

// Runs each layout case on a new source and list. The stack starts at 15, a title is 22 high, a
// row 45, and a section is followed by a gap of 15.
TEST_F(RQGroupedTableViewTest, ReloadStacksTheSections)
{
    struct Case {
        const char* name;
        std::function<void(FakeSource&)> setUp;
        std::vector<Rect> frames;
        std::vector<bool> shown;
        double contentHeight;
    };
    const std::vector<Case> cases {
        { "header, titled section, untitled section",
            [](FakeSource& s) {
                // The header spans 15 to 65 and the title starts 15 lower at 80. The first table
                // runs from 102 to 192, the second from 207 to 252, and the closing gap gives 267.
                s.rows = { 2, 1 };
                s.header = box(0, kWidth, 50);
                s.titles[0] = "ACCOUNT";
            },
            { { 0, 15, kWidth, 50 }, { 0, 80, kWidth, 22 }, { 10, 102, 300, 90 }, { 10, 207, 300, 45 } },
            { true, true }, 267 },
        { "no sections: footer view 4 points above the first section's place",
            [](FakeSource& s) {
                // The header ends at 65, so a first section would start at 80; the footer goes 4
                // higher, at 76. Its end, 76 + 30 = 106, is the content height, with no gap below
                // it.
                s.header = box(0, kWidth, 50);
                s.footer = box(0, kWidth, 30);
            },
            { { 0, 15, kWidth, 50 }, { 0, 76, kWidth, 30 } }, {}, 106 },
        { "no section count answered: one section",
            [](FakeSource& s) {
                // The second entry must have no effect: one table of one row gives 15 + 45 + 15 =
                // 75.
                s.rows = { 1, 5 };
                s.answersSectionCount = false;
            },
            { { 10, 15, 300, 45 } }, { true }, 75 },
        { "an empty section is skipped and keeps its number",
            [](FakeSource& s) {
                // The skipped section takes neither title nor gap, so the title of section 1
                // starts at 15, while shown still has a false entry at index 0.
                s.rows = { 0, 1 };
                s.titles = { { 0, "EMPTY" }, { 1, "FULL" } };
            },
            { { 0, 15, kWidth, 22 }, { 10, 37, 300, 45 } }, { false, true }, 97 },
        { "an empty section asked to show gets its title and an empty table",
            [](FakeSource& s) {
                // The table exists with a height of 0 right under the title at 37, and the gap
                // below it gives 37 + 15 = 52.
                s.rows = { 0 };
                s.titles[0] = "EMPTY";
                s.showWhenEmpty = { 0 };
            },
            { { 0, 15, kWidth, 22 }, { 10, 37, 300, 0 } }, { true }, 52 },
        { "a header view answering nothing hides the title too",
            [](FakeSource& s) {
                // The null entry counts as an answer, so the title is dropped and the table starts
                // at 15 as if the section had none.
                s.rows = { 1 };
                s.titles[0] = "HIDDEN";
                s.headerViews[0] = nullptr;
            },
            { { 10, 15, 300, 45 } }, { true }, 75 },
        { "custom section header and footer keep their x and size",
            [](FakeSource& s) {
                // The views win over both texts. The header ends at 55 and the table starts 5
                // lower at 60; it ends at 105, the footer follows after the full gap at 120, and 5
                // points below its end make 145.
                s.rows = { 1 };
                s.titles[0] = "UNASKED";
                s.notes[0] = "UNASKED";
                s.headerViews[0] = box(5, 200, 40);
                s.footerViews[0] = box(7, 100, 20);
            },
            { { 5, 15, 200, 40 }, { 10, 60, 300, 45 }, { 7, 120, 100, 20 } }, { true }, 145 },
        { "footer view after the last section",
            [](FakeSource& s) {
                // The table ends at 60 and the next section would start at 75, so the footer sits
                // 4 higher at 71 and ends the content at 101.
                s.rows = { 1 };
                s.footer = box(0, kWidth, 30);
            },
            { { 10, 15, 300, 45 }, { 0, 71, kWidth, 30 } }, { true }, 101 },
    };
    for (const auto& c : cases) {
        // Must come before makeList, which hands the current source to the list; a new one also
        // keeps answers from the previous case out of this one.
        source = std::make_shared<FakeSource>();
        c.setUp(*source);
        auto list = makeList();
        list->reloadData();
        EXPECT_EQ(frames(*list), c.frames) << c.name;
        EXPECT_EQ(shown(*list), c.shown) << c.name;
        EXPECT_DOUBLE_EQ(list->scrollView()->contentSize().height, c.contentHeight) << c.name;
        EXPECT_DOUBLE_EQ(list->scrollView()->contentSize().width, kWidth) << c.name;
        // Takes the finished list out of the shared window before the next case adds its own.
        list->removeFromSuperview();
    }
}

TEST_F(RQGroupedTableViewTest, TitlesAndNotesLookAsTheKitWants)
{
    source->rows = { 1 };
    source->titles[0] = "ACCOUNT";
    // Long enough not to fit on one line of the 280 points a note gets, so the height check below
    // really tests wrapping.
    source->notes[0] = "Changes apply to every trip you take from now on, on every device you use.";
    auto list = makeList();
    list->reloadData();

    const auto& views = list->scrollView()->subviews();
    ASSERT_EQ(views.size(), 3U);
    // A title label sits inside a header view of full width, so it is reached through subviews. A
    // note label is placed in the scroll view directly.
    auto title = std::dynamic_pointer_cast<platform::Label>(views[0]->subviews().at(0));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->frame(), Rect(15, 0, kWidth - 30, 22));
    EXPECT_EQ(title->font(), rider::RQFont::narrowNews11());
    EXPECT_EQ(title->textColor(), rider::RQColor::tavoBlack80());
    EXPECT_EQ(title->shadowColor(), platform::Color::white());

    auto note = std::dynamic_pointer_cast<platform::Label>(views[2]);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->textColor(), rider::RQColor::tavoBlack40());
    EXPECT_EQ(note->numberOfLines(), 0);
    EXPECT_EQ(note->textAlignment(), platform::TextAlignment::Center);
    // Under the table, 5 points into the gap, as high as its text needs.
    EXPECT_DOUBLE_EQ(note->frame().x(), 20);
    // Top margin, title, one row and the gap, less the 5 points the note moves up into that gap:
    // 92.
    EXPECT_DOUBLE_EQ(note->frame().y(), 15 + 22 + 45 + 15 - 5);
    EXPECT_DOUBLE_EQ(note->frame().width(), kWidth - 40);
    EXPECT_GT(note->frame().height(), 22) << "a long note wraps";
    EXPECT_DOUBLE_EQ(list->scrollView()->contentSize().height, note->frame().maxY() + 15);

    const auto& table = list->tableViews().at(0);
    EXPECT_EQ(table->layer()->borderColor(), rider::RQColor::tavoGrey80());
    EXPECT_DOUBLE_EQ(table->layer()->borderWidth(), 1);
    EXPECT_DOUBLE_EQ(table->layer()->cornerRadius(), 3);
    EXPECT_FALSE(table->isScrollEnabled());
}

// Section 0 gives no colours and must keep the defaults while section 1 overrides all three, which
// shows that an answer for one section does not leak into another.
TEST_F(RQGroupedTableViewTest, AnsweredColoursReplaceTheDefaults)
{
    source->rows = { 1, 1 };
    source->titles = { { 0, "ONE" }, { 1, "TWO" } };
    source->notes = { { 0, "one" }, { 1, "two" } };
    source->strokes[1] = rider::RQColor::tavoAccentBlue100();
    source->titleColors[1] = rider::RQColor::tavoBlack100();
    source->noteColors[1] = rider::RQColor::tavoBlack60();
    auto list = makeList();
    list->reloadData();

    const auto& views = list->scrollView()->subviews();
    // Two sections with title, table and note each, so section 0 holds indexes 0 to 2 and section
    // 1 holds 3 to 5.
    ASSERT_EQ(views.size(), 6U);
    auto titleColor = [&](std::size_t i) {
        return std::static_pointer_cast<platform::Label>(views[i]->subviews().at(0))->textColor();
    };
    auto noteColor = [&](std::size_t i) { return std::static_pointer_cast<platform::Label>(views[i])->textColor(); };
    EXPECT_EQ(titleColor(0), rider::RQColor::tavoBlack80());
    EXPECT_EQ(noteColor(2), rider::RQColor::tavoBlack40());
    EXPECT_EQ(list->tableViews()[0]->layer()->borderColor(), rider::RQColor::tavoGrey80());
    EXPECT_EQ(titleColor(3), rider::RQColor::tavoBlack100());
    EXPECT_EQ(noteColor(5), rider::RQColor::tavoBlack60());
    EXPECT_EQ(list->tableViews()[1]->layer()->borderColor(), rider::RQColor::tavoAccentBlue100());
}

// Calls the list through the interface it offers its inner tables, as a table would, and checks
// that the source receives grouped paths.
TEST_F(RQGroupedTableViewTest, EditingSpeaksInGroupedIndexPaths)
{
    source->rows = { 0, 2, 2 };
    source->editable = { IndexPath::forRow(1, 2) };
    auto list = loadedList();
    auto& tables = list->tableViews();
    platform::TableViewDataSource& forTables = *list;
    // Every inner table calls its section 0. The same path therefore means row 1 of section 2 when
    // it comes from tables[2], and row 1 of section 1 from tables[1].
    const auto row1 = IndexPath::forRow(1, 0);

    EXPECT_TRUE(forTables.canEditRow(*tables[2], row1));
    EXPECT_FALSE(forTables.canEditRow(*tables[1], row1));
    EXPECT_FALSE(forTables.commitsEditing(*tables[2]));

    source->commits = true;
    EXPECT_TRUE(forTables.commitsEditing(*tables[2]));
    forTables.commitEditingStyle(*tables[2], platform::TableViewCellEditingStyle::Delete, row1);
    EXPECT_EQ(source->committed, (std::vector<IndexPath> { IndexPath::forRow(1, 2) }));

    // A table no longer in the list (after a reload) reaches nobody.
    const auto old = tables[2];
    list->reloadData();
    // The list finds the section by looking for the asking table, so one it no longer holds gets 0
    // rows and no editing, although the source still has rows for section 2.
    EXPECT_EQ(forTables.numberOfRowsInSection(*old, 0), 0);
    EXPECT_FALSE(forTables.canEditRow(*old, row1));
}

// Goes from two sections to one, so a title, table or tableViews entry left from the first load
// would show up in the comparison.
TEST_F(RQGroupedTableViewTest, ReloadStartsOver)
{
    source->rows = { 2, 3 };
    source->titles[1] = "TWO";
    auto list = loadedList();
    source->rows = { 1 };
    source->titles.clear();
    list->reloadData();
    EXPECT_EQ(frames(*list), (std::vector<Rect> { { 10, 15, 300, 45 } }));
    EXPECT_EQ(list->tableViews().size(), 1U);
}

// Converts points and cells to grouped paths and back. The second argument of forRow is the
// section, so forRow(1, 2) is row 1 of section 2.
TEST_F(RQGroupedTableViewTest, GroupedIndexPaths)
{
    // Section 0 at y 15-105; section 1 skipped; section 2's title at 120-142, its table 142-277.
    source->rows = { 2, 0, 3 };
    source->titles[2] = "THIRD";
    auto list = loadedList();

    struct Case {
        platform::Point point;
        std::optional<IndexPath> expected;
    };
    // A row comes from the distance below its table's top: y 70 is 55 into section 0, past the
    // first 45, so row 1; y 270 is 128 into section 2, past 90, so row 2.
    const std::vector<Case> cases {
        { { 50, 20 }, IndexPath::forRow(0, 0) },
        { { 50, 70 }, IndexPath::forRow(1, 0) },
        { { 50, 110 }, std::nullopt }, // the gap
        { { 50, 130 }, std::nullopt }, // the title
        { { 50, 150 }, IndexPath::forRow(0, 2) },
        { { 50, 270 }, IndexPath::forRow(2, 2) },
        { { 5, 20 }, std::nullopt }, // left of the table
        { { 50, 300 }, std::nullopt }, // below everything
    };
    for (const auto& c : cases)
        EXPECT_EQ(list->indexPathForRowAtPoint(c.point), c.expected) << c.point.x << "," << c.point.y;

    auto cell = list->cellForRow(IndexPath::forRow(1, 2));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), "Row 1");
    EXPECT_EQ(list->indexPathForCell(*cell), IndexPath::forRow(1, 2));
    // A cell that belongs to no table of the list has no path.
    EXPECT_FALSE(list->indexPathForCell(*RQTableViewCell::create()));
    EXPECT_FALSE(list->cellForRow(IndexPath::forRow(0, 1))) << "skipped section";
    EXPECT_FALSE(list->cellForRow(IndexPath::forRow(0, 7))) << "beyond the list";
}

// The table's frame takes its final height at once while the height on screen follows over 300 ms,
// and nothing else in the list moves.
TEST_F(RQGroupedTableViewTest, InsertingAndDeletingRowsAnimateOnlyTheirTable)
{
    source->rows = { 2, 1 };
    source->notes[0] = "Note";
    auto list = loadedList();
    const auto table = list->tableViews().at(0);
    const auto before = frames(*list);
    const double contentHeight = list->scrollView()->contentSize().height;
    // The presentation layer holds the value currently drawn during an animation, unlike the
    // frame, which already has the end value.
    auto shownHeight = [&] { return table->layer()->presentationLayer()->bounds().height(); };

    // The source has to report the new count before the call, since the table asks for its rows
    // again: 2 rows plus 2 inserted make 4.
    source->rows[0] = 4;
    list->insertRows({ 2, 3 }, 0, platform::TableViewRowAnimation::Fade);
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    EXPECT_DOUBLE_EQ(table->frame().height(), 180);
    // Half of the 300 ms, so the drawn height has to lie strictly between 2 rows (90) and 4 rows
    // (180).
    clock().advance(150ms);
    EXPECT_GT(shownHeight(), 90);
    EXPECT_LT(shownHeight(), 180);
    clock().advance(150ms);
    EXPECT_DOUBLE_EQ(shownHeight(), 180);

    auto after = frames(*list);
    // The table is the first subview because section 0 has no title. Putting its old height back
    // lets one comparison cover all the other frames and the table's position.
    after[0].size.height = before[0].height();
    EXPECT_EQ(after, before) << "notes and later sections stay until the next reload";
    EXPECT_DOUBLE_EQ(list->scrollView()->contentSize().height, contentHeight);

    // Four rows less the three deleted leaves one, 45 points high.
    source->rows[0] = 1;
    list->deleteRows({ 0, 1, 2 }, 0, platform::TableViewRowAnimation::Fade);
    EXPECT_DOUBLE_EQ(table->frame().height(), 45);
    clock().advance(300ms);
    EXPECT_DOUBLE_EQ(shownHeight(), 45);
}

TEST_F(RQGroupedTableViewTest, RowOperationsOnSkippedOrMissingSectionsDoNothing)
{
    source->rows = { 0, 2 };
    auto list = loadedList();
    const auto before = frames(*list);
    // Section 0 is empty and has a null table, 2 is one past the end, and -1 is below the range.
    // All four operations have to ignore each of them.
    for (int section : { 0, 2, -1 }) {
        list->insertRows({ 0 }, section, platform::TableViewRowAnimation::None);
        list->deleteRows({ 0 }, section, platform::TableViewRowAnimation::None);
        list->moveRow(0, 1, section);
        list->reloadRows({ IndexPath::forRow(0, section) }, platform::TableViewRowAnimation::None);
    }
    clock().advance(300ms);
    EXPECT_EQ(frames(*list), before);
    EXPECT_EQ(list->tableViews().at(1)->numberOfRowsInSection(0), 2);
}

// Checks that a grouped section number leads to the right inner table, both for a single move and
// for one reload request that covers two sections.
TEST_F(RQGroupedTableViewTest, MoveAndReloadReachTheSectionsTable)
{
    source->rows = { 1, 3 };
    auto list = loadedList();
    auto first = list->cellForRow(IndexPath::forRow(0, 1));
    // Moves row 0 to row 2 within section 1. The cell itself must travel along, so its path is
    // looked up afterwards.
    list->moveRow(0, 2, 1);
    window().layoutIfNeeded();
    EXPECT_EQ(list->indexPathForCell(*first), IndexPath::forRow(2, 1));
    EXPECT_DOUBLE_EQ(list->tableViews().at(1)->frame().height(), 135) << "a move keeps the height";

    // Drops the requests made by the first load and the move, leaving only those caused by
    // reloadRows.
    source->configured.clear();
    list->reloadRows({ IndexPath::forRow(1, 1), IndexPath::forRow(0, 0) }, platform::TableViewRowAnimation::None);
    window().layoutIfNeeded();
    // Compared as a set, because neither the order of the two tables nor a repeated request
    // matters here.
    std::set<IndexPath> asked(source->configured.begin(), source->configured.end());
    EXPECT_EQ(asked, (std::set<IndexPath> { IndexPath::forRow(1, 1), IndexPath::forRow(0, 0) }));
}

TEST_F(RQGroupedTableViewTest, SelectingARowTellsTheDelegateAndDeselects)
{
    source->rows = { 1, 2 };
    auto list = loadedList();
    auto delegate = std::make_shared<RecordingDelegate>();
    const auto second = list->tableViews().at(1);

    // Section 0 covers y 15 to 60 and section 1 starts at 75, so its row 1 spans 120 to 165. The
    // row must be deselected even when nobody is told about it.
    tap({ 50, 130 }); // row 1 of section 1, no delegate yet
    EXPECT_FALSE(second->indexPathForSelectedRow());

    list->setDelegate(delegate);
    tap({ 50, 130 });
    EXPECT_EQ(delegate->selected, (std::vector<IndexPath> { IndexPath::forRow(1, 1) }));
    EXPECT_FALSE(second->indexPathForSelectedRow());

    // A delegate that reloads the list from the callback.
    delegate->onSelect = [&] {
        source->rows = { 1 };
        list->reloadData();
    };
    tap({ 50, 130 });
    // Two and not three, since the first tap came before there was a delegate.
    EXPECT_EQ(delegate->selected.size(), 2U);
    // The reload happened while the tap was still being handled, and the list ends with only the
    // new single section.
    EXPECT_EQ(list->tableViews().size(), 1U);
}

TEST_F(RQGroupedTableViewTest, ScrollingTellsTheDelegate)
{
    // 20 rows of 45 plus the two margins make 930 points of content in a list 200 high, so an
    // offset of 100 is within range.
    source->rows = { 20 };
    auto list = loadedList(200);
    auto delegate = std::make_shared<RecordingDelegate>();
    list->setDelegate(delegate);
    list->setContentOffset({ 0, 100 });
    EXPECT_EQ(list->contentOffset(), platform::Point(0, 100));
    EXPECT_EQ(delegate->scrolls, 1);
}

// With no makeCell the list makes its own cells in the style given at creation, Value1 unless told
// otherwise, and then has the source configure them.
TEST_F(RQGroupedTableViewTest, DefaultCells)
{
    source->rows = { 2 };
    auto list = loadedList();
    auto cell = std::dynamic_pointer_cast<RQTableViewCell>(list->cellForRow(IndexPath::forRow(1, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "about_cell");
    EXPECT_EQ(cell->style(), platform::TableViewCellStyle::Value1);
    EXPECT_EQ(cell->position(), 1);
    EXPECT_EQ(cell->textLabel()->font(), rider::RQFont::narrowNews13());
    EXPECT_EQ(cell->detailTextLabel()->font(), rider::RQFont::narrowNews13());
    EXPECT_EQ(cell->textLabel()->text(), "Row 1") << "configured by the data source";
    EXPECT_EQ(cell->backgroundView()->backgroundColor(), platform::Color::white());
    EXPECT_EQ(cell->separatorInset(), platform::EdgeInsets {});
    EXPECT_NE(cell, list->cellForRow(IndexPath::forRow(0, 0)));

    // Other styles, and a data source supplying its own cells.
    auto plain = RQGroupedTableView::create({ 0, 0, kWidth, 480 }, platform::TableViewCellStyle::Default);
    auto own = RQTableViewCell::create(platform::TableViewCellStyle::Subtitle, "own");
    // Row 0 gets the supplied cell itself, while null for row 1 sends the list back to its own
    // cell, here of the Default style and so without a detail label.
    source->makeCell = [&](const IndexPath& path) { return path.row() == 0 ? own : nullptr; };
    plain->setDataSource(source);
    window().addSubview(plain);
    plain->reloadData();
    window().layoutIfNeeded();
    EXPECT_EQ(plain->cellForRow(IndexPath::forRow(0, 0)), own);
    EXPECT_FALSE(plain->cellForRow(IndexPath::forRow(1, 0))->detailTextLabel());
}

class RQTableViewCellTest : public tavo::test::KitWindowTest { };

// Both background shapes, normal and selected, must follow the corner choice and the cell's size
// together; otherwise the outline would change on selection.
TEST_F(RQTableViewCellTest, CornerShapesFollowTheCell)
{
    auto cell = RQTableViewCell::create(platform::TableViewCellStyle::Value1, "cell");
    EXPECT_EQ(cell->textColor(), rider::RQColor::tavoBlack60());
    EXPECT_EQ(cell->textLabel()->textColor(), rider::RQColor::tavoBlack60());
    EXPECT_EQ(cell->detailTextLabel()->textColor(), rider::RQColor::tavoAccentBlue100());
    EXPECT_EQ(cell->maskLayer()->fillColor(), platform::Color::white());
    EXPECT_EQ(cell->selectedMaskLayer()->fillColor(), rider::RQColor::tavoGrey20());

    cell->setFrame({ 0, 0, 300, 45 });
    window().addSubview(cell);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->maskLayer()->path(), platform::Path::roundedRect({ 0, 0, 300, 45 }, platform::CornerRadii {}))
        << "no corners rounded by default";

    cell->setCornersToRound(RQRectCorner::TopLeft | RQRectCorner::BottomRight);
    const auto rounded = [](double width) {
        return platform::Path::roundedRect({ 0, 0, width, 45 }, platform::CornerRadii { 4, 0, 4, 0 });
    };
    // No layout is run after setCornersToRound, so the setter has to rebuild the paths itself. A
    // change of frame is picked up by the next layout.
    EXPECT_EQ(cell->maskLayer()->path(), rounded(300));
    EXPECT_EQ(cell->selectedMaskLayer()->path(), rounded(300));

    cell->setFrame({ 0, 0, 200, 45 });
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->maskLayer()->path(), rounded(200));
    EXPECT_EQ(cell->selectedMaskLayer()->path(), rounded(200));
    EXPECT_EQ(cell->selectedMaskLayer()->frame(), Rect(0, 0, 200, 45));
}

// Lays out two equal cells, only one of which has a minimum width, so the untouched one supplies
// the natural frames to compare with.
TEST_F(RQTableViewCellTest, DetailLabelKeepsItsMinimumWidth)
{
    struct Case {
        const char* detail;
        double minWidth;
    };
    // A short text to be widened, a text meant to be wider than its minimum already, and a minimum
    // of 0, which can never exceed the natural width and so changes nothing.
    for (const auto& c : { Case { "On", 100 }, Case { "Business account, shared", 20 }, Case { "On", 0 } }) {
        auto reference = RQTableViewCell::create(platform::TableViewCellStyle::Value1, "cell");
        auto cell = RQTableViewCell::create(platform::TableViewCellStyle::Value1, "cell");
        for (const auto& each : { reference, cell }) {
            each->setFrame({ 0, 0, 300, 45 });
            each->textLabel()->setText("Payment");
            each->detailTextLabel()->setText(c.detail);
            window().addSubview(each);
        }
        cell->setMinDetailsWidth(c.minWidth);
        reference->layoutIfNeeded();
        cell->layoutIfNeeded();
        const Rect natural = reference->detailTextLabel()->frame();
        const Rect detail = cell->detailTextLabel()->frame();
        EXPECT_DOUBLE_EQ(cell->textLabel()->frame().x(), 10) << c.detail;
        EXPECT_DOUBLE_EQ(cell->imageView()->frame().x(), 10) << c.detail;
        // The right edge stays where it was, so a widened label grows to the left and takes its
        // room from the text label.
        EXPECT_DOUBLE_EQ(detail.maxX(), natural.maxX()) << c.detail;
        // Decided by the measured width, so the expectations do not depend on the font's exact
        // metrics.
        if (natural.width() < c.minWidth) {
            EXPECT_DOUBLE_EQ(detail.width(), c.minWidth) << c.detail;
            // What is left after 10 points before the text, the detail's minimum and 10 more
            // points: with a content width of 300 and a minimum of 100 that is 180.
            EXPECT_DOUBLE_EQ(cell->textLabel()->frame().width(),
                cell->contentView()->bounds().width() - 10 - c.minWidth - 10)
                << c.detail;
        } else {
            EXPECT_EQ(detail, natural) << c.detail;
            EXPECT_EQ(cell->textLabel()->frame().width(), reference->textLabel()->frame().width()) << c.detail;
        }
    }
}

TEST_F(RQTableViewCellTest, TextMakesRoomForAnImage)
{
    auto cell = RQTableViewCell::create(platform::TableViewCellStyle::Value1, "cell");
    cell->setFrame({ 0, 0, 300, 45 });
    cell->textLabel()->setText("Payment");
    cell->imageView()->setImage(platform::Image::named("close_black"));
    // Without a loaded image there would be nothing to make room for, and the check of the text's
    // position would fail for an unrelated reason.
    ASSERT_TRUE(cell->imageView()->image());
    window().addSubview(cell);
    cell->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(cell->imageView()->frame().x(), 10);
    EXPECT_DOUBLE_EQ(cell->textLabel()->frame().x(), 45);
}

TEST_F(RQTableViewCellTest, TwoLineTextFillsTheHeight)
{
    // The subtitle style stacks its labels; a text of two lines or more takes the whole height
    // (0, "as many as needed", does not count).
    auto cell = RQTableViewCell::create(platform::TableViewCellStyle::Subtitle, "cell");
    cell->setFrame({ 0, 0, 300, 60 });
    cell->textLabel()->setText("Receipts by email");
    cell->detailTextLabel()->setText("On");
    window().addSubview(cell);
    for (int lines : { 1, 0, 2, 3 }) {
        cell->textLabel()->setNumberOfLines(lines);
        // Asks for layout in every round, so the frames read below belong to the current line
        // count.
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
        const Rect text = cell->textLabel()->frame();
        const Rect detail = cell->detailTextLabel()->frame();
        const bool fills = lines >= 2;
        // Compares two truth values, so it also fails when a text of 1 or 0 lines fills the
        // height. The detail label is held to the same rule.
        EXPECT_EQ(text.y() == 0 && text.height() == 60, fills) << lines;
        EXPECT_EQ(detail.y() == 0 && detail.height() == 60, fills) << lines;
    }
}

// A settings list: a header, two titled sections (the second with a note), rounded outer cells.
class SettingsSource : public FakeSource {
public:
    SettingsSource()
    {
        rows = { 2, 2 };
        titles = { { 0, "ACCOUNT" }, { 1, "ABOUT" } };
        notes[1] = "Version 3.2 — thanks for riding with us.";
        auto label = platform::Label::create({ 0, 0, kWidth, 30 });
        label->setText("Settings");
        label->setFont(rider::RQFont::narrowNews16());
        label->setTextAlignment(platform::TextAlignment::Center);
        header = label;
        makeCell = [](const IndexPath& path) {
            static const char* texts[2][2] = { { "Payment", "Promotions" }, { "Terms", "Privacy" } };
            auto cell = RQTableViewCell::create(platform::TableViewCellStyle::Value1, "settings");
            // The table of texts has two sections of two rows, matching rows above; a larger count
            // there would index past it.
            cell->textLabel()->setText(texts[path.section][path.row()]);
            cell->textLabel()->setFont(rider::RQFont::narrowNews13());
            cell->detailTextLabel()->setFont(rider::RQFont::narrowNews13());
            cell->detailTextLabel()->setText(path.section == 0 && path.row() == 0 ? "Visa 4242" : "");
            // With exactly two rows to a section, row 0 is the top and the other the bottom, so
            // together the cells round the outer corners of their table.
            cell->setCornersToRound(path.row() == 0
                    ? RQRectCorner::TopLeft | RQRectCorner::TopRight
                    : RQRectCorner::BottomLeft | RQRectCorner::BottomRight);
            return cell;
        };
    }
};

TEST_F(RQGroupedTableViewTest, Looks)
{
    auto settings = std::make_shared<SettingsSource>();
    // The sections end at 299 (header 15 to 45, tables 82 to 172 and 209 to 299) and the note
    // starts at 309, so a height of 330 brings it into the picture.
    auto list = RQGroupedTableView::create({ 0, 0, kWidth, 330 });
    list->setBackgroundColor(rider::RQColor::tavoGrey20());
    list->setDataSource(settings);
    window().addSubview(list);
    list->reloadData();
    window().layoutIfNeeded();
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*list), snapshotFolder(), "grouped_table.png");
}

TEST_F(RQTableViewCellTest, SelectedLooks)
{
    // On a darker ground, so the light selected shape and its rounded corners show.
    auto holder = platform::View::create({ 0, 0, 320, 65 });
    holder->setBackgroundColor(rider::RQColor::tavoGrey80());
    auto cell = RQTableViewCell::create(platform::TableViewCellStyle::Value1, "cell");
    cell->setFrame({ 10, 10, 300, 45 });
    cell->textLabel()->setText("Payment");
    cell->detailTextLabel()->setText("Visa 4242");
    cell->setCornersToRound(RQRectCorner::AllCorners);
    // An inset as wide as the cell leaves no length for the separator, which keeps it out of the
    // picture.
    cell->setSeparatorInset({ 0, 300, 0, 0 });
    holder->addSubview(cell);
    window().addSubview(holder);
    cell->setSelected(true);
    window().layoutIfNeeded();
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*holder), snapshotFolder(), "table_cell_selected.png");
}

} // namespace
