#pragma once

// A scrolling, multi-line text input. Like a text field it edits as the window's first responder
// with the keyboard up, offering every edit to its delegate first; the return key types a line
// break (a delegate that wants "done" instead refuses the "\n" edit and acts). Its content grows
// with the text, wrapped at its width less the insets, and scrolls to keep the caret in view.
// User edits post kTextViewTextDidChangeNotification and tell the delegate; text set in code
// does neither. Positions count UTF-16 code units (see KeyInput.h). Main thread only.
//
//   auto comment = platform::TextView::create({ 16, 200, 343, 120 });
//   comment->setFont(platform::Font::system(15));
//   comment->setDelegate(self);      // a TextViewDelegate, held weakly
//   comment->becomeFirstResponder();

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextStorage.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class TextView;

inline constexpr const char* kTextViewTextDidBeginEditingNotification
    = "UITextViewTextDidBeginEditingNotification";
inline constexpr const char* kTextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
inline constexpr const char* kTextViewTextDidEndEditingNotification
    = "UITextViewTextDidEndEditingNotification";

// Every question has the answer a text view without a delegate gets. It also hears the scroll
// view's news.
class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) { }
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) { }
    // Each edit the user makes; false keeps the text as it is.
    virtual bool shouldChangeTextInRange(TextView&, TextRange, std::string_view /*replacement*/)
    {
        return true;
    }
    // After a user edit (not after text set in code).
    virtual void textViewDidChange(TextView&) { }
    virtual void textViewDidChangeSelection(TextView&) { }
};

class TextView : public ScrollView, public KeyInput {
public:
    // Between the text and the view's edges, like the platform's default.
    static constexpr EdgeInsets kDefaultTextContainerInset { 8, 5, 8, 5 };

    static std::shared_ptr<TextView> create(const Rect& frame = {});
    TextView();
    explicit TextView(const Rect& frame);
    ~TextView() override;

    std::string text() const;
    // Clears the attributed text; the caret goes to the end. The setters of the text and of how it
    // is laid out are open to subclasses that keep something in step with them (a placeholder).
    virtual void setText(std::string);
    const std::optional<AttributedString>& attributedText() const { return m_storage.attributedText(); }
    virtual void setAttributedText(std::optional<AttributedString>);
    const Font& font() const { return m_font; }
    virtual void setFont(const Font&);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color&);
    TextAlignment textAlignment() const { return m_alignment; }
    virtual void setTextAlignment(TextAlignment);
    const EdgeInsets& textContainerInset() const { return m_textContainerInset; }
    virtual void setTextContainerInset(const EdgeInsets&);
    // A text view that is not editable does not take the keyboard; one that is not selectable
    // does not even take a caret.
    bool isEditable() const { return m_editable; }
    void setEditable(bool);
    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool s) { m_selectable = s; }

    const TextInputTraits& traits() const { return m_traits; }
    KeyboardType keyboardType() const { return m_traits.keyboardType; }
    void setKeyboardType(KeyboardType t) { m_traits.keyboardType = t; }
    ReturnKeyType returnKeyType() const { return m_traits.returnKeyType; }
    void setReturnKeyType(ReturnKeyType t) { m_traits.returnKeyType = t; }
    TextAutocapitalizationType autocapitalizationType() const { return m_traits.autocapitalizationType; }
    void setAutocapitalizationType(TextAutocapitalizationType t) { m_traits.autocapitalizationType = t; }
    TextAutocorrectionType autocorrectionType() const { return m_traits.autocorrectionType; }
    void setAutocorrectionType(TextAutocorrectionType t) { m_traits.autocorrectionType = t; }

    // Also the scroll view's delegate.
    std::shared_ptr<TextViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TextViewDelegate>);

    // Shown by the keyboard while the view is first responder (see KeyInput); set them before
    // editing begins.
    void setInputView(std::shared_ptr<View> v) { m_inputView = std::move(v); }
    void setInputAccessoryView(std::shared_ptr<View> v) { m_inputAccessoryView = std::move(v); }

    bool isEditing() const { return m_editing; }
    // Where the caret stands before the UTF-16 unit at `position`, in the view's own coordinates.
    Rect caretRectAt(std::size_t position) const;
    // The selection in UTF-16 units; setting clamps it to the text and tells the delegate.
    TextRange selectedRange() const { return m_storage.selection(); }
    void setSelectedRange(TextRange);
    // A paste over the selection, through the delegate like typing.
    void paste(std::string_view);
    // Where the caret is, in the content's space.
    Rect caretRect() const;
    // Scrolls so that the start of the range shows.
    void scrollRangeToVisible(TextRange);

    // KeyInput
    bool hasText() const override;
    void insertText(std::string_view) override;
    void deleteBackward() override;
    TextInputTraits textInputTraits() const override { return m_traits; }
    std::shared_ptr<View> inputView() const override { return m_inputView; }
    std::shared_ptr<View> inputAccessoryView() const override { return m_inputAccessoryView; }

    // Responder
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;

    // View
    void layoutSubviews() override;
    Size sizeThatFits(Size) const override;
    void draw(Context&, const Rect&) override;
    std::string accessibilityValue() const override;

private:
    bool edit(TextRange, std::string_view replacement);
    // After the text changed, by the user or in code.
    void textDidChange();
    // The place between two characters nearest `point`: on the nearest line, then across it.
    std::size_t caretPositionNearest(Point) const;
    void updateContentSize();
    TextAttributes textAttributes() const;
    double textWidth() const;
    void selectionDidChange();

    TextStorage m_storage;
    Font m_font { Font::system(12) };
    Color m_textColor { Color::black() };
    TextAlignment m_alignment { TextAlignment::Natural };
    EdgeInsets m_textContainerInset { kDefaultTextContainerInset };
    bool m_editable { true };
    bool m_selectable { true };
    TextInputTraits m_traits;
    std::weak_ptr<TextViewDelegate> m_delegate;
    std::shared_ptr<View> m_inputView;
    std::shared_ptr<View> m_inputAccessoryView;
    bool m_editing { false };
};

} // namespace platform
