#pragma once

// A field of recipients: the chosen ones as tokens (bubbles of their title, in their tint) that
// flow left to right and wrap, followed by a text field where the rest is typed. The field grows
// downwards with its lines of tokens and tells its delegate when its frame changed. Backspace in
// an empty text removes the last token. Tokens stay when editing ends; while not editable neither
// text nor tokens change by the keyboard. Main thread only.
//
//   auto field = platform::TokenField::create({ 0, 64, 375, 40 });
//   field->setDelegate(weak_from_this());
//   field->addToken(platform::TokenField::Token::create("Ana Lopez", tint, entry));
//   field->text();   // what is typed after the tokens

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Button;
class TokenField;

class TokenFieldDelegate {
public:
    virtual ~TokenFieldDelegate() = default;
    virtual void tokenFieldTextDidChange(TokenField&) { }
    virtual void tokenFieldFrameDidChange(TokenField&) { }
    virtual void tokenFieldWillAddToken(TokenField&, const std::any& /*representedObject*/) { }
    virtual void tokenFieldDidAddToken(TokenField&, const std::any& /*representedObject*/) { }
    virtual void tokenFieldWillRemoveToken(TokenField&, const std::any& /*representedObject*/) { }
    virtual void tokenFieldDidRemoveToken(TokenField&, const std::any& /*representedObject*/) { }
    // The return key; the field itself never inserts a line.
    virtual void tokenFieldShouldReturn(TokenField&) { }
};

class TokenField final : public View, public TextFieldDelegate {
public:
    struct Token {
        std::string title;
        Color tintColor;
        std::any representedObject;
    };

    static constexpr double kLineHeight = 30;

    static std::shared_ptr<TokenField> create(const Rect& frame);
    explicit TokenField(const Rect& frame);
    ~TokenField() override;

    void setDelegate(std::weak_ptr<TokenFieldDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::vector<Token>& tokens() const { return m_tokens; }
    void addToken(Token);
    void removeTokenAtIndex(std::size_t);

    std::string text() const;
    void setText(std::string);
    // When false, typing and backspace change nothing.
    bool editable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    void setFont(const Font&);
    const std::shared_ptr<TextField>& textField() const { return m_textField; }
    // The views showing the tokens, in token order.
    const std::vector<std::shared_ptr<Button>>& tokenViews() const { return m_tokenViews; }

    // View
    void layoutSubviews() override;
    // TextFieldDelegate
    bool shouldChangeCharactersInRange(TextField&, TextRange, std::string_view replacement) override;
    bool textFieldShouldReturn(TextField&) override;

private:
    class InputField;
    std::shared_ptr<Button> makeTokenView(const Token&) const;
    void textChanged();
    void backspaceInEmptyText();
    // Places tokens and text; the field's height follows its lines.
    void relayout();

    std::vector<Token> m_tokens;
    std::vector<std::shared_ptr<Button>> m_tokenViews;
    std::shared_ptr<TextField> m_textField;
    Font m_font;
    bool m_editable { true };
    std::weak_ptr<TokenFieldDelegate> m_delegate;
};

} // namespace platform
