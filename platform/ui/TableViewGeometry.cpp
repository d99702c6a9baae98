/*
 * Stacks headers, rows and footers into running y positions and answers rect and point queries
 * from them. The table passes measured heights to place(), which fills in the tops and bottoms
 * that these queries read, so changed heights need another place(). Spans are half open: a point
 * on a shared edge belongs to what lies below it. Row lookups binary search rowTops, which is in
 * ascending order as long as no height is negative.
 */
#include "platform/ui/TableViewGeometry.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace platform {

// From top 0, a section with header 20, rows of 44 and 44 and footer 10 gets rowTops 20 and 64 and
// bottom 118, which is where the next section starts. With no sections the result is `top` itself.
double TableViewGeometry::place(double top, std::vector<Section> sections)
{
    m_sections = std::move(sections);
    double y = top;
    for (auto& section : m_sections) {
        section.top = y;
        y += section.headerHeight;
        // The sections may come in with tops from an earlier placement; those must go or the row
        // indexes would no longer match rowHeights.
        section.rowTops.clear();
        section.rowTops.reserve(section.rowHeights.size());
        for (double height : section.rowHeights) {
            section.rowTops.push_back(y);
            y += height;
        }
        y += section.footerHeight;
        section.bottom = y;
    }
    return y;
}

const TableViewGeometry::Section& TableViewGeometry::section(int s) const
{
    if (s < 0 || s >= numberOfSections()) {
        std::ostringstream m;
        m << "TableView: section " << s << " is beyond the " << m_sections.size() << " sections";
        throw std::out_of_range(m.str());
    }
    return m_sections[std::size_t(s)];
}

void TableViewGeometry::checkIndexPath(const IndexPath& path, const char* caller) const
{
    // A bad section throws from section() itself, with a message that does not name `caller`; only
    // a bad row gets that far.
    const Section& s = section(path.section);
    if (path.item < 0 || path.item >= int(s.rowHeights.size())) {
        std::ostringstream m;
        m << caller << ": row " << path.item << " is beyond the " << s.rowHeights.size()
          << " rows of section " << path.section;
        throw std::out_of_range(m.str());
    }
}

std::vector<int> TableViewGeometry::rowCounts() const
{
    std::vector<int> counts;
    for (auto& s : m_sections)
        counts.push_back(int(s.rowHeights.size()));
    return counts;
}

Rect TableViewGeometry::rectForSection(int s, double width) const
{
    const Section& sec = section(s);
    return { 0, sec.top, width, sec.bottom - sec.top };
}

Rect TableViewGeometry::rectForHeader(int s, double width) const
{
    const Section& sec = section(s);
    return { 0, sec.top, width, sec.headerHeight };
}

Rect TableViewGeometry::rectForFooter(int s, double width) const
{
    const Section& sec = section(s);
    // The footer's top is not stored, so it is measured back from the section's bottom.
    return { 0, sec.bottom - sec.footerHeight, width, sec.footerHeight };
}

Rect TableViewGeometry::rectForRow(const IndexPath& path, double width) const
{
    checkIndexPath(path, "TableView::rectForRow");
    const Section& sec = m_sections[std::size_t(path.section)];
    return { 0, sec.rowTops[std::size_t(path.item)], width, sec.rowHeights[std::size_t(path.item)] };
}

// With a section from 100 to 400, header 30 and footer 20, `lowest` is 350. A pinnedTop of 50
// leaves the header at its own place, 100; 200 puts it at 200; 390 holds it at 350, so the end of
// the section pushes it away.
Rect TableViewGeometry::floatingHeaderRect(int s, double width, double pinnedTop) const
{
    Rect rect = rectForHeader(s, width);
    if (rect.height() <= 0)
        return rect;
    const Section& sec = m_sections[std::size_t(s)];
    double lowest = sec.bottom - sec.footerHeight - rect.height();
    rect.origin.y = std::max(rect.y(), std::min(pinnedTop, lowest));
    return rect;
}

