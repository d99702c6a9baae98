/*
 * Fills a vehicle, its path points and its pictures from JSON texts and compares what the getters
 * answer. One fixture parses a text either into a new model or into one that already holds values,
 * which lets a test tell a key that falls back from a key that keeps what was there. A second
 * fixture builds on it: it writes one PNG into a resource directory and gathers the result of a
 * picture request in a struct that three callbacks fill. Downloads go to a local HTTP server and
 * finish only while the test runs its loop, so those tests request, then wait, then read the
 * struct. Developer switches sit in shared objects and have to be set before the parse they should
 * affect.
 */
#include "rider/Models/RQVehicle.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"
#include "platform/net/CachedURLResponse.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/URLCache.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/RQImage.h"
#include "rider/Models/RQVehiclePathPoint.h"
#include "rider/Models/RQVehicleType.h"
#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tavo::test;
using namespace rider;
using platform::Json;

namespace {

class RQVehicleTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The hook is in place before the test body runs, so before a developer switch is set or a
        // vehicle parsed.
        RQDeveloper::hooks().signedInRiderIsAdmin = [] { return true; };
    }

    // Each call starts from a new vehicle, so a value seen afterwards comes from this text or from
    // a fallback, not from an earlier parse.
    static std::shared_ptr<RQVehicle> parsed(const char* text)
    {
        auto vehicle = std::make_shared<RQVehicle>();
        update(*vehicle, text);
        return vehicle;
    }
    // Takes the base model type, so the same helper serves vehicles, path points and images. The
    // model gets a pointer to a local that is gone on return, so it may not hold on to it.
    static void update(RQModel& model, const char* text)
    {
        const auto json = Json::parse(text);
        model.updateWithPingResponse(&json);
    }
    // A switch set through this object is not tied to one vehicle: it stays on for later parses
    // until it is set back.
    static std::shared_ptr<RQDeveloperRider> developer() { return RQSharedDeveloperRider(); }
};

// The four rows hold good values, no keys, nulls and values of the wrong type. The last three must
// give the same answers: an empty string for the plate and the colour, none for the rest. Nothing
// is converted, so the text "8" is no view ID.
TEST_F(RQVehicleTest, ReadsEachKeyWithItsFallback)
{
    struct Case {
        const char* json;
        std::optional<std::string> licensePlate;
        std::optional<std::int64_t> vehicleViewID;
        std::optional<std::string> make;
        std::optional<std::string> exteriorColor;
        std::optional<std::string> model;
        std::optional<std::string> uuid;
        std::optional<std::string> identifier;
    };
    const Case cases[] = {
        { R"({"licensePlate": "7ABC123", "vehicleViewId": 8, "make": "Toyota", "exteriorColor": "Silver",
              "model": "Prius", "uuid": "u-1", "id": "v-1"})",
            "7ABC123", 8, "Toyota", "Silver", "Prius", "u-1", "v-1" },
        { "{}", "", std::nullopt, std::nullopt, "", std::nullopt, std::nullopt, std::nullopt },
        { R"({"licensePlate": null, "vehicleViewId": null, "make": null, "exteriorColor": null, "model": null,
              "uuid": null, "id": null})",
            "", std::nullopt, std::nullopt, "", std::nullopt, std::nullopt, std::nullopt },
        { R"({"licensePlate": 7, "vehicleViewId": "8", "make": [], "exteriorColor": {}, "model": true,
              "uuid": 1, "id": 2})",
            "", std::nullopt, std::nullopt, "", std::nullopt, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto vehicle = parsed(c.json);
        EXPECT_EQ(vehicle->licensePlate(), c.licensePlate);
        EXPECT_EQ(vehicle->vehicleViewID(), c.vehicleViewID);
        EXPECT_EQ(vehicle->make(), c.make);
        EXPECT_EQ(vehicle->exteriorColor(), c.exteriorColor);
        EXPECT_EQ(vehicle->model(), c.model);
        EXPECT_EQ(vehicle->UUID(), c.uuid);
        EXPECT_EQ(vehicle->identifier(), c.identifier);
        // No row has a path, pictures or a type, so these stay unset rather than becoming empty
        // lists or an empty type.
        EXPECT_EQ(vehicle->pathPoints(), std::nullopt);
        EXPECT_EQ(vehicle->pictureImages(), std::nullopt);
        EXPECT_EQ(vehicle->type(), nullptr);
    }
}

