#pragma once

// The text of a text input and its selection, shared by the text field and the text view: plain
// or attributed text, a selection that always lies on whole characters, and the arithmetic of a
// user's edits (the range an edit may touch, the character a backspace removes, the caret after
// an edit). The input asks its delegate before it applies an edit and redraws after. Positions
// count UTF-16 code units (see KeyInput.h). Main thread only.
//
//   auto range = m_storage.clampedRange(requested);
//   if (delegateAgrees(range, replacement))
//       m_storage.replace(range, replacement, typingAttributes());

#include "platform/graphics/AttributedString.h"
#include "platform/ui/KeyInput.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class TextStorage final {
public:
    // The attributed text's characters when there is one, else the plain text.
    std::string text() const;
    const std::optional<AttributedString>& attributedText() const { return m_attributedText; }
    // Each replaces the text and puts the caret at its end; the plain one drops the attributes.
    void setText(std::string);
    void setAttributedText(std::optional<AttributedString>);

    TextRange selection() const { return m_selection; }
    // Clamps the range to the text and widens it to whole characters; false when that is the
    // selection already.
    bool select(TextRange);
    // The caret at the end of the text.
    void moveCaretToEnd();

    // `range` cut to the text, as an edit of it applies.
    TextRange clampedRange(TextRange) const;
    // What a backspace removes: the selection, or else the character before the caret; none at
    // the start of the text.
    std::optional<TextRange> backspaceRange() const;
    // Replaces `range` of the current text; the caret goes after the replacement. Attributed
    // text goes on in the attributes it starts with (`typing` when it has none).
    void replace(TextRange, std::string_view replacement, const TextAttributes& typing);
    // Empties the text; attributed text keeps its attributes for what is typed next.
    void clear(const TextAttributes& typing) { assign({}, 0, typing); }

private:
    void assign(std::string text, std::size_t caret, const TextAttributes& typing);

    std::string m_text;
    std::optional<AttributedString> m_attributedText;
    TextRange m_selection;
};

} // namespace platform
