/*
 * Shows short messages one at a time, as a card in the middle of the key window or a banner at its
 * top. show() queues a toast on the main thread, and displayPendingToast() takes the next one only
 * while the on-screen slot is empty, presents it and starts its timer. The timer or a tap leads to
 * dismiss(), whose completion empties the slot and calls displayPendingToast() again, which keeps
 * the queue moving. The queue and the slot are shared by all toasts, so any path that leaves the
 * slot filled would block every later toast.
 */
#include "rider/UI/RQToast.h"

#include "rider/Models/RQCancelableBlock.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <chrono>
#include <deque>

namespace rider {

using namespace platform::AutoresizingMask;
using namespace std::chrono_literals;

namespace {

constexpr double kCardInset = 10;
constexpr double kCardCornerRadius = 4;
constexpr double kBannerSideInset = 15;
constexpr double kBannerTextTop = 20;
constexpr double kBannerIconGap = 10;
constexpr double kCardStartScale = 0.9;
constexpr platform::Duration kDisplayTime = 2s;

// The queue of the whole program (a shared instance, so each test starts with an empty one):
// main thread only.
struct ToastQueue {
    std::deque<std::shared_ptr<RQToast>> pending;
    // Held until its dismissal has finished.
    std::shared_ptr<RQToast> current;
};

std::deque<std::shared_ptr<RQToast>>& pendingToasts()
{
    return platform::SharedInstances::get<ToastQueue>()->pending;
}

std::shared_ptr<RQToast>& onScreenToast()
{
    return platform::SharedInstances::get<ToastQueue>()->current;
}

const char* iconName(unsigned type)
{
    switch (type) {
    case RQToast::kTypeNeutral:
        return "toast_icon_neutral";
    case RQToast::kTypePositive:
        return "toast_icon_positive";
    case RQToast::kTypeNegative:
        return "toast_icon_negative";
    default:
        // An unknown type has no picture. The icon then measures zero, and the layout treats it as
        // an icon without width or height.
        return nullptr;
    }
}

platform::Size iconSize(const platform::ImageView& icon)
{
    return icon.image() ? icon.image()->size() : platform::Size {};
}

} // namespace

// MARK: - View

std::shared_ptr<RQToastView> RQToastView::create(const RQToast& toast)
{
    auto view = std::make_shared<RQToastView>(Passkey());
    view->buildParts(toast);
    return view;
}

RQToastView::RQToastView(Passkey)
    : View(platform::Rect {})
{
}

// Style, type and message are read from the toast here, once; the view keeps no link back to it,
// so its parts do not follow later changes by themselves.
void RQToastView::buildParts(const RQToast& toast)
{
    m_style = toast.style();

    const char* name = iconName(toast.type());
    m_iconView = platform::ImageView::create(name ? platform::Image::named(name) : nullptr);
    addSubview(m_iconView);

    m_messageLabel = platform::Label::create();
    m_messageLabel->setNumberOfLines(2);
    m_messageLabel->setText(toast.message());
    if (m_style == RQToast::kStyleCard) {
        m_messageLabel->setTextColor(RQColor::tavoBlack80());
        m_messageLabel->setFont(RQFont::buttonText());
        m_messageLabel->setTextAlignment(platform::TextAlignment::Center);
    } else {
        m_messageLabel->setTextColor(RQColor::whiteColor());
        m_messageLabel->setFont(RQFont::h5());
    }
    addSubview(m_messageLabel);

    if (m_style == RQToast::kStyleCard) {
        setBackgroundColor(RQColor::whiteColor());
        layer()->setCornerRadius(kCardCornerRadius);
        setClipsToBounds(true);
    } else if (m_style == RQToast::kStyleBanner) {
        setBackgroundColor(RQColor::tavoBlack100());
    }
}

platform::Size RQToastView::intrinsicContentSize() const
{
    switch (m_style) {
    case RQToast::kStyleBanner:
        return { platform::kNoIntrinsicMetric, kBannerHeight };
    case RQToast::kStyleCard:
        return { kCardSide, kCardSide };
    default:
        return {};
    }
}

void RQToastView::layoutSubviews()
{
    View::layoutSubviews();
    const platform::Rect box = bounds();
    const platform::Size icon = iconSize(*m_iconView);
    if (m_style == RQToast::kStyleCard) {
        m_iconView->setFrame({ (box.width() - icon.width) / 2, kCardInset, icon.width, icon.height });
        // The text sits on the card's bottom inset and grows upwards, at most to just below the icon.
        const double textWidth = box.width() - 2 * kCardInset;
        // In a card 150 high with an icon 40 high, the text may start no higher than 10 + 40 + 10
        // = 60, which leaves 150 - 10 - 60 = 80 points. A text needing 36 is then placed at 150 -
        // 10 - 36 = 104. If the icon leaves no room, the height becomes 0 rather than negative.
        const double lowestTop = kCardInset + icon.height + kCardInset;
        const double available = std::max(0.0, box.height() - kCardInset - lowestTop);
        const double fitting = m_messageLabel->sizeThatFits({ textWidth, available }).height;
        const double textHeight = std::min(fitting, available);
        m_messageLabel->setFrame({ kCardInset, box.height() - kCardInset - textHeight, textWidth, textHeight });
    } else if (m_style == RQToast::kStyleBanner) {
        // The icon is centred on the text area, not on the whole banner. In a banner 320 wide and
        // 64 high with a 24-point square icon, the text area is 44 high, the icon's y is 20 + (44
        // - 24) / 2 = 30, and the text starts at x = 15 + 24 + 10 = 49 and is 256 wide.
        const double textHeight = std::max(0.0, box.height() - kBannerTextTop);
        m_iconView->setFrame(
            { kBannerSideInset, kBannerTextTop + (textHeight - icon.height) / 2, icon.width, icon.height });
        const double textX = kBannerSideInset + icon.width + kBannerIconGap;
        m_messageLabel->setFrame(
            { textX, kBannerTextTop, std::max(0.0, box.width() - kBannerSideInset - textX), textHeight });
    }
}

// MARK: - Toast

std::shared_ptr<RQToast> RQToast::toastWithMessage(const std::string& message, unsigned type)
{
    auto toast = std::make_shared<RQToast>(Passkey(), message);
    toast->setType(type);
    return toast;
}

RQToast::RQToast(Passkey, std::string message)
    : m_message(std::move(message))
{
}

RQToast::~RQToast() = default;

const std::shared_ptr<RQToastView>& RQToast::toastView()
{
    if (!m_toastView)
        m_toastView = RQToastView::create(*this);
    return m_toastView;
}

void RQToast::show()
{
    // The block owns the toast, so the caller may drop its handle straight after show(). Queueing
    // is deferred as well: pendingCount() does not include the toast until the main thread has run
    // the block.
    auto self = std::static_pointer_cast<RQToast>(shared_from_this());
    platform::dispatchAsyncMain([self] {
        pendingToasts().push_back(self);
        displayPendingToast();
    });
}

std::shared_ptr<RQToast> RQToast::currentToast()
{
    return onScreenToast();
}

size_t RQToast::pendingCount()
{
    return pendingToasts().size();
}

// Called after each enqueue and after each finished exit. It does nothing when no toast waits or
// one is still on screen, so extra calls are harmless.
void RQToast::displayPendingToast()
{
    auto& pending = pendingToasts();
    if (pending.empty() || onScreenToast())
        return;
    auto toast = pending.front();
    pending.pop_front();
    // Called only to have the view built: present() and dismiss() use m_toastView directly, and
    // dismiss() does so even when there was no window to present in.
    toast->toastView();

    auto& statusBar = platform::StatusBar::shared();
    // The style has to be saved before it is changed on the next line, because dismiss() puts this
    // saved value back.
    toast->setPreviousStatusBarStyle(statusBar.style());
    statusBar.setStyle(platform::StatusBarStyle::LightContent, platform::Animated::Yes);

    // Without a key window nothing shows, but the toast still takes its turn.
    if (auto window = platform::Window::keyWindow())
        toast->present(*window);

    // The queue holds the toast on screen; its handle must not hold it too.
    std::weak_ptr<RQToast> weakToast = toast;
    // The two seconds start together with the entrance animation, so they include it.
    toast->setCancelableBlock(RQCancelableBlock::dispatchAfter(kDisplayTime, [weakToast] {
        if (auto shown = weakToast.lock())
            shown->dismiss();
    }));
    // From here on dismiss() accepts this toast; it ignores one that is not in the slot.
    onScreenToast() = toast;
}

void RQToast::present(platform::View& window)
{
    auto& view = *m_toastView;
    const platform::Rect area = window.bounds();
    if (m_style == kStyleCard) {
        auto overlay = platform::View::create(area);
        overlay->setBackgroundColor(RQColor::tavoBlack100().withAlpha(0.8));
        overlay->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        const double side = RQToastView::kCardSide;
        view.setFrame({ (area.width() - side) / 2, (area.height() - side) / 2, side, side });
        view.setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
        view.layoutIfNeeded();
        overlay->addSubview(m_toastView);
        setOverlayView(overlay);
        window.addSubview(overlay);
        // The overlay is new for each showing and so is its recogniser. It covers the whole
        // window, so a tap beside the card dismisses the toast too.
        auto tap = platform::TapGestureRecognizer::create();
        tap->addTarget(this, &RQToast::didTapToast);
        overlay->addGestureRecognizer(tap);
        // The entrance starts from a transparent overlay and a card at 0.9 of its size; the exit
        // in dismiss() animates back to the same values.
        overlay->setAlpha(0);
        view.setTransform(platform::AffineTransform::scale(kCardStartScale, kCardStartScale));
        animate(true, defaultAnimationSpeed(), [&view, overlay] {
            overlay->setAlpha(1);
            view.setTransform(platform::AffineTransform::identity());
        });
    } else if (m_style == kStyleBanner) {
        // The banner starts just above the window's top edge, and the animation slides it down to
        // y = 0.
        view.setFrame({ 0, -RQToastView::kBannerHeight, area.width(), RQToastView::kBannerHeight });
        view.setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
        window.addSubview(m_toastView);
        view.layoutIfNeeded();
        if (!m_bannerTapAdded) {
            // The view is kept for a second showing, and so is its recogniser.
            auto tap = platform::TapGestureRecognizer::create();
            tap->addTarget(this, &RQToast::didTapToast);
            view.addGestureRecognizer(tap);
            m_bannerTapAdded = true;
        }
        animate(true, defaultAnimationSpeed(), [&view] { setY(view, 0); });
    }
}

void RQToast::dismiss()
{
    // A tap while the toast leaves (or after its timer) must not start a second exit, which
    // would clear the next toast's turn.
    if (m_dismissing || onScreenToast().get() != this)
        return;
    m_dismissing = true;
    // The status bar changes back as the exit begins, not when it ends, so the next toast saves
    // the restored style and not this toast's light one.
    platform::StatusBar::shared().setStyle(m_previousStatusBarStyle, platform::Animated::Yes);
    // The completion holds the toast, since emptying the slot there may release the last other
    // reference while its members are still in use.
    auto self = std::static_pointer_cast<RQToast>(shared_from_this());
    auto view = m_toastView;
    auto overlay = overlayView();
    animate(true, defaultAnimationSpeed(),
        [this, view, overlay] {
            if (m_style == kStyleCard) {
                if (overlay)
                    overlay->setAlpha(0);
                view->setTransform(platform::AffineTransform::scale(kCardStartScale, kCardStartScale));
            } else if (m_style == kStyleBanner) {
                setY(*view, -static_cast<float>(RQToastView::kBannerHeight));
            }
        },
        [self, view, overlay](bool) {
            if (overlay)
                overlay->removeFromSuperview();
            view->removeFromSuperview();
            // Cleared so that the same toast can be shown and dismissed again.
            self->m_dismissing = false;
            // The slot must be empty before displayPendingToast() runs, or that call would return
            // at once and the waiting toasts would stay queued.
            if (onScreenToast() == self)
                onScreenToast().reset();
            displayPendingToast();
        });
}

void RQToast::didTapToast()
{
    // A timer left running could fire after this toast had been queued and shown again, and cut
    // that second showing short.
    if (m_cancelableBlock)
        m_cancelableBlock->cancel();
    dismiss();
}

} // namespace rider