// The mirror of the header's case. With the same section the footer's own place is 380 and
// `highest` is 130: a pinnedBottom of 300 puts it at 280, while 140 would give 120 and is held at
// 130, just under the header's own place.
Rect TableViewGeometry::floatingFooterRect(int s, double width, double pinnedBottom) const
{
    Rect rect = rectForFooter(s, width);
    if (rect.height() <= 0)
        return rect;
    const Section& sec = m_sections[std::size_t(s)];
    double highest = sec.top + sec.headerHeight;
    rect.origin.y = std::min(rect.y(), std::max(pinnedBottom - rect.height(), highest));
    return rect;
}

// An offset is a content y less inset.top, because the visible area starts that far below
// bounds.y(). Take a row at 1000, 44 high, a floating header of 28, bounds 600 high and only a top
// inset of 64, so `height` is 536: Top gives 908, Middle 690 and Bottom 444. The result is not
// limited to the range the table can scroll.
double TableViewGeometry::offsetShowingRow(const IndexPath& path, TableViewScrollPosition position,
    const Rect& bounds, const EdgeInsets& inset, bool headersFloat) const
{
    Rect row = rectForRow(path, bounds.width());
    double top = bounds.y() + inset.top;
    double height = bounds.height() - inset.vertical();
    double covered = headersFloat ? section(path.section).headerHeight : 0;
    switch (position) {
    case TableViewScrollPosition::Top:
        return row.y() - covered - inset.top;
    case TableViewScrollPosition::Middle:
        return row.midY() - inset.top - height / 2;
    case TableViewScrollPosition::Bottom:
        return row.maxY() - inset.top - height;
    case TableViewScrollPosition::None:
        // The upper edge is tested first, so a tall row that sticks out at both ends is aligned by
        // its top. A row already in full view falls through and keeps the present offset.
        if (row.y() - covered < top)
            return row.y() - covered - inset.top;
        if (row.maxY() > top + height)
            return row.maxY() - inset.top - height;
        break;
    }
    return bounds.y();
}

std::optional<IndexPath> TableViewGeometry::indexPathForRowAtPoint(Point point, double width) const
{
    if (point.x < 0 || point.x >= width)
        return std::nullopt;
    for (std::size_t s = 0; s < m_sections.size(); ++s) {
        const Section& sec = m_sections[s];
        if (point.y < sec.top || point.y >= sec.bottom)
            continue;
        // Finds the first row starting below the point; the row before it is the candidate. With
        // tops 20 and 64, y 64 picks row 1, while y 10 yields begin(), meaning the header. Among
        // rows sharing a top, the last is picked, which passes over those of no height.
        auto it = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), point.y);
        if (it == sec.rowTops.begin())
            return std::nullopt;
        auto row = std::size_t(it - sec.rowTops.begin()) - 1;
        if (point.y < sec.rowTops[row] + sec.rowHeights[row])
            return IndexPath::forRow(int(row), int(s));
        // Past the candidate's lower edge the point is on the footer.
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<IndexPath> TableViewGeometry::indexPathsForRowsInRect(const Rect& rect) const
{
    std::vector<IndexPath> paths;
    if (rect.isEmpty())
        return paths;
    for (std::size_t s = 0; s < m_sections.size(); ++s) {
        const Section& sec = m_sections[s];
        if (sec.bottom <= rect.minY() || sec.top >= rect.maxY())
            continue;
        auto first = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), rect.minY());
        // Starts one row early, as the row that begins at or above the rect's top may reach into
        // it; the loop's second test drops it if it does not.
        auto row = first == sec.rowTops.begin() ? 0 : std::size_t(first - sec.rowTops.begin()) - 1;
        for (; row < sec.rowTops.size() && sec.rowTops[row] < rect.maxY(); ++row) {
            if (sec.rowHeights[row] > 0 && sec.rowTops[row] + sec.rowHeights[row] > rect.minY())
                paths.push_back(IndexPath::forRow(int(row), int(s)));
        }
    }
    return paths;
}

} // namespace platform