TEST_F(RQVehicleTest, AnAbsentVehicleClearsWhatItParses)
{
    auto vehicle = parsed(R"({"licensePlate": "7ABC123", "make": "Toyota"})");
    // A null pointer differs from an empty object: "{}" would leave the plate as an empty string,
    // while null skips the fallback and leaves none.
    vehicle->updateWithPingResponse(nullptr);
    EXPECT_EQ(vehicle->licensePlate(), std::nullopt);
    EXPECT_EQ(vehicle->make(), std::nullopt);
}

// The short description hangs on the make: without one it is none, even when there is a plate. An
// empty plate gives the make alone, with no space after it.
TEST_F(RQVehicleTest, DescribesMakeAndPlate)
{
    struct Case {
        const char* json;
        // None and an empty text both leave the server's plate in force; only a plate with
        // characters in it replaces that one.
        std::optional<std::string> manualPlate;
        std::optional<std::string> make;
        std::optional<std::string> plate;
        std::optional<std::string> shortDescription;
    };
    const Case cases[] = {
        { R"({"make": "Toyota", "licensePlate": "7ABC123"})", std::nullopt, "Toyota", "7ABC123", "Toyota 7ABC123" },
        { R"({"make": "Toyota", "licensePlate": ""})", std::nullopt, "Toyota", "", "Toyota" },
        { R"({"make": "Toyota"})", std::nullopt, "Toyota", "", "Toyota" },
        { R"({"licensePlate": "7ABC123"})", std::nullopt, std::nullopt, "7ABC123", std::nullopt },
        { R"({"make": "", "licensePlate": "7ABC123"})", std::nullopt, std::nullopt, "7ABC123", std::nullopt },
        // The type's make stands in for an empty make.
        { R"({"make": "", "licensePlate": "7ABC123", "vehicleType": {"make": "Honda"}})", std::nullopt, "Honda",
            "7ABC123", "Honda 7ABC123" },
        { R"({"make": "Toyota", "vehicleType": {"make": "Honda"}})", std::nullopt, "Toyota", "", "Toyota" },
        // The plate the rider typed in wins.
        { R"({"make": "Toyota", "licensePlate": "7ABC123"})", "8XYZ999", "Toyota", "8XYZ999", "Toyota 8XYZ999" },
        { R"({"make": "Toyota", "licensePlate": "7ABC123"})", "", "Toyota", "7ABC123", "Toyota 7ABC123" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto vehicle = parsed(c.json);
        // Set after the parse, so the descriptions below have to take account of a plate that
        // arrives later than the JSON.
        vehicle->setManualLicensePlate(c.manualPlate);
        EXPECT_EQ(vehicle->makeDescription(), c.make);
        EXPECT_EQ(vehicle->licensePlateDescription(), c.plate);
        EXPECT_EQ(vehicle->shortDescription(), c.shortDescription);
    }
}

// A list in which nothing is usable counts as no list. Items that are not dictionaries are skipped
// and the others keep their order, so the last row loses "b" and yields "a" then "c".
TEST_F(RQVehicleTest, PictureImagesAreNoneUnlessTheListGivesOne)
{
    struct Case {
        const char* json;
        std::vector<std::string> urls; // Empty: none.
    };
    const Case cases[] = {
        { "{}", {} },
        { R"({"pictureImages": []})", {} },
        { R"({"pictureImages": {"url": "a"}})", {} },
        { R"({"pictureImages": ["a", 3]})", {} },
        { R"({"pictureImages": [{"url": "a", "width": 10, "height": 20}, "b", {"url": "c"}]})", { "a", "c" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto vehicle = parsed(c.json);
        if (c.urls.empty()) {
            EXPECT_EQ(vehicle->pictureImages(), std::nullopt);
            // Skips the rest for rows without pictures, where dereferencing the empty optional
            // would be undefined.
            continue;
        }
        ASSERT_TRUE(vehicle->pictureImages());
        std::vector<std::string> urls;
        for (const auto& image : *vehicle->pictureImages())
            urls.push_back(image->URL().value_or(""));
        EXPECT_EQ(urls, c.urls);
    }
}

TEST_F(RQVehicleTest, TheFakePictureSwitchReplacesThePhotosWithTheSampleCar)
{
    // Switched on ahead of the parses. The first text has no pictures and the second has two, and
    // both must end with exactly one, so the sample replaces the server's list instead of joining
    // it.
    developer()->setFakeVehiclePicture(true);
    for (const char* json : { "{}", R"({"pictureImages": [{"url": "a"}, {"url": "b"}]})" }) {
        SCOPED_TRACE(json);
        auto vehicle = parsed(json);
        ASSERT_TRUE(vehicle->pictureImages());
        ASSERT_EQ(vehicle->pictureImages()->size(), 1u);
        const auto& image = *vehicle->pictureImages()->front();
        // Only the end of the URL is compared, which leaves its host open. A missing URL turns
        // into an empty string and fails the check instead of throwing.
        EXPECT_TRUE(image.URL().value_or("").ends_with("/2014/toyota/prius-/9309_E7E7E7_3.png"));
        EXPECT_EQ(image.width(), 0);
        EXPECT_EQ(image.height(), 0);
    }
    developer()->setFakeVehiclePicture(false);
    // A new vehicle is parsed once the switch is off, and without pictures in its text it has none
    // again.
    EXPECT_EQ(parsed("{}")->pictureImages(), std::nullopt);
}

TEST_F(RQVehicleTest, APathWithoutUsablePointsKeepsTheEarlierPoints)
{
    auto vehicle = parsed(R"({"vehiclePath": [{"latitude": 1, "longitude": 2, "epoch": 10},
                                              {"latitude": 3, "longitude": 4, "epoch": 20}]})");
    ASSERT_TRUE(vehicle->pathPoints());
    ASSERT_EQ(vehicle->pathPoints()->size(), 2u);
    // Copies the list, whose elements are pointers, so the comparisons in the loop ask for the
    // same point objects and not merely for equal values.
    const auto earlier = *vehicle->pathPoints();
    EXPECT_EQ(earlier[0]->epoch(), 10);
    EXPECT_EQ(earlier[1]->epoch(), 20);

    // These run one after another on the same vehicle: no key, an empty list, a list without a
    // dictionary, and a dictionary where a list belongs. None of them may clear or change the
    // points, unlike the plate, which an absent key resets to its fallback.
    for (const char* json : { "{}", R"({"vehiclePath": []})", R"({"vehiclePath": [1, "x", null]})",
             R"({"vehiclePath": {"latitude": 1}})" }) {
        SCOPED_TRACE(json);
        update(*vehicle, json);
        EXPECT_EQ(vehicle->pathPoints(), earlier);
    }

    // One usable point is enough to replace the whole list. The 7 is skipped, and the points with
    // epochs 10 and 20 are dropped rather than added to, so the size goes from 2 to 1.
    update(*vehicle, R"({"vehiclePath": [7, {"latitude": 5, "longitude": 6, "epoch": 30}]})");
    ASSERT_EQ(vehicle->pathPoints()->size(), 1u);
    EXPECT_EQ(vehicle->pathPoints()->front()->epoch(), 30);
}

TEST_F(RQVehicleTest, ATypeThatIsNoDictionaryKeepsTheEarlierType)
{
    auto vehicle = parsed(R"({"vehicleType": {"id": 4, "make": "Toyota", "model": "Prius"}})");
    ASSERT_TRUE(vehicle->type());
    const auto earlier = vehicle->type();
    EXPECT_EQ(earlier->identifier(), 4);
    EXPECT_EQ(earlier->make(), "Toyota");
    EXPECT_EQ(earlier->model(), "Prius");
    // A missing key, null and plain text all leave the type object in place, and the check is for
    // that same object.
    for (const char* json : { "{}", R"({"vehicleType": null})", R"({"vehicleType": "Toyota"})" }) {
        SCOPED_TRACE(json);
        update(*vehicle, json);
        EXPECT_EQ(vehicle->type(), earlier);
    }
    // Any dictionary makes a new type, even one with nothing usable in it. The text "4" and the
    // number 1 have the wrong types, so both fields are none and the earlier 4 and "Toyota" do not
    // shine through.
    update(*vehicle, R"({"vehicleType": {"id": "4", "make": 1}})");
    EXPECT_NE(vehicle->type(), earlier);
    EXPECT_EQ(vehicle->type()->identifier(), std::nullopt);
    EXPECT_EQ(vehicle->type()->make(), std::nullopt);
}

TEST_F(RQVehicleTest, APathPointKeepsItsCoordinateAtFullPrecision)
{
    RQVehiclePathPoint point;
    update(point, R"({"latitude": -33.868819312345678, "longitude": 151.209295712345678, "course": 271.5,
                      "epoch": 1596240000123})");
    // Compared for exact equality on purpose: a tolerance would hide the loss of digits this test
    // looks for.
    EXPECT_EQ(point.latitude(), -33.868819312345678);
    EXPECT_EQ(point.longitude(), 151.209295712345678);
    // Read back exactly: a 32-bit float would move the point by up to a metre.
    EXPECT_EQ(point.locationCoordinate2D(), (platform::Coordinate2D { -33.868819312345678, 151.209295712345678 }));
    EXPECT_EQ(point.course(), 271.5);
    // Counted in milliseconds, so it needs 64 bits: 1596240000123 is far above 2147483647, the
    // largest signed 32-bit value.
    EXPECT_EQ(point.epoch(), 1596240000123);

    // The setter must write through to the separate latitude and longitude, again without rounding
    // to fewer digits.
    point.setLocationCoordinate2D({ 1.000000001, 2.000000002 });
    EXPECT_EQ(point.latitude(), 1.000000001);
    EXPECT_EQ(point.longitude(), 2.000000002);
}

