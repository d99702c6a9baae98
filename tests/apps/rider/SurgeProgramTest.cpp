// The surge screens of the application the program runs, against the in-process sandbox: the rider
// picks the surging product and taps the callout, the surge screen comes up (the native offer or
// the service's page), and accepting it, by the sobriety test's digits or the page's accept link,
// brings the rider back to confirmation, whose request carries the surge's fare id.

#include "HeadlessApplicationFixture.h"

#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Location/RQSearchViewController.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Request/RQFareEstimateView.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/Request/RQSurgeBackupWebViewController.h"
#include "rider/Request/RQSurgeNativeViewController.h"
#include "rider/UI/RQButton.h"

namespace tavo::test {
namespace {

using rider::RQRequestViewController;

constexpr int kSurgingProduct = 12;
constexpr std::int64_t kSurgeFareId = 1201;

class SurgeProgramTest : public HeadlessApplicationFixture {
protected:
    void launchSurging(const sandbox::SurgeDetails& details)
    {
        ASSERT_TRUE(sandbox.setSurge(kSurgingProduct, 1.8, kSurgeFareId, details));
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 1s"), std::nullopt);
        ASSERT_EQ(run("tap \"vehicle button for car type with id 12\"\nadvance 2s"), std::nullopt);
        ASSERT_EQ(run("tap \"set pickup location button\"\nadvance 1s"), std::nullopt);
    }
    // The service's page of a surge without expiry, over the request screen.
    std::shared_ptr<rider::RQSurgeBackupWebViewController> launchOnThePage()
    {
        sandbox::SurgeDetails details;
        details.webPage = true;
        details.expirationSeconds.reset();
        launchSurging(details);
        return std::dynamic_pointer_cast<rider::RQSurgeBackupWebViewController>(requestScreen()->presentedViewController());
    }
    // The request the sandbox received, once the rider confirmed.
    platform::Json confirmAndReadPickup()
    {
        EXPECT_TRUE(requestScreen()->isConfirmingRequest());
        EXPECT_EQ(run("tap \"confirm.request\"\nwait-status Dispatching 30s"), std::nullopt) << testing::PrintToString(lines());
        for (const auto& message : sandbox.messages()) {
            if (message.messageType == "Pickup")
                return platform::Json::parse(message.body);
        }
        ADD_FAILURE() << "no Pickup sent";
        return {};
    }
};

TEST_F(SurgeProgramTest, TheSobrietyTestsDigitsAcceptTheSurgeAndTheRequestCarriesItsFare)
{
    sandbox::SurgeDetails details;
    details.screenType = "sobriety";
    launchSurging(details);
    const auto surge = std::dynamic_pointer_cast<rider::RQSurgeNativeViewController>(requestScreen()->presentedViewController());
    ASSERT_TRUE(surge) << "the native surge screen over the request screen";
    EXPECT_FALSE(requestScreen()->isConfirmingRequest());

    ASSERT_EQ(run("tap \"surge.continue\"\nadvance 1s"), std::nullopt);
    ASSERT_EQ(surge->visiblePanel(), rider::RQSurgeViewController::Panel::SobrietyTest);
    // A wrong entry starts over; the right digits accept.
    ASSERT_EQ(run("type \"17\"\nadvance 2s"), std::nullopt);
    EXPECT_EQ(requestScreen()->presentedViewController(), surge);
    ASSERT_EQ(run("type \"18\"\nadvance 1s"), std::nullopt);
    EXPECT_EQ(requestScreen()->presentedViewController(), nullptr);

    const auto pickup = confirmAndReadPickup();
    EXPECT_EQ(pickup.value("fareId", platform::Json()), kSurgeFareId);
    EXPECT_EQ(pickup.value("vehicleViewId", platform::Json()), kSurgingProduct);
}

TEST_F(SurgeProgramTest, ThePagesAcceptLinkAcceptsTheSurgeAndTheRequestCarriesItsFare)
{
    const auto surge = launchOnThePage();
    ASSERT_TRUE(surge) << "the service's page over the request screen";
    ASSERT_TRUE(surge->webView());
    // No expiry: the page waits for the rider.
    ASSERT_EQ(run("advance 300s"), std::nullopt);
    EXPECT_EQ(requestScreen()->presentedViewController(), surge);

    ASSERT_EQ(run("tap \"Accept 1.8x\"\nadvance 1s"), std::nullopt) << testing::PrintToString(lines());
    EXPECT_EQ(requestScreen()->presentedViewController(), nullptr);
    const auto pickup = confirmAndReadPickup();
    EXPECT_EQ(pickup.value("fareId", platform::Json()), kSurgeFareId);
}

// The page's fare estimate, as a rider uses it: the search field tapped, a place typed and
// searched, its row picked, the estimate read and accepted. Where no keyboard is drawn the search
// shows no block in its place, and the place quoted is the ride's destination at confirmation.
class SurgeEstimateSearchTest : public SurgeProgramTest, public testing::WithParamInterface<std::tuple<platform::Size, const char*>> { };

TEST_P(SurgeEstimateSearchTest, ThePlaceQuotedOnTheSurgePageIsTheRidesDestination)
{
    const auto& [size, name] = GetParam();
    platform::Screen::main().setSize(size);
    const auto surge = launchOnThePage();
    ASSERT_TRUE(surge) << "the service's page over the request screen";
    ASSERT_EQ(run("tap \"Get a fare estimate\"\nadvance 1s"), std::nullopt) << testing::PrintToString(lines());
    ASSERT_EQ(surge->visiblePanel(), rider::RQSurgeViewController::Panel::Search);

    // Typing filters the recent places; none is a ferry, so the empty state shows, and it reaches
    // the bottom of the screen where the keyboard would be.
    ASSERT_TRUE(tap(*surge->searchBar()));
    ASSERT_EQ(run("advance 1s\ntype \"Ferry\"\nadvance 1s"), std::nullopt) << testing::PrintToString(lines());
    // The empty state waits for the nearby search the screen opened with, which answers in real
    // time, however busy the machine.
    const auto empty = surge->searchNoResultsFoundView();
    ASSERT_EQ(waitFor("the empty state", [&] { return empty->alpha() == 1; }), std::nullopt);
    const auto shown = platform::Renderer::renderScreen(1);
    const auto bottom = shown->pixelColor(static_cast<int>(size.width / 2), static_cast<int>(size.height) - 10);
    EXPECT_EQ(bottom.hexString(), empty->backgroundColor().hexString()) << "the empty state's colour at the bottom, not the screen's background";
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), std::string("surge-estimate-search-") + name + ".png");
    EXPECT_EQ(read(*surge->searchForQueryButton()), "Search for \u201CFerry\u201D");

