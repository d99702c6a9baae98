#pragma once

// The bar across the top of a navigation controller's view: the title of the controller on top
// and, below the root, a back button that pops it. The application's own screens draw their own
// title bars and keep this one hidden. Main thread only.

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {

class Button;
class Label;

class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;

    static std::shared_ptr<NavigationBar> create(const Rect& frame = {});
    NavigationBar();
    explicit NavigationBar(const Rect& frame);
    ~NavigationBar() override;

    std::string title() const;
    void setTitle(std::string);
    // Titled "Back"; the navigation controller hides it at the root and sets its action.
    std::shared_ptr<Button> backButton();
    std::shared_ptr<Label> titleLabel();

    // View
    void layoutSubviews() override;

private:
    void build();

    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<Button> m_backButton;
};

} // namespace platform
