#pragma once

// The network diagnostics: fourteen ping tests of the service's hosts in mainland China, two well
// known web sites and four fixed addresses, run one after the other. A run is announced in the
// request logs and in an alert, each test's results (or error) are kept under its name, and at
// the end the report goes to an alert and the delegate hears of it. Nothing in the application
// starts a run. Main thread only.
//
//   auto diagnostics = RQNetworkTestController::sharedInstance();
//   diagnostics->setDelegate(weakSelf);
//   diagnostics->runTests();

#include "rider/Models/RQSingleton.h"
#include "rider/NetworkingDiagnostics/RQNetworkTest.h"
#include "rider/NetworkingDiagnostics/RQNetworkTestList.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace rider {

class RQNetworkTestController;

class RQNetworkTestControllerDelegate {
public:
    virtual ~RQNetworkTestControllerDelegate() = default;
    virtual void networkTestsDidFinishWithController(RQNetworkTestController&) { }
};

class RQNetworkTestController final : public platform::Object,
                                      public RQNetworkTestDelegate,
                                      public RQSingleton<RQNetworkTestController> {
public:
    // A test's name and the host it pings.
    using Target = std::pair<std::string, std::string>;
    // A test's outcome: its results dictionary, or its error.
    using Outcome = std::variant<platform::Json, platform::Error>;

    static constexpr const char* kRunningMessage = "The network tests are running and may take up to 2 minutes to complete. "
                                                   "Keep your app open during this time and you'll be alerted when the tests "
                                                   "are done.";
    static constexpr const char* kResultsTitle = "Network Test Results:";

    // "NT01" to "NT14" in running order.
    static std::vector<Target> defaultTargets();

    std::weak_ptr<RQNetworkTestControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQNetworkTestControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    // The tests a run makes: the default targets unless set (a test points them at loopback).
    const std::vector<Target>& targets() const { return m_targets; }
    void setTargets(std::vector<Target> targets) { m_targets = std::move(targets); }

    const std::shared_ptr<RQNetworkTestList>& networkTests() const { return m_networkTests; }
    const std::map<std::string, Outcome>& networkTestResults() const { return m_networkTestResults; }

    // Starts a new run, replacing the tests and outcomes of an earlier one.
    void runTests();

    // RQNetworkTestDelegate
    void networkTest(RQNetworkTest&, const platform::Json* results, const platform::Error* error) override;

    // The report: one line per test name, sorted case-insensitively.
    static std::string _printResultsFromDisctionary(const std::map<std::string, Outcome>& results);

private:
    void _finishTests();

    std::vector<Target> m_targets { defaultTargets() };
    std::shared_ptr<RQNetworkTestList> m_networkTests;
    std::map<std::string, Outcome> m_networkTestResults;
    std::weak_ptr<RQNetworkTestControllerDelegate> m_delegate;
};

} // namespace rider
