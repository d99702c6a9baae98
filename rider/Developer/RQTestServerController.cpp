/*
 * Lets an employee pick a dispatch server through a chain of alerts that all report back to one
 * delegate. The dialog's text goes to serverTextEntered, which turns it into a URL, or none for
 * production, and keeps it as pending. A second alert then asks for confirmation, and its button
 * hands the pending value to the developer settings. Alerts are told apart by tag, so each must
 * have its tag before it is shown. testServer reads the settings, so a pending choice is not
 * visible there until it is confirmed.
 */
#include "rider/Developer/RQTestServerController.h"

#include "platform/ui/TextField.h"
#include "rider/Developer/RQDeveloper.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace rider {

namespace {

constexpr const char* kURLPrefix = "http";
constexpr const char* kURLExamples = " (e.g. http://192.168.1.20:8000 or staging)";
constexpr const char* kNameExamples = " (e.g. staging)";
constexpr std::size_t kMaximumLabelLength = 63;

// Whether the name can be the first label of a host name: letters, digits and inner hyphens.
bool isHostLabel(const std::string& name)
{
    // The size test keeps to the DNS limit for one label: 63 characters pass, 64 fail. The empty
    // test must come first, because front() and back() are undefined on an empty string.
    if (name.empty() || name.size() > kMaximumLabelLength || name.front() == '-' || name.back() == '-')
        return false;
    // A dot, slash or colon fails here, so a name cannot add a port, path or further domain to the
    // URL built from it. The unsigned char parameter matters: isalnum is undefined for negative
    // values, which a plain char can hold.
    return std::ranges::all_of(name, [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

bool isServerURL(const std::string& text)
{
    auto url = platform::Url::parse(text);
    return url && (url->scheme() == "http" || url->scheme() == "https") && !url->host().empty();
}

} // namespace

RQTestServerController::RQTestServerController() = default;

RQTestServerController::~RQTestServerController() = default;

std::string RQTestServerController::testHostURL(const std::string& name)
{
    return "http://" + name + "." + kDevelopmentDomain + ":" + std::to_string(kTestServerPort);
}

void RQTestServerController::showChangeServerDialogWithURLAllowed()
{
    showChangeServerDialog(true);
}

void RQTestServerController::showChangeServerDialogWithURLDisallowed()
{
    showChangeServerDialog(false);
}

std::optional<platform::Url> RQTestServerController::testServer() const
{
    auto text = RQDeveloper::sharedInstance()->testServer();
    return text ? platform::Url::parse(*text) : std::nullopt;
}

void RQTestServerController::showChangeServerDialog(bool urlAllowed)
{
    platform::assertMainThread();
    // Checked before m_allowServerURL is written, so a second request cannot change which texts
    // the open dialog accepts.
    if (m_isShowingChangeServerDialog)
        return;
    m_allowServerURL = urlAllowed;
    m_isShowingChangeServerDialog = true;

    std::string message = "Leave blank for production or enter the name of the server";
    message += urlAllowed ? kURLExamples : kNameExamples;
    auto alert = platform::AlertView::create(
        "Change server", std::move(message), sharedAs<RQTestServerController>(), "Cancel", { "Set" });
    alert->setAlertViewStyle(platform::AlertViewStyle::PlainTextInput);
    auto field = alert->textFieldAtIndex(0);
    field->setPlaceholder("Server Name");
    field->setText(RQDeveloper::sharedInstance()->testServer().value_or(""));
    field->setClearButtonMode(platform::TextFieldViewMode::Always);
    alert->setTag(kChangeServerAlertTag);
    m_changeServerAlertView = alert;
    alert->show();
}

void RQTestServerController::alertViewClickedButtonAtIndex(platform::AlertView& alert, int buttonIndex)
{
    if (buttonIndex == alert.cancelButtonIndex())
        return;
    if (alert.tag() == kChangeServerAlertTag) {
        std::string text = alert.textFieldAtIndex(0)->text();
        serverTextEntered(text);
        // Full URLs only while the dialog is opened for them again.
        m_allowServerURL = false;
    } else if (alert.tag() == kServerChangedAlertTag) {
        RQDeveloper::sharedInstance()->setTestServer(m_newServerURLOrEC2Name);
    }
}

void RQTestServerController::serverTextEntered(const std::string& text)
{
    // Empty: the production server. A name becomes its test host; a full URL is taken as it is,
    // where the dialog allows it. Either must make a URL the next start can use.
    std::optional<std::string> server;
    bool valid = true;
    if (!text.empty() && !text.starts_with(kURLPrefix)) {
        valid = isHostLabel(text);
        server = testHostURL(text);
    } else if (!text.empty()) {
        valid = m_allowServerURL && isServerURL(text);
        server = text;
    }
    if (!valid) {
        showAlert("Error", "Invalid server name.", kInvalidServerAlertTag);
        return;
    }
    // Stored before the alert is shown, since the OK handler reads this member and gets no text of
    // its own. A rejected text has already returned above, so it leaves an earlier value
    // untouched.
    m_newServerURLOrEC2Name = std::move(server);
    showAlert("Server successfully changed", "The app will now restart.", kServerChangedAlertTag);
}

void RQTestServerController::showAlert(std::string title, std::string message, int tag)
{
    auto alert = platform::AlertView::create(
        std::move(title), std::move(message), sharedAs<RQTestServerController>(), std::nullopt, { "OK" });
    alert->setTag(tag);
    alert->show();
}

void RQTestServerController::alertViewDidDismissWithButtonIndex(platform::AlertView& alert, int)
{
    m_isShowingChangeServerDialog = false;
    // The message alerts use this delegate too, so the pointer is dropped only when the dismissed
    // alert is the dialog itself.
    if (m_changeServerAlertView.get() == &alert)
        m_changeServerAlertView.reset();
}

} // namespace rider
