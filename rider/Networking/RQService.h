#pragma once

// The shared base of the client's server API. It holds the dispatch server through which every
// message goes and does what every application of the service has in common: the sign-in with
// e-mail and password, the upload of the in-memory request logs, the upload of a profile photo,
// and the sending of a dispatch request with a network monitoring record.
//
// An abstract base: the application's subclass (the rider service) supplies the shared instance
// and the periodic ping, and the application hands its service out through a provider, which
// RQServiceSharedInstance() asks:
//
//   RQService::setSharedInstanceProvider([] { return RQServiceRider::sharedInstance(); });
//   RQServiceSharedInstance()->signInWithUsername(email, password, location, cleanup, success, failure);
//
// Reports of mistyped server values upload the logs through the service; the application wires
// that at start-up:
//
//   RQTypeValidationReporter::shared().setLogUploader(RQServiceTypeValidationLogUploader());
//
// Blocks follow the dispatch server's rules: the clean-up block runs after every outcome; a
// cancelled or replaced request runs only its clean-up block, with no values. Main thread only.

#include "platform/foundation/Forward.h"
#include "platform/foundation/Object.h"
#include "rider/Models/RQTypeValidationReporter.h"
#include "rider/Networking/RQDispatchMessageBuilder.h"
#include "rider/Networking/Forward.h"
#include "rider/Networking/RQDispatchResponse.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Image;
}

namespace rider {

class RQDispatchServer;
class RQJSONRequestOperation;

class RQService : public platform::Object {
public:
    using Provider = std::function<std::shared_ptr<RQService>()>;
    // The log upload's success: the size in bytes (UTF-8) of the log text it sent, 0 for none.
    using LogUploadSuccessBlock = std::function<void(std::size_t uploadedLogBytes)>;

    // Where the request logs go: an HTTPS endpoint of the service on port 443.
    static constexpr const char* kMobileLogsBaseURL = "https://mobile-logs.tavo.com:443";
    static constexpr const char* kMobileLogsPath = "/mobile_logs";

    ~RQService() override;

    // Both throw RQException (NSObjectNotAvailableException): only the application's subclass
    // has an instance.
    [[noreturn]] static std::shared_ptr<RQService> sharedInstance();
    [[noreturn]] static void destroySharedInstance();
    // Set by the application once at start-up; kept until the shared instances are reset.
    static void setSharedInstanceProvider(Provider);

    // The transport of every message; the ping controller makes it and hands it over. The server
    // reads the locale file's MD5 from this service from then on.
    const std::shared_ptr<RQDispatchServer>& dispatchServer() const { return m_dispatchServer; }
    void setDispatchServer(std::shared_ptr<RQDispatchServer>);
    // The MD5 of the string table in use, sent with every message ("" while none is set).
    const std::optional<std::string>& localeFileMD5() const { return m_localeFileMD5; }
    void setLocaleFileMD5(std::optional<std::string>);
    // The dispatch server's captive-portal state; false without a server.
    bool isInCaptiveState() const;

    // The next periodic ping. The base throws RQException (NSObjectNotAvailableException).
    virtual void sendPing();

    // Sends `parameters` through the dispatch server with the same mode, flag, location, token and
    // blocks, and records the outcome for network monitoring before the caller's clean-up block
    // runs. Returns the request operation, or none when the request was refused or answered by the
    // fake-ping source. Throws std::logic_error without a dispatch server.
    std::shared_ptr<RQJSONRequestOperation> sendDispatchRequestWithMode(RQDispatchMode mode,
        bool expectsPingResult, platform::Json parameters, std::optional<RQDispatchLocation> location,
        std::optional<std::string> token, RQDispatchBlock cleanup, RQDispatchBlock success,
        RQDispatchBlock failure);

    // The "Login" message, reliable, expecting a ping result, without a token. The password never
    // leaves the device: only its digest (RQLoginPasswordDigest) is sent.
    std::shared_ptr<RQJSONRequestOperation> signInWithUsername(const std::string& email,
        const std::string& password, std::optional<RQDispatchLocation> location, RQDispatchBlock cleanup,
        RQDispatchBlock success, RQDispatchBlock failure);

    // Posts the whole request log (RQLogs::logs()) with the description, the person and the device
    // to the mobile-logs endpoint, outside the dispatch channel and without retries. On success the
    // success block gets the log's size, then the clean-up block the status code alone; on failure
    // the failure block gets the error and the status code, then the clean-up block the same as on
    // success. Missing values go as "none".
    void uploadLogsWithDescription(std::optional<std::string> description,
        std::optional<std::string> personUUID, std::optional<std::string> token, RQDispatchBlock cleanup,
        LogUploadSuccessBlock success, RQDispatchBlock failure);

    // The profile photo as a tunnelled REST call ("POST /user_pictures"), reliable, expecting a ping
    // result, for the signed-in person or, given a uuid, for that user.
    std::shared_ptr<RQJSONRequestOperation> uploadPhoto(const platform::Image& image,
        std::optional<std::string> token, std::optional<RQDispatchLocation> location, RQDispatchBlock cleanup,
        RQDispatchBlock success, RQDispatchBlock failure);
    std::shared_ptr<RQJSONRequestOperation> uploadPhoto(const platform::Image& image,
        std::optional<std::string> userUUID, std::optional<std::string> token,
        std::optional<RQDispatchLocation> location, RQDispatchBlock cleanup, RQDispatchBlock success,
        RQDispatchBlock failure);

    // The mobile-logs endpoint (scheme, host and port); tests point it at a local server.
    const std::string& mobileLogsBaseURL() const { return m_mobileLogsBaseURL; }
    void setMobileLogsBaseURLForTesting(std::string url) { m_mobileLogsBaseURL = std::move(url); }

protected:
    RQService();

private:
    std::shared_ptr<RQDispatchServer> m_dispatchServer;
    std::optional<std::string> m_localeFileMD5;
    std::string m_mobileLogsBaseURL { kMobileLogsBaseURL };
};

// The application's service, through the provider. Throws std::logic_error when the application
// has set none. Main thread only.
std::shared_ptr<RQService> RQServiceSharedInstance();

// The digest that stands for a password in "Login": each UTF-16 code unit's own MD5 (of its UTF-8
// bytes, a lone surrogate as U+FFFD) in lower-case hexadecimal, joined in order, and the MD5 of
// that text, again in lower case: always 32 hexadecimal digits.
std::string RQLoginPasswordDigest(std::string_view password);

// The uploader that mistyped-value reports use: the service's log upload, with the report as its
// description, for the signed-in person.
RQTypeValidationReporter::LogUploader RQServiceTypeValidationLogUploader();

} // namespace rider