TEST_F(RQVehicleTest, APathPointWithoutTimeOrPlaceGetsNowAndZero)
{
    // A quarter of a second has an exact binary form, so the conversion to milliseconds gives
    // 1596240000250 with no rounding to allow for.
    clock().setSecondsSince1970(1596240000.25);
    RQVehiclePathPoint point;
    for (const char* json : { "{}", R"({"latitude": "1", "longitude": null, "course": "N", "epoch": "x"})" }) {
        SCOPED_TRACE(json);
        update(point, json);
        EXPECT_EQ(point.locationCoordinate2D(), (platform::Coordinate2D { 0, 0 }));
        EXPECT_EQ(point.course(), std::nullopt);
        EXPECT_EQ(point.epoch(), 1596240000250);
    }
}

TEST_F(RQVehicleTest, APathPointIsShiftedForTheMapWhenTheCoordinateSystemSaysSo)
{
    // Lies in China, where GCJ-02 departs from WGS84. The last check needs such a place.
    const platform::Coordinate2D beijing { 39.9042, 116.4074 };
    RQVehiclePathPoint point;
    const char* json = R"({"latitude": 39.9042, "longitude": 116.4074})";
    update(point, json);
    EXPECT_EQ(point.locationCoordinate2D(), beijing);

    developer()->setForceAppConfigCoordinateSystem("GCJ02");
    // Parsed again after the switch, because the shift is expected from a parse made while the
    // setting is on.
    update(point, json);
    EXPECT_EQ(point.locationCoordinate2D(), RQGCJ02CoordinateFromWGS84Coordinate(beijing));
    // Guards the line above, which would also hold without a shift if the conversion handed back
    // its input.
    EXPECT_NE(point.locationCoordinate2D(), beijing);
}

