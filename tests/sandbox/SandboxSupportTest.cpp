/*
 * Calls the sandbox's support answers directly in process: every request is a method, a path and a
 * JSON query or body handed to SupportService::answer, and the checks read the status and the
 * JSON, or PNG bytes, that come back. The fixture seeds two riders in a DispatchService and builds
 * the SupportService on it, so a ride moved on in the dispatch shows up in the trips the support
 * service lists. Uploads come before tickets, because a ticket names its pictures by the tokens
 * that the upload answers gave out.
 */
#include "sandbox/DispatchService.h"
#include "sandbox/SupportService.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <string>

namespace tavo::sandbox::test {
namespace {

using platform::Json;

// The support service of a sandbox with two riders, without the network.
class SandboxSupportTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so uploads, tickets and rides start from
    // nothing every time; the exact counts below depend on that.
    void SetUp() override
    {
        m_dispatch.seedRider("ann");
        m_dispatch.seedRider("bob");
    }

    // Numbers go in as strings, the way a URL query carries them. Token and userId come from the
    // same record, so the query is consistent until a test spoils one part. The token must be a
    // seeded rider's, as the record is dereferenced unchecked.
    Json tripsQuery(const std::string& token, std::size_t limit, std::size_t offset) const
    {
        auto record = m_dispatch.riderRecord(token);
        return { { "token", token }, { "userId", std::to_string(record->numericId) },
            { "user_type", "client" }, { "locale", "en_US" }, { "limit", std::to_string(limit) },
            { "offset", std::to_string(offset) } };
    }
    // The path names the rider by uuid while the query names it by numericId; a request succeeds
    // when both belong to the token's rider.
    std::string tripsPath(const std::string& token) const
    {
        return "/support/users/" + m_dispatch.riderRecord(token)->uuid + "/trips";
    }
    static Json body(const SupportAnswer& answer) { return Json::parse(answer.body); }

