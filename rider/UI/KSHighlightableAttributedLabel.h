#pragma once

// A label of attributed text that shows a second attributed text while highlighted (for instance
// while its table cell is selected). Without one given, it makes its own: the same text in white,
// remade for every new text. A highlighted text given from outside stays when the normal text
// changes. KSHighlightableAttributedCell is a table cell whose two labels are such labels.
// Main thread only.
//
//   auto name = std::make_shared<rider::KSHighlightableAttributedLabel>(frame);
//   name->setAttributedText(boldMatch);   // white while highlighted

#include "platform/graphics/AttributedString.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>

namespace rider {

class KSHighlightableAttributedLabel : public platform::Label {
public:
    KSHighlightableAttributedLabel();
    explicit KSHighlightableAttributedLabel(const platform::Rect& frame);

    const std::optional<platform::AttributedString>& highlightedAttributedText() const
    {
        return m_highlightedAttributedText;
    }
    void setHighlightedAttributedText(std::optional<platform::AttributedString>);
    // Whether the label makes a white highlighted text when none is given (on by default);
    // turning it off drops one it made.
    bool shouldApplyDefaultHighlightedStyle() const { return m_shouldApplyDefaultHighlightedStyle; }
    void setShouldApplyDefaultHighlightedStyle(bool);
    // The normal text, kept while the highlighted one shows.
    const std::optional<platform::AttributedString>& attributedTextCopy() const
    {
        return m_attributedTextCopy;
    }
    bool shouldChangeCopyInstance() const { return m_shouldChangeCopyInstance; }
    void setShouldChangeCopyInstance(bool change) { m_shouldChangeCopyInstance = change; }
    bool highlightedTextWasCreatedAutomatically() const { return m_highlightedTextWasCreatedAutomatically; }
    void setHighlightedTextWasCreatedAutomatically(bool automatic)
    {
        m_highlightedTextWasCreatedAutomatically = automatic;
    }

    // Label
    void setAttributedText(std::optional<platform::AttributedString>) override;
    void setHighlighted(bool) override;

private:
    void createInitialPropertyValues();

    std::optional<platform::AttributedString> m_highlightedAttributedText;
    bool m_shouldApplyDefaultHighlightedStyle { true };
    std::optional<platform::AttributedString> m_attributedTextCopy;
    bool m_shouldChangeCopyInstance { true };
    bool m_highlightedTextWasCreatedAutomatically { false };
};

class KSHighlightableAttributedCell : public platform::TableViewCell {
public:
    static std::shared_ptr<KSHighlightableAttributedCell> create(
        platform::TableViewCellStyle = platform::TableViewCellStyle::Default,
        std::string reuseIdentifier = {});
    KSHighlightableAttributedCell(platform::TableViewCellStyle, std::string reuseIdentifier);

    // The cell's own labels, laid out and highlighted by it; the detail label is null in the
    // styles without one.
    std::shared_ptr<KSHighlightableAttributedLabel> textLabel() const;
    std::shared_ptr<KSHighlightableAttributedLabel> detailTextLabel() const;
};

} // namespace rider
