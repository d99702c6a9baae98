/*
 * Builds the rider's requests and hands them to a dispatch server, which must be set before a
 * dispatch request is sent. Sign-in and photo upload shape their parameters and go through one
 * common send, which wraps the caller's clean-up block so that the timing of the request reaches
 * network monitoring. Log upload takes a separate path, with its own operation and queue, and
 * needs no dispatch server. Callers reach the service in use through a provider set by the
 * application, because the class's own shared-instance methods only raise. State changes and sends
 * belong on the main thread.
 */
#include "rider/Networking/RQService.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Seam.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/graphics/Image.h"
#include "rider/Models/DataAdditions.h"
#include "rider/Models/RQAppVersionRider.h"
#include "rider/Models/RQDeviceUtilitiesRider.h"
#include "rider/Models/RQException.h"
#include "rider/Models/RQSingleton.h"
#include "rider/Models/Scrambling.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQJSONRequestOperation.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQNetworkMonitoring.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace rider {

namespace {

// Fills the fields of a log upload that have no value, so the body has the same keys whatever is
// known.
constexpr const char* kNone = "none";

// The application's service provider, kept with the other shared instances so that every test
// starts without one.
struct ServiceProvider : platform::SeamHolder<ServiceProvider> {
    platform::Seam<RQService::Provider::result_type()> provider { "RQService.sharedInstanceProvider" };
};

// A missing entry and one of another JSON kind both give none, so the text is read only after its
// kind is checked.
std::optional<std::string> stringEntry(const platform::Json& parameters, const char* key)
{
    const auto* value = platform::jsonFind(parameters, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

// None here means to the caller that the step of the request was not recorded.
std::optional<std::int64_t> millisecondsEntry(const platform::Json& analytics, const char* key)
{
    const auto* value = platform::jsonFind(analytics, key);
    return value ? platform::jsonInt64(*value) : std::nullopt;
}

// The UTF-16 code units of UTF-8 text. Bytes that are not UTF-8 stand for U+FFFD each.
std::vector<char16_t> utf16CodeUnits(std::string_view text)
{
    std::vector<char16_t> units;
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte give the length of the sequence: 0xC3 >> 5 is 6, so two
        // bytes. A continuation byte or an impossible first byte gives 0, which is rejected below.
        std::size_t length = byte < 0x80 ? 1
            : (byte >> 5) == 0x6         ? 2
            : (byte >> 4) == 0xE         ? 3
            : (byte >> 3) == 0x1E        ? 4
                                         : 0;
        char32_t code = length == 1 ? byte
            : length == 2           ? byte & 0x1F
            : length == 3           ? byte & 0x0F
                                    : byte & 0x07;
        // The length is checked against the end of the text before a following byte is read, so a
        // sequence cut off at the end is invalid and not read past.
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            // Each following byte adds six bits: C3 A9 starts as 3, then (3 << 6) | 0x29 makes
            // 0xE9.
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by sequence length, the least code point that needs that many bytes. It rejects
        // overlong forms: C0 80 decodes to 0, below 0x80. Surrogate values and those above
        // 0x10FFFF are refused too. Length 0 is already invalid, so its entry is not consulted.
        static constexpr char32_t kSmallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        valid = valid && code >= kSmallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (!valid) {
            units.push_back(u'\uFFFD');
            // Moves on by one byte only, since the next may begin a good character: E2 41 gives
            // U+FFFD and then the letter A.
            ++i;
            continue;
        }
        // Code points above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
        // upper bits 0x3D and lower ten bits 0x200 make D83D DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return units;
}

// The UTF-8 text of one UTF-16 code unit; half of a surrogate pair is no character by itself and
// stands as U+FFFD.
std::string utf8OfCodeUnit(char16_t unit)
{
    // Either half of a pair therefore yields the bytes EF BF BD. Three bytes are the most a 16-bit
    // unit needs, so there is no four-byte case.
    char32_t code = unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit;
    std::string text;
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
}

// Letter case matters because RQLoginPasswordDigest hashes this hexadecimal text again.
std::string lowercaseMD5(std::string_view text)
{
    return platform::asciiLowercase(RQMD5HexString(text));
}

} // namespace

RQService::RQService() = default;
RQService::~RQService() = default;

// Has no return statement, so it relies on the raising call never coming back.
// RQServiceSharedInstance gives the instance in use.
std::shared_ptr<RQService> RQService::sharedInstance()
{
    RQRaiseAbstractSingletonException("RQService", "sharedInstance");
}

void RQService::destroySharedInstance()
{
    RQRaiseAbstractSingletonException("RQService", "destroySharedInstance");
}

// Until a provider is set, RQServiceSharedInstance throws.
void RQService::setSharedInstanceProvider(Provider provider)
{
    platform::assertMainThread();
    ServiceProvider::shared().provider = std::move(provider);
}

void RQService::setDispatchServer(std::shared_ptr<RQDispatchServer> server)
{
    platform::assertMainThread();
    m_dispatchServer = std::move(server);
    if (m_dispatchServer) {
        // The source reads the MD5 each time it is asked, so a later setLocaleFileMD5 takes effect
        // without setting the server again. It holds the service weakly, as the service owns the
        // server, and gives an empty text when the service is gone or has no MD5.
        m_dispatchServer->messageBuilder().setLocaleFileMD5Source([weak = weakAs<RQService>()] {
            auto self = weak.lock();
            return self ? self->localeFileMD5().value_or("") : std::string();
        });
    }
}

void RQService::setLocaleFileMD5(std::optional<std::string> md5)
{
    platform::assertMainThread();
    m_localeFileMD5 = std::move(md5);
}

// Without a dispatch server the answer is false.
bool RQService::isInCaptiveState() const
{
    return m_dispatchServer && m_dispatchServer->isInCaptiveState();
}

// Raises here; a concrete service has to override it.
void RQService::sendPing()
{
    RQException::raiseAbstractClassExceptionForObject("RQService", "sendPing");
}

// Sends through the dispatch server with only the clean-up block replaced; the success and failure
// blocks pass through unchanged. Throws std::logic_error when no server is set.
std::shared_ptr<RQJSONRequestOperation> RQService::sendDispatchRequestWithMode(RQDispatchMode mode,
    bool expectsPingResult, platform::Json parameters, std::optional<RQDispatchLocation> location,
    std::optional<std::string> token, RQDispatchBlock cleanup, RQDispatchBlock success,
    RQDispatchBlock failure)
{
    platform::assertMainThread();
    if (!m_dispatchServer)
        throw std::logic_error("RQService::sendDispatchRequestWithMode: no dispatch server");

    // The operation exists only once the send has returned, yet the clean-up block must read its
    // timing records; it is kept here until the request ends. The clean-up may also run before the
    // send returns (a refusal or the fake-ping source), and then there is nothing to keep.
    struct Exchange {
        std::shared_ptr<RQJSONRequestOperation> operation;
        bool ended { false };
    };
    auto exchange = std::make_shared<Exchange>();
    // Both texts are copied out now because the parameters are moved into the send below, while
    // the clean-up needs them later.
    auto messageType = stringEntry(parameters, "messageType");
    auto apiCommandPath = stringEntry(parameters, "apiUrl");
    auto monitoringCleanup = [exchange, messageType, apiCommandPath, cleanup = std::move(cleanup)](
                                 const RQDispatchResponse& response) {
        exchange->ended = true;
        // Takes the operation out of the exchange, so the exchange stops keeping it alive once the
        // clean-up is done.
        auto operation = std::exchange(exchange->operation, nullptr);
        auto analytics = operation ? operation->responseAnalytics() : platform::Json::object();
        auto finished = millisecondsEntry(analytics, kRQConnectionDidFinishLoadingTimeKey);
        auto sent = millisecondsEntry(analytics, kRQConnectionDidSendBodyDataTimeKey);
        // Body sent at 1000 and loading finished at 1350 counts as a response of 350 ms. Sent but
        // not finished counts as a timeout. With no sent time, or no operation at all, it stays
        // "no service" and has no response time.
        std::uint32_t responseType = kRQNetworkResponseTypeNoService;
        std::optional<std::int64_t> responseTimeMs;
        if (finished && sent) {
            responseType = kRQNetworkResponseTypeResponse;
            responseTimeMs = *finished - *sent;
        } else if (sent) {
            responseType = kRQNetworkResponseTypeTimeout;
        }
        // Recorded before the caller's clean-up and even when the caller gave none.
        RQNetworkMonitoring::sharedInstance()->registerDispatchEventWithMessageType(
            messageType, apiCommandPath, response.statusCode, responseType, responseTimeMs);
        if (cleanup)
            cleanup(response);
    };
    auto operation
        = m_dispatchServer->sendWithMode(mode, expectsPingResult, std::move(parameters), std::move(location),
            std::move(token), std::move(monitoringCleanup), std::move(success), std::move(failure));
    // After the clean-up has run nothing would empty the exchange again, so the operation is
    // stored only while the request is still open.
    if (!exchange->ended)
        exchange->operation = operation;
    return operation;
}

// The password leaves only as its digest, and no token is passed since the rider is not signed in
// yet.
std::shared_ptr<RQJSONRequestOperation> RQService::signInWithUsername(const std::string& email,
    const std::string& password, std::optional<RQDispatchLocation> location, RQDispatchBlock cleanup,
    RQDispatchBlock success, RQDispatchBlock failure)
{
    platform::Json parameters {
        { "messageType", "Login" },
        { "email", email },
        { "password", RQLoginPasswordDigest(password) },
    };
    return sendDispatchRequestWithMode(RQDispatchMode::Reliable, true, std::move(parameters),
        std::move(location), std::nullopt, std::move(cleanup), std::move(success), std::move(failure));
}

// Success or failure is reported first and the clean-up follows, on every path. The clean-up's
// response carries the status code but no error.
void RQService::uploadLogsWithDescription(std::optional<std::string> description,
    std::optional<std::string> personUUID, std::optional<std::string> token, RQDispatchBlock cleanup,
    LogUploadSuccessBlock success, RQDispatchBlock failure)
{
    platform::assertMainThread();
    auto logText = RQLogs::logs();
    auto device = RQSharedDeviceUtilitiesRider();
    // Kept in a local because deviceOS points into it until the body is built.
    auto deviceInfo = device->deviceInfo();
    const auto* deviceOS = platform::jsonFind(deviceInfo, "deviceOS");
    platform::Json body {
        { "token", token.value_or(kNone) },
        { "description", description.value_or(kNone) },
        { "clientID", personUUID.value_or(kNone) },
        { "device", "iPhone" },
        { "deviceOS", deviceOS ? *deviceOS : platform::Json(kNone) },
        { "deviceType", device->model() },
        { "version", RQSharedAppVersionRider()->appVersion() },
        { "message", logText.empty() ? std::string(kNone) : logText },
    };
    auto url = RQURLForPathBelow(m_mobileLogsBaseURL, kMobileLogsPath);
    if (!url) {
        // Deferred to a later turn of the main run loop, so the caller's blocks do not run before
        // this method returns. The status is 0 as nothing was sent.
        platform::dispatchAsyncMain([error = url.error(), cleanup, failure] {
            if (failure)
                failure(RQDispatchResponse { nullptr, std::nullopt, 0, error });
            if (cleanup)
                cleanup(RQDispatchResponse { nullptr, std::nullopt, 0, std::nullopt });
        });
        return;
    }
    auto operation = RQJSONRequestOperation::create(*url, "POST", {}, &body);
    // A queue of its own for this one request; the operation's blocks keep it until the outcome.
    auto queue = platform::OperationQueue::create("mobile-logs");
    // Counts the log text itself: with empty logs the message is "none" but the success block
    // hears 0.
    auto uploadedBytes = logText.size();
    operation->setCompletionBlockWithSuccess(
        [queue, uploadedBytes, cleanup, success](
            const std::shared_ptr<RQJSONRequestOperation>& op, const std::shared_ptr<const platform::Json>&) {
            if (success)
                success(uploadedBytes);
            if (cleanup)
                cleanup(
                    RQDispatchResponse { nullptr, std::nullopt, op->response().statusCode, std::nullopt });
        },
        [queue, cleanup, failure](
            const std::shared_ptr<RQJSONRequestOperation>& op, const platform::Error& error) {
            int status = op->response().statusCode;
            if (failure)
                failure(RQDispatchResponse { nullptr, std::nullopt, status, error });
            if (cleanup)
                cleanup(RQDispatchResponse { nullptr, std::nullopt, status, std::nullopt });
        });
    // Queued last, because the operation may start at once and its blocks must already be in
    // place.
    queue->addOperation(operation);
}

std::shared_ptr<RQJSONRequestOperation> RQService::uploadPhoto(const platform::Image& image,
    std::optional<std::string> token, std::optional<RQDispatchLocation> location, RQDispatchBlock cleanup,
    RQDispatchBlock success, RQDispatchBlock failure)
{
    return uploadPhoto(image, std::nullopt, std::move(token), std::move(location), std::move(cleanup),
        std::move(success), std::move(failure));
}

// The token goes both into the API parameters and to the dispatch request. An absent token or user
// is left out of the parameters altogether, unlike in the log upload.
std::shared_ptr<RQJSONRequestOperation> RQService::uploadPhoto(const platform::Image& image,
    std::optional<std::string> userUUID, std::optional<std::string> token,
    std::optional<RQDispatchLocation> location, RQDispatchBlock cleanup, RQDispatchBlock success,
    RQDispatchBlock failure)
{
    auto apiParameters = platform::Json::object();
    if (token)
        apiParameters["token"] = *token;
    if (userUUID)
        apiParameters["user_id"] = *userUUID;
    // The picture travels as text inside the JSON, and base64 turns every 3 bytes of PNG into 4
    // characters.
    apiParameters["picture_file"] = base64EncodedString(image.pngData());
    platform::Json parameters {
        { "messageType", "ApiCommand" },
        { "apiMethod", "POST" },
        { "apiUrl", "/user_pictures" },
        { "version", RQSharedAppVersionRider()->appVersion() },
        { "apiParameters", std::move(apiParameters) },
    };
    return sendDispatchRequestWithMode(RQDispatchMode::Reliable, true, std::move(parameters),
        std::move(location), std::move(token), std::move(cleanup), std::move(success), std::move(failure));
}

// Asks the provider on each call and keeps no instance itself, so what it returns is the
// provider's choice.
std::shared_ptr<RQService> RQServiceSharedInstance()
{
    platform::assertMainThread();
    const auto& provider = ServiceProvider::shared().provider;
    if (!provider)
        throw std::logic_error("RQServiceSharedInstance: the application has set no service");
    return provider();
}

// Hashes each UTF-16 unit separately, joins the results and hashes the joined text. For "ab" the
// two 32-digit hashes make 64 characters, which are reduced to 32 again. A change to the
// splitting, order or letter case changes the digest of the same password.
std::string RQLoginPasswordDigest(std::string_view password)
{
    std::string joined;
    for (auto unit : utf16CodeUnits(password))
        joined += lowercaseMD5(utf8OfCodeUnit(unit));
    return lowercaseMD5(joined);
}

// The service is looked up when the uploader runs, so the uploader can be made before a provider
// is set. No blocks are passed, so the outcome is not reported back.
RQTypeValidationReporter::LogUploader RQServiceTypeValidationLogUploader()
{
    return [](const std::string& description, const std::string& personUUID, const std::string& token) {
        RQServiceSharedInstance()->uploadLogsWithDescription(
            description, personUUID, token, nullptr, nullptr, nullptr);
    };
}

} // namespace rider
