/*
 * Runs one ping test per target, one after the other, and shows the collected outcomes in an
 * alert. runTests() fills a new list and starts its first test; each report arrives in
 * networkTest(), which files it and starts the next test, or calls _finishTests() when none is
 * left. Outcomes are keyed by test name, so the names of the targets must differ.
 */
#include "rider/NetworkingDiagnostics/RQNetworkTestController.h"

#include "rider/Networking/RQLogs.h"
#include "rider/NetworkingDiagnostics/RQPingTest.h"

#include "platform/foundation/Locale.h"
#include "platform/ui/AlertView.h"

#include <algorithm>
#include <cstdio>

namespace rider {

namespace {

std::string networkTestAddress(int a, int b, int c, int d)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", a, b, c, d);
    return text;
}

// The format must take exactly one double; text beyond 47 characters is cut off.
std::string networkTestNumber(const char* format, double value)
{
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void showNetworkTestAlert(std::optional<std::string> title, std::string message)
{
    platform::AlertView::create(std::move(title), std::move(message), {}, std::string("OK"))->show();
}

} // namespace

std::vector<RQNetworkTestController::Target> RQNetworkTestController::defaultTargets()
{
    std::vector<Target> targets {
        { "NT01", "www.tavo.cn" },
        { "NT02", "www.google.com" },
        { "NT03", "www.baidu.com" },
        { "NT04", networkTestAddress(114, 114, 114, 114) },
        { "NT05", networkTestAddress(223, 5, 5, 5) },
        { "NT06", networkTestAddress(8, 8, 8, 8) },
        { "NT07", networkTestAddress(1, 1, 1, 1) },
    };
    // The names carry on from the seven targets above: i = 1 gives "NT08" with
    // "cn-test01.tavo.cn", and i = 7 gives "NT14" with "cn-test07.tavo.cn".
    for (int i = 1; i <= 7; ++i) {
        char name[16];
        char host[32];
        std::snprintf(name, sizeof name, "NT%02d", 7 + i);
        std::snprintf(host, sizeof host, "cn-test%02d.tavo.cn", i);
        targets.emplace_back(name, host);
    }
    return targets;
}

void RQNetworkTestController::runTests()
{
    // A run still going is abandoned: its tests stop and nothing of theirs is kept.
    if (m_networkTests) {
        for (const auto& test : m_networkTests->tests()) {
            // The delegate is taken away before stop(), so that a test reporting its end on being
            // stopped cannot put an outcome into the new run.
            test->setDelegate({});
            test->stop();
        }
    }
    m_networkTests = std::make_shared<RQNetworkTestList>();
    m_networkTestResults.clear();
    const auto self = std::static_pointer_cast<RQNetworkTestDelegate>(sharedAs<RQNetworkTestController>());
    for (const auto& [name, host] : m_targets)
        m_networkTests->addTest(RQPingTest::create(host, self, name));
    RQLogs::logString("Network tests started");
    // Shown before the first test starts, so that the results alert comes after it even if the
    // tests end at once.
    showNetworkTestAlert(std::nullopt, kRunningMessage);
    m_networkTests->runNext();
}

void RQNetworkTestController::networkTest(RQNetworkTest& test, const platform::Json* results, const platform::Error* error)
{
    // An error is filed like a result and the run goes on, so one unreachable host does not keep
    // the others from being tested.
    if (results)
        m_networkTestResults.insert_or_assign(test.name(), *results);
    else if (error)
        m_networkTestResults.insert_or_assign(test.name(), *error);
    if (m_networkTests && m_networkTests->hasNext())
        m_networkTests->runNext();
    else
        _finishTests();
}

void RQNetworkTestController::_finishTests()
{
    // Holds the controller until the method ends, since the delegate may let go of its own
    // reference during the callback.
    auto protector = sharedAs<RQNetworkTestController>();
    RQLogs::logString("Finished network tests");
    showNetworkTestAlert(std::string(kResultsTitle), _printResultsFromDisctionary(m_networkTestResults));
    if (auto delegate = m_delegate.lock())
        delegate->networkTestsDidFinishWithController(*this);
}

// Builds one line per test, such as "NT01: AL: 12.50 PL: 0.00" for results, or the name, the error
// code and a text for an error.
std::string RQNetworkTestController::_printResultsFromDisctionary(const std::map<std::string, Outcome>& results)
{
    const auto& locale = platform::Locale::current();
    std::vector<std::string> names;
    for (const auto& [name, outcome] : results)
        names.push_back(name);
    // The map is already in byte order, which puts "a" after "B"; this sort ignores case. Being
    // stable, it leaves names that differ only in case in the map's order.
    std::stable_sort(names.begin(), names.end(), [&locale](const std::string& a, const std::string& b) {
        return locale.uppercaseString(a) < locale.uppercaseString(b);
    });
    std::string report;
    for (const auto& name : names) {
        report += name + ": ";
        const auto& outcome = results.at(name);
        if (const auto* error = std::get_if<platform::Error>(&outcome)) {
            // Stays empty for an error of any other domain, whose line then shows only the code.
            std::string text;
            if (error->domain == kRQNetworkTestErrorDomain)
                text = error->localizedDescription;
            else if (error->domain == platform::kIcmpHostErrorDomain)
                text = "DNS error";
            report += std::to_string(error->code) + " : " + text;
        } else {
            const auto& values = std::get<platform::Json>(outcome);
            // A missing or non-numeric value counts as 0 and is printed as "0.00".
            const auto number = [&values](const char* key) {
                const platform::Json* value = platform::jsonFind(values, key);
                return value && value->is_number() ? value->get<double>() : 0.0;
            };
            report += "AL: " + networkTestNumber("%.2f", number("avgLatency")) + " PL: " + networkTestNumber("%.2f", number("packetLoss"));
        }
        report += "\n";
    }
    return report;
}

} // namespace rider