// Pictures: shipped with the application, or downloaded.
class RQImageTest : public RQVehicleTest {
protected:
    void SetUp() override
    {
        RQVehicleTest::SetUp();
        const auto images = dataDir() / "images";
        std::filesystem::create_directories(images);
        platform::Image::setResourceDirectories({ images });
        // The size of 4 by 3 is what later tests recognise this picture by, and its file name is
        // what their URLs end in. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(platform::Image::withColor(platform::Color::fromHex(0x1FBAD6), { 4, 3 }, 1)
                        ->writePng(images / "car_shipped.png"));
    }

    // The model is given 4 by 3 whatever the URL. Sizes checked on an outcome belong to the
    // picture that arrived, not to these numbers.
    static std::shared_ptr<RQImage> image(const std::string& url)
    {
        auto image = std::make_shared<RQImage>();
        const Json json { { "url", url }, { "width", 4 }, { "height", 3 } };
        image->updateWithPingResponse(&json);
        return image;
    }

    struct Outcome {
        int preDownloads { 0 };
        std::shared_ptr<platform::Image> image;
        std::optional<platform::Error> error;
        // Running the placeholder block does not finish a request; only a picture or an error
        // does.
        bool done() const { return image || error; }
    };
    // The callbacks hold the outcome by reference, so it has to outlive the request. Tests that
    // download therefore wait for done() before the outcome leaves its scope.
    static void request(const RQImage& image, Outcome& outcome)
    {
        image.requestImageWithPreDownloadBlock([&outcome] { ++outcome.preDownloads; },
            [&outcome](const std::shared_ptr<platform::Image>& picture) { outcome.image = picture; },
            [&outcome](const platform::Error& error) { outcome.error = error; });
    }
};

