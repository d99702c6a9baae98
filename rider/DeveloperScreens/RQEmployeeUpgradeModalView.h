#pragma once

// The dialog that asks an employee to run the right build, in one of three styles: get the
// internal app (0), open it (1), or upgrade to a newer version with its release notes (2). It
// slides up over a dimming backdrop, which takes no taps: only its two buttons close it. The main
// button opens the build's address and the dialog hides 3 seconds later; "Not right now" counts
// down from 3 and hides. The request screen creates it over its whole view, shows it, and removes
// it when told that it has gone. Main thread only.
//
//   auto dialog = RQEmployeeUpgradeModalView::create(screen->view()->bounds(), values);
//   dialog->setDelegate(answers);
//   screen->view()->addSubview(dialog);
//   dialog->showDialog();

#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/UI/RQSlideUpDialog.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/View.h"
#include "platform/web/WebView.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class DelayedBlock;
class Label;
class ViewController;
}

namespace rider {

class RQButton;
class RQMessagePopOverBackgroundButton;
class RQSpinnerView;

class RQEmployeeUpgradeModalView final : public platform::View, public RQRequestScreenDialog, public platform::WebViewDelegate {
public:
    static constexpr unsigned kStyleGetInternalApp = 0;
    static constexpr unsigned kStyleOpenInternalApp = 1;
    static constexpr unsigned kStyleUpgrade = 2;
    static constexpr double kColumnWidth = 280;
    static constexpr double kReleaseNotesHeight = 175;
    static constexpr platform::Duration kAnimationDuration = std::chrono::milliseconds(300);
    // After the main button, before the dialog hides.
    static constexpr platform::Duration kHideAfterOpening = std::chrono::seconds(3);

    static constexpr const char* kTitleAccessibilityIdentifier = "employeeUpgrade.title";
    static constexpr const char* kDownloadAccessibilityIdentifier = "employeeUpgrade.download";
    static constexpr const char* kHideAccessibilityIdentifier = "employeeUpgrade.hide";
    static constexpr const char* kReleaseNotesAccessibilityIdentifier = "employeeUpgrade.releaseNotes";

    // initWithFrame:style:newVersionNumber:releaseNotesHTML:downloadURL:redirectURL: built
    // hidden over `frame`.
    static std::shared_ptr<RQEmployeeUpgradeModalView> create(const platform::Rect& frame, const RQEmployeeUpgradeModalValues& values);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQEmployeeUpgradeModalView(Passkey, const platform::Rect& frame, const RQEmployeeUpgradeModalValues& values);
    ~RQEmployeeUpgradeModalView() override;

    unsigned style() const { return m_values.style; }
    const std::optional<std::string>& redirectURL() const { return m_values.redirectURL; }
    const std::optional<std::string>& downloadURL() const { return m_values.downloadURL; }
    bool isShowing() const { return m_isShowing; }
    std::weak_ptr<RQEmployeeUpgradeModalViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQEmployeeUpgradeModalViewDelegate> delegate) { m_delegate = std::move(delegate); }
    std::weak_ptr<platform::ViewController> presentingViewController() const { return m_presentingViewController; }
    void setPresentingViewController(std::weak_ptr<platform::ViewController> presenting)
    {
        m_presentingViewController = std::move(presenting);
    }

    const std::shared_ptr<RQMessagePopOverBackgroundButton>& backgroundButton() const { return m_backgroundButton; }
    const std::shared_ptr<platform::View>& shadowView() const { return m_shadowView; }
    const std::shared_ptr<platform::View>& dialogView() const { return m_dialogView; }
    const std::shared_ptr<platform::WebView>& releaseNotesWebView() const { return m_releaseNotesWebView; }
    const std::shared_ptr<RQSpinnerView>& releaseNotesSpinner() const { return m_releaseNotesSpinner; }
    const std::shared_ptr<RQButton>& downloadButton() const { return m_downloadButton; }
    const std::shared_ptr<RQButton>& hideButton() const { return m_hideButton; }

    // RQRequestScreenDialog
    std::shared_ptr<platform::View> view() override { return sharedAs<platform::View>(); }
    // Slides the dialog in over a fading-in backdrop (once).
    void showDialog() override;

    // platform::WebViewDelegate: a tapped link leaves for the desktop's browser.
    bool webViewShouldStartLoad(platform::WebView&, const platform::HttpRequest&, platform::WebNavigationType) override;
    void webViewDidFinishLoad(platform::WebView&) override;
    void webViewDidFailLoad(platform::WebView&, const platform::Error&) override;

private:
    void buildParts();
    // Each adds its part to the column below `y` and answers the column's new bottom.
    double addGetInternalAppText(double y);
    double addOpenInternalAppText(double y);
    double addUpgradeText(double y);
    std::shared_ptr<platform::View> addSeparator(double y);
    void removeReleaseNotesSpinner();
    // The backdrop, the shadow view and the dialog, which slide together.
    RQSlideUpDialog slide() const;

    void _hideDialog();
    void _downloadButtonTouchUpInside();
    void _hideButtonTouchUpInside();
    void countDown(int secondsLeft);

    RQEmployeeUpgradeModalValues m_values;
    std::weak_ptr<RQEmployeeUpgradeModalViewDelegate> m_delegate;
    std::weak_ptr<platform::ViewController> m_presentingViewController;
    bool m_isShowing { false };
    // Where the shadow view and the dialog rest, in this view's coordinates.
    platform::Rect m_dialogFrame;
    std::shared_ptr<RQMessagePopOverBackgroundButton> m_backgroundButton;
    std::shared_ptr<platform::View> m_shadowView;
    std::shared_ptr<platform::View> m_dialogView;
    std::shared_ptr<platform::View> m_column;
    std::shared_ptr<platform::WebView> m_releaseNotesWebView;
    std::shared_ptr<RQSpinnerView> m_releaseNotesSpinner;
    std::shared_ptr<RQButton> m_downloadButton;
    std::shared_ptr<RQButton> m_hideButton;
    // The pending hide (after the main button) or count-down step; replaced, never doubled.
    std::shared_ptr<platform::DelayedBlock> m_pendingHide;
    bool m_countingDown { false };
};

// Makes the request screen's employee build dialog the dialog above.
void RQInstallEmployeeUpgradeModalView();

} // namespace rider
