/*
 * Sends the support client's requests to a sandbox service started for each test and checks both
 * ends: what the completion receives, and which request or ticket the service recorded. Answers
 * come on a later turn, so a test starts a request, waits with runUntil until a captured variable
 * changes, and then reads the service's records. The base URL and the locale are shared by the
 * whole process, so the fixture sets them up before each test and restores them after it. Failures
 * come from faults queued for a path or from requests the service refuses, and all are expected to
 * arrive as the same support error.
 */
#include "rider/Networking/RQSupportServer.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "rider/Models/RQPersonWithCredentials.h"
#include "rider/Models/Support/RQSupportCategory.h"
#include "rider/Models/Support/RQSupportComponent.h"
#include "rider/Models/Support/RQSupportComponentSection.h"
#include "rider/Models/Support/RQSupportProblem.h"
#include "rider/Models/Trip/RQTripReceipt.h"
#include "sandbox/DispatchService.h"
#include "sandbox/Sandbox.h"
#include "sandbox/SupportService.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQSupportServer;
using rider::RQSupportServerRider;
using rider::RQTripReceipt;

// One string in three roles: the key the rider is seeded under, the token sent with requests, and
// the local part of the email address that answers a ticket.
constexpr const char* kSupportToken = "support-rider";

class RQSupportServerTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Requests carry the current locale, so it is pinned; otherwise the checks for "en_US"
        // would depend on the machine running the tests.
        platform::Locale::setCurrentForTesting("en_US");
        m_sandbox.start();
        // Must come before the record is read below, because that record is dereferenced without a
        // check.
        m_sandbox.seedRider(kSupportToken);
        // The base URL exists once the sandbox has started. The prefix added here is why recorded
        // paths begin with "/support/".
        RQSupportServer::setSupportBaseURL(m_sandbox.baseUrl() + "/support/");
        auto record = m_sandbox.service().riderRecord(kSupportToken);
        m_user = std::make_shared<rider::RQPersonWithCredentials>();
        m_user->setToken(kSupportToken);
        m_user->setUuid(record->uuid);
        // The service keeps a number while the client holds a string; this is the value later
        // expected as the userId parameter.
        m_user->setLegacyIdentifier(std::to_string(record->numericId));
    }
    void TearDown() override
    {
        m_sandbox.stop();
        // The setting is static and would outlive the test, leaving later code pointed at a
        // sandbox that has stopped.
        RQSupportServer::setSupportBaseURL(rider::kRQSupportServerDefaultBaseURL);
        platform::Locale::setCurrentForTesting(std::nullopt);
        PlatformTest::TearDown();
    }

    std::shared_ptr<RQSupportServer> server(std::optional<platform::Location> location = std::nullopt)
    {
        // Handed out as the base type, but the rider's class is needed because the base class
        // throws when asked for its user type. The location is fixed here, so testing another one
        // takes another server.
        return std::make_shared<RQSupportServerRider>(m_user, location);
    }

    // The last request of the support service to `path`.
    sandbox::SupportRequest lastRequest(const std::string& path) const
    {
        auto requests = m_sandbox.supportRequests();
        // Searches from the newest request backwards, so repeated calls to one path, such as the
        // pages of trips, give the latest.
        for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
            if (it->path == path)
                return *it;
        }
        // Records a failure without stopping the test, since a function that returns a value
        // cannot use ASSERT. The caller then continues with an empty request.
        ADD_FAILURE() << "no request to " << path;
        return {};
    }

    // One page of trips, waited for.
    std::vector<std::shared_ptr<RQTripReceipt>> page(
        RQSupportServer& support, std::uint64_t limit, std::uint64_t offset)
    {
        // Empty until an answer arrives, which keeps "no answer yet" apart from a page that came
        // back with no trips.
        std::optional<std::vector<std::shared_ptr<RQTripReceipt>>> receipts;
        support.requestTripsHistoryWithLimit(limit, offset, [&](auto result, auto error) {
            EXPECT_FALSE(error);
            receipts = std::move(result);
        });
        EXPECT_TRUE(runUntil([&] { return receipts.has_value(); }));
        // If the wait failed this gives an empty page, which also ends a caller's paging loop.
        return receipts.value_or(std::vector<std::shared_ptr<RQTripReceipt>> {});
    }

    // The lost-item problem, its item named "Umbrella".
    std::shared_ptr<rider::RQSupportProblem> lostUmbrella(RQSupportServer& support)
    {
        std::shared_ptr<rider::RQSupportProblem> problem;
        support.requestProblemDetailsWithProblemId("prob-lost-item", [&](auto result, auto) { problem = result; });
        EXPECT_TRUE(runUntil([&] { return problem != nullptr; }));
        // The second component of the first section is the text field that a ticket reports as
        // "fk-item". After a failed wait the problem is null, and callers assert on that before
        // using it.
        if (problem)
            problem->componentSections()[0]->components()[1]->setInputObject(
                rider::RQSupportInputObject(platform::Json("Umbrella")));
        return problem;
    }

    // Tiny on purpose: the tests count uploads and check their label, not the pixels.
    static std::shared_ptr<platform::Image> photo()
    {
        return platform::Image::draw({ 4, 4 }, 1, [](platform::Context& context) {
            context.fillRect({ 0, 0, 4, 4 }, platform::Color::fromHex(0x3366CC));
        });
    }

    // GoogleTest builds a new fixture for each test, so requests and tickets start from nothing
    // and can be counted exactly.
    sandbox::Sandbox m_sandbox;
    std::shared_ptr<rider::RQPersonWithCredentials> m_user;
};

