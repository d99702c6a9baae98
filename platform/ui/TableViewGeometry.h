#pragma once

// Where a table's sections lie in its content: each section's header, rows and footer one under
// another, and the questions a table asks of that (the rect of a row, the row at a point, the
// rows in a rect, where a floating header shows). Plain data: the table measures, this places.
// Main thread only.

#include "platform/graphics/Geometry.h"
#include "platform/ui/IndexPath.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Where scrolling puts a row in the visible area; none scrolls only as far as needed to show it.
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

class TableViewGeometry final {
public:
    struct Section {
        // Measured by the table.
        double headerHeight { 0 };
        std::vector<double> rowHeights;
        double footerHeight { 0 };
        std::optional<std::string> headerTitle;
        std::optional<std::string> footerTitle;
        // Placed by place().
        double top { 0 };
        std::vector<double> rowTops;
        double bottom { 0 };
    };

    // Lays the sections one under another from `top`; returns the bottom of the last.
    double place(double top, std::vector<Section>);

    int numberOfSections() const { return int(m_sections.size()); }
    // Throws std::out_of_range for a section that does not exist.
    const Section& section(int) const;
    // Throws std::out_of_range, naming `caller`, for a row that does not exist.
    void checkIndexPath(const IndexPath&, const char* caller) const;
    std::vector<int> rowCounts() const;

    // Rects `width` wide, in the content's space.
    Rect rectForSection(int, double width) const;
    Rect rectForHeader(int, double width) const;
    Rect rectForFooter(int, double width) const;
    Rect rectForRow(const IndexPath&, double width) const;
    // A plain table's header stays at `pinnedTop` while its section passes under it, and its
    // footer at `pinnedBottom`; neither leaves its section.
    Rect floatingHeaderRect(int, double width, double pinnedTop) const;
    Rect floatingFooterRect(int, double width, double pinnedBottom) const;

    // The content offset's y that puts the row at `position` in the visible area, given the
    // table's bounds and content inset; floating headers cover the top of a section.
    double offsetShowingRow(const IndexPath&, TableViewScrollPosition, const Rect& bounds,
        const EdgeInsets& inset, bool headersFloat) const;

    std::optional<IndexPath> indexPathForRowAtPoint(Point, double width) const;
    // The rows of some height that reach into `rect`, in order.
    std::vector<IndexPath> indexPathsForRowsInRect(const Rect&) const;

private:
    std::vector<Section> m_sections;
};

} // namespace platform
