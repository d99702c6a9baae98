#pragma once

// What every employee screen shares: the screen's name in capitals as its title, a back button
// titled with the localized "back" in capitals that pops the screen, and (on most) a 3-point
// border in the employee yellow around the view, so nobody mistakes it for a rider's screen. Also
// the switches of their rows and the immediate end of the application that follows a setting the
// program reads only once per run. Main thread only.
//
//   RQDeveloperScreenLook::apply(*this, sharedAs<RQTitleBarDelegate>(), "Logs", true, "developerLogs.back");
//   RQDeveloperScreenLook::exitApplication();   // the next start reads the new setting

#include "platform/ui/AlertView.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/Switch.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQTitleBarDelegate;
class RQViewController;

class RQDeveloperScreenLook {
public:
    static constexpr double kBorderWidth = 3;

    // Titles the screen (`title` in capitals), shows its back button with `backIdentifier` for
    // scripts and tests, and borders the view when `bordered`.
    static void apply(RQViewController& screen, std::weak_ptr<RQTitleBarDelegate> titleBarDelegate,
        const std::string& title, bool bordered, const std::string& backIdentifier);
    // A row's switch, tinted as the employee screens' switches are.
    static std::shared_ptr<platform::Switch> makeSwitch(bool on);
    // An alert with one text field holding `text` (its clear button always shown), "Cancel" and
    // "OK", tagged `tag`; the caller shows it.
    static std::shared_ptr<platform::AlertView> makeTextAlert(std::optional<std::string> title,
        std::weak_ptr<platform::AlertViewDelegate> delegate, const std::string& placeholder, const std::string& text,
        platform::KeyboardType keyboard, int tag);
    // Ends the application now (status 0, no message), through the developer store's exit hook
    // when one is set, else the application's exit.
    static void exitApplication();
    // The same, 0.1 seconds later on the main queue.
    static void exitApplicationSoon();
    // The English name of a language code ("fr" gives "French"); the code itself when unknown.
    static std::string englishLanguageName(const std::string& code);
};

} // namespace rider
