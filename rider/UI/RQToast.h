#pragma once

// A short message shown over everything for two seconds: a dark banner that slides down from the
// top edge of the key window (style 0), or a small white card centred over the dimmed window
// (style 1). Toasts wait in one queue for the whole program and show one at a time, in the order
// of their show() calls; a tap dismisses the one on screen early. Main thread only, except show().
//
//   rider::RQToast::toastWithMessage("Promotion applied", rider::RQToast::kTypePositive)->show();

#include "platform/foundation/Object.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
} // namespace platform

namespace rider {

class RQCancelableBlock;
class RQToast;

class RQToastView : public platform::View {
public:
    static constexpr double kBannerHeight = 64;
    static constexpr double kCardSide = 100;

    // Reads the toast's message, type and style now; later changes to the toast are not shown.
    static std::shared_ptr<RQToastView> create(const RQToast&);
    struct Passkey {
        explicit Passkey() = default;
    };
    explicit RQToastView(Passkey);

    unsigned style() const { return m_style; }
    void setStyle(unsigned style) { m_style = style; }

    // Banner: no width of its own, 64 high; card: 100 by 100; otherwise nothing.
    platform::Size intrinsicContentSize() const override;
    void layoutSubviews() override;

    const std::shared_ptr<platform::ImageView>& iconView() const { return m_iconView; }
    const std::shared_ptr<platform::Label>& messageLabel() const { return m_messageLabel; }

private:
    void buildParts(const RQToast&);

    unsigned m_style { 0 };
    std::shared_ptr<platform::ImageView> m_iconView;
    std::shared_ptr<platform::Label> m_messageLabel;
};

class RQToast final : public platform::Object {
public:
    enum : unsigned { kTypeNeutral = 0, kTypePositive = 1, kTypeNegative = 2 };
    enum : unsigned { kStyleBanner = 0, kStyleCard = 1 };

    static std::shared_ptr<RQToast> toastWithMessage(const std::string& message, unsigned type);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQToast(Passkey, std::string message);
    ~RQToast() override;

    const std::string& message() const { return m_message; }
    void setMessage(const std::string& message) { m_message = message; }
    // 0 neutral, 1 positive, 2 negative; any other value shows no icon.
    unsigned type() const { return m_type; }
    void setType(unsigned type) { m_type = type; }
    // 0 banner, 1 card; any other value shows nothing but still holds the queue for its time.
    unsigned style() const { return m_style; }
    void setStyle(unsigned style) { m_style = style; }

    platform::StatusBarStyle previousStatusBarStyle() const { return m_previousStatusBarStyle; }
    void setPreviousStatusBarStyle(platform::StatusBarStyle style) { m_previousStatusBarStyle = style; }

    // Built on first use and kept, so a toast shown twice shows the same view twice.
    const std::shared_ptr<RQToastView>& toastView();

    const std::shared_ptr<RQCancelableBlock>& cancelableBlock() const { return m_cancelableBlock; }
    void setCancelableBlock(std::shared_ptr<RQCancelableBlock> block) { m_cancelableBlock = std::move(block); }
    std::shared_ptr<platform::View> overlayView() const { return m_overlayView.lock(); }
    void setOverlayView(const std::shared_ptr<platform::View>& view) { m_overlayView = view; }

    // Queues the toast; from any thread. It joins the queue on the main thread at its next turn.
    void show();

    // The toast on screen (until its dismissal has finished), and how many wait.
    static std::shared_ptr<RQToast> currentToast();
    static size_t pendingCount();
    // Shows the next waiting toast unless one is on screen.
    static void displayPendingToast();

    // Hides the toast, then shows the next one.
    void dismiss();
    // A tap on the banner or the dimmed window: no automatic dismissal any more, dismiss now.
    void didTapToast();

private:
    void present(platform::View& window);

    std::string m_message;
    unsigned m_type { kTypeNeutral };
    unsigned m_style { kStyleBanner };
    platform::StatusBarStyle m_previousStatusBarStyle { platform::StatusBarStyle::Default };
    std::shared_ptr<RQToastView> m_toastView;
    std::shared_ptr<RQCancelableBlock> m_cancelableBlock;
    std::weak_ptr<platform::View> m_overlayView;
    bool m_bannerTapAdded { false };
    bool m_dismissing { false };
};

} // namespace rider
