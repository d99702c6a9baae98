#pragma once

// A bar of items laid out in a row: buttons with a title, and flexible spaces that share the room
// the buttons leave. A "done" item has a bold title. It is, among others, the bar a text input
// shows above its keyboard to end editing. Main thread only.
//
//   auto bar = platform::Toolbar::create({ 0, 0, 375, 44 });
//   bar->setItems({ platform::BarButtonItem::flexibleSpace(),
//       platform::BarButtonItem::button("Done", platform::BarButtonItemStyle::Done, [] { ... }) });

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Button;

enum class BarButtonItemStyle { Plain, Done };

struct BarButtonItem {
    enum class Kind { Button, FlexibleSpace };

    static BarButtonItem flexibleSpace() { return { Kind::FlexibleSpace, {}, BarButtonItemStyle::Plain, {} }; }
    static BarButtonItem button(std::string title, BarButtonItemStyle style, std::function<void()> action)
    {
        return { Kind::Button, std::move(title), style, std::move(action) };
    }

    Kind kind { Kind::Button };
    std::string title;
    BarButtonItemStyle style { BarButtonItemStyle::Plain };
    std::function<void()> action;
};

class Toolbar : public View {
public:
    static constexpr double kHeight = 44;
    static constexpr double kMargin = 16;

    static std::shared_ptr<Toolbar> create(const Rect& frame = {});
    explicit Toolbar(const Rect& frame);
    ~Toolbar() override;

    const std::vector<BarButtonItem>& items() const { return m_items; }
    void setItems(std::vector<BarButtonItem>);
    // The button of each button item, in order, for hosts and tests.
    const std::vector<std::shared_ptr<Button>>& buttons() const { return m_buttons; }

    // View
    void layoutSubviews() override;
    void draw(Context&, const Rect&) override;

private:
    std::vector<BarButtonItem> m_items;
    std::vector<std::shared_ptr<Button>> m_buttons;
};

} // namespace platform
