// The platform's two kinds of log line: what the person running the program reads on standard
// error, and what only the program's logs take.

#include "platform/foundation/Log.h"
#include "support/CapturedStandardError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LogTest : public ::testing::Test {
protected:
    // The sinks outlive a test, while the lambdas given to them refer to that test's local
    // vectors. Clearing both here keeps a later line from reaching a vector that is gone.
    void TearDown() override
    {
        platform::setDiagnosticSink(nullptr);
        platform::setLogSinkForTesting(nullptr);
    }
};

TEST_F(LogTest, ALineForThePersonGoesToStandardErrorAndADiagnosticToTheLogsOnly)
{
    std::vector<std::string> logs;
    platform::setDiagnosticSink([&](const std::string& line) { logs.push_back(line); });
    tavo::test::CapturedStandardError captured;
    platform::log("damaged file settings.json moved aside");
    platform::logDiagnostic("LayoutEngine: unable to satisfy the required constraints");
    // Standard error gets a line break after the text, while the sink below receives the bare
    // line.
    EXPECT_EQ(captured.text(), "damaged file settings.json moved aside\n");
    EXPECT_EQ(logs, std::vector<std::string> { "LayoutEngine: unable to satisfy the required constraints" });
}

TEST_F(LogTest, WithoutADiagnosticSinkDiagnosticsStayOffTheTerminal)
{
    // No sink is installed here, which relies on the tear-down after each test having removed any
    // earlier one.
    tavo::test::CapturedStandardError captured;
    platform::logDiagnostic("seam Sample.call was called but nothing fills it");
    EXPECT_EQ(captured.text(), "");
}

TEST_F(LogTest, TheTestSinkTakesBothKinds)
{
    std::vector<std::string> logs;
    std::vector<std::string> caught;
    platform::setDiagnosticSink([&](const std::string& line) { logs.push_back(line); });
    // Takes the place of both destinations while it is set: the diagnostic sink installed above
    // stays empty and nothing is printed. Lines of both kinds arrive in the order they were
    // logged.
    platform::setLogSinkForTesting([&](const std::string& line) { caught.push_back(line); });
    tavo::test::CapturedStandardError captured;
    platform::log("for the person");
    platform::logDiagnostic("for the logs");
    EXPECT_EQ(caught, (std::vector<std::string> { "for the person", "for the logs" }));
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(captured.text(), "");
}

} // namespace
