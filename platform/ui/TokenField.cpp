/*
 * Lays out tokens as rounded buttons in wrapping lines, followed by a text field for typing. Each
 * token has a view at the same index in a second vector, and adding or removing one changes both
 * before relayout() places everything. The inner field reports typing, return and a backspace in
 * empty text to the token field, which passes the news to its delegate or removes the last token.
 * The field sets its own height from the number of lines and tells the delegate when that changes.
 */
#include "platform/ui/TokenField.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

#include <algorithm>

namespace platform {

namespace {

constexpr double kTokenFieldInset = 8;
constexpr double kTokenFieldSpacing = 4;
constexpr double kTokenFieldTokenHeight = 24;
// With less room than this after the last token, the text part moves to a line of its own.
constexpr double kTokenFieldMinimumTextWidth = 80;

} // namespace

// The text part: a backspace with nothing left to delete takes the last token instead.
class TokenField::InputField final : public TextField {
public:
    InputField(std::weak_ptr<TokenField> owner)
        : TextField(Rect())
        , m_owner(std::move(owner))
    {
    }
    void deleteBackward() override
    {
        if (text().empty()) {
            if (auto owner = m_owner.lock())
                owner->backspaceInEmptyText();
            return;
        }
        TextField::deleteBackward();
    }

private:
    // Weak because the token field owns this field; a strong reference back would keep both alive
    // forever.
    std::weak_ptr<TokenField> m_owner;
};

// The way to make a usable field: the text part needs a weak reference to its owner, which exists
// only once a shared pointer holds it. The constructor alone leaves `m_textField` unset, and the
// other methods use it without checking.
std::shared_ptr<TokenField> TokenField::create(const Rect& frame)
{
    auto field = std::make_shared<TokenField>(frame);
    field->m_textField = std::make_shared<InputField>(field->weakAs<TokenField>());
    field->m_textField->setFont(field->m_font);
    field->m_textField->setAccessibilityIdentifier("tokenField.text");
    field->m_textField->setDelegate(field->weakAs<TokenField>());
    field->m_textField->addTarget(field.get(), &TokenField::textChanged, ControlEvent::EditingChanged);
    field->addSubview(field->m_textField);
    field->relayout();
    return field;
}

TokenField::TokenField(const Rect& frame)
    : View(frame)
{
}

TokenField::~TokenField() = default;

void TokenField::setFont(const Font& font)
{
    m_font = font;
    m_textField->setFont(font);
    for (auto& view : m_tokenViews)
        view->titleLabel()->setFont(font);
    // Token widths depend on the font, so the lines may break elsewhere.
    relayout();
}

std::string TokenField::text() const
{
    return m_textField->text();
}

void TokenField::setText(std::string text)
{
    m_textField->setText(std::move(text));
}

std::shared_ptr<Button> TokenField::makeTokenView(const Token& token) const
{
    auto view = Button::create();
    view->setTitle(token.title);
    view->setTitleColor(Color::white(1));
    view->titleLabel()->setFont(m_font);
    view->setBackgroundColor(token.tintColor);
    // Half the height, 24 / 2 = 12, makes the ends full half circles.
    view->layer()->setCornerRadius(kTokenFieldTokenHeight / 2);
    view->setContentEdgeInsets({ 0, 10, 0, 10 });
    view->setUserInteractionEnabled(false);
    return view;
}

void TokenField::addToken(Token token)
{
    auto protector = sharedAs<TokenField>(); // The delegate may drop the field.
    // Copied now because the token is moved into the vector before the second delegate call needs
    // it.
    const auto object = token.representedObject;
    if (auto delegate = m_delegate.lock())
        delegate->tokenFieldWillAddToken(*this, object);
    auto view = makeTokenView(token);
    insertSubviewBelow(view, *m_textField); // Read before the text, as they stand.
    m_tokenViews.push_back(std::move(view));
    m_tokens.push_back(std::move(token));
    relayout();
    if (auto delegate = m_delegate.lock())
        delegate->tokenFieldDidAddToken(*this, object);
}

void TokenField::removeTokenAtIndex(std::size_t index)
{
    if (index >= m_tokens.size())
        return;
    auto protector = sharedAs<TokenField>();
    // Copied because the token is erased before the delegate hears that it was removed.
    const auto object = m_tokens[index].representedObject;
    if (auto delegate = m_delegate.lock())
        delegate->tokenFieldWillRemoveToken(*this, object);
    m_tokenViews[index]->removeFromSuperview();
    m_tokenViews.erase(m_tokenViews.begin() + static_cast<std::ptrdiff_t>(index));
    m_tokens.erase(m_tokens.begin() + static_cast<std::ptrdiff_t>(index));
    relayout();
    if (auto delegate = m_delegate.lock())
        delegate->tokenFieldDidRemoveToken(*this, object);
}

void TokenField::backspaceInEmptyText()
{
    // The check for tokens also keeps `size() - 1` from wrapping around at zero.
    if (m_editable && !m_tokens.empty())
        removeTokenAtIndex(m_tokens.size() - 1);
}

bool TokenField::shouldChangeCharactersInRange(TextField&, TextRange, std::string_view)
{
    return m_editable;
}

bool TokenField::textFieldShouldReturn(TextField&)
{
    auto protector = sharedAs<TokenField>();
    if (auto delegate = m_delegate.lock())
        delegate->tokenFieldShouldReturn(*this);
    // The text field gets the same answer with or without a delegate.
    return false;
}

void TokenField::textChanged()
{
    auto protector = sharedAs<TokenField>();
    if (auto delegate = m_delegate.lock())
        delegate->tokenFieldTextDidChange(*this);
}

void TokenField::layoutSubviews()
{
    View::layoutSubviews();
    relayout();
}

// Fills lines from left to right. In a width of 200 the right limit is 192: two tokens 70 wide
// start at 8 and 82, leaving x at 156. The remaining 36 is under 80, so the text goes to a second
// line and the height is two line heights plus 8.
void TokenField::relayout()
{
    const double width = bounds().width();
    const double maxRight = width - kTokenFieldInset;
    double x = kTokenFieldInset;
    double line = 0;
    const double tokenTop = (kLineHeight - kTokenFieldTokenHeight) / 2;
    for (auto& view : m_tokenViews) {
        const auto fits = view->sizeThatFits({ maxRight - kTokenFieldInset, kTokenFieldTokenHeight });
        const double tokenWidth = std::min(fits.width, maxRight - kTokenFieldInset);
        // A token at the left edge stays there however wide it is, so no line is left empty.
        if (x > kTokenFieldInset && x + tokenWidth > maxRight) {
            x = kTokenFieldInset;
            ++line;
        }
        view->setFrame({ x, kTokenFieldInset / 2 + line * kLineHeight + tokenTop, tokenWidth, kTokenFieldTokenHeight });
        x += tokenWidth + kTokenFieldSpacing;
    }
    if (x > kTokenFieldInset && maxRight - x < kTokenFieldMinimumTextWidth) {
        x = kTokenFieldInset;
        ++line;
    }
    m_textField->setFrame({ x, kTokenFieldInset / 2 + line * kLineHeight, std::max(0.0, maxRight - x), kLineHeight });
    const double height = (line + 1) * kLineHeight + kTokenFieldInset;
    // Setting the frame can lead back here through layoutSubviews(); by then the height matches,
    // which ends the repetition and spares the delegate a second call.
    if (frame().height() != height) {
        auto changed = frame();
        changed.size.height = height;
        setFrame(changed);
        auto protector = sharedAs<TokenField>();
        if (auto delegate = m_delegate.lock())
            delegate->tokenFieldFrameDidChange(*this);
    }
}

} // namespace platform
