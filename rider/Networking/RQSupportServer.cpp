/*
 * Sends JSON requests to the support service and turns the answers into models or texts through
 * the static readers near the end. Requests go out through send, whose handler gets the answer's
 * JSON or a null pointer and then calls the caller's completion. Filing a ticket chains several
 * requests: createTicketWithSupportProblem fills a shared Ticket while the pictures upload,
 * trySendTicket waits for the last of them, and uploadTicketWithProblemId posts the result. The
 * base URL is shared by all instances and read afresh for each request, so a change affects only
 * requests made after it.
 */
#include "rider/Networking/RQSupportServer.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/Image.h"
#include "platform/model/JSONAdapter.h"
#include "rider/Models/RQException.h"
#include "rider/Models/RQPersonWithCredentials.h"
#include "rider/Models/Support/RQSupportCategory.h"
#include "rider/Models/Support/RQSupportComponent.h"
#include "rider/Models/Support/RQSupportComponentSection.h"
#include "rider/Models/Support/RQSupportProblem.h"
#include "rider/Models/Trip/RQTripReceipt.h"
#include "rider/Networking/RQHttpClient.h"

#include <chrono>
#include <cmath>
#include <mutex>
#include <utility>

namespace rider {

namespace {

// A function-local static is built on first use, so the mutex is ready even when another static's
// initialiser sets or reads the URL.
std::mutex& supportBaseURLMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out a bare reference: hold supportBaseURLMutex for as long as the reference is used, as
// both accessors do.
std::string& supportBaseURLStorage()
{
    static std::string url = kRQSupportServerDefaultBaseURL;
    return url;
}

std::string supportLocaleIdentifier()
{
    return platform::Locale::current().identifier();
}

// An id as one segment of a path: "/", "?", "#" and a segment of dots cannot reach another
// endpoint.
std::string supportPathSegment(std::string_view id)
{
    // Dots are ordinary path characters that percentEncode would leave as they are, so these two
    // ids are spelled out by hand.
    if (id == "." || id == "..")
        return id.size() == 1 ? "%2E" : "%2E%2E";
    // "/" may stand in a path and has to be taken out of the allowed set: the id "a/b" then
    // becomes "a%2Fb" and stays one segment.
    static const platform::UrlCharacterSet allowed = platform::UrlCharacterSet::pathAllowed().removing("/?#");
    return platform::percentEncode(id, allowed);
}

// Whether a text the request needs is there and not empty.
bool hasSupportText(const std::optional<std::string>& text)
{
    return text && !text->empty();
}

// The elements of the list under `key` that read as models of M, in order; none without the list.
template <class M>
std::vector<std::shared_ptr<M>> supportModelsUnder(const platform::Json& answer, const char* key)
{
    std::vector<std::shared_ptr<M>> models;
    const platform::Json* list = platform::jsonFind(answer, key);
    if (!list || !list->is_array())
        return models;
    // An element that does not read is dropped without an error, so three elements with a bad
    // second one give two models. A page of trips can therefore be shorter than its limit without
    // being the last.
    for (const auto& element : *list) {
        if (auto model = platform::JSONAdapter::modelOfClass<M>(element))
            models.push_back(*model);
    }
    return models;
}

} // namespace

// The uploads of one ticket and what they gathered, until the ticket goes out.
struct RQSupportServer::Ticket {
    std::string problemId;
    std::optional<std::string> tripId;
    // Keyed by formId: the dates and ready JSON values, filled in while the form is walked.
    platform::Json components = platform::Json::object();
    // Also keyed by formId, but each value is an array of upload tokens, even for a single
    // picture.
    platform::Json imageTokens = platform::Json::object();
    // Grows only while createTicketWithSupportProblem walks the form; finishedUploads catches up
    // on later turns of the main queue.
    int expectedUploads { 0 };
    int finishedUploads { 0 };
    // Once set it stays set: one lost picture is enough to keep the whole ticket from being filed.
    bool uploadFailed { false };
    bool sent { false };
    TextCompletion completion;
    std::optional<std::string> key;
};

void RQSupportServer::setSupportBaseURL(std::string url)
{
    // Every path is appended with its own leading slash, so a base kept as "base/" would give
    // "base//nodes/".
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    std::lock_guard lock(supportBaseURLMutex());
    supportBaseURLStorage() = std::move(url);
}

std::string RQSupportServer::supportBaseURL()
{
    // The returned copy is made before the lock is released, so a concurrent setSupportBaseURL
    // cannot change it halfway.
    std::lock_guard lock(supportBaseURLMutex());
    return supportBaseURLStorage();
}

platform::Error RQSupportServer::supportError()
{
    return platform::Error { kRQSupportServerErrorDomain, 0, {}, {} };
}

RQSupportServer::RQSupportServer(
    std::shared_ptr<RQPersonWithCredentials> user, std::optional<platform::Location> location)
    : m_user(std::move(user))
    , m_location(std::move(location))
    , m_httpClient(RQHttpClient::create())
{
}

RQSupportServer::~RQSupportServer() = default;

std::string RQSupportServer::userType() const
{
    // Throws, which is why no return follows. A request that carries "user_type" asks for it while
    // building its parameters, so on the base class it ends in the exception before anything is
    // sent.
    RQException::raiseAbstractClassExceptionForObject("RQSupportServer", "userType");
}

// The client must not be null: send calls through it without a check.
void RQSupportServer::setHttpClient(std::shared_ptr<RQHttpClient> client)
{
    m_httpClient = std::move(client);
}

void RQSupportServer::send(const char* method, const std::string& url, const platform::Json& parameters,
    JsonHandler handle, RQHttpClient::Delivery delivery, platform::HttpHeaders headers)
{
    // The callbacks hold this reference, so a screen may let go of the server while a request is
    // under way and the handler still runs.
    auto self = sharedAs<RQSupportServer>();
    // The queued block owns the JSON, so the raw pointer a handler receives is good only during
    // that call; handlers turn it into models or text before they return.
    auto deliver = [self, handle](std::shared_ptr<const platform::Json> json) {
        // The client answers on the main queue; the completion runs on a later turn of it.
        platform::dispatchAsyncMain([self, handle, json = std::move(json)] { handle(json.get()); });
    };
    m_httpClient->send(
        method, url, &parameters, std::move(headers), nullptr,
        [deliver](const RQHttpClientResponse& response) {
            // A success without JSON becomes a JSON null, not a null pointer, because handlers
            // take a null pointer for failure. A ticket accepted that way completes with no text
            // and no error.
            deliver(response.json ? response.json : std::make_shared<const platform::Json>());
        },
        [deliver](const RQHttpClientResponse&) { deliver(nullptr); }, delivery);
}

// Only the support home and the ticket requests carry coordinates.
void RQSupportServer::addLocation(platform::Json& parameters) const
{
    const platform::Coordinate2D coordinate
        = m_location ? m_location->coordinate() : platform::Coordinate2D {};
    parameters["latitude"] = coordinate.latitude;
    parameters["longitude"] = coordinate.longitude;
}

void RQSupportServer::requestProblemTreesWithCompletionHandler(CategoriesCompletion completion)
{
    platform::Json parameters { { "user_type", userType() }, { "locale", supportLocaleIdentifier() },
        { "device_type", "ios" } };
    addLocation(parameters);
    send("GET", supportBaseURL() + "/support-home", parameters, [completion](const platform::Json* answer) {
        if (!answer)
            return completion({}, supportError());
        completion(categoriesFromTreesAnswer(*answer), std::nullopt);
    });
}

void RQSupportServer::requestProblemDetailsWithProblemId(
    const std::string& problemId, ProblemCompletion completion)
{
    platform::Json parameters { { "locale", supportLocaleIdentifier() } };
    send("GET", supportBaseURL() + "/nodes/" + supportPathSegment(problemId), parameters,
        [completion](const platform::Json* answer) {
            // A failed request and an answer that does not read both come out as null, so the one
            // check below covers them.
            auto problem = answer ? problemFromAnswer(*answer) : nullptr;
            if (!problem)
                return completion(nullptr, supportError());
            completion(std::move(problem), std::nullopt);
        });
}

void RQSupportServer::requestTripsHistoryWithLimit(
    std::uint64_t limit, std::uint64_t offset, ReceiptsCompletion completion)
{
    // All three texts are dereferenced below: the uuid names the path, while the token and the
    // legacy identifier travel as parameters.
    if (!m_user || !hasSupportText(m_user->uuid()) || !hasSupportText(m_user->token())
        || !hasSupportText(m_user->legacyIdentifier())) {
        platform::dispatchAsyncMain([completion] { completion({}, supportError()); });
        return;
    }
    platform::Json parameters { { "token", *m_user->token() }, { "userId", *m_user->legacyIdentifier() },
        { "user_type", userType() }, { "locale", supportLocaleIdentifier() }, { "limit", limit },
        { "offset", offset } };
    send("GET", supportBaseURL() + "/users/" + supportPathSegment(*m_user->uuid()) + "/trips", parameters,
        [completion](const platform::Json* answer) {
            if (!answer)
                return completion({}, supportError());
            completion(receiptsFromTripsAnswer(*answer), std::nullopt);
        });
}

void RQSupportServer::requestTripDetailsWithTripReceipt(
    const std::shared_ptr<RQTripReceipt>& receipt, platform::Size mapSize, ReceiptCompletion completion)
{
    if (!receipt || !hasSupportText(receipt->tripId()) || !m_user || !hasSupportText(m_user->token())) {
        platform::dispatchAsyncMain([completion] { completion(nullptr, supportError()); });
        return;
    }
    // Whole points go as whole numbers: "320", not "320.0".
    auto points = [](double value) {
        // 187.5 differs from its truncation and stays a double. The bound keeps the cast within
        // the range of int64_t; infinity fails it and NaN fails the comparison, so neither is ever
        // cast.
        return std::trunc(value) == value && std::abs(value) < 1e9
            ? platform::Json(static_cast<std::int64_t>(value))
            : platform::Json(value);
    };
    platform::Json parameters { { "token", *m_user->token() }, { "locale", supportLocaleIdentifier() },
        { "width", points(mapSize.width) }, { "height", points(mapSize.height) } };
    send("GET", supportBaseURL() + "/trips/" + supportPathSegment(*receipt->tripId()) + "/receipts",
        parameters, [receipt, completion](const platform::Json* answer) {
            auto details = answer ? receiptFromAnswer(*answer) : nullptr;
            if (!details)
                return completion(nullptr, supportError());
            // The caller's own object changes in place, so whoever shares this receipt sees the
            // details too. The mark comes after the merge, so it never stands on a receipt still
            // to be filled.
            receipt->mergeNonNilValuesForKeysFromModel(*details);
            receipt->setFullReceiptDataAdded(true);
            completion(receipt, std::nullopt);
        });
}

void RQSupportServer::requestTripProblemTreeWithTerritoryId(
    const std::string& territoryId, CategoryCompletion completion)
{
    platform::Json parameters { { "user_type", userType() }, { "locale", supportLocaleIdentifier() },
        { "device_type", "ios" }, { "root_type", "trip" } };
    send("GET", supportBaseURL() + "/territories/" + supportPathSegment(territoryId) + "/trees", parameters,
        [completion](const platform::Json* answer) {
            auto category = answer ? firstCategoryFromTreesAnswer(*answer) : nullptr;
            if (!category)
                return completion(nullptr, supportError());
            completion(std::move(category), std::nullopt);
        });
}

void RQSupportServer::uploadTicketImage(
    const std::shared_ptr<platform::Image>& image, const std::string& /*name*/, TextCompletion completion)
{
    // No image and an image that yields no PNG data both end as an empty string and share the
    // failure path.
    std::string png = image ? image->pngData() : std::string();
    if (png.empty()) {
        // The later turn matters to createTicketWithSupportProblem. Were a failure on the first
        // picture reported at once, the counts would stand at 1 of 1 and the ticket would be
        // closed before the rest of the form was read.
        platform::dispatchAsyncMain([completion] { completion(std::nullopt, supportError()); });
        return;
    }
    // The service names every upload the same; the name given is the caller's own.
    platform::Json parameters { { "file", platform::base64Encode(png) }, { "label", "image.png" } };
    send("POST", supportBaseURL() + "/uploads", parameters, [completion](const platform::Json* answer) {
        if (!answer)
            return completion(std::nullopt, supportError());
        // An answer without "token" gives neither text nor error; the ticket callbacks test the
        // token, so they still count it as a failed upload.
        completion(textFromAnswer(*answer, "token"), std::nullopt);
    });
}

void RQSupportServer::createTicketWithSupportProblem(const std::shared_ptr<RQSupportProblem>& problem,
    const std::optional<std::string>& tripId, TextCompletion completion, std::optional<std::string> ticketKey)
{
    if (!problem || !hasSupportText(problem->problemId())) {
        platform::dispatchAsyncMain([completion] { completion(std::nullopt, supportError()); });
        return;
    }
    // Shared with the upload callbacks, which run after this method has returned.
    auto ticket = std::make_shared<Ticket>();
    ticket->problemId = *problem->problemId();
    ticket->tripId = tripId;
    ticket->completion = std::move(completion);
    ticket->key = std::move(ticketKey);
    auto self = sharedAs<RQSupportServer>();

    // One formatter for every ticket: the device's time zone, a fixed pattern.
    static const platform::DateFormatter dates("yyyy-MM-dd'T'HH:mm:ssZZZZZ", "en_US_POSIX");
    // A single pass over the form: dates and JSON values are stored at once, while pictures start
    // uploads whose tokens arrive later.
    for (const auto& section : problem->componentSections()) {
        for (const auto& component : section->components()) {
            // A value without a key has no place in the ticket.
            if (!component->inputObject() || !hasSupportText(component->formId()))
                continue;
            const std::string formId = *component->formId();
            // Shapes only the names handed to uploadTicketImage; the ticket itself is keyed by
            // formId.
            const std::string formKey = component->formKey().value_or(formId);
            const RQSupportInputObject& value = *component->inputObject();
            if (const auto* image = std::get_if<std::shared_ptr<platform::Image>>(&value)) {
                // Counted before the upload starts, so finishedUploads can never run ahead of
                // expectedUploads.
                ++ticket->expectedUploads;
                uploadTicketImage(*image, formKey + ".jpeg",
                    [self, ticket, formId](std::optional<std::string> token, Error) {
                        if (token)
                            ticket->imageTokens[formId] = platform::Json::array({ *token });
                        else
                            ticket->uploadFailed = true;
                        // A failure counts as finished too; otherwise the counts would never meet
                        // and the completion would never run. The count must rise before
                        // trySendTicket compares it.
                        ++ticket->finishedUploads;
                        self->trySendTicket(ticket);
                    });
            } else if (const auto* date = std::get_if<std::chrono::system_clock::time_point>(&value)) {
                // Fractions of a second are lost in the text, as the pattern has no field for
                // them.
                const double seconds = std::chrono::duration<double>(date->time_since_epoch()).count();
                ticket->components[formId] = dates.stringFromDate(seconds);
            } else {
                // Whatever is neither picture nor date must be JSON here: std::get throws for any
                // other alternative, so a new kind of input needs its own branch above.
                ticket->components[formId] = std::get<platform::Json>(value);
            }
            // Optional photos may accompany any kind of main value, not just a picture.
            if (component->optionalInputObjects().empty())
                continue;
            ticket->imageTokens[formId] = platform::Json::array();
            for (const auto& photo : component->optionalInputObjects()) {
                // A picture with two optional photos adds three to the count in all.
                ++ticket->expectedUploads;
                uploadTicketImage(photo, formKey + "_optional.jpeg",
                    [self, ticket, formId](std::optional<std::string> token, Error) {
                        ++ticket->finishedUploads;
                        if (token)
                            ticket->imageTokens[formId].push_back(*token);
                        else
                            ticket->uploadFailed = true;
                        self->trySendTicket(ticket);
                    });
            }
        }
    }
    // Needed for a form without pictures: 0 of 0 uploads are left, so the ticket goes out now.
    // With pictures this call returns early and the last upload's callback sends it.
    trySendTicket(ticket);
}

void RQSupportServer::trySendTicket(const std::shared_ptr<Ticket>& ticket)
{
    // With 2 of 3 uploads finished nothing happens yet. The sent flag keeps a ticket from going
    // out, or failing, twice.
    if (ticket->sent || ticket->finishedUploads != ticket->expectedUploads)
        return;
    ticket->sent = true;
    // A ticket whose photos did not all arrive is not filed as if they had: the rider is told and
    // can send it again.
    if (ticket->uploadFailed) {
        // Runs after the last upload has ended, so an early failure is reported only then, and
        // once however many pictures were lost.
        platform::dispatchAsyncMain(
            [completion = ticket->completion] { completion(std::nullopt, supportError()); });
        return;
    }
    uploadTicketWithProblemId(ticket->problemId, ticket->tripId, ticket->components, ticket->imageTokens,
        ticket->completion, ticket->key);
}

void RQSupportServer::uploadTicketWithProblemId(const std::string& problemId,
    const std::optional<std::string>& tripId, const platform::Json& components,
    const platform::Json& imageTokens, TextCompletion completion, const std::optional<std::string>& ticketKey)
{
    // This is where the user's token is first checked for a ticket; the problem id is checked
    // again because the method can also be called directly.
    if (problemId.empty() || !m_user || !hasSupportText(m_user->token())) {
        platform::dispatchAsyncMain([completion] { completion(std::nullopt, supportError()); });
        return;
    }
    platform::Json parameters { { "problem_id", problemId }, { "token", *m_user->token() },
        { "user_type", userType() } };
    addLocation(parameters);
    if (hasSupportText(tripId))
        parameters["trip_id"] = *tripId;
    // An empty set is left out instead of being sent as "{}", so a form with only pictures has
    // "image_tokens" and no "components".
    if (components.is_object() && !components.empty())
        parameters["components"] = components;
    if (imageTokens.is_object() && !imageTokens.empty())
        parameters["image_tokens"] = imageTokens;
    // Never sent again by the transport: a repeat the rider did not ask for. The rider's own
    // "try again" carries the key of the first sending, so that a ticket filed whose answer was lost
    // is not filed twice.
    platform::HttpHeaders headers;
    // An empty key counts as no key and adds no header.
    if (hasSupportText(ticketKey))
        headers.emplace_back("Idempotency-Key", *ticketKey);
    send(
        "POST", supportBaseURL() + "/tickets", parameters,
        [completion](const platform::Json* answer) {
            if (!answer)
                return completion(std::nullopt, supportError());
            // The ticket was accepted even if "email" is missing, so callers should judge success
            // by the error and not by the text.
            completion(textFromAnswer(*answer, "email"), std::nullopt);
        },
        RQHttpClient::Delivery::Once, std::move(headers));
}

std::vector<std::shared_ptr<RQSupportCategory>> RQSupportServer::categoriesFromTreesAnswer(
    const platform::Json& answer)
{
    return supportModelsUnder<RQSupportCategory>(answer, "trees");
}

std::shared_ptr<RQSupportCategory> RQSupportServer::firstCategoryFromTreesAnswer(const platform::Json& answer)
{
    const platform::Json* trees = answer.is_object() ? platform::jsonFind(answer, "trees") : nullptr;
    if (!trees || !trees->is_array() || trees->empty())
        return nullptr;
    // Only the first element is tried: if it does not read, the result is null even when a second
    // one would, whereas categoriesFromTreesAnswer would skip ahead.
    auto category = platform::JSONAdapter::modelOfClass<RQSupportCategory>(trees->front());
    return category ? *category : nullptr;
}

std::shared_ptr<RQSupportProblem> RQSupportServer::problemFromAnswer(const platform::Json& answer)
{
    auto problem = platform::JSONAdapter::modelOfClass<RQSupportProblem>(answer);
    return problem ? *problem : nullptr;
}

std::vector<std::shared_ptr<RQTripReceipt>> RQSupportServer::receiptsFromTripsAnswer(
    const platform::Json& answer)
{
    return supportModelsUnder<RQTripReceipt>(answer, "trips");
}

std::shared_ptr<RQTripReceipt> RQSupportServer::receiptFromAnswer(const platform::Json& answer)
{
    auto receipt = platform::JSONAdapter::modelOfClass<RQTripReceipt>(answer);
    return receipt ? *receipt : nullptr;
}

std::optional<std::string> RQSupportServer::textFromAnswer(const platform::Json& answer, const char* key)
{
    const platform::Json* text = answer.is_object() ? platform::jsonFind(answer, key) : nullptr;
    // A value of another type counts as absent, so a "token" of 42 gives none; an empty string is
    // returned as it is.
    if (!text || !text->is_string())
        return std::nullopt;
    return text->get<std::string>();
}

// Goes out as "user_type" with the support home, trip history, trip tree and ticket requests;
// problem details, receipts and uploads do without it.
std::string RQSupportServerRider::userType() const
{
    return "client";
}

} // namespace rider
