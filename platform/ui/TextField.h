#pragma once

// A one-line text input. A tap (or becomeFirstResponder()) starts editing: the field becomes the
// window's first responder and the keyboard comes up; typed text, deletions and pastes replace
// the selection, each edit first offered to the delegate; the return key asks the delegate and
// ends editing when an action waits for "did end on exit". Edits made by the user send
// EditingChanged and post kTextFieldTextDidChangeNotification; setting the text in code does
// neither. Positions and ranges count UTF-16 code units (see KeyInput.h). Main thread only.
//
//   auto phone = platform::TextField::create({ 16, 100, 343, 44 });
//   phone->setPlaceholder("Mobile number");
//   phone->setKeyboardType(platform::KeyboardType::PhonePad);
//   phone->setDelegate(self);      // held weakly
//   phone->becomeFirstResponder();

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Control.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/TextStorage.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Button;
class TextField;

inline constexpr const char* kTextFieldTextDidBeginEditingNotification
    = "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* kTextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr const char* kTextFieldTextDidEndEditingNotification
    = "UITextFieldTextDidEndEditingNotification";

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
// When the clear button or an overlay view shows.
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// Every question has the answer a field without a delegate gets.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) { }
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) { }
    // Each edit the user makes: typing (the selection replaced by the text), deleting (a range
    // replaced by nothing) or pasting. False keeps the text as it is.
    virtual bool shouldChangeCharactersInRange(TextField&, TextRange, std::string_view /*replacement*/)
    {
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

class TextField : public Control, public KeyInput {
public:
    static std::shared_ptr<TextField> create(const Rect& frame = {});
    TextField();
    explicit TextField(const Rect& frame);
    ~TextField() override;

    // The plain text (UTF-8), or the attributed text's characters when that is set.
    std::string text() const;
    // Clears the attributed text; the caret goes to the end.
    void setText(std::string);
    const std::optional<AttributedString>& attributedText() const { return m_storage.attributedText(); }
    void setAttributedText(std::optional<AttributedString>);
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string);
    // Drawn instead of the plain placeholder when set.
    const std::optional<AttributedString>& attributedPlaceholder() const { return m_attributedPlaceholder; }
    void setAttributedPlaceholder(std::optional<AttributedString>);
    const Font& font() const { return m_font; }
    void setFont(const Font&);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color&);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment);
    TextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(TextBorderStyle);
    TextFieldViewMode clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(TextFieldViewMode);
    bool clearsOnBeginEditing() const { return m_clearsOnBeginEditing; }
    void setClearsOnBeginEditing(bool c) { m_clearsOnBeginEditing = c; }
    // Views at the field's ends (an icon, a button), shown as their modes say.
    const std::shared_ptr<View>& leftView() const { return m_leftView; }
    void setLeftView(std::shared_ptr<View>);
    TextFieldViewMode leftViewMode() const { return m_leftViewMode; }
    void setLeftViewMode(TextFieldViewMode);
    const std::shared_ptr<View>& rightView() const { return m_rightView; }
    void setRightView(std::shared_ptr<View>);
    TextFieldViewMode rightViewMode() const { return m_rightViewMode; }
    void setRightViewMode(TextFieldViewMode);

    // Keyboard traits; secure entry draws the text as bullets.
    const TextInputTraits& traits() const { return m_traits; }
    KeyboardType keyboardType() const { return m_traits.keyboardType; }
    void setKeyboardType(KeyboardType t) { m_traits.keyboardType = t; }
    ReturnKeyType returnKeyType() const { return m_traits.returnKeyType; }
    void setReturnKeyType(ReturnKeyType t) { m_traits.returnKeyType = t; }
    TextAutocapitalizationType autocapitalizationType() const { return m_traits.autocapitalizationType; }
    void setAutocapitalizationType(TextAutocapitalizationType t) { m_traits.autocapitalizationType = t; }
    TextAutocorrectionType autocorrectionType() const { return m_traits.autocorrectionType; }
    void setAutocorrectionType(TextAutocorrectionType t) { m_traits.autocorrectionType = t; }
    bool isSecureTextEntry() const { return m_traits.secureTextEntry; }
    void setSecureTextEntry(bool);
    bool enablesReturnKeyAutomatically() const { return m_traits.enablesReturnKeyAutomatically; }
    void setEnablesReturnKeyAutomatically(bool e) { m_traits.enablesReturnKeyAutomatically = e; }

    std::weak_ptr<TextFieldDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { m_delegate = std::move(delegate); }

    // While it is the first responder.
    bool isEditing() const { return m_editing; }
    // The selection in UTF-16 units; an empty range is the caret. Setting clamps it to the text
    // and to whole characters.
    TextRange selectedTextRange() const { return m_storage.selection(); }
    void setSelectedTextRange(TextRange);
    std::size_t caretPosition() const { return m_storage.selection().location; }

    // A paste of `text` over the selection, through the delegate like typing.
    void paste(std::string_view text);
    // What the clear button does: asks the delegate, then empties the field as an edit.
    void clear();
    // The button drawn while the clear button mode says so (made on first use).
    std::shared_ptr<Button> clearButton();
    // The text as drawn: bullets for secure entry.
    std::string displayedText() const;

    // Geometry, overridable like the platform's.
    virtual Rect borderRectForBounds(const Rect&) const;
    virtual Rect textRectForBounds(const Rect&) const;
    virtual Rect placeholderRectForBounds(const Rect&) const;
    virtual Rect editingRectForBounds(const Rect&) const;
    virtual Rect clearButtonRectForBounds(const Rect&) const;
    virtual Rect leftViewRectForBounds(const Rect&) const;
    virtual Rect rightViewRectForBounds(const Rect&) const;
    // Draws the placeholder (when the field is empty); override to change how it looks.
    virtual void drawPlaceholderInRect(Context&, const Rect&);
    virtual void drawTextInRect(Context&, const Rect&);

    // KeyInput
    bool hasText() const override;
    void insertText(std::string_view) override;
    void deleteBackward() override;
    TextInputTraits textInputTraits() const override { return m_traits; }

    // Responder
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // Control
    void endTracking(const Touch*, const Event*) override;

    // View
    void layoutSubviews() override;
    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size) const override;
    void draw(Context&, const Rect&) override;
    std::string accessibilityLabel() const override;
    std::string accessibilityValue() const override;

