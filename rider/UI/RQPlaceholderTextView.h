#pragma once

// A multi-line text view that shows a grey placeholder while it is empty, exactly where the first
// line of typed text would begin; the placeholder scrolls with the text. Main thread only.
//
//   auto note = rider::RQPlaceholderTextView::create({ 16, 120, 343, 88 });
//   note->setFont(rider::RQFont::book14());
//   note->setPlaceholder("Add a note for your driver");

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextView.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Label;
} // namespace platform

namespace rider {

class RQPlaceholderTextView : public platform::TextView {
public:
    static std::shared_ptr<RQPlaceholderTextView> create(const platform::Rect& frame = {});
    // Through create(): observing its own edits needs the view to be shared first.
    struct Passkey {
        explicit Passkey() = default;
    };
    RQPlaceholderTextView(Passkey, const platform::Rect& frame);
    ~RQPlaceholderTextView() override;

    // The placeholder's plain text; setting it styles it with the view's font and alignment, in
    // grey. Setting the same text again keeps the current styling.
    std::string placeholder() const;
    void setPlaceholder(const std::string&);
    const std::optional<platform::AttributedString>& attributedPlaceholder() const;
    void setAttributedPlaceholder(std::optional<platform::AttributedString>);

    // Where text starts inside the view's bounds: the content inset plus the text container's.
    platform::EdgeInsets effectiveTextInsets() const;

    const std::shared_ptr<platform::Label>& placeholderLabel() const { return m_placeholderLabel; }

    // TextView
    void setText(std::string) override;
    void insertText(std::string_view) override;
    void setAttributedText(std::optional<platform::AttributedString>) override;
    void setFont(const platform::Font&) override;
    void setTextAlignment(platform::TextAlignment) override;
    void setTextContainerInset(const platform::EdgeInsets&) override;
    void setContentInset(const platform::EdgeInsets&) override;
    void layoutSubviews() override;

private:
    void initPlaceholderTextView();
    void updatePlaceholderLabelVisibility();
    void updatePlaceholderLabelFrame();

    std::shared_ptr<platform::Label> m_placeholderLabel;
    platform::ObserverToken m_textChangeObserver;
};

} // namespace rider
