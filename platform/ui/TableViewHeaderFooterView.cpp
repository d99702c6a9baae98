/*
 * Shows a text label inside a content view, set near the bottom edge. Both views are made in the
 * constructor but joined to the view tree later by installSubviews(), which the accessors and
 * layoutSubviews() call first. The delay is needed because shared_from_this() works only once a
 * shared_ptr owns the object.
 */
#include "platform/ui/TableViewHeaderFooterView.h"

#include "platform/ui/Label.h"

#include <algorithm>

namespace platform {

namespace {

constexpr double kMargin = 15;
// Titles sit low in a header, near the rows they name.
constexpr double kBottomPadding = 6;

} // namespace

std::shared_ptr<TableViewHeaderFooterView> TableViewHeaderFooterView::create(std::string reuseIdentifier)
{
    return std::make_shared<TableViewHeaderFooterView>(std::move(reuseIdentifier));
}

TableViewHeaderFooterView::TableViewHeaderFooterView()
    : TableViewHeaderFooterView(std::string())
{
}

TableViewHeaderFooterView::TableViewHeaderFooterView(std::string reuseIdentifier)
    : View(Rect { 0, 0, 320, 28 })
    , m_reuseIdentifier(std::move(reuseIdentifier))
{
    m_contentView = View::create(bounds());
    m_textLabel = Label::create();
    m_textLabel->setFont(Font::system(13));
    m_textLabel->setTextColor(Color::white(0.43));
}

TableViewHeaderFooterView::~TableViewHeaderFooterView() = default;

void TableViewHeaderFooterView::installSubviews() const
{
    // During construction no owner exists yet, so this returns with m_installed still false and a
    // later call does the work.
    if (m_installed || weak_from_this().expired())
        return;
    // Set before the subviews are added, so that a call arriving from within addSubview() does not
    // install them twice.
    m_installed = true;
    auto self = std::const_pointer_cast<TableViewHeaderFooterView>(
        std::static_pointer_cast<const TableViewHeaderFooterView>(shared_from_this()));
    self->addSubview(m_contentView);
    m_contentView->addSubview(m_textLabel);
}

const std::shared_ptr<View>& TableViewHeaderFooterView::contentView() const
{
    installSubviews();
    return m_contentView;
}

const std::shared_ptr<Label>& TableViewHeaderFooterView::textLabel() const
{
    installSubviews();
    return m_textLabel;
}

void TableViewHeaderFooterView::layoutSubviews()
{
    installSubviews();
    View::layoutSubviews();
    Rect b = bounds();
    m_contentView->setFrame(b);
    double width = std::max(0.0, b.width() - 2 * kMargin);
    double height = std::min(b.height(), m_textLabel->sizeThatFits({ width, b.height() }).height);
    // In a view 28 high, text 16 high goes at y 6, leaving the padding of 6 below. Text 26 high
    // would start at -4 and is held at 0, giving up padding instead.
    m_textLabel->setFrame({ kMargin, std::max(0.0, b.height() - height - kBottomPadding), width, height });
}

} // namespace platform
