// The request screen while the rider looks for a ride, in the application the program runs,
// against the in-process sandbox, as the headless host drives it and a host's renderer draws it.

#include "HeadlessApplicationFixture.h"

#include "support/Snapshots.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQNearbyVehicleViews.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Request/RQVehicleViewTagline.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQPingControllerRider.h"
#include "rider/Request/RQVehicleViewGroup.h"
#include "sandbox/DispatchService.h"

namespace tavo::test {
namespace {

using LookingScreenTest = HeadlessApplicationFixture;

// The stops as "8 11 9 | 3 12 | 14", with "(none)" after an unavailable one and "*" after a
// surging one.
std::string describeStops(const rider::RQVehicleViewGroup::Groups& groups)
{
    std::string text;
    for (const auto& group : groups) {
        if (!text.empty())
            text += " | ";
        for (std::size_t i = 0; i < group->vehicleViews().size(); ++i)
            text += (i ? " " : "") + rider::RQVehicleViewGroup::identifierText(group->vehicleViews()[i]->identifier());
        text += group->isAvailable() ? "" : " (none)";
        text += group->isSurging() ? " *" : "";
    }
    return text;
}

// The city's products as the rider's products.
rider::RQVehicleViewGroup::VehicleViews riderProducts()
{
    rider::RQVehicleViewGroup::VehicleViews products;
    for (const auto& product : rider::RQSharedCityRider()->orderedVehicleViews()) {
        auto riderProduct = std::dynamic_pointer_cast<rider::RQVehicleViewRider>(product);
        EXPECT_TRUE(riderProduct);
        if (riderProduct)
            products.push_back(std::move(riderProduct));
    }
    return products;
}

// The client cuts the sandbox's products into several stops for every slider style, with
// products sharing a stop, one stop without cars and a surging product among them.
TEST_F(LookingScreenTest, TheSandboxsProductsMakeSeveralStopsInEverySliderStyle)
{
    struct Case {
        int style;
        const char* stops;
    };
    const Case cases[] = {
        { 0, "8 | 11 | 9 | 3 | 12 * | 14 (none)" },
        { 1, "8 11 9 | 3 12 | 14 (none)" },
        { 2, "8 11 9 | 3 12 | 14 (none)" },
        { 3, "8 11 9 | 3 12 | 14 (none)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        ASSERT_TRUE(sandbox.setSliderStyle(c.style));
        const platform::Json message { { "messageType", "PingClient" }, { "token", kToken }, { "latitude", kDevice.latitude },
            { "longitude", kDevice.longitude } };
        rider::RQPingControllerRider::feedPingResponseModels(sandbox.service().handle(message.dump(), kToken));
        const auto scheme = rider::RQVehicleViewGroup::schemeForSliderStyle(rider::RQSharedAppConfigRider()->vehicleSliderStyle());
        ASSERT_TRUE(scheme);
        auto groups = rider::RQVehicleViewGroup::groupsFromOrderedVehicleViews(riderProducts(), *scheme);
        for (const auto& group : groups)
            group->updateNearbyVehicleViews(rider::RQNearbyVehicleViews::sharedInstance()->nearbyVehicleViewIds());
        EXPECT_EQ(describeStops(groups), c.stops);
    }
    std::vector<std::string> taglines;
    for (const auto& product : riderProducts()) {
        if (product->tagline())
            taglines.push_back(product->shortDescription().value_or("") + ": " + product->tagline()->title().value_or(""));
    }
    EXPECT_EQ(taglines, (std::vector<std::string> { "POOL: Share the ride", "BLACK: Arrive in style" }));
}

// The layers with running animations under `layer`, each named by the view it belongs to or lies in.
// The callout's words, as a screen reader reads them.
std::string calloutText()
{
    auto callout = platform::Accessibility::findOnScreen("set pickup location button");
    return callout ? callout->accessibilityLabel() : std::string("(no callout)");
}

// The traits a screen reader hears for the picker's stop of the product.
platform::AccessibilityTraits stopTraits(int productId)
{
    auto stop = platform::Accessibility::findOnScreen("vehicle button for car type with id " + std::to_string(productId));
    EXPECT_TRUE(stop) << productId;
    return stop ? stop->accessibilityTraits() : 0;
}

// A script drives the request screen as a rider would, finding its controls as a screen reader
// does: it reads the callout and picks another product by its stop's identifier in the picker,
// after which the callout tells that product's wait.
TEST_F(LookingScreenTest, AScriptPicksAProductAndReadsTheCallout)
{
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s"), std::nullopt);
    namespace AccessibilityTrait = platform::AccessibilityTrait;
    EXPECT_TRUE(stopTraits(8) & AccessibilityTrait::Selected) << "the city's default product first";
    EXPECT_FALSE(stopTraits(3) & AccessibilityTrait::Selected);
    EXPECT_TRUE(stopTraits(14) & AccessibilityTrait::NotEnabled) << "no cars";
    EXPECT_NE(calloutText().find("3"), std::string::npos) << "tavoX's cars are 3 minutes away: " << calloutText();

    ASSERT_EQ(run("tap \"vehicle button for car type with id 3\"\nadvance 2s"), std::nullopt);
    EXPECT_TRUE(stopTraits(3) & AccessibilityTrait::Selected);
    EXPECT_FALSE(stopTraits(8) & AccessibilityTrait::Selected);
    EXPECT_NE(calloutText().find("6"), std::string::npos) << "BLACK's are 6 minutes away: " << calloutText();
}

// Review snapshots of the looking screen at both screen sizes: the map with its tiles, the pin
// with its callout, the vehicles of the chosen product, the address overlay, the title bar and
// the product picker; then with another product chosen.
class LookingScreenSnapshotTest : public HeadlessApplicationFixture {
protected:
    void snapshot(platform::Size size, const std::string& name)
    {
        platform::Screen::main().setSize(size);
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 3s"), std::nullopt);
        expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), "looking-" + name + ".png");
        ASSERT_EQ(run("tap \"vehicle button for car type with id 3\"\nadvance 3s"), std::nullopt);
        expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), "looking-black-" + name + ".png");
    }
};

TEST_F(LookingScreenSnapshotTest, At375x667)
{
    snapshot(platform::Screen::kSize375x667, "375x667");
}

TEST_F(LookingScreenSnapshotTest, At320x568)
{
    snapshot(platform::Screen::kSize320x568, "320x568");
}

} // namespace
} // namespace tavo::test
