#pragma once

// Makes the type validation reporter record what it would upload, as for a signed-in rider:
//
//   std::vector<std::string> reports;
//   recordTypeValidationReports(reports);   // in SetUp; `reports` must outlive the test
//   ... parse ...
//   EXPECT_EQ(reports.size(), 1u);

#include "rider/Models/RQTypeValidationReporter.h"

#include <optional>
#include <string>
#include <vector>

namespace tavo::test {

inline void recordTypeValidationReports(std::vector<std::string>& reports)
{
    auto& reporter = rider::RQTypeValidationReporter::shared();
    reporter.setCredentialsSource([]() -> std::optional<rider::RQTypeValidationReporter::Credentials> {
        return rider::RQTypeValidationReporter::Credentials { "rider-uuid", "rider-token" };
    });
    reporter.setLogUploader([&reports](const std::string& description, const std::string&, const std::string&) {
        reports.push_back(description);
    });
}

} // namespace tavo::test
