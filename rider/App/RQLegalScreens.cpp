/*
 * Connects the legal pages to the screens that open them, and gives those pages access to the main
 * window and the panel container. RQInstallLegalScreens stores the web site's base address and
 * then fills four seams with lambdas. Nothing is opened during the install: windows, containers
 * and pages are looked up or created when a lambda is called.
 */
#include "rider/App/RQLegalScreens.h"

#include "rider/App/RQAccountMenuScreensSeam.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/App/RQWindow.h"
#include "rider/Legal/RQDisclaimerViewController.h"
#include "rider/Legal/RQLegalViewController.h"
#include "rider/Legal/RQLegalWindowSeam.h"
#include "rider/Legal/RQOtherNoticesViewController.h"
#include "rider/Legal/RQTermsViewController.h"
#include "rider/Payment/RQPaymentScreensSeam.h"
#include "rider/Request/RQConfirmScreenSeam.h"

namespace rider {

void RQInstallLegalScreens(const std::string& webSiteBaseURL)
{
    RQWebViewController::setWebSiteBaseURL(webSiteBaseURL);

    auto& window = RQLegalWindowSeam::shared();
    window.showLoading = [](const std::string& text, bool belowTitleBar, bool showBackground) {
        // The window is looked up on each call, so the install may run before there is a main
        // window; without one the call does nothing.
        if (auto main = RQWindow::mainAppWindow())
            main->showLoadingWithText(text, belowTitleBar, showBackground);
    };
    window.hideLoading = [] {
        if (auto main = RQWindow::mainAppWindow())
            main->hideLoading();
    };
    window.hideForegroundViewControllerCompletely = [](bool animated) {
        const auto root = RQRootContainerViewControllerRider::sharedInstance();
        // Either the root container or its panel can be missing; then nothing is hidden.
        if (auto panel = root ? root->panelNavigationViewController() : nullptr)
            panel->hideForegroundViewControllerCompletely(animated);
    };

    auto& menu = RQAccountMenuScreensSeam::shared();
    menu.makeLegalViewController = [](unsigned infoType) -> std::shared_ptr<platform::ViewController> {
        return RQLegalViewController::create(infoType);
    };
    menu.otherNoticesShouldShow = [] { return RQOtherNoticesViewController::shouldShow(); };
    RQPaymentScreensSeam::shared().makeDisclaimerViewController
        = [](const std::string& titleKey, const std::string& path) -> std::shared_ptr<platform::ViewController> {
              auto page = RQDisclaimerViewController::create();
              page->setTitleLocalizationKey(titleKey);
              // webSiteURL runs when the page is made, by which time the base address set at the
              // top of the install is in place.
              page->setContentURL(RQWebViewController::webSiteURL(path));
              return page;
          };
    RQConfirmScreenSeam::shared().makeTermsViewController
        = [](RQConfirmScreenSeam::Answers) -> std::shared_ptr<platform::ViewController> { return RQTermsViewController::create(); };
}

} // namespace rider
