#pragma once

// The shared edit menu: a small dark bar of commands ("Copy", ...) that points at a rectangle of
// a view. A tapped command hides the bar and travels as a target-less action from the key
// window's first responder up the responder chain (Responder::sendActionToFirstResponder), so the
// view that showed the menu, as first responder, performs it. Main thread only.
//
//   auto& menu = platform::MenuController::shared();
//   menu.setMenuItems({ { "Copy code", "copyCode" } });
//   menu.setTargetRect(view->bounds(), view);
//   menu.setMenuVisible(true, true);

#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class View;

struct MenuItem {
    std::string title;
    std::string action;
};

class MenuController final : public Object {
public:
    // Every item's button carries this accessibility identifier followed by its index.
    static constexpr const char* kItemIdentifierPrefix = "menu.item.";

    // A shared instance: every test starts with a hidden menu without items.
    static MenuController& shared();
    ~MenuController() override;

    const std::vector<MenuItem>& menuItems() const { return m_items; }
    void setMenuItems(std::vector<MenuItem>);
    // The rectangle, in `view`'s coordinates, that the menu points at; held weakly.
    void setTargetRect(const Rect&, const std::shared_ptr<View>& view);
    bool isMenuVisible() const { return static_cast<bool>(m_bar); }
    // Shows the items over the target's window, above the rectangle (below it when there is no
    // room); hides the bar. Showing without items or without a target on a window shows nothing.
    void setMenuVisible(bool visible, bool animated);
    // Rebuilds a shown bar from the current items and target.
    void update();

private:
    void show();
    void hide();
    void perform(std::size_t index);

    std::vector<MenuItem> m_items;
    Rect m_targetRect;
    std::weak_ptr<View> m_targetView;
    std::shared_ptr<View> m_bar;
};

} // namespace platform