TEST_F(RQImageTest, ReadsSizeAndURLWithTheirFallbacks)
{
    struct Case {
        const char* json;
        double width;
        double height;
        std::optional<std::string> url;
    };
    // A missing or wrongly typed size becomes 0 while a missing URL stays none. The text "120" is
    // not converted to a number.
    const Case cases[] = {
        { R"({"width": 120.5, "height": 80, "url": "https://img.example/car.png"})", 120.5, 80,
            "https://img.example/car.png" },
        { "{}", 0, 0, std::nullopt },
        { R"({"width": null, "height": null, "url": null})", 0, 0, std::nullopt },
        { R"({"width": "120", "height": [], "url": 5})", 0, 0, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        RQImage image;
        update(image, c.json);
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
        EXPECT_EQ(image.URL(), c.url);
    }
}

TEST_F(RQImageTest, AShippedPictureOfTheSameNameComesAtOnceWithoutTheNetwork)
{
    LocalHttpServer server;
    // The lookup has to go by the last part of the path: the folder and the query are ignored, and
    // a bare file name without a scheme works as well.
    for (const std::string& url : { server.baseUrl() + "/pictures/car_shipped.png",
             server.baseUrl() + "/pictures/car_shipped.png?size=large", std::string("car_shipped.png") }) {
        SCOPED_TRACE(url);
        Outcome outcome;
        request(*image(url), outcome);
        ASSERT_TRUE(outcome.image); // Before the request returned.
        EXPECT_EQ(outcome.image->size().width, 4);
        EXPECT_EQ(outcome.image->size().height, 3);
        EXPECT_EQ(outcome.preDownloads, 0);
        EXPECT_FALSE(outcome.error);
    }
    // The server runs only to show that none of the three requests reached it.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(RQImageTest, ADownloadedPictureArrivesOnTheMainThreadAfterThePlaceholder)
{
    LocalHttpServer server;
    // Drawn as 5 by 2 points at scale 2, so the PNG holds 10 by 4 pixels.
    const auto png = platform::Image::withColor(platform::Color::fromHex(0x000000), { 5, 2 }, 2)->pngData();
    server.script("GET", "/pictures/car.png", LocalHttpServer::Answer::text(200, png).withContentType("image/png"));
    Outcome outcome;
    // The test's only pointer to the model goes away at the end of this statement, so the request
    // must itself keep alive whatever it still needs.
    request(*image(server.baseUrl() + "/pictures/car.png"), outcome);
    // Checked before the loop runs: the placeholder block is called inside the request, while the
    // result has to wait for the loop.
    EXPECT_EQ(outcome.preDownloads, 1);
    EXPECT_FALSE(outcome.done());
    ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
    ASSERT_TRUE(outcome.image);
    // Taken at scale 1, whatever it was drawn at.
    EXPECT_EQ(outcome.image->scale(), 1);
    EXPECT_EQ(outcome.image->size().width, 10);
    EXPECT_EQ(server.requestCount("/pictures/car.png"), 1u);
}

TEST_F(RQImageTest, ADownloadThatGivesNoPictureFails)
{
    LocalHttpServer server;
    // Three different ways to answer 200 without a picture. An empty body and a drawing of zero
    // width both count as an empty download, whereas bytes that are no image at all are a decoding
    // error. Nothing is scripted for the fourth path, /missing.png, which ends as a bad server
    // response.
    server.script("GET", "/empty.png", LocalHttpServer::Answer::text(200, ""));
    server.script("GET", "/zero.svg",
        LocalHttpServer::Answer::text(200, R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="3"/>)")
            .withContentType("image/svg+xml"));
    server.script("GET", "/page.png", LocalHttpServer::Answer::text(200, "<html>sign in</html>"));
    struct Case {
        const char* path;
        const char* domain;
        long code;
    };
    const Case cases[] = {
        { "/empty.png", kRQImageErrorDomain, kRQImageErrorEmptyDownload },
        { "/zero.svg", kRQImageErrorDomain, kRQImageErrorEmptyDownload },
        { "/page.png", platform::kURLErrorDomain, platform::kURLErrorCannotDecodeContentData },
        { "/missing.png", platform::kURLErrorDomain, platform::kURLErrorBadServerResponse },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Outcome outcome;
        request(*image(server.baseUrl() + c.path), outcome);
        ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
        // The placeholder has been shown by the time the download fails, so a caller has to expect
        // that block and then the failure block.
        EXPECT_EQ(outcome.preDownloads, 1);
        EXPECT_FALSE(outcome.image);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain, c.domain);
        EXPECT_EQ(outcome.error->code, c.code);
        if (c.code == kRQImageErrorEmptyDownload) {
            EXPECT_EQ(outcome.error->localizedDescription, "Downloaded image was empty.");
        }
    }
}

TEST_F(RQImageTest, AKeptPictureOrCachedResponseComesWithoutThePlaceholderOrTheNetwork)
{
    LocalHttpServer server;
    const auto png = platform::Image::withColor(platform::Color::fromHex(0x000000), { 3, 2 }, 1)->pngData();
    const std::string cached = server.baseUrl() + "/cached.png";
    platform::HttpRequest get;
    get.url = cached;
    // Stored under a GET for the very URL the picture will ask for, so the response is found
    // without a transfer.
    platform::URLCache::shared()->storeCachedResponse(
        std::make_shared<const platform::CachedURLResponse>(platform::CachedURLResponse::make(cached, "image/png", png)),
        get);

    Outcome fromCache;
    request(*image(cached), fromCache);
    ASSERT_TRUE(runUntil([&] { return fromCache.done(); }));
    ASSERT_TRUE(fromCache.image);
    EXPECT_EQ(fromCache.image->size().width, 3);
    // The wait above allows the cached picture to arrive late, but the placeholder may not run in
    // the meantime.
    EXPECT_EQ(fromCache.preDownloads, 0);

    // Asked again by another picture of the same URL: the picture kept in memory.
    Outcome again;
    request(*image(cached), again);
    ASSERT_TRUE(runUntil([&] { return again.done(); }));
    EXPECT_TRUE(again.image);
    EXPECT_EQ(again.preDownloads, 0);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(RQImageTest, ATransferErrorGoesToTheFailureBlock)
{
    int port = 0;
    {
        // Starts a server only to learn a free port. The inner block ends its life, so nothing
        // should be listening on that port when the request is made; the number is copied out
        // first.
        LocalHttpServer closed;
        port = closed.port();
    }
    Outcome outcome;
    request(*image("http://127.0.0.1:" + std::to_string(port) + "/car.png"), outcome);
    ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, platform::kURLErrorDomain);
}

TEST_F(RQImageTest, AVehicleAsksItsFirstPhotoAndWithoutPhotosRunsNoBlock)
{
    // Only the first photo has the name of the shipped file, so a picture that is there without
    // running the loop shows that the first one was asked.
    auto vehicle = parsed(R"({"pictureImages": [{"url": "https://img.example/car_shipped.png"},
                                                {"url": "https://img.example/other.png"}]})");
    Outcome outcome;
    vehicle->pictureImageWithPreDownloadBlock([&] { ++outcome.preDownloads; },
        [&](const std::shared_ptr<platform::Image>& picture) { outcome.image = picture; },
        [&](const platform::Error& error) { outcome.error = error; });
    EXPECT_TRUE(outcome.image);

    Outcome none;
    parsed("{}")->pictureImageWithPreDownloadBlock([&] { ++none.preDownloads; },
        [&](const std::shared_ptr<platform::Image>& picture) { none.image = picture; },
        [&](const platform::Error& error) { none.error = error; });
    // Gives a queued block the chance to run. Without this the checks below could pass merely
    // because they came too early.
    runPending();
    EXPECT_EQ(none.preDownloads, 0);
    EXPECT_FALSE(none.done());
}

} // namespace
