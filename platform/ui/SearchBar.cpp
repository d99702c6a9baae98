/*
 * Puts one text field inside a bar and turns its events into calls on the search delegate. The
 * field is made on first need by textField(), which also makes the bar its delegate and the target
 * of its edits; getters and layout cope with a missing field instead of making one. The delegate
 * is held weakly and locked for each call, so one that has gone is skipped.
 */
#include "platform/ui/SearchBar.h"

namespace platform {

namespace {
constexpr double kFieldInsetX = 8;
constexpr double kFieldHeight = 28;
} // namespace

std::shared_ptr<SearchBar> SearchBar::create(const Rect& frame)
{
    // The field is made here and not in the constructor, since textField() calls
    // shared_from_this(), which throws until a shared_ptr owns the bar.
    auto bar = std::make_shared<SearchBar>(frame);
    bar->textField();
    return bar;
}

SearchBar::SearchBar(const Rect& frame)
    : View(frame)
{
}

const std::shared_ptr<TextField>& SearchBar::textField()
{
    if (!m_field) {
        m_field = TextField::create();
        m_field->setBorderStyle(TextBorderStyle::RoundedRect);
        m_field->setClearButtonMode(TextFieldViewMode::WhileEditing);
        m_field->setReturnKeyType(ReturnKeyType::Search);
        m_field->setDelegate(std::static_pointer_cast<SearchBar>(shared_from_this()));
        m_field->addTarget(this, &SearchBar::textChanged, ControlEvent::EditingChanged);
        addSubview(m_field);
        updateLook();
        setNeedsLayout();
    }
    return m_field;
}

std::string SearchBar::text() const
{
    return m_field ? m_field->text() : std::string();
}

void SearchBar::setText(std::string text)
{
    // textChanged() returns early while this flag is up, so an EditingChanged event raised during
    // the call doesn't reach the delegate.
    m_settingText = true;
    textField()->setText(std::move(text));
    m_settingText = false;
}

const std::string& SearchBar::placeholder() const
{
    // Returned by reference, so the empty fallback has to outlive the call.
    static const std::string none;
    return m_field ? m_field->placeholder() : none;
}

void SearchBar::setPlaceholder(std::string placeholder)
{
    textField()->setPlaceholder(std::move(placeholder));
}

void SearchBar::setTintColor(const Color& color)
{
    m_tintColor = color;
    updateLook();
}

void SearchBar::setSearchBarStyle(SearchBarStyle style)
{
    m_style = style;
    updateLook();
}

void SearchBar::updateLook()
{
    // The minimal style has no bar behind the field; the others fill it with the bar's grey.
    if (m_style == SearchBarStyle::Minimal)
        layer()->setBackgroundColor(Color::clear());
    else
        layer()->setBackgroundColor(Color::fromHex(0xC9C9CE));
    if (m_field)
        m_field->setBackgroundColor(Color::fromHex(0xE9E9EB));
}

void SearchBar::layoutSubviews()
{
    View::layoutSubviews();
    if (!m_field)
        return;
    Rect b = bounds();
    // A 320 by 44 bar gives a 304 by 28 field at (8, 8). A bar lower than 28 gives the field its
    // whole height, and one narrower than 16 gives width 0, not a negative width.
    double height = std::min(kFieldHeight, b.size.height);
    m_field->setFrame({ kFieldInsetX, (b.size.height - height) / 2,
        std::max(0.0, b.size.width - 2 * kFieldInsetX), height });
}

bool SearchBar::becomeFirstResponder()
{
    return textField()->becomeFirstResponder();
}

bool SearchBar::resignFirstResponder()
{
    return m_field ? m_field->resignFirstResponder() : true;
}

bool SearchBar::isFirstResponder() const
{
    return m_field && m_field->isFirstResponder();
}

void SearchBar::textFieldDidBeginEditing(TextField&)
{
    if (auto d = m_delegate.lock())
        d->searchBarTextDidBeginEditing(*this);
}

bool SearchBar::textFieldShouldReturn(TextField&)
{
    if (auto d = m_delegate.lock())
        d->searchBarSearchButtonClicked(*this);
    return false;
}

void SearchBar::textChanged(Control&)
{
    if (m_settingText)
        return;
    if (auto d = m_delegate.lock())
        d->searchBarTextDidChange(*this, m_field->text());
}

} // namespace platform