    DispatchService m_dispatch;
    // Must stay declared after m_dispatch: members are built in declaration order, and this one
    // takes m_dispatch as its argument.
    SupportService m_support { m_dispatch };
};

TEST_F(SandboxSupportTest, OnlyTheRidersOwnTokenAndIdsReachItsTrips)
{
    struct Case {
        const char* what;
        std::string path;
        Json query;
        int status;
    };
    // Only userId is spoiled here. The token and the path still fit, so the 401 can come from the
    // numeric id alone.
    Json wrongId = tripsQuery("ann", 5, 0);
    wrongId["userId"] = "1";
    // 401 answers a token or id that does not fit, 404 a trip or path that does not exist. The
    // unknown trip is asked for with a good token, so that the token is not what gets it refused.
    const Case cases[] = {
        { "the rider's own", tripsPath("ann"), tripsQuery("ann", 5, 0), 200 },
        { "another rider's token", tripsPath("ann"), tripsQuery("bob", 5, 0), 401 },
        { "another numeric id", tripsPath("ann"), wrongId, 401 },
        { "no token", tripsPath("ann"), Json::object(), 401 },
        { "a trip of another list", "/support/trips/past-surge/receipts", { { "token", "nobody" } }, 401 },
        { "an unknown trip", "/support/trips/trip-404/receipts", { { "token", "ann" } }, 404 },
        { "an unknown path", "/support/elsewhere", Json::object(), 404 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_support.answer("GET", c.path, c.query).status, c.status) << c.what;
}

TEST_F(SandboxSupportTest, PagesEndWhereTheTripsEnd)
{
    // The limit of 50 is well above the list's length, so this page holds the whole list.
    const auto all = body(m_support.answer("GET", tripsPath("ann"), tripsQuery("ann", 50, 0)))["trips"];
    // Asserted rather than expected, since the checks below index up to 7.
    ASSERT_EQ(all.size(), 8u);
    // From offset 5 only trips 5, 6 and 7 of the 8 are left, so a limit of 5 yields 3.
    EXPECT_EQ(body(m_support.answer("GET", tripsPath("ann"), tripsQuery("ann", 5, 5)))["trips"].size(), 3u);
    // An offset equal to the length is still a good request and gives an empty list.
    EXPECT_TRUE(body(m_support.answer("GET", tripsPath("ann"), tripsQuery("ann", 5, 8)))["trips"].empty());
    // A page is the short form: the breakdown comes with the receipt alone.
    EXPECT_FALSE(all[0].contains("details"));
    EXPECT_TRUE(body(m_support.answer("GET", "/support/trips/past-surge/receipts", { { "token", "ann" } }))
                    .contains("details"));
    // The kinds of receipt a history must show.
    EXPECT_EQ(all[3]["is_surge_trip"], nullptr);
    EXPECT_EQ(all[7]["status"], "refunded");
    // This trip lacks the key altogether, which contains() tells apart from a key holding null.
    EXPECT_FALSE(all[6].contains("status"));
}

TEST_F(SandboxSupportTest, ARideEndsUpFirstInTheRidersTripsOnly)
{
    ASSERT_TRUE(m_dispatch.advanceTo("ann", RideState::Rating));
    // The ride is already among the completed ones in the Rating state, before a rating is given.
    const auto rideId = m_dispatch.riderRecord("ann")->completedRides.at(0).ride.id;
    EXPECT_EQ(
        body(m_support.answer("GET", tripsPath("ann"), tripsQuery("ann", 1, 0)))["trips"][0]["id"], rideId);
    // Bob's list still begins with the sample trip, so Ann's ride was put before her own samples
    // only.
    EXPECT_EQ(body(m_support.answer("GET", tripsPath("bob"), tripsQuery("bob", 1, 0)))["trips"][0]["id"],
        "past-surge");
    auto receipt
        = body(m_support.answer("GET", "/support/trips/" + rideId + "/receipts", { { "token", "ann" } }));
    EXPECT_EQ(receipt["stats"]["vehicle_type"], "tavoX");
    EXPECT_EQ(receipt["driver_rating"], nullptr); // Not rated yet.
    // Bob's token is good, so this is no 401: the ride is simply not among his trips, and he gets
    // the answer of an unknown trip.
    EXPECT_EQ(
        m_support.answer("GET", "/support/trips/" + rideId + "/receipts", { { "token", "bob" } }).status,
        404);
}

TEST_F(SandboxSupportTest, UploadsAndTicketsAreChecked)
{
    // The drawing callback does nothing; the upload needs real PNG bytes, not a particular
    // picture.
    auto png = platform::Image::draw({ 2, 2 }, 1, [](platform::Context&) {})->pngData();
    const auto uploaded = m_support.answer(
        "POST", "/support/uploads", { { "file", platform::base64Encode(png) }, { "label", "image.png" } });
    ASSERT_EQ(uploaded.status, 200);
    const auto token = body(uploaded)["token"].get<std::string>();

    struct Case {
        const char* what;
        std::string path;
        Json body;
        int status;
    };
    // The valid ticket from which the variants are copied, each with one change, so that a refusal
    // points to that change.
    const Json ticket { { "problem_id", "prob-lost-item" }, { "token", "ann" }, { "user_type", "client" },
        { "latitude", 0 }, { "longitude", 0 } };
    Json withUpload = ticket;
    withUpload["image_tokens"] = { { "fk-item", Json::array({ token }) } };
    Json withUnknownUpload = ticket;
    // This test makes a single upload, and the token here is made up rather than taken from an
    // answer.
    withUnknownUpload["image_tokens"] = { { "fk-item", Json::array({ "upload-99" }) } };
    Json unknownProblem = ticket;
    unknownProblem["problem_id"] = "prob-none";
    // Content and label are checked separately: GIF bytes fail under the good label, and good PNG
    // bytes fail under another label.
    const Case cases[] = {
        { "a picture that is no PNG", "/support/uploads",
            { { "file", platform::base64Encode("GIF89a") }, { "label", "image.png" } }, 400 },
        { "another label", "/support/uploads",
            { { "file", platform::base64Encode(png) }, { "label", "a.jpeg" } }, 400 },
        { "a ticket", "/support/tickets", ticket, 200 },
        { "a ticket with its upload", "/support/tickets", withUpload, 200 },
        { "a ticket with an upload never made", "/support/tickets", withUnknownUpload, 400 },
        { "a ticket of no problem", "/support/tickets", unknownProblem, 400 },
        { "a body that is no object", "/support/tickets", Json::array(), 400 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_support.answer("POST", c.path, c.body).status, c.status) << c.what;
    // Of the seven cases only the two good tickets are kept. The upload count stays at the one
    // made before the table: refused uploads add nothing, and filing a ticket does not use its
    // upload up.
    EXPECT_EQ(m_support.tickets().size(), 2u);
    EXPECT_EQ(m_support.uploadCount(), 1u);
}

// A ticket is kept with the very pictures its tokens name, per form id and in token order, for
// tests in this process and, as base64 PNG, for those in another.
TEST_F(SandboxSupportTest, TicketsKeepTheirPhotos)
{
    std::vector<std::string> pngs;
    std::vector<std::string> tokens;
    // Each side length gives a different PNG, so a mixed-up picture or order shows in the byte
    // comparisons.
    for (int side : { 2, 3, 4 }) {
        pngs.push_back(platform::Image::draw({ double(side), double(side) }, 1, [](platform::Context&) {})->pngData());
        const auto uploaded = m_support.answer(
            "POST", "/support/uploads", { { "file", platform::base64Encode(pngs.back()) }, { "label", "image.png" } });
        ASSERT_EQ(uploaded.status, 200);
        tokens.push_back(body(uploaded)["token"].get<std::string>());
    }
    // The first form id names its tokens out of upload order, 2 before 0, so photos kept in upload
    // order would fail. The last has an empty list.
    const Json ticket { { "problem_id", "prob-fare-review" }, { "token", "ann" }, { "user_type", "client" },
        { "latitude", 0 }, { "longitude", 0 }, { "components", { { "fk-details", "Twice" } } },
        { "image_tokens",
            { { "fk-details", Json::array({ tokens[2], tokens[0] }) }, { "fk-receipt", Json::array({ tokens[1] }) },
                { "fk-none", Json::array() } } } };
    ASSERT_EQ(m_support.answer("POST", "/support/tickets", ticket).status, 200);

    const auto filed = m_support.filedTickets();
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_EQ(filed[0].body, ticket);
    EXPECT_EQ(filed[0].photos.at("fk-details"), (std::vector<std::string> { pngs[2], pngs[0] }));
    EXPECT_EQ(filed[0].photos.at("fk-receipt"), std::vector<std::string> { pngs[1] });
    // at() throws on a missing key, so a form id without pictures must still have its entry.
    EXPECT_TRUE(filed[0].photos.at("fk-none").empty());
    // Filing the ticket leaves the upload readable by its token.
    EXPECT_EQ(m_support.uploadedPicture(tokens[1]), pngs[1]);
    EXPECT_FALSE(m_support.uploadedPicture("upload-99"));

    const auto listed = m_support.filedTicketsJson();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["body"], ticket);
    EXPECT_EQ(platform::base64Decode(listed[0]["photos"]["fk-receipt"][0].get<std::string>()), pngs[1]);
}

TEST_F(SandboxSupportTest, RouteMapsHaveTheSizeAskedForAtTwiceThePixels)
{
    const auto map
        = m_support.answer("GET", "/support/maps/past-surge.png", { { "width", "160" }, { "height", "90" } });
    ASSERT_EQ(map.status, 200);
    EXPECT_EQ(map.contentType, "image/png");
    // The size is read from the decoded picture: 160 by 90 asked for gives 320 by 180 pixels.
    auto image = platform::Image::fromPngData(map.body);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 320);
    EXPECT_EQ(image->pixelHeight(), 180);
}

} // namespace
} // namespace tavo::sandbox::test
