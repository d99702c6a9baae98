#pragma once

// The dialog laid over the main window when the first ping fails or a captive portal is found:
// a title, a description, "try again" and "log out" (with "or" between), each text upper-cased.
// While a retry runs, a spinner takes the place of the choices. The ping controller makes one
// through RQNetworkConnectionErrorViewSeam (RQInstallNetworkConnectionErrorView() sets the
// factory) and keeps it until dismissal. Main thread only.
//
//   RQInstallNetworkConnectionErrorView();
//   auto dialog = RQNetworkConnectionErrorViewSeam::makeView();
//   dialog->setDelegate(self);
//   dialog->show();

#include "platform/ui/View.h"
#include "rider/Networking/RQNetworkConnectionErrorViewSeam.h"

#include <functional>
#include <memory>

namespace platform {
class Label;
} // namespace platform

namespace rider {

class RQButton;
class RQSpinnerView;

class RQNetworkConnectionErrorDialogView final : public platform::View, public RQNetworkConnectionErrorView {
public:
    static constexpr platform::Duration kAnimationDuration = std::chrono::milliseconds(200);
    // On a screen this high the dialog sits higher than the middle by kRaise.
    static constexpr double kRaisedScreenHeight = 568;
    static constexpr double kRaise = 32;

    static std::shared_ptr<RQNetworkConnectionErrorDialogView> create(const platform::Rect& frame = {});
    struct Passkey {
        explicit Passkey() = default;
    };
    RQNetworkConnectionErrorDialogView(Passkey, const platform::Rect& frame);
    ~RQNetworkConnectionErrorDialogView() override;

    // Sets the five texts from the localization and asks for a new layout.
    void updateStrings();

    const std::shared_ptr<platform::View>& contentView() const { return m_contentView; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::Label>& descriptionLabel() const { return m_descriptionLabel; }
    const std::shared_ptr<platform::View>& separatorView() const { return m_separatorView; }
    const std::shared_ptr<RQButton>& retryButton() const { return m_retryButton; }
    const std::shared_ptr<platform::Label>& orLabel() const { return m_orLabel; }
    const std::shared_ptr<RQButton>& signOutButton() const { return m_signOutButton; }
    const std::shared_ptr<RQSpinnerView>& spinnerView() const { return m_spinnerView; }

    // RQNetworkConnectionErrorView
    void setDelegate(std::weak_ptr<RQNetworkConnectionErrorViewDelegate> delegate) override
    {
        m_delegate = std::move(delegate);
    }
    // Fills the main window and fades in while the content grows from 0.7 to full size.
    void show() override;
    void dismissWithCompletion(std::function<void()> completion) override;
    void removeFromSuperview() override { platform::View::removeFromSuperview(); }
    void startAnimatingSpinner() override;
    void stopAnimatingSpinner() override;

    // platform::View
    void layoutSubviews() override;

private:
    void buildParts();
    void setChoicesHidden(bool);

    std::weak_ptr<RQNetworkConnectionErrorViewDelegate> m_delegate;
    std::shared_ptr<platform::View> m_contentView;
    std::shared_ptr<platform::Label> m_titleLabel;
    std::shared_ptr<platform::Label> m_descriptionLabel;
    std::shared_ptr<platform::View> m_separatorView;
    std::shared_ptr<RQButton> m_retryButton;
    std::shared_ptr<platform::Label> m_orLabel;
    std::shared_ptr<RQButton> m_signOutButton;
    std::shared_ptr<RQSpinnerView> m_spinnerView;
};

// Makes the ping controller's connection error dialogs real ones.
void RQInstallNetworkConnectionErrorView();

} // namespace rider