TEST_F(RQSupportServerTest, ProblemTreesCarryTheUserLocaleAndLocation)
{
    // Without a location the coordinates are still sent, as 0 and 0, and not left out.
    const std::pair<std::optional<platform::Location>, std::pair<double, double>> cases[] = {
        { platform::Location({ 37.78, -122.41 }), { 37.78, -122.41 } },
        { std::nullopt, { 0, 0 } },
    };
    for (const auto& [location, coordinate] : cases) {
        std::optional<std::vector<std::shared_ptr<rider::RQSupportCategory>>> categories;
        // The temporary server is released at the end of this statement while the answer is still
        // on its way, so a request has to finish without the caller holding on to the server.
        server(location)->requestProblemTreesWithCompletionHandler([&](auto result, auto error) {
            EXPECT_FALSE(error);
            categories = std::move(result);
        });
        ASSERT_TRUE(runUntil([&] { return categories.has_value(); }));
        ASSERT_EQ(categories->size(), 3u);
        EXPECT_EQ((*categories)[0]->name(), "Trips and fares");
        EXPECT_EQ((*categories)[0]->children().size(), 2u);
        EXPECT_EQ((*categories)[2]->type(), rider::RQSupportCategoryType::SelfService);
        const auto request = lastRequest("/support/support-home");
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.parameters.value("user_type", ""), "client");
        EXPECT_EQ(request.parameters.value("locale", ""), "en_US");
        EXPECT_EQ(request.parameters.value("device_type", ""), "ios");
        // A missing parameter would read as "", which std::stod rejects with an exception, so a
        // coordinate that was left out cannot pass for 0.
        EXPECT_DOUBLE_EQ(std::stod(request.parameters.value("latitude", "")), coordinate.first);
        EXPECT_DOUBLE_EQ(std::stod(request.parameters.value("longitude", "")), coordinate.second);
    }
}

TEST_F(RQSupportServerTest, TheTripsComePageByPageWithEveryReceiptKept)
{
    auto support = server();
    std::vector<std::string> ids;
    // The loop has no bound of its own; a page with fewer than three trips ends it. The eight
    // trips come at offsets 0, 3 and 6 as pages of 3, 3 and 2. A total divisible by three would
    // take one more, empty page.
    for (std::uint64_t offset = 0;; offset += 3) {
        auto receipts = page(*support, 3, offset);
        // The placeholder keeps a receipt without an id visible in the comparison below, where it
        // would show up as a mismatch.
        for (const auto& receipt : receipts)
            ids.push_back(receipt->tripId().value_or("?"));
        // Checked inside the loop because lastRequest sees just the newest request to this path,
        // and the next page would hide this one.
        const auto request = lastRequest("/support/users/" + *m_user->uuid() + "/trips");
        EXPECT_EQ(request.parameters.value("token", ""), kSupportToken);
        EXPECT_EQ(request.parameters.value("userId", ""), *m_user->legacyIdentifier());
        EXPECT_EQ(request.parameters.value("user_type", ""), "client");
        EXPECT_EQ(request.parameters.value("limit", ""), "3");
        EXPECT_EQ(request.parameters.value("offset", ""), std::to_string(offset));
        if (receipts.size() < 3)
            break;
    }
    // The null surge flag and the unknown status no longer drop their trips.
    const std::vector<std::string> expected { "past-surge", "past-split", "past-rewards", "past-null-surge",
        "past-canceled", "past-driver-canceled", "past-older", "past-refunded" };
    EXPECT_EQ(ids, expected);
}

