/*
 * Draws the titles as a centred column of equal lines and maps a touch back to a title's index.
 * draw() and indexAt() both place lines with firstLineTop(), so a change of layout belongs there.
 * Touches that begin or move pass through follow() to the table, which does the scrolling; lifting
 * does nothing. The table is held weakly and may be gone by then.
 */
#include "platform/ui/TableViewSectionIndexView.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The line height of a title.
constexpr double kLineHeight = 14;

const Color kTitleColor = Color::rgb(0, 0.48, 1);

// For a height of 400 and 10 titles this gives (400 - 140) / 2 = 130. When the titles need more
// than the height it is negative, and the column overflows equally at both ends.
double firstLineTop(double height, std::size_t lines)
{
    return (height - kLineHeight * double(lines)) / 2;
}

} // namespace

TableViewSectionIndexView::TableViewSectionIndexView(std::weak_ptr<TableView> table)
    : m_table(std::move(table))
{
}

void TableViewSectionIndexView::setTitles(std::vector<std::string> titles)
{
    if (m_titles == titles)
        return;
    m_titles = std::move(titles);
    setNeedsDisplay();
}

std::optional<int> TableViewSectionIndexView::indexAt(Point p) const
{
    // Must come before the clamp, whose upper bound would be -1 for an empty list.
    if (m_titles.empty())
        return std::nullopt;
    // Continuing that example, y 160 gives 30 / 14, so index 2. A touch above or below the column
    // counts as the first or last title.
    int index = int(std::floor((p.y - firstLineTop(bounds().height(), m_titles.size())) / kLineHeight));
    return std::clamp(index, 0, int(m_titles.size()) - 1);
}

void TableViewSectionIndexView::draw(Context& context, const Rect& rect)
{
    double top = firstLineTop(rect.height(), m_titles.size());
    TextAttributes attributes;
    attributes.font = Font::system(11, FontWeight::Semibold);
    attributes.color = kTitleColor;
    ParagraphStyle paragraph;
    paragraph.alignment = TextAlignment::Center;
    for (std::size_t i = 0; i < m_titles.size(); ++i)
        context.drawText(m_titles[i], { 0, top + kLineHeight * double(i), rect.width(), kLineHeight },
            attributes, paragraph);
}

void TableViewSectionIndexView::touchesBegan(const TouchSet& touches, const Event&)
{
    follow(touches);
}

void TableViewSectionIndexView::touchesMoved(const TouchSet& touches, const Event&)
{
    follow(touches);
}

void TableViewSectionIndexView::follow(const TouchSet& touches)
{
    // front() needs at least one touch; with several fingers, only the first in the set is
    // followed.
    if (touches.empty())
        return;
    auto index = indexAt(touches.front()->locationInView(this));
    if (auto table = m_table.lock(); table && index)
        table->scrollToSectionIndexTitle(*index);
}

} // namespace platform
