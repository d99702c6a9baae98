#pragma once

// The kit's delegate-driven alert: a view that covers the key window with a translucent white
// backdrop darkened towards the corners, and on it a dark box 250 points wide in a soft shadow,
// with an upper-cased title, a message, one row of equally wide buttons addressed by index (an
// optional cancel button among them) and a spinner that can replace text and buttons while work
// goes on. The key window holds the view while it is shown. Main thread only.
//
//   auto alert = rider::RQAlertView::create("Promo code", "Checking it...", delegate, "Cancel", { "Retry" });
//   alert->show();
//   alert->showSpinner();   // from now on only hide() closes it
//   ...
//   alert->hide();          // the delegate hears index RQAlertView::kHiddenButtonIndex

#include "platform/foundation/Forward.h"
#include "platform/ui/View.h"
#include "rider/UI/RQButton.h"

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ImageView;
class Label;
} // namespace platform

namespace rider {

class RQAlertView;

// Every operation is optional: the defaults are what happens without a delegate.
class RQAlertViewDelegate {
public:
    virtual ~RQAlertViewDelegate() = default;
    // After a button is pressed: true (the default) lets the alert close.
    virtual bool alertViewShouldHideAfterTouchUpInsideOfButton(RQAlertView&, int /*buttonIndex*/) { return true; }
    // After a button is pressed, once the closing (if any) has started.
    virtual void alertViewClickedButtonAtIndex(RQAlertView&, int /*buttonIndex*/) { }
    // When the closing fade has finished, just before the view leaves the window.
    virtual void alertViewDidDismissWithButtonIndex(RQAlertView&, int /*buttonIndex*/) { }
};

// A button of the alert view: no kit style, its own look, and a mark for the cancel button (the
// mark does not change the look).
class RQAlertViewButton final : public RQButton {
public:
    // A button with its look, over `frame`.
    static std::shared_ptr<RQAlertViewButton> create(const platform::Rect& frame, bool cancelButton);
    // Use create(): the look needs an owned button.
    RQAlertViewButton() = default;

    bool isCancelButton() const { return m_cancelButton; }
    void setCancelButton(bool);

protected:
    // Control
    void stateDidChange() override;

private:
    void applyLook();
    void updateColors();

    bool m_cancelButton { false };
};

class RQAlertView final : public platform::View {
public:
    // The index hide() reports: no button closed the alert.
    static constexpr int kHiddenButtonIndex = INT_MAX;
    static constexpr platform::Duration kAnimationDuration = std::chrono::milliseconds(200);
    // How far the box rises while the keyboard is up (not on screens 568 points tall).
    static constexpr double kKeyboardLift = 60;

    // No delegate; one cancel button titled with the localized "ok".
    static std::shared_ptr<RQAlertView> alertViewWithTitle(
        const std::optional<std::string>& title, const std::optional<std::string>& message);
    // The cancel button first (index 0) when there is a title for it, then the other buttons in
    // order.
    static std::shared_ptr<RQAlertView> create(const std::optional<std::string>& title,
        const std::optional<std::string>& message, std::weak_ptr<RQAlertViewDelegate> delegate,
        const std::optional<std::string>& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles);

    // Use the factories above.
    explicit RQAlertView(const platform::Rect& frame);
    ~RQAlertView() override;

    // Puts the view on the key window (nothing happens without one).
    void show();
    // Fades the text and the buttons out and the spinner in, for good.
    void showSpinner();
    // Closes without a button: the delegate hears kHiddenButtonIndex.
    void hide();

    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(const std::optional<std::string>&);
    const std::optional<std::string>& message() const { return m_message; }
    void setMessage(const std::optional<std::string>&);
    // Free data of the caller; JSON null when none.
    const platform::Json& userInfo() const;
    void setUserInfo(const platform::Json&);
    std::shared_ptr<RQAlertViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQAlertViewDelegate> delegate) { m_delegate = std::move(delegate); }
    // Holds the message label, between the title and the buttons.
    const std::shared_ptr<platform::View>& contentView() const { return m_contentView; }

    int cancelButtonIndex() const { return m_cancelButtonIndex; }
    // Moves the cancel button to `index`, so that it reads there and reports that index. With a
    // cancel button an index outside the buttons is refused: it is logged and nothing changes.
    void setCancelButtonIndex(int index);

    // The buttons in display order; each one's tag is its index.
    const std::vector<std::shared_ptr<RQAlertViewButton>>& buttons() const { return m_buttons; }
    const std::shared_ptr<platform::ImageView>& shadowView() const { return m_shadowView; }
    const std::shared_ptr<platform::View>& containerView() const { return m_containerView; }
    const std::shared_ptr<platform::View>& spinnerContainerView() const { return m_spinnerContainerView; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::Label>& messageLabel() const { return m_messageLabel; }

    // View
    void layoutSubviews() override;
    void draw(platform::Context&, const platform::Rect&) override;
    void didMoveToWindow() override;

private:
    void buildViewTree();
    void addButton(const std::string& title, bool cancelButton);
    void layoutButtons();
    void buttonPressed(int index);
    void hideWithButtonAtIndex(int index);

    std::unique_ptr<platform::Json> m_userInfo;
    std::shared_ptr<platform::ImageView> m_shadowView;
    std::shared_ptr<platform::View> m_containerView;
    std::shared_ptr<platform::Label> m_titleLabel;
    std::shared_ptr<platform::Label> m_messageLabel;
    std::vector<std::shared_ptr<RQAlertViewButton>> m_buttons;
    std::shared_ptr<platform::View> m_spinnerContainerView;
    std::optional<std::string> m_title;
    std::optional<std::string> m_message;
    int m_cancelButtonIndex { -1 };
    std::weak_ptr<RQAlertViewDelegate> m_delegate;
    std::shared_ptr<platform::View> m_contentView;
};

} // namespace rider
