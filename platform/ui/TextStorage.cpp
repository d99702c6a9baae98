/*
 * Holds a text and its selection, and does the position arithmetic for changes to them. Most
 * changes of content go through assign(), which settles the attributes, stores the characters and
 * leaves a caret with no selected length. Positions come in as UTF-16 units while the strings are
 * UTF-8, so lengths and offsets are converted before they are compared or stored.
 */
#include "platform/ui/TextStorage.h"

#include <algorithm>

namespace platform {

std::string TextStorage::text() const
{
    return m_attributedText ? m_attributedText->string() : m_text;
}

void TextStorage::setText(std::string text)
{
    m_attributedText.reset();
    // Counted before the move on the next line, after which `text` can no longer be relied on.
    std::size_t caret = utf16Length(text);
    assign(std::move(text), caret, {});
}

void TextStorage::setAttributedText(std::optional<AttributedString> text)
{
    std::string plain = text ? text->string() : std::string();
    std::size_t caret = utf16Length(plain);
    m_attributedText = std::move(text);
    assign(std::move(plain), caret, {});
}

void TextStorage::assign(std::string text, std::size_t caret, const TextAttributes& typing)
{
    // setAttributedText() arrives here with equal characters, so its attributes survive; an edit
    // that changes the characters rebuilds the text in a single set of attributes.
    if (m_attributedText && m_attributedText->string() != text) {
        // Typing into attributed text continues in the attributes it starts with.
        auto attributes = m_attributedText->attributesAt(0).value_or(typing);
        m_attributedText = AttributedString(text, attributes);
    }
    m_text = std::move(text);
    m_selection = { std::min(caret, utf16Length(m_text)), 0 };
}

bool TextStorage::select(TextRange range)
{
    std::string current = text();
    std::size_t length = utf16Length(current);
    auto snap = [&](std::size_t position) {
        position = std::min(position, length);
        return utf16OffsetForUtf8(current, utf8OffsetForUtf16(current, position));
    };
    std::size_t start = snap(range.location);
    // An end before the start is raised to it, so the unsigned subtraction below cannot wrap.
    std::size_t end = snap(std::max(range.end(), start));
    TextRange selection { start, end - start };
    if (m_selection == selection)
        return false;
    m_selection = selection;
    return true;
}

void TextStorage::moveCaretToEnd()
{
    m_selection = { utf16Length(text()), 0 };
}

TextRange TextStorage::clampedRange(TextRange range) const
{
    std::size_t length = utf16Length(text());
    range.location = std::min(range.location, length);
    // The location is cut first, which keeps this subtraction from wrapping: in a text of 5 units,
    // { 3, 10 } becomes { 3, 2 } and { 9, 2 } becomes { 5, 0 }.
    range.length = std::min(range.length, length - range.location);
    return range;
}

std::optional<TextRange> TextStorage::backspaceRange() const
{
    if (m_selection.length > 0)
        return m_selection;
    std::size_t previous = utf16LengthOfCharacterBefore(text(), m_selection.location);
    if (previous == 0)
        return std::nullopt;
    return TextRange { m_selection.location - previous, previous };
}

void TextStorage::replace(TextRange range, std::string_view replacement, const TextAttributes& typing)
{
    // The range was agreed on before; the text may have changed since (a delegate may set it),
    // so the range applies to what is there now.
    std::string current = text();
    // Replacing { 1, 3 } with two units puts the caret at 1 + 2 = 3.
    std::size_t caret = std::min(range.location, utf16Length(current)) + utf16Length(replacement);
    assign(replacingUtf16Range(current, range, replacement), caret, typing);
}

} // namespace platform
