#pragma once

// The employee dialog that points the application at another dispatch server: the short name of a
// test host on the development network ("staging" is http://staging.dev.tavo.internal:8000) or,
// when the dialog was opened with URLs allowed, a full URL; left blank, the production server.
// A confirmed choice is stored as the developer settings' test server and the application then
// ends (status 0, 0.1 s later) so that its next start talks to that server from the first request.
//
//   RQTestServerController::sharedInstance()->showChangeServerDialogWithURLAllowed();
//   if (auto server = RQTestServerController::sharedInstance()->testServer()) ...
//
// One dialog at a time: a request to show it while it shows is ignored. Main thread only.

#include "platform/foundation/Object.h"
#include "platform/foundation/Url.h"
#include "platform/ui/AlertView.h"
#include "rider/Models/RQSingleton.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQTestServerController final : public platform::Object,
                                     public RQSingleton<RQTestServerController>,
                                     public platform::AlertViewDelegate {
public:
    // The domain under which test hosts are named, and their port.
    static constexpr const char* kDevelopmentDomain = "dev.tavo.internal";
    static constexpr std::uint16_t kTestServerPort = 8000;

    // The alerts, told apart by their tags.
    static constexpr int kChangeServerAlertTag = 0;
    static constexpr int kServerChangedAlertTag = 1;
    static constexpr int kInvalidServerAlertTag = 2;

    RQTestServerController();
    ~RQTestServerController() override;

    // The employee settings screen's dialog: names and full URLs.
    void showChangeServerDialogWithURLAllowed();
    // Names only.
    void showChangeServerDialogWithURLDisallowed();
    // The chosen test server's URL; none for the production server (or a stored text that is no URL).
    std::optional<platform::Url> testServer() const;

    bool isShowingChangeServerDialog() const { return m_isShowingChangeServerDialog; }
    // The server dialog while it is open.
    std::shared_ptr<platform::AlertView> changeServerAlertView() const { return m_changeServerAlertView; }
    // The URL of the test host with this name.
    static std::string testHostURL(const std::string& name);

    // platform::AlertViewDelegate
    void alertViewClickedButtonAtIndex(platform::AlertView&, int buttonIndex) override;
    void alertViewDidDismissWithButtonIndex(platform::AlertView&, int buttonIndex) override;

private:
    void showChangeServerDialog(bool urlAllowed);
    // The field's text of a confirmed dialog: asks to restart with the server it names, or says it
    // names none.
    void serverTextEntered(const std::string& text);
    void showAlert(std::string title, std::string message, int tag);

    bool m_isShowingChangeServerDialog { false };
    bool m_allowServerURL { false };
    std::shared_ptr<platform::AlertView> m_changeServerAlertView;
    // The server chosen in the dialog, waiting for the restart to be confirmed; none: production.
    std::optional<std::string> m_newServerURLOrEC2Name;
};

} // namespace rider
