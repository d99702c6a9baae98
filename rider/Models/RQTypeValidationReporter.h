#pragma once

// Reports JSON values of an unexpected type (DictionaryAdditions.h) to the service: while a rider
// is signed in, the report goes into the request logs and the logs are uploaded with it as their
// description, so the service's engineers see which client class got which wrong type. Without a
// signed-in token nothing at all happens.
//
// A mistyped key comes back with every ping, every few seconds; each distinct report is therefore
// logged and uploaded once per run, and later occurrences are only counted.
//
// The signed-in person is read from RQPersonWithCredentials unless a source is set; the log upload
// lives in the service and plugs in at start-up:
//
//   auto& reporter = RQTypeValidationReporter::shared();
//   reporter.setCredentialsSource([] { ... return the person's uuid and token, or nullopt ... });
//   reporter.setLogUploader([](const auto& description, const auto& uuid, const auto& token) { ... });
//
// Main thread; a report made on another thread is handed to the main queue.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace rider {

class RQTypeValidationReporter final {
public:
    struct Credentials {
        std::optional<std::string> personUUID;
        std::optional<std::string> token;
    };
    // The signed-in person's uuid and token; nullopt (or no token) when nobody is signed in.
    using CredentialsSource = std::function<std::optional<Credentials>()>;
    // Uploads the request logs with `description`, for the person with that uuid and token.
    using LogUploader = std::function<void(
        const std::string& description, const std::string& personUUID, const std::string& token)>;

    // The process's reporter (a shared instance: tests get a fresh one, with no uploader).
    static RQTypeValidationReporter& shared();

    void setCredentialsSource(CredentialsSource);
    void setLogUploader(LogUploader);

    // Logs and uploads `message` unless it went out before in this run or nobody is signed in.
    void report(const std::string& message);

    // How often `message` was reported while someone was signed in: the first time it was sent,
    // later times only counted. 0 for a message never sent.
    std::size_t occurrenceCount(const std::string& message) const;

private:
    CredentialsSource m_credentialsSource;
    LogUploader m_logUploader;
    std::map<std::string, std::size_t> m_occurrences; // By message; main thread only.
};

// Reports a type validation error through the shared reporter.
void RQReportTypeValidationError(const std::string& message);
// Reports that `callerClass` was given a value of the kind `found` names ("NSArray", "(null)")
// where `expected` ("NSDictionary", "NSString or NSNumber") belongs, under `keyPath`:
//   TYPE VALIDATION ERROR: RQCity returned NSArray instead of NSDictionary for key vehicleViews.x
void RQReportTypeValidationError(
    std::string_view callerClass, std::string_view found, std::string_view expected, std::string_view keyPath);

} // namespace rider
