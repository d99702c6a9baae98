/*
 * Builds one button for each button item and places them in a row, with the flexible spaces taking
 * the width left over. setItems throws the old buttons away and asks for layout; layoutSubviews
 * then walks the items and the buttons side by side, so m_buttons has to keep the order of the
 * button items. A tap reaches its action through the item's index in m_items.
 */
#include "platform/ui/Toolbar.h"

#include "platform/graphics/Context.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace platform {

std::shared_ptr<Toolbar> Toolbar::create(const Rect& frame)
{
    return std::make_shared<Toolbar>(frame);
}

Toolbar::Toolbar(const Rect& frame)
    : View(frame)
{
    setBackgroundColor(Color::fromHex(0xF7F7F7));
}

Toolbar::~Toolbar() = default;

void Toolbar::setItems(std::vector<BarButtonItem> items)
{
    for (const auto& button : m_buttons)
        button->removeFromSuperview();
    m_buttons.clear();
    m_items = std::move(items);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const auto& item = m_items[i];
        if (item.kind != BarButtonItem::Kind::Button)
            continue;
        auto button = Button::create();
        button->setTitle(item.title);
        button->setTitleColor(Color::fromHex(0x1A73E8));
        button->setTitleColor(Color::fromHex(0x1A73E8).withAlpha(0.4), ControlState::Highlighted);
        button->titleLabel()->setFont(
            Font::system(17, item.style == BarButtonItemStyle::Done ? FontWeight::Semibold : FontWeight::Regular));
        button->setAccessibilityLabel(item.title);
        // The index is looked up again at the time of the tap, so the bounds check covers a list
        // that has become shorter since.
        button->addTarget(this, [i](Toolbar& self) {
            auto protector = self.sharedAs<Toolbar>(); // The action may take the bar away.
            if (i < self.m_items.size() && self.m_items[i].action) {
                // Copied out because the action may call setItems, which would destroy the
                // function while it runs.
                auto action = self.m_items[i].action;
                action();
            }
        }, ControlEvent::TouchUpInside);
        addSubview(button);
        m_buttons.push_back(button);
    }
    setNeedsLayout();
}

void Toolbar::layoutSubviews()
{
    View::layoutSubviews();
    const Rect area = bounds();
    // Buttons take their titles' widths; the flexible spaces share the rest evenly.
    std::vector<double> widths;
    double used = 0;
    int spaces = 0;
    std::size_t next = 0;
    for (const auto& item : m_items) {
        if (item.kind == BarButtonItem::Kind::FlexibleSpace) {
            ++spaces;
            widths.push_back(0);
            continue;
        }
        const double width = m_buttons[next++]->sizeThatFits(area.size).width + 16;
        widths.push_back(width);
        used += width;
    }
    // With a width of 375, margins of 16 and buttons using 143, 200 is left and two spaces get 100
    // each. When the buttons need more than there is, the spaces shrink to 0.
    const double room = std::max(0.0, area.width() - 2 * kMargin - used);
    double x = kMargin;
    next = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].kind == BarButtonItem::Kind::FlexibleSpace) {
            x += spaces > 0 ? room / spaces : 0;
            continue;
        }
        m_buttons[next++]->setFrame({ x, 0, widths[i], area.height() });
        x += widths[i];
    }
}

void Toolbar::draw(Context& context, const Rect& dirty)
{
    View::draw(context, dirty);
    context.fillRect({ 0, 0, bounds().width(), 0.5 }, Color::fromHex(0xC8C7CC));
}

} // namespace platform