TEST_F(RQSupportServerTest, ARideDrivenInTheSandboxIsTheNewestTrip)
{
    // Taking the ride as far as rating is enough for the service to list it among the completed
    // rides, from which the expected id is read below.
    ASSERT_TRUE(m_sandbox.advanceTo(kSupportToken, sandbox::RideState::Rating));
    auto receipts = page(*server(), 2, 0);
    ASSERT_EQ(receipts.size(), 2u);
    EXPECT_EQ(
        receipts[0]->tripId(), m_sandbox.service().riderRecord(kSupportToken)->completedRides.at(0).ride.id);
    EXPECT_EQ(receipts[0]->status(), rider::RQTripReceiptStatus::Completed);
    EXPECT_EQ(receipts[0]->vehicleMake(), "Toyota");
    // The trip that otherwise heads the history moves down to second place, so the new ride is put
    // in front of the seeded ones.
    EXPECT_EQ(receipts[1]->tripId(), "past-surge");
}

TEST_F(RQSupportServerTest, TripDetailsCompleteTheReceiptPassedIn)
{
    auto support = server();
    auto receipts = page(*support, 1, 0);
    ASSERT_EQ(receipts.size(), 1u);
    auto listed = receipts[0];
    // A listed receipt is partial. These two checks give the later ones meaning, since the same
    // object must change from incomplete to complete.
    EXPECT_FALSE(listed->fullReceiptDataAdded());
    EXPECT_FALSE(listed->surgeInfo());
    std::shared_ptr<RQTripReceipt> completed;
    // Kept apart from the receipt so that an answer with a null receipt still ends the wait and
    // fails on the comparison, not on a timeout.
    bool answered = false;
    support->requestTripDetailsWithTripReceipt(listed, { 320, 180 }, [&](auto receipt, auto error) {
        EXPECT_FALSE(error);
        completed = receipt;
        answered = true;
    });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    // Compares pointers: the details are filled into the receipt that was passed in, so whoever
    // already holds it sees them too.
    EXPECT_EQ(completed, listed);
    EXPECT_TRUE(listed->fullReceiptDataAdded());
    EXPECT_EQ(listed->normalFareText(), "$12.34");
    ASSERT_TRUE(listed->surgeLine());
    EXPECT_EQ(listed->surgeLine()->amount, "$9.87");
    EXPECT_EQ(listed->creditCardType(), "Visa");
    // The requested size has to reach the map image address as well as the request's own
    // parameters.
    EXPECT_NE(listed->largeMapImageURLString().value_or("").find("width=320&height=180"), std::string::npos);
    const auto request = lastRequest("/support/trips/past-surge/receipts");
    EXPECT_EQ(request.parameters.value("token", ""), kSupportToken);
    EXPECT_EQ(request.parameters.value("width", ""), "320");
    EXPECT_EQ(request.parameters.value("height", ""), "180");
}

TEST_F(RQSupportServerTest, ProblemDetailsAndTheTripTreeOfATerritory)
{
    auto support = server();
    std::shared_ptr<rider::RQSupportProblem> problem;
    support->requestProblemDetailsWithProblemId("prob-fare-review", [&](auto result, auto error) {
        EXPECT_FALSE(error);
        problem = result;
    });
    // The wait ends when a problem arrives. An error leaves the pointer null, so it shows up here
    // as a failed wait and stops the test before the dereferences below.
    ASSERT_TRUE(runUntil([&] { return problem != nullptr; }));
    ASSERT_EQ(problem->componentSections().size(), 1u);
    EXPECT_EQ(problem->componentSections()[0]->components().size(), 6u);
    EXPECT_EQ(lastRequest("/support/nodes/prob-fare-review").parameters.value("locale", ""), "en_US");

    std::shared_ptr<rider::RQSupportCategory> tree;
    // The territory id becomes part of the path, while the kind of tree is asked for with a
    // parameter.
    support->requestTripProblemTreeWithTerritoryId("sandbox-sf", [&](auto result, auto error) {
        EXPECT_FALSE(error);
        tree = result;
    });
    ASSERT_TRUE(runUntil([&] { return tree != nullptr; }));
    EXPECT_EQ(tree->children().size(), 3u);
    EXPECT_EQ(lastRequest("/support/territories/sandbox-sf/trees").parameters.value("root_type", ""), "trip");
}

