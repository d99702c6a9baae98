#pragma once

// The tests of one diagnostics run, in the order added, and the index of the next to run.
// Main thread only.

#include "rider/NetworkingDiagnostics/RQNetworkTest.h"

#include <memory>
#include <vector>

namespace rider {

class RQNetworkTestList final : public platform::Object {
public:
    void addTest(std::shared_ptr<RQNetworkTest> test) { m_tests.push_back(std::move(test)); }
    const std::vector<std::shared_ptr<RQNetworkTest>>& tests() const { return m_tests; }
    int currentTestIndex() const { return m_currentTestIndex; }

    // Whether a test remains to run.
    bool hasNext() const { return m_currentTestIndex >= 0 && static_cast<std::size_t>(m_currentTestIndex) < m_tests.size(); }
    // The test to run next; none after the last.
    std::shared_ptr<RQNetworkTest> next() const { return hasNext() ? m_tests[static_cast<std::size_t>(m_currentTestIndex)] : nullptr; }
    // Starts the next test, if any, and moves on in any case.
    void runNext()
    {
        auto test = next();
        ++m_currentTestIndex;
        if (test)
            test->start();
    }

private:
    std::vector<std::shared_ptr<RQNetworkTest>> m_tests;
    int m_currentTestIndex { 0 };
};

} // namespace rider
