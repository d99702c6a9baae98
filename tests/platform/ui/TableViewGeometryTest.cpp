/*
 * Checks the arithmetic that lays out a table, with no view or window involved. The tests share
 * one small layout, built by place, and then ask it for rectangles, rows under a point or in a
 * rectangle, floating header and footer positions, and scroll offsets. Widths are passed in with
 * the queries, since the geometry is given only heights.
 */
#include "platform/ui/TableViewGeometry.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using platform::IndexPath;
using platform::Rect;
using platform::TableViewGeometry;
using platform::TableViewScrollPosition;

// Two sections under a 50-point table header: a 20-point header, rows of 40 and 0 and 40 points
// and a 10-point footer; then a section of one 30-point row.
TableViewGeometry twoSections()
{
    TableViewGeometry geometry;
    TableViewGeometry::Section first;
    first.headerHeight = 20;
    first.rowHeights = { 40, 0, 40 };
    first.footerHeight = 10;
    TableViewGeometry::Section second;
    second.rowHeights = { 30 };
    // The result is the total height: 50 for the table header, 20 + 40 + 0 + 40 + 10 = 110 for the
    // first section and 30 for the second.
    EXPECT_EQ(geometry.place(50, { first, second }), 190);
    return geometry;
}

TEST(TableViewGeometryTest, PlacesSectionsOneUnderAnother)
{
    auto geometry = twoSections();
    EXPECT_EQ(geometry.rectForHeader(0, 320), Rect(0, 50, 320, 20));
    EXPECT_EQ(geometry.rectForRow(IndexPath::forRow(2, 0), 320), Rect(0, 110, 320, 40));
    EXPECT_EQ(geometry.rectForFooter(0, 320), Rect(0, 150, 320, 10));
    EXPECT_EQ(geometry.rectForSection(1, 320), Rect(0, 160, 320, 30));
    EXPECT_EQ(geometry.rowCounts(), (std::vector<int> { 3, 1 }));
    EXPECT_THROW(geometry.section(2), std::out_of_range);
    EXPECT_THROW(geometry.checkIndexPath(IndexPath::forRow(3, 0), "test"), std::out_of_range);
}

TEST(TableViewGeometryTest, FindsRowsByPointAndByRect)
{
    auto geometry = twoSections();
    EXPECT_EQ(geometry.indexPathForRowAtPoint({ 10, 75 }, 320), IndexPath::forRow(0, 0));
    EXPECT_EQ(geometry.indexPathForRowAtPoint({ 10, 60 }, 320), std::nullopt) << "on the header";
    EXPECT_EQ(geometry.indexPathForRowAtPoint({ 330, 75 }, 320), std::nullopt) << "beside the table";
    EXPECT_EQ(geometry.indexPathForRowAtPoint({ 10, 170 }, 320), IndexPath::forRow(0, 1));
    // The rectangle spans y 100 to 170. It cuts row 0 (70 to 110), covers row 2 (110 to 150) and
    // reaches into the next section's row, which starts at 160.
    EXPECT_EQ(geometry.indexPathsForRowsInRect({ 0, 100, 320, 70 }),
        (std::vector<IndexPath> {
            IndexPath::forRow(0, 0), IndexPath::forRow(2, 0), IndexPath::forRow(0, 1) }))
        << "the empty row is left out";
}

TEST(TableViewGeometryTest, FloatingHeadersAndFootersStayInTheirSection)
{
    auto geometry = twoSections();
    EXPECT_EQ(geometry.floatingHeaderRect(0, 320, 100).y(), 100);
    // The header must end where the footer starts, at 150, so its 20 points begin at 130 at the
    // latest.
    EXPECT_EQ(geometry.floatingHeaderRect(0, 320, 140).y(), 130) << "pushed up by the section's end";
    EXPECT_EQ(geometry.floatingHeaderRect(0, 320, 0).y(), 50);
    // The last argument is the visible bottom edge: 120 less the footer's 10 points gives 110.
    // With 60 the result would be 50, so it is held at 70, where the rows begin.
    EXPECT_EQ(geometry.floatingFooterRect(0, 320, 120).y(), 110);
    EXPECT_EQ(geometry.floatingFooterRect(0, 320, 60).y(), 70) << "not above the rows";
    EXPECT_EQ(geometry.floatingHeaderRect(1, 320, 170), geometry.rectForHeader(1, 320)) << "no header";
}

TEST(TableViewGeometryTest, TheOffsetShowingARowDependsOnThePosition)
{
    auto geometry = twoSections();
    const Rect bounds { 0, 0, 320, 100 };
    struct Case {
        TableViewScrollPosition position;
        bool floating;
        double expected;
    };
    // The row spans 110 to 150 in a 100-point window. A floating header takes 20 points off the
    // Top offset, Middle gives 130 - 50, and Bottom gives 150 - 100. Top yields 110 although the
    // 190-point content ends at offset 90, so limiting the offset is left to the caller.
    const Case cases[] = {
        { TableViewScrollPosition::Top, false, 110 },
        { TableViewScrollPosition::Top, true, 90 },
        { TableViewScrollPosition::Middle, false, 80 },
        { TableViewScrollPosition::Bottom, false, 50 },
        { TableViewScrollPosition::None, false, 50 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.position) << (c.floating ? " floating" : ""));
        EXPECT_EQ(geometry.offsetShowingRow(IndexPath::forRow(2, 0), c.position, bounds, {}, c.floating),
            c.expected);
    }
    const Rect scrolled { 0, 60, 320, 100 };
    EXPECT_EQ(geometry.offsetShowingRow(
                  IndexPath::forRow(0, 0), TableViewScrollPosition::None, scrolled, {}, false),
        60)
        << "already in view: stays";
}

} // namespace