TEST_F(RQSupportServerTest, EveryFailureIsTheSupportErrorOnALaterTurn)
{
    struct Case {
        // Serves as the failure message and also as the key into the table of paths below.
        const char* what;
        std::optional<sandbox::FaultKind> fault; // On the request's path; none: the service refuses it.
        // Brings requests with different result types into one shape. The bool passed to the
        // callback means that nothing was returned: an empty vector for lists, a null pointer for
        // single objects.
        std::function<void(RQSupportServer&, std::function<void(bool, std::optional<platform::Error>)>)>
            request;
    };
    const Case cases[] = {
        { "a server error", sandbox::FaultKind::ServerError,
            [](RQSupportServer& s, auto done) {
                s.requestProblemTreesWithCompletionHandler([done](auto r, auto e) { done(r.empty(), e); });
            } },
        { "an answer cut in half", sandbox::FaultKind::MalformedJson,
            [](RQSupportServer& s, auto done) {
                s.requestTripsHistoryWithLimit(5, 0, [done](auto r, auto e) { done(r.empty(), e); });
            } },
        { "the service unavailable", sandbox::FaultKind::Unavailable,
            [](RQSupportServer& s, auto done) {
                s.requestProblemDetailsWithProblemId(
                    "prob-lost-item", [done](auto r, auto e) { done(!r, e); });
            } },
        { "an unknown problem", std::nullopt,
            [](RQSupportServer& s, auto done) {
                s.requestProblemDetailsWithProblemId(
                    "no/such?problem", [done](auto r, auto e) { done(!r, e); });
            } },
        { "a problem named by dots", std::nullopt,
            [](RQSupportServer& s, auto done) {
                // URL rules resolve a bare ".." segment by removing the one before it, so this id
                // reaches the service whole only if it is escaped. The path check at the end looks
                // for exactly that.
                s.requestProblemDetailsWithProblemId("..", [done](auto r, auto e) { done(!r, e); });
            } },
        { "a territory without trees", std::nullopt,
            [](RQSupportServer& s, auto done) {
                s.requestTripProblemTreeWithTerritoryId("elsewhere", [done](auto r, auto e) { done(!r, e); });
            } },
        { "a trip of nobody", std::nullopt,
            [](RQSupportServer& s, auto done) {
                s.requestTripDetailsWithTripReceipt(
                    std::make_shared<RQTripReceipt>(), { 10, 10 }, [done](auto r, auto e) { done(!r, e); });
            } },
    };
    // Needed just for the cases with a fault. A faulted case with no entry here makes at() throw,
    // so a new one has to be added in both places.
    const std::map<std::string, std::string> paths {
        { "a server error", "/support/support-home" },
        { "an answer cut in half", "/support/users/" + *m_user->uuid() + "/trips" },
        { "the service unavailable", "/support/nodes/prob-lost-item" },
    };
    for (const auto& c : cases) {
        if (c.fault) {
            sandbox::Fault fault;
            fault.kind = *c.fault;
            // Queued before the request goes out, so that the fault is waiting when the request
            // reaches its path.
            m_sandbox.failNext(paths.at(c.what), fault);
        }
        bool done = false;
        c.request(*server(), [&](bool empty, std::optional<platform::Error> error) {
            EXPECT_TRUE(empty) << c.what;
            EXPECT_EQ(error, RQSupportServer::supportError()) << c.what;
            done = true;
        });
        // Nothing has waited yet at this point, so a completion called directly from the request
        // would already have set the flag.
        EXPECT_FALSE(done) << c.what << ": the completion ran inside the call";
        EXPECT_TRUE(runUntil([&] { return done; })) << c.what;
    }
    // Ids travel as one segment each, whatever they hold.
    lastRequest("/support/nodes/no/such?problem");
    // Both lookups are made for the failure that lastRequest records when no such path was seen;
    // their results are not used. The slash and the question mark of the other id are likewise
    // expected back as part of the path.
    lastRequest("/support/nodes/..");
    EXPECT_EQ(RQSupportServer::supportError().domain, "com.tavo.supportServer");
    EXPECT_EQ(RQSupportServer::supportError().code, 0);
}

