/*
 * Runs the rider application inside the test process against a local sandbox and gathers what it
 * writes as text that tests can search. SetUp must come first, then the launch, because running
 * scripts and waiting both use the headless rider that the launch creates. Scripts and waits go
 * through one lazily made host, and after each the screens are looked at once more, so new lines
 * are in the stream before a test reads them. That memory stream is shared by the headless rider
 * and the host, and so has to outlive both at teardown.
 */
#include "HeadlessApplicationFixture.h"

#include "rider/Analytics/RQAnalytics.h"

#include "ApplicationLaunch.h"
#include "Composition.h"
#include "HeadlessHost.h"

#include "platform/location/LocationSource.h"
#include "rider/App/RQAppDelegateRider.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQPushNotifications.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/UI/RQAlertController.h"

#include <sstream>

namespace tavo::test {

// Both are defined here because the header only forward-declares HeadlessHost, and the unique_ptr
// holding it needs the complete type to destroy it.
HeadlessApplicationFixture::HeadlessApplicationFixture() = default;
HeadlessApplicationFixture::~HeadlessApplicationFixture() = default;

void HeadlessApplicationFixture::SetUp()
{
    PlatformTest::SetUp();
    sandbox.start();
    sandbox.seedRider(kToken);
    const auto url = sandbox.baseUrl();
    app::composeRiderApplication({
        .dispatchBaseURL = url,
        .fallbackTilesURLTemplate = url + "/tiles/{z}/{x}/{y}.png",
        .fallbackTilesAttribution = "Sandbox streets",
        .fallbackRoutingURL = url,
        .geocodingURL = url,
        .supportBaseURL = url + "/support",
        .campaignBaseURL = url,
        .webSiteBaseURL = url,
    });
    // The seams no class fills yet are called by the screens as they would be in the program.
    for (const auto& waiting : app::seamsWaitingForLaterClasses())
        expectUnsetSeam(waiting.seam);
    auto& device = platform::LocationSource::shared();
    device.setAnswerToAuthorizationRequest(platform::AuthorizationStatus::AuthorizedWhenInUse);
    device.pushLocation(platform::Location(kDevice));
    rider::RQSharedRider()->setToken(kToken);
    // A rider past sign-up, which asked about notifications: no push explanation over the screen.
    rider::RQPushNotifications::sharedInstance()->setRegistrationForRemoteNotificationsAttempted(true);
    // The stream allocates the buffer and may move it as it grows. m_buffer and m_size are only up
    // to date after a flush or a close.
    m_output = open_memstream(&m_buffer, &m_size);
}

void HeadlessApplicationFixture::TearDown()
{
    // A test that never launched has no delegate, and so no transitions to finish. Pinging stops
    // before the clock is moved on.
    if (delegate) {
        if (const auto& server = rider::RQSharedRootContainerRider()->pingController()->dispatchServer())
            server->stopPing();
        // Transitions under way end, and let go of the screens they hold.
        clock().advance(std::chrono::seconds(2));
        runPending();
    }
    // The host's line callback and the headless rider both hold the stream, so they go before it
    // is closed. Closing still writes to the buffer, so the free comes last.
    m_host.reset();
    headless.reset();
    delegate.reset();
    std::fclose(m_output);
    std::free(m_buffer);
    sandbox.stop();
    PlatformTest::TearDown();
}

void HeadlessApplicationFixture::launch()
{
    delegate = app::launchRiderApplication(std::nullopt);
    headless = app::HeadlessRider::create(m_output, nullptr);
    headless->start();
}

std::optional<std::string> HeadlessApplicationFixture::launchWithTheNewSupportScreens()
{
    // The employee flag and the developer switch are both in place before the launch.
    if (!sandbox.setEmployee(kToken, true))
        return "the rider was not made an employee";
    rider::RQSharedDeveloperRider()->setEnableNewSupportScreen(true);
    launch();
    if (auto error = run("wait-status Looking 30s"))
        return error;
    // Looking alone does not show that the configuration has allowed the screens, hence this
    // second wait, with the default limit of 30 seconds.
    return waitFor("the new support screens",
        [] { return !rider::RQSharedAppConfigRider()->disableNewSupportScreen(); });
}

std::optional<std::string> HeadlessApplicationFixture::run(const std::string& scriptText)
{
    // The result holds either a script or an error text; a script that does not parse returns here
    // without any step being run. Relative snapshot paths land under dataDir().
    auto parsed = app::HeadlessScript::parse(scriptText, dataDir());
    if (auto error = std::get_if<std::string>(&parsed))
        return *error;
    auto error = host().run(std::get<app::HeadlessScript>(parsed));
    // Done even when a step failed, so that lines() shows where the application stood.
    headless->lookAtScreens();
    return error;
}

std::optional<std::string> HeadlessApplicationFixture::waitFor(
    const std::string& what, const std::function<bool()>& reached, platform::Duration limit)
{
    auto error = host().waitUntil(reached, limit, [&] { return what + " did not happen within the limit"; });
    headless->lookAtScreens();
    return error;
}

app::HeadlessHost& HeadlessApplicationFixture::host()
{
    if (!m_host) {
        m_host = std::make_unique<app::HeadlessHost>(
            app::riderStatusText, [this](const std::string& line) { std::fprintf(m_output, "%s\n", line.c_str()); });
        // A stalled answer waits at the sandbox until the test lets it go: only the clock moves
        // the application on meanwhile.
        m_host->setHeldAnswers([this] { return sandbox.waitingCount(); });
        m_host->setSignOut(app::signOutRider);
    }
    return *m_host;
}

std::shared_ptr<rider::RQRequestViewController> HeadlessApplicationFixture::requestScreen()
{
    auto panel = rider::RQSharedRootContainerRider()->panelNavigationViewController();
    return panel ? std::dynamic_pointer_cast<rider::RQRequestViewController>(panel->requestViewController())
                 : nullptr;
}

std::vector<std::string> HeadlessApplicationFixture::lines()
{
    // Without the flush, m_buffer and m_size could describe an earlier state of the stream.
    std::fflush(m_output);
    std::vector<std::string> result;
    std::istringstream text(std::string(m_buffer, m_size));
    for (std::string line; std::getline(text, line);)
        result.push_back(line);
    return result;
}

testing::AssertionResult HeadlessApplicationFixture::alertSays(const std::string& words, const std::string& button)
{
    // Goes through the whole output each time and keeps the latest alert line. The match is
    // case-sensitive against the text as drawn, which can be in capitals.
    const auto lastAlert = [this] {
        std::string last;
        for (const auto& line : lines()) {
            if (line.starts_with("alert "))
                last = line;
        }
        return last;
    };
    // An alert's line stays in the output after it is dismissed, so an active alert is required as
    // well.
    if (waitFor("an alert saying " + words, [&] {
            return lastAlert().find(words) != std::string::npos && !rider::RQAlertController::activeAlertControllers().empty();
        }))
        return testing::AssertionFailure() << "no alert saying \"" << words << "\": " << testing::PrintToString(lines());
    // The first pause lets the alert finish coming in, since a moving view takes no tap; the
    // second gives it time to leave.
    if (auto error = run("advance 500ms\ntap \"" + button + "\"\nadvance 1s"))
        return testing::AssertionFailure() << *error;
    return testing::AssertionSuccess();
}

std::vector<std::string> HeadlessApplicationFixture::analytics(const std::string& name, const char* parameter)
{
    std::vector<std::string> found;
    for (const auto& body : sandbox.legacyEvents()) {
        auto event = rider::RQAnalyticsParameters::parse(body);
        // An event with no parameters at all adds no entry, whereas one that merely lacks this
        // parameter adds "". A number 3 comes back as "3".
        if (event.value("eventName", "") != name || !event.contains("parameters"))
            continue;
        const auto& parameters = event["parameters"];
        const auto value = parameters.find(parameter);
        if (value == parameters.end())
            found.emplace_back();
        else
            found.push_back(value->is_string() ? value->get<std::string>() : value->dump());
    }
    return found;
}

} // namespace tavo::test
