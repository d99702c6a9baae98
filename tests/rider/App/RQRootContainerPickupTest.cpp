// What the root container does with a pickup the request screen reports, whichever geocoder the
// configuration names: the place is reverse-geocoded where its type asks for it, and in every case
// the service hears of the new pickup, which the following pings keep as their location.

#include "rider/App/RQRootContainerViewControllerRider.h"

#include "platform/foundation/Json.h"
#include "platform/location/LocationSource.h"
#include "rider/App/RQGeocoderSeam.h"
#include "rider/App/RQWindow.h"
#include "rider/Location/RQGeocoder.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQNearbyVehicleViews.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQAnalyticsSeam.h"
#include "rider/Networking/RQFakePingControllerProtocol.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Request/RQRequestViewController.h"
#include "support/PingAnswerModels.h"
#include "support/PlatformTest.h"
#include "support/SourceDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;

// Records where every message would have been sent from; none goes out and none is answered.
class PlaceRecordingFakePingController final : public platform::Object, public rider::RQFakePingControllerProtocol {
public:
    struct Sent {
        std::string messageType;
        platform::Coordinate2D at;
    };
    bool didHandleFakePingWithDelegate(const std::weak_ptr<rider::RQPingResponseDelegate>&, bool,
        const Json& parameters, const platform::HttpHeaders&, const std::optional<rider::RQDispatchLocation>& location,
        const std::optional<std::string>&, rider::RQDispatchBlock, rider::RQDispatchBlock, rider::RQDispatchBlock) override
    {
        sent.push_back({ parameters.value("messageType", ""),
            location ? platform::Coordinate2D { location->latitude, location->longitude } : platform::Coordinate2D {} });
        return true;
    }
    std::vector<Sent> sent;
};

constexpr platform::Coordinate2D kOldPickup { 52.5200, 13.4050 };
constexpr platform::Coordinate2D kMovedPin { 52.5301, 13.3902 };

class RootContainerPickupTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        installRiderPingModels();
        rider::RQInstallServiceRider();
        rider::RQInstallRootContainerSeam();
        platform::LocationSource::shared().setAuthorizationStatus(platform::AuthorizationStatus::AuthorizedWhenInUse);
        rider::RQAnalyticsSeam::shared().logNearestCabRequestWithReason
            = [this](const std::string& reason) { reasons.push_back(reason); };
        rider::RQPingControllerRider::setFakePingControllerFactory([this] {
            fake = std::make_shared<PlaceRecordingFakePingController>();
            return fake;
        });
        // The composition's geocoder: the configured one at each call.
        rider::RQGeocoderSeam::shared().reverseGeocode = [](platform::Coordinate2D at, rider::RQGeocoderSeam::Answer answer) {
            rider::RQGeocoder::geocoder()->reverseGeocodeLocation(
                platform::Location(at), [answer = std::move(answer)](auto geocode) { answer(geocode); });
        };
        rider::RQSharedRider()->setToken("7f3c9a2e5b1d4f80a6c2e9b7d3f1a508");
        container = rider::RQRootContainerViewControllerRider::sharedInstance();
        window = rider::RQWindow::create();
        window->setRootViewController(container);
        window->makeKeyAndVisible();
        container->setMainAppWindow(window);
        runPending();
    }

    // The looking answer fed to the models, with the configuration naming `geocoder`.
    static void lookingWithGeocoder(const std::string& geocoder)
    {
        auto json = Json::parse(readFixture(TAVO_SOURCE_DIR "/tests/fixtures", "pings/looking.json"));
        json["appConfig"]["geocoder"] = geocoder;
        applyPingAnswer(json);
    }

    std::shared_ptr<PlaceRecordingFakePingController> fake;
    std::shared_ptr<rider::RQRootContainerViewControllerRider> container;
    std::shared_ptr<rider::RQWindow> window;
    std::vector<std::string> reasons;
};

TEST_F(RootContainerPickupTest, EveryReportedPickupBecomesThePlaceOfTheFollowingPings)
{
    struct Case {
        const char* geocoder;
        const char* locationType;
        // The old place's ETA texts are dropped until the service answers for the new one.
        bool etaTextsCleared;
        std::vector<std::string> analyticsReasons;
    };
    const Case cases[] = {
        // The server's geocoder: its ping at the pin is the report.
        { "geocod", "manual", false, {} },
        { "geocod", "external", false, {} },
        // The device's geocoder asks no server: a ping at the pin follows its answer.
        { "apple", "manual", true, { "movePin" } },
        { "apple", "external", true, { "movePin" } },
        // A place that needs no geocoding is pinged at directly.
        { "apple", "google", true, { "movePin" } },
        { "geocod", "geocodmanual", true, { "movePin" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.geocoder) + " " + c.locationType);
        lookingWithGeocoder(c.geocoder);
        rider::RQServiceRider::sharedInstance()->setSavedPingLocation(platform::Location(kOldPickup));
        reasons.clear();
        if (fake)
            fake->sent.clear();
        auto screen = std::make_shared<rider::RQRequestViewController>();
        container->requestViewControllerNewPickupLocation(
            *screen, rider::RQLocation::create(kMovedPin, c.locationType), "8", "movePin");
        runPending();

        ASSERT_TRUE(fake);
        ASSERT_EQ(fake->sent.size(), 1u);
        EXPECT_EQ(fake->sent[0].messageType, "PingClient");
        EXPECT_DOUBLE_EQ(fake->sent[0].at.latitude, kMovedPin.latitude);
        EXPECT_DOUBLE_EQ(fake->sent[0].at.longitude, kMovedPin.longitude);
        const auto& saved = rider::RQServiceRider::sharedInstance()->savedPingLocation();
        ASSERT_TRUE(saved);
        EXPECT_DOUBLE_EQ(saved->coordinate().latitude, kMovedPin.latitude);
        EXPECT_DOUBLE_EQ(saved->coordinate().longitude, kMovedPin.longitude);
        const auto eight = rider::RQNearbyVehicleViews::sharedInstance()->nearbyVehicleView("8");
        ASSERT_TRUE(eight);
        EXPECT_EQ(!eight->ETAString().has_value(), c.etaTextsCleared);
        EXPECT_EQ(reasons, c.analyticsReasons);
    }
}

TEST_F(RootContainerPickupTest, NoPlaceReportsNothing)
{
    lookingWithGeocoder("apple");
    rider::RQServiceRider::sharedInstance()->setSavedPingLocation(platform::Location(kOldPickup));
    auto screen = std::make_shared<rider::RQRequestViewController>();
    container->requestViewControllerNewPickupLocation(*screen, nullptr, "8", "movePin");
    runPending();
    EXPECT_TRUE(!fake || fake->sent.empty());
    EXPECT_DOUBLE_EQ(rider::RQServiceRider::sharedInstance()->savedPingLocation()->coordinate().latitude, kOldPickup.latitude);
}

} // namespace
} // namespace tavo::test