TEST_F(RQSupportServerTest, ATicketGoesOutOnceAfterItsUploads)
{
    auto support = server(platform::Location({ 37.5, -122.5 }));
    std::shared_ptr<rider::RQSupportProblem> problem;
    support->requestProblemDetailsWithProblemId(
        "prob-fare-review", [&](auto result, auto) { problem = result; });
    ASSERT_TRUE(runUntil([&] { return problem != nullptr; }));
    const auto& components = problem->componentSections()[0]->components();
    // header, details (textarea with photos), when (date), amount (currency), contact (toggle), receipt
    // (photo)
    components[1]->setInputObject(rider::RQSupportInputObject(Json("Went the long way")));
    // Extra photos sit beside the component's main input, so one component can contribute both a
    // text and images to the ticket.
    components[1]->optionalInputObjects() = { photo(), photo() };
    components[2]->setInputObject(
        rider::RQSupportInputObject(std::chrono::system_clock::time_point(std::chrono::seconds(1796956920))));
    // Here the photo is the main input. Together with the two photos above, this makes three
    // uploads.
    components[5]->setInputObject(rider::RQSupportInputObject(photo()));
    // Fetching the problem has already been recorded, so the check of the order below starts
    // counting from here.
    const std::size_t requestsBefore = m_sandbox.supportRequests().size();

    std::optional<std::string> email;
    bool done = false;
    support->createTicketWithSupportProblem(problem, "past-surge", [&](auto result, auto error) {
        EXPECT_FALSE(error);
        email = result;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ(email, std::string(kSupportToken) + "@sandbox.example");

    auto requests = m_sandbox.supportRequests();
    std::vector<std::string> paths;
    for (std::size_t i = requestsBefore; i < requests.size(); ++i)
        paths.push_back(requests[i].path);
    // Requires all three uploads to come before the single ticket request, because the ticket
    // carries the tokens they produced.
    EXPECT_EQ(paths,
        (std::vector<std::string> {
            "/support/uploads", "/support/uploads", "/support/uploads", "/support/tickets" }));
    // Stopping one short leaves out the last request, which is the ticket and has no label.
    for (std::size_t i = requestsBefore; i + 1 < requests.size(); ++i)
        EXPECT_EQ(requests[i].parameters.value("label", ""), "image.png");

    auto tickets = m_sandbox.support().tickets();
    ASSERT_EQ(tickets.size(), 1u);
    const Json& ticket = tickets[0];
    EXPECT_EQ(ticket["problem_id"], "prob-fare-review");
    EXPECT_EQ(ticket["trip_id"], "past-surge");
    EXPECT_EQ(ticket["user_type"], "client");
    EXPECT_EQ(ticket["token"], kSupportToken);
    EXPECT_DOUBLE_EQ(ticket["latitude"].get<double>(), 37.5);
    EXPECT_EQ(ticket["components"]["fk-details"], "Went the long way");
    EXPECT_EQ(ticket["components"]["fk-contact"], false); // The toggle's default value.
    // The date in the device's zone, with its offset.
    const auto when = ticket["components"]["fk-when"].get<std::string>();
    // Parsed back into seconds and compared as an instant, so the result does not depend on the
    // time zone of the machine running the test.
    EXPECT_EQ(platform::DateFormatter("yyyy-MM-dd'T'HH:mm:ssZZZZZ").dateFromString(when), 1796956920) << when;
    // A photo component has no entry among the text values and appears just under the image
    // tokens. The two tokens for the details and one for the receipt account for the three
    // uploads.
    EXPECT_FALSE(ticket["components"].contains("fk-receipt"));
    EXPECT_EQ(ticket["image_tokens"]["fk-details"].size(), 2u);
    EXPECT_EQ(ticket["image_tokens"]["fk-receipt"].size(), 1u);
}

TEST_F(RQSupportServerTest, ATicketCarriesOnlyWhatItHas)
{
    auto support = server();
    const auto problem = lostUmbrella(*support);
    ASSERT_TRUE(problem);
    bool done = false;
    // An empty trip id counts as no trip: the key is left out of the ticket instead of being sent
    // as "".
    support->createTicketWithSupportProblem(problem, std::string(), [&](auto result, auto error) {
        EXPECT_FALSE(error);
        EXPECT_TRUE(result);
        done = true;
    });
    // With no photos there is nothing to upload first, yet the completion must still wait for a
    // later turn.
    EXPECT_FALSE(done);
    ASSERT_TRUE(runUntil([&] { return done; }));
    const Json ticket = m_sandbox.support().tickets().at(0);
    EXPECT_FALSE(ticket.contains("trip_id"));
    EXPECT_FALSE(ticket.contains("image_tokens"));
    // Compares the whole object, so a component without a value that slipped into the ticket would
    // fail here too.
    EXPECT_EQ(ticket["components"], Json({ { "fk-item", "Umbrella" } }));
    EXPECT_EQ(ticket["latitude"], 0);
    EXPECT_EQ(ticket["longitude"], 0);
}

TEST_F(RQSupportServerTest, ATicketWhosePhotoDidNotUploadIsNotFiled)
{
    auto support = server();
    std::shared_ptr<rider::RQSupportProblem> problem;
    support->requestProblemDetailsWithProblemId(
        "prob-fare-review", [&](auto result, auto) { problem = result; });
    ASSERT_TRUE(runUntil([&] { return problem != nullptr; }));
    auto details = problem->componentSections()[0]->components()[1];
    details->setInputObject(rider::RQSupportInputObject(Json("Scratched bag")));
    // Two photos, so there is more than one upload whose outcome could reach the completion.
    details->optionalInputObjects() = { photo(), photo() };
    sandbox::Fault fault;
    fault.kind = sandbox::FaultKind::ServerError;
    m_sandbox.failNext("/support/uploads", fault);

    // A counter instead of a flag, so that a second completion would be noticed.
    int completions = 0;
    std::optional<platform::Error> failure;
    support->createTicketWithSupportProblem(problem, "past-split", [&](auto result, auto error) {
        EXPECT_FALSE(result);
        failure = error;
        ++completions;
    });
    ASSERT_TRUE(runUntil([&] { return completions > 0; }));
    // Lets work still pending after the first completion run, since a late second completion or a
    // ticket filed after the failure would otherwise go unseen.
    runPending();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(failure, RQSupportServer::supportError());
    EXPECT_TRUE(m_sandbox.support().tickets().empty());
}

TEST_F(RQSupportServerTest, ATicketSentAgainUnderItsKeyIsFiledOnce)
{
    auto support = server();
    const auto problem = lostUmbrella(*support);
    ASSERT_TRUE(problem);
    // Sends the same problem under the given key and waits for either outcome. An empty result
    // means the client reported a failure, which says nothing about whether the service filed the
    // ticket.
    const auto file = [&](const std::string& key) {
        std::optional<std::string> email;
        bool done = false;
        support->createTicketWithSupportProblem(
            problem, std::string(),
            [&](auto result, auto) {
                email = result;
                done = true;
            },
            key);
        EXPECT_TRUE(runUntil([&] { return done; }));
        return email;
    };

    // The service files the ticket and its answer is cut: the rider hears of a failure.
    sandbox::Fault cut;
    // Unlike the server error used above, this lets the service do its work and damages just the
    // answer, which is the situation where a caller would send again.
    cut.kind = sandbox::FaultKind::Truncate;
    m_sandbox.failNext("/support/tickets", cut);
    EXPECT_FALSE(file("ticket-1"));
    // The client has heard of a failure although the ticket exists; the key is what makes sending
    // it again harmless.
    ASSERT_EQ(m_sandbox.support().tickets().size(), 1u);

    // Sent again as the same ticket: answered as filed, and not filed again.
    EXPECT_TRUE(file("ticket-1"));
    EXPECT_EQ(m_sandbox.support().tickets().size(), 1u);
    // The resend is the newest request so far, so its headers are the ones examined. The name and
    // the value must be found together as one pair.
    const auto sent = m_sandbox.supportRequests().back();
    const std::pair<std::string, std::string> key { "Idempotency-Key", "ticket-1" };
    EXPECT_NE(std::find(sent.headers.begin(), sent.headers.end(), key), sent.headers.end());

    // Another ticket is another.
    EXPECT_TRUE(file("ticket-2"));
    // The content is the same as before, so it is the key and not the content that decides whether
    // a ticket is new.
    EXPECT_EQ(m_sandbox.support().tickets().size(), 2u);
}

using RQSupportServerTypeTest = PlatformTest;

// Uses the plain platform fixture under a suite name of its own, because no request is sent and no
// sandbox is needed.
TEST_F(RQSupportServerTypeTest, OnlyTheRidersServerHasAUserType)
{
    auto user = std::make_shared<rider::RQPersonWithCredentials>();
    // The base class has no default user type and throws, so code that needs one has to be given
    // the rider's server.
    EXPECT_THROW(RQSupportServer(user, std::nullopt).userType(), std::runtime_error);
    EXPECT_EQ(RQSupportServerRider(user, std::nullopt).userType(), "client");
}

} // namespace
} // namespace tavo::test
