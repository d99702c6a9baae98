/*
 * Fills two seams with closures: one creates a developer screen on each call, the other passes the
 * request to send logs on to the main window.
 */
#include "rider/App/RQEmployeeSettingsScreens.h"

#include "rider/App/RQAccountMenuScreensSeam.h"
#include "rider/App/RQWindow.h"
#include "rider/DeveloperScreens/RQDeveloperScreensSeam.h"
#include "rider/DeveloperScreens/RQDeveloperViewController.h"

namespace rider {

void RQInstallEmployeeSettingsScreens()
{
    RQAccountMenuScreensSeam::shared().makeDeveloperViewController = [] {
        return std::static_pointer_cast<platform::ViewController>(RQDeveloperViewController::create());
    };
    RQDeveloperScreensSeam::shared().startSendLogsFlow = [] {
        // Looked up at each call; without a window nothing starts.
        if (auto window = RQWindow::mainAppWindow())
            window->startSendLogsFlow();
    };
}

} // namespace rider
