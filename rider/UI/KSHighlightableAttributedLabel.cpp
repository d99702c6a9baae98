/*
 * Keeps two versions of a label's text and swaps them as the highlight changes. Setting the normal
 * text stores a copy and, where allowed, derives a white version from it; highlighting then feeds
 * one of the two through the same text setter. Two flags hold this together: one tells the setter
 * that a swap is under way, the other marks the highlighted text as the label's own, hence
 * replaceable. The cell puts such labels in place of its standard ones during construction.
 */
#include "rider/UI/KSHighlightableAttributedLabel.h"

#include "rider/UI/RQColor.h"

namespace rider {

KSHighlightableAttributedLabel::KSHighlightableAttributedLabel()
{
    createInitialPropertyValues();
}

KSHighlightableAttributedLabel::KSHighlightableAttributedLabel(const platform::Rect& frame)
    : Label(frame)
{
    createInitialPropertyValues();
}

void KSHighlightableAttributedLabel::createInitialPropertyValues()
{
    m_shouldChangeCopyInstance = true;
    m_shouldApplyDefaultHighlightedStyle = true;
    m_highlightedTextWasCreatedAutomatically = false;
}

void KSHighlightableAttributedLabel::setAttributedText(std::optional<platform::AttributedString> text)
{
    Label::setAttributedText(text);
    // During a swap the text only needs to reach the base label, so the bookkeeping below is
    // skipped.
    if (!m_shouldChangeCopyInstance)
        return;
    m_attributedTextCopy = text;
    // A highlighted text is made only if there is none or the present one was made here; one given
    // by a caller is left alone.
    if (m_shouldApplyDefaultHighlightedStyle
        && (!m_highlightedAttributedText || m_highlightedTextWasCreatedAutomatically)) {
        std::optional<platform::AttributedString> white;
        // With no normal text the highlighted one becomes empty too, so a white copy of the
        // previous text does not linger.
        if (text) {
            white = *text;
            white->updateAttributes(0, white->length(), [](auto& a) { a.color = RQColor::whiteColor(); });
        }
        setHighlightedAttributedText(std::move(white));
        // Must follow the call above, because the setter clears this mark when it stores a
        // different text. In the other order the white text would pass for a caller's and would
        // not be remade for the next text.
        m_highlightedTextWasCreatedAutomatically = true;
    }
}

void KSHighlightableAttributedLabel::setHighlightedAttributedText(
    std::optional<platform::AttributedString> text)
{
    // An equal text returns early and leaves the mark as it was, so handing the label its own
    // white text back does not turn it into a caller's.
    if (text == m_highlightedAttributedText)
        return;
    m_highlightedAttributedText = std::move(text);
    m_highlightedTextWasCreatedAutomatically = false;
}

void KSHighlightableAttributedLabel::setShouldApplyDefaultHighlightedStyle(bool apply)
{
    if (apply == m_shouldApplyDefaultHighlightedStyle)
        return;
    m_shouldApplyDefaultHighlightedStyle = apply;
    // Only a text made here is dropped. Turning the style back on makes nothing by itself; the
    // white version appears with the next normal text.
    if (!apply && m_highlightedTextWasCreatedAutomatically)
        setHighlightedAttributedText(std::nullopt);
}

void KSHighlightableAttributedLabel::setHighlighted(bool highlighted)
{
    Label::setHighlighted(highlighted);
    if (!attributedText() || !m_highlightedAttributedText)
        return;
    // Swapping its own text must neither replace the kept copy nor remake the highlighted text.
    m_shouldChangeCopyInstance = false;
    // For example, after "Ann" is set, highlighting shows the white "Ann" while the copy keeps the
    // original, and ending the highlight puts that copy back.
    setAttributedText(highlighted ? m_highlightedAttributedText : m_attributedTextCopy);
    m_shouldChangeCopyInstance = true;
}

std::shared_ptr<KSHighlightableAttributedCell> KSHighlightableAttributedCell::create(
    platform::TableViewCellStyle style, std::string reuseIdentifier)
{
    return std::make_shared<KSHighlightableAttributedCell>(style, std::move(reuseIdentifier));
}

namespace {

// A highlightable label that looks as `old` did.
std::shared_ptr<KSHighlightableAttributedLabel> highlightableLike(const platform::Label& old)
{
    auto label = std::make_shared<KSHighlightableAttributedLabel>();
    label->setTextColor(old.textColor());
    label->setHighlightedTextColor(old.highlightedTextColor());
    label->setFont(old.font());
    label->setTextAlignment(old.textAlignment());
    return label;
}

} // namespace

KSHighlightableAttributedCell::KSHighlightableAttributedCell(
    platform::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier))
{
    // Made at once, so that the cell lays out, highlights and hands out the same labels.
    replaceTextLabel(highlightableLike(*TableViewCell::textLabel()));
    // The base's accessor is named explicitly because this class's own would cast the label to a
    // type it does not have until it is replaced.
    if (auto detail = TableViewCell::detailTextLabel())
        replaceDetailTextLabel(highlightableLike(*detail));
}

std::shared_ptr<KSHighlightableAttributedLabel> KSHighlightableAttributedCell::textLabel() const
{
    // The cast is unchecked and relies on the constructor having replaced the base's label.
    return std::static_pointer_cast<KSHighlightableAttributedLabel>(TableViewCell::textLabel());
}

std::shared_ptr<KSHighlightableAttributedLabel> KSHighlightableAttributedCell::detailTextLabel() const
{
    return std::static_pointer_cast<KSHighlightableAttributedLabel>(TableViewCell::detailTextLabel());
}

} // namespace rider