    ASSERT_EQ(run("tap \"Search for \u201CFerry\u201D\"\nwait \"1 Ferry Building, San Francisco, CA\" 10s\n"
                  "tap \"1 Ferry Building, San Francisco, CA\"\nwait \"fare estimate label\" 20s"),
        std::nullopt)
        << testing::PrintToString(lines());
    ASSERT_EQ(surge->visiblePanel(), rider::RQSurgeViewController::Panel::FareEstimate);
    const auto& estimate = surge->fareEstimateView();
    ASSERT_EQ(waitFor("the estimate", [&] { return !read(*estimate->fareLabel()).empty(); }), std::nullopt);
    EXPECT_NE(read(*estimate->fareLabel()).find("$"), std::string::npos) << read(*estimate->fareLabel());
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), std::string("surge-estimate-") + name + ".png");

    ASSERT_TRUE(tap(*estimate->acceptSurgeFareButton()));
    ASSERT_EQ(run("advance 2s\nwait \"confirm.request\" 5s"), std::nullopt) << testing::PrintToString(lines());
    EXPECT_EQ(requestScreen()->presentedViewController(), nullptr);
    const auto& destination = requestScreen()->tripRequestInfo()->destinationLocation();
    ASSERT_TRUE(destination) << "the place quoted on the surge page";
    EXPECT_NEAR(destination->locationCoordinate2D().latitude, 37.7955, 1e-3);
    const auto pickup = confirmAndReadPickup();
    EXPECT_EQ(pickup.value("fareId", platform::Json()), kSurgeFareId);
    ASSERT_TRUE(pickup.contains("destination")) << pickup.dump();
}

INSTANTIATE_TEST_SUITE_P(, SurgeEstimateSearchTest,
    testing::Values(std::tuple(platform::Screen::kSize375x667, "375x667"), std::tuple(platform::Screen::kSize320x568, "320x568")),
    [](const auto& info) { return std::string("At") + std::get<1>(info.param); });

// The texts of the visible labels under `view`, in tree order.
void collectShownTexts(const platform::View& view, std::vector<std::string>& texts)
{
    if (view.isHidden() || view.alpha() == 0)
        return;
    if (const auto* label = dynamic_cast<const platform::Label*>(&view); label && !label->text().empty())
        texts.push_back(label->text());
    for (const auto& subview : view.subviews())
        collectShownTexts(*subview, texts);
}

// A surge offered without an expiry holds until the rider leaves: the screen tells of no time
// running out. Review snapshots at both sizes.
class SurgeWithoutExpiryTest : public SurgeProgramTest, public testing::WithParamInterface<std::tuple<platform::Size, const char*>> { };

TEST_P(SurgeWithoutExpiryTest, TheScreenShowsNoExpiry)
{
    const auto& [size, name] = GetParam();
    platform::Screen::main().setSize(size);
    sandbox::SurgeDetails details;
    details.expirationSeconds.reset();
    launchSurging(details);
    const auto surge = std::dynamic_pointer_cast<rider::RQSurgeNativeViewController>(requestScreen()->presentedViewController());
    ASSERT_TRUE(surge) << "the native surge screen over the request screen";
    ASSERT_EQ(run("advance 1s"), std::nullopt);

    std::vector<std::string> texts;
    collectShownTexts(*surge->view(), texts);
    EXPECT_TRUE(std::ranges::find(texts, "ACCEPT HIGHER FARE") != texts.end()) << testing::PrintToString(texts);
    for (const auto& text : texts)
        EXPECT_EQ(text.find("EXPIRES"), std::string::npos) << text;
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), std::string("surge-no-expiry-") + name + ".png");

    // Still offered long after: accepting it goes on to confirmation.
    ASSERT_EQ(run("advance 300s\ntap \"surge.continue\"\nadvance 1s"), std::nullopt);
    EXPECT_EQ(requestScreen()->presentedViewController(), nullptr);
    EXPECT_TRUE(requestScreen()->isConfirmingRequest());
}

INSTANTIATE_TEST_SUITE_P(, SurgeWithoutExpiryTest,
    testing::Values(std::tuple(platform::Screen::kSize375x667, "375x667"), std::tuple(platform::Screen::kSize320x568, "320x568")),
    [](const auto& info) { return std::string("At") + std::get<1>(info.param); });

} // namespace
} // namespace tavo::test
