#pragma once

// The kit's blocking wait overlay: an optional dimmed backdrop and a dark square panel a little
// above the middle of the area, holding a spinner (style 0), a success icon (1) or a failure icon
// (2) over an upper-cased message. The panel grows with the message and stays centred across.
// It swallows every touch to the views beneath and tells its delegate of taps. Main thread only.
//
//   auto loading = rider::RQLoadingView::create(content->bounds(), 0, "Loading", true);
//   loading->setDelegate(self);
//   content->addSubview(loading);

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class ImageView;
class Label;
} // namespace platform

namespace rider {

class RQLoadingView;

class RQLoadingViewDelegate {
public:
    virtual ~RQLoadingViewDelegate() = default;
    virtual void loadingViewDidTap(RQLoadingView&) = 0;
};

class RQLoadingView : public platform::View {
public:
    enum : int { kStyleSpinner = 0, kStyleSuccess = 1, kStyleFailure = 2 };
    static constexpr double kPanelSide = 146;

    // Without text (nullopt) the panel keeps its first place and size: x 0, 146 by 146.
    static std::shared_ptr<RQLoadingView> create(
        const platform::Rect& frame, int style, std::optional<std::string> text, bool showBackground);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQLoadingView(Passkey, const platform::Rect& frame);
    ~RQLoadingView() override;

    int style() const { return m_style; }
    // Replaces the spinner or icon; a style other than 0, 1 or 2 keeps the one shown.
    void setStyle(int);
    const std::optional<std::string>& text() const { return m_text; }
    // Shows the text upper-cased and sizes the panel to it; the same text again changes nothing.
    void setText(std::optional<std::string>);
    // Moves the panel down by `offset` points (up when negative).
    void setOffsetY(float offset);

    const std::function<void()>& dismissBlock() const { return m_dismissBlock; }
    void setDismissBlock(std::function<void()> block) { m_dismissBlock = std::move(block); }
    std::shared_ptr<RQLoadingViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQLoadingViewDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::shared_ptr<platform::ImageView>& panelView() const { return m_panelView; }
    const std::shared_ptr<platform::View>& solidView() const { return m_solidView; }
    const std::shared_ptr<platform::Label>& textLabel() const { return m_textLabel; }
    const std::shared_ptr<platform::View>& accessoryView() const { return m_accessoryView; }

private:
    void buildParts(int style, std::optional<std::string> text, bool showBackground);
    void didTap();

    int m_style { kStyleSpinner };
    std::optional<std::string> m_text;
    std::function<void()> m_dismissBlock;
    std::weak_ptr<RQLoadingViewDelegate> m_delegate;
    std::shared_ptr<platform::ImageView> m_panelView;
    std::shared_ptr<platform::View> m_solidView;
    std::shared_ptr<platform::Label> m_textLabel;
    std::shared_ptr<platform::View> m_accessoryView;
};

} // namespace rider
