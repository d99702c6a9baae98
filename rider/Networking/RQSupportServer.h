#pragma once

// The client of the support service, an HTTP JSON service apart from the dispatch server: the
// problem trees the support screens walk, the details of one problem with its form, the rider's
// past trips and the receipt of one trip; it uploads photos and files tickets. One instance is
// made where the rider opens support or the trip history and handed from screen to screen. No
// screen state lives here: every operation is one request (a ticket: its uploads, then one
// request) and ends in one completion, always on a later turn of the main queue, never inside the
// call. Main thread only.
//
//   auto server = std::make_shared<RQSupportServerRider>(RQPersonWithCredentials::sharedInstance(),
//   location); server->requestTripsHistoryWithLimit(10, 0, [](auto receipts, auto error) {
//       if (error)
//           return showRetry();
//       append(receipts);
//   });
//
// Every failure (a transport error, a status outside 200 to 299, an answer that is not JSON or
// does not read) is reported as the one support error (supportError()); a request that lacks the
// rider's token, ids or the problem's id is not sent and reports it too.

#include "platform/foundation/Error.h"
#include "platform/foundation/Forward.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"
#include "platform/location/Location.h"
#include "rider/Networking/RQHttpClient.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Image;
} // namespace platform

namespace rider {

class RQHttpClient;
class RQPersonWithCredentials;
class RQSupportCategory;
class RQSupportProblem;
class RQTripReceipt;

inline constexpr const char* kRQSupportServerErrorDomain = "com.tavo.supportServer";
inline constexpr const char* kRQSupportServerDefaultBaseURL = "https://support.tavo.com/support";

class RQSupportServer : public platform::Object {
public:
    using Error = std::optional<platform::Error>;
    using CategoriesCompletion = std::function<void(std::vector<std::shared_ptr<RQSupportCategory>>, Error)>;
    using CategoryCompletion = std::function<void(std::shared_ptr<RQSupportCategory>, Error)>;
    using ProblemCompletion = std::function<void(std::shared_ptr<RQSupportProblem>, Error)>;
    using ReceiptsCompletion = std::function<void(std::vector<std::shared_ptr<RQTripReceipt>>, Error)>;
    using ReceiptCompletion = std::function<void(std::shared_ptr<RQTripReceipt>, Error)>;
    // An upload's token, a ticket's e-mail address: none with the error, and none without an
    // error when a successful answer lacks its key.
    using TextCompletion = std::function<void(std::optional<std::string>, Error)>;

    // The support service's base URL, which every path extends ("<base>/support-home"): by default
    // kRQSupportServerDefaultBaseURL; the program sets its own at start.
    static void setSupportBaseURL(std::string);
    static std::string supportBaseURL();
    // The one error the operations report: domain kRQSupportServerErrorDomain, code 0.
    static platform::Error supportError();

    // `location` is the rider's at creation and is never refreshed; without one, requests carry 0
    // for both coordinates. Each instance has an HTTP client of its own.
    RQSupportServer(
        std::shared_ptr<RQPersonWithCredentials> user, std::optional<platform::Location> location);
    ~RQSupportServer() override;

    // The kind of user the requests speak for; the base has none and throws RQException.
    virtual std::string userType() const;

    const std::shared_ptr<RQPersonWithCredentials>& user() const { return m_user; }
    const std::optional<platform::Location>& location() const { return m_location; }
    const std::shared_ptr<RQHttpClient>& httpClient() const { return m_httpClient; }
    void setHttpClient(std::shared_ptr<RQHttpClient>);

    // GET "<base>/support-home": the categories of "trees" that read, in answer order (an answer
    // without "trees" gives none, without an error).
    void requestProblemTreesWithCompletionHandler(CategoriesCompletion);
    // GET "<base>/nodes/<id>": the whole answer as a problem.
    void requestProblemDetailsWithProblemId(const std::string& problemId, ProblemCompletion);
    // GET "<base>/users/<uuid>/trips": the receipts of "trips" that read, in answer order.
    void requestTripsHistoryWithLimit(std::uint64_t limit, std::uint64_t offset, ReceiptsCompletion);
    // GET "<base>/trips/<tripId>/receipts": the answer is merged into `receipt` (all but its
    // status), which is marked complete and handed back; on failure it stays as it was.
    void requestTripDetailsWithTripReceipt(
        const std::shared_ptr<RQTripReceipt>& receipt, platform::Size mapSize, ReceiptCompletion);
    // GET "<base>/territories/<id>/trees": the first tree of "trees"; none there is the error.
    void requestTripProblemTreeWithTerritoryId(const std::string& territoryId, CategoryCompletion);
    // POST "<base>/uploads": the image as base64 PNG, labelled "image.png" (`name` is not sent).
    void uploadTicketImage(
        const std::shared_ptr<platform::Image>& image, const std::string& name, TextCompletion);
    // Uploads the problem's pictures, then files one ticket with the values of its components
    // once every upload has ended. An upload that failed leaves the ticket unfiled: the completion
    // receives the support error and the rider can send again. `ticketKey`, when given, goes with
    // the ticket as its "Idempotency-Key" header: the same ticket sent again under the same key
    // (its first answer lost after the service had filed it) is filed once.
    void createTicketWithSupportProblem(const std::shared_ptr<RQSupportProblem>& problem,
        const std::optional<std::string>& tripId, TextCompletion,
        std::optional<std::string> ticketKey = std::nullopt);
    // POST "<base>/tickets" with what createTicket gathered.
    void uploadTicketWithProblemId(const std::string& problemId, const std::optional<std::string>& tripId,
        const platform::Json& components, const platform::Json& imageTokens, TextCompletion,
        const std::optional<std::string>& ticketKey = std::nullopt);

    // How each answer is read, for the operations above and the fuzz target. "trees" and "trips":
    // the elements that read, in order (none without the key). The trip tree: the first element
    // of "trees", none when it has none or it does not read. A problem or a receipt: the whole
    // answer, none when it does not read. An upload's "token" and a ticket's "email": the text.
    static std::vector<std::shared_ptr<RQSupportCategory>> categoriesFromTreesAnswer(const platform::Json&);
    static std::shared_ptr<RQSupportCategory> firstCategoryFromTreesAnswer(const platform::Json&);
    static std::shared_ptr<RQSupportProblem> problemFromAnswer(const platform::Json&);
    static std::vector<std::shared_ptr<RQTripReceipt>> receiptsFromTripsAnswer(const platform::Json&);
    static std::shared_ptr<RQTripReceipt> receiptFromAnswer(const platform::Json&);
    static std::optional<std::string> textFromAnswer(const platform::Json&, const char* key);

private:
    struct Ticket;

    using JsonHandler = std::function<void(const platform::Json*)>;
    // Sends one request; `handle` receives the answer's JSON on success, nullptr on failure, on a
    // later turn of the main queue.
    void send(const char* method, const std::string& url, const platform::Json& parameters,
        JsonHandler handle, RQHttpClient::Delivery delivery = RQHttpClient::Delivery::Repeatable,
        platform::HttpHeaders headers = {});
    void addLocation(platform::Json& parameters) const;
    void trySendTicket(const std::shared_ptr<Ticket>&);

    std::shared_ptr<RQPersonWithCredentials> m_user;
    std::optional<platform::Location> m_location;
    std::shared_ptr<RQHttpClient> m_httpClient;
};

// The rider application's support client: its user type is "client".
class RQSupportServerRider final : public RQSupportServer {
public:
    using RQSupportServer::RQSupportServer;
    std::string userType() const override;
};

} // namespace rider
