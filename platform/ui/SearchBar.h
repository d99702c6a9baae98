#pragma once

// A search field: a text field inside a bar, with a placeholder and a delegate told when editing
// begins, when the text changes and when the keyboard's search key is pressed.
//
//   auto bar = platform::SearchBar::create({ 0, 0, 320, 44 });
//   bar->setPlaceholder("Search");
//   bar->setDelegate(controller);

#include "platform/graphics/Color.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {

class SearchBar;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual void searchBarTextDidBeginEditing(SearchBar&) { }
    virtual void searchBarTextDidChange(SearchBar&, const std::string& /*text*/) { }
    virtual void searchBarSearchButtonClicked(SearchBar&) { }
};

enum class SearchBarStyle { Default, Prominent, Minimal };

class SearchBar : public View, public TextFieldDelegate {
public:
    static std::shared_ptr<SearchBar> create(const Rect& frame = {});
    explicit SearchBar(const Rect& frame);

    std::string text() const;
    // Sets the field's text without telling the delegate (as a program change, not typing).
    void setText(std::string);
    const std::string& placeholder() const;
    void setPlaceholder(std::string);
    const Color& tintColor() const { return m_tintColor; }
    void setTintColor(const Color&);
    SearchBarStyle searchBarStyle() const { return m_style; }
    void setSearchBarStyle(SearchBarStyle);

    std::weak_ptr<SearchBarDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<SearchBarDelegate> d) { m_delegate = std::move(d); }

    // The inner field, made on first use; it is the bar's only direct subview.
    const std::shared_ptr<TextField>& textField();

    // View
    void layoutSubviews() override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;

    // TextFieldDelegate
    void textFieldDidBeginEditing(TextField&) override;
    bool textFieldShouldReturn(TextField&) override;

private:
    void textChanged(Control&);
    void updateLook();

    std::shared_ptr<TextField> m_field;
    std::weak_ptr<SearchBarDelegate> m_delegate;
    Color m_tintColor { Color::fromHex(0x007AFF) };
    SearchBarStyle m_style { SearchBarStyle::Default };
    bool m_settingText { false };
};

} // namespace platform