protected:
    void stateDidChange() override;

private:
    // Replaces `range` with `replacement` when the delegate agrees; the caret goes after it.
    bool edit(TextRange range, std::string_view replacement);
    // After the text changed, by the user or in code.
    void textDidChange();
    void textDidChangeByUser();
    bool showsByMode(TextFieldViewMode) const;
    void updateOverlayViews();
    TextAttributes textAttributes() const;
    std::shared_ptr<TextFieldDelegate> lockedDelegate() const { return m_delegate.lock(); }

    TextStorage m_storage;
    std::string m_placeholder;
    std::optional<AttributedString> m_attributedPlaceholder;
    Font m_font { Font::system(17) };
    Color m_textColor { Color::black() };
    TextAlignment m_alignment { TextAlignment::Natural };
    TextBorderStyle m_borderStyle { TextBorderStyle::None };
    TextFieldViewMode m_clearButtonMode { TextFieldViewMode::Never };
    bool m_clearsOnBeginEditing { false };
    std::shared_ptr<View> m_leftView;
    TextFieldViewMode m_leftViewMode { TextFieldViewMode::Never };
    std::shared_ptr<View> m_rightView;
    TextFieldViewMode m_rightViewMode { TextFieldViewMode::Never };
    std::shared_ptr<Button> m_clearButton;
    TextInputTraits m_traits;
    std::weak_ptr<TextFieldDelegate> m_delegate;
    bool m_editing { false };
};

} // namespace platform
