#pragma once

// A short explanation over everything: the key window dimmed, and a white card in its middle with
// a title in capitals and a message below it. It fades and grows in, moves VoiceOver to its
// title, and goes away at a tap anywhere, on the card as on the dimmed backdrop. Main thread only.
//
//   rider::RQInfoView::infoViewWithTitle("Surge pricing", "Fares are higher for now.")->show();

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {
class GestureRecognizer;
class Label;
class TapGestureRecognizer;
} // namespace platform

namespace rider {

class RQInfoView : public platform::View {
public:
    static constexpr double kCardSideMargin = 18;
    static constexpr double kCardPadding = 16;

    // Sized to the key window's bounds (empty when there is none).
    static std::shared_ptr<RQInfoView> infoViewWithTitle(const std::string& title, const std::string& message);
    // Through infoViewWithTitle(): the tap needs the view to be shared first.
    struct Passkey {
        explicit Passkey() = default;
    };
    explicit RQInfoView(Passkey);
    ~RQInfoView() override;

    // Onto the key window, fading in while the card grows to its size.
    void show();
    // Fades out, then leaves its window.
    void hide();

    const std::string& title() const { return m_title; }
    // Shown in capitals.
    void setTitle(const std::string&);
    const std::string& message() const { return m_message; }
    void setMessage(const std::string&);

    const std::shared_ptr<platform::View>& containerView() const { return m_containerView; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::Label>& messageLabel() const { return m_messageLabel; }

    void layoutSubviews() override;
    void didMoveToSuperview() override;

private:
    void buildParts(const std::string& title, const std::string& message);
    void backgroundTapped(platform::GestureRecognizer&);

    std::string m_title;
    std::string m_message;
    std::shared_ptr<platform::View> m_containerView;
    std::shared_ptr<platform::Label> m_titleLabel;
    std::shared_ptr<platform::Label> m_messageLabel;
    std::shared_ptr<platform::TapGestureRecognizer> m_tapRecognizer;
};

} // namespace rider
