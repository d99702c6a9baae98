/*
 * Rebuilds the menu's bar from nothing each time it is shown: show() takes down the old bar, sizes
 * a button for each item, lines them up and places the bar over the target's window. The bar
 * pointer doubles as the visibility flag, so hide() clears it and update() acts only while it is
 * set. A tap comes back through perform(), which finds the action in the item list by index.
 */
#include "platform/ui/MenuController.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

constexpr double kMenuHeight = 36;
constexpr double kMenuItemPadding = 14;
constexpr double kMenuGap = 6;

} // namespace

MenuController& MenuController::shared()
{
    return *SharedInstances::get<MenuController>();
}

MenuController::~MenuController()
{
    if (m_bar)
        m_bar->removeFromSuperview();
}

void MenuController::setMenuItems(std::vector<MenuItem> items)
{
    m_items = std::move(items);
}

void MenuController::setTargetRect(const Rect& rect, const std::shared_ptr<View>& view)
{
    m_targetRect = rect;
    m_targetView = view;
}

void MenuController::setMenuVisible(bool visible, bool)
{
    if (visible)
        show();
    else
        hide();
}

void MenuController::update()
{
    if (m_bar)
        show();
}

void MenuController::show()
{
    hide();
    auto target = m_targetView.lock();
    auto window = target ? target->window() : nullptr;
    if (!window || m_items.empty())
        return;
    auto bar = View::create();
    bar->setBackgroundColor(Color::rgb(0.13, 0.13, 0.14));
    bar->layer()->setCornerRadius(8);
    bar->setClipsToBounds(true);
    double x = 0;
    for (std::size_t index = 0; index < m_items.size(); ++index) {
        auto button = Button::create();
        button->setTitle(m_items[index].title);
        button->setTitleColor(Color::white());
        button->titleLabel()->setFont(Font::system(14));
        // A fitted width of 40 gives a button 40 + 2 * 14 = 68 wide, and the next one starts 68
        // further right.
        const double width = button->sizeThatFits({ 1000, kMenuHeight }).width + 2 * kMenuItemPadding;
        button->setFrame({ x, 0, width, kMenuHeight });
        button->setAccessibilityIdentifier(kItemIdentifierPrefix + std::to_string(index));
        button->addTarget(this, [index](MenuController& menu, Control&) { menu.perform(index); }, ControlEvent::TouchUpInside);
        bar->addSubview(button);
        x += width;
    }
    const Rect pointed = target->convertRect(m_targetRect, window.get());
    const Rect screen = window->bounds();
    double y = pointed.minY() - kMenuGap - kMenuHeight;
    // A rectangle at y 30 to 50 would put the bar at 30 - 6 - 36 = -12, so it goes below, at 56.
    if (y < screen.minY())
        y = pointed.maxY() + kMenuGap;
    // std::clamp needs its upper bound to be no less than its lower one. A 400 wide bar in a 320
    // wide window gives max(4, -84) = 4 and starts at the left margin.
    const double left = std::clamp(pointed.midX() - x / 2, screen.minX() + 4, std::max(screen.minX() + 4, screen.maxX() - 4 - x));
    bar->setFrame({ left, y, x, kMenuHeight });
    window->addSubview(bar);
    m_bar = std::move(bar);
}

void MenuController::hide()
{
    if (auto bar = std::exchange(m_bar, nullptr))
        bar->removeFromSuperview();
}

void MenuController::perform(std::size_t index)
{
    if (index >= m_items.size())
        return;
    // Copied, because the action's receiver may set new items and so destroy the string in the
    // list.
    const std::string action = m_items[index].action;
    hide();
    Responder::sendActionToFirstResponder(action);
}

} // namespace platform
