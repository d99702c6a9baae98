// The rider's trip in the application the program runs, against the in-process sandbox: the
// driver card comes with the accepted ride, its button opens the trip actions panel, calling the
// driver hands a "tel:" link to the desktop, the status sound marks the acceptance and the
// arrival, and the pool status shows the partner; the driver's car stays on the map throughout.
// Review snapshots of each state.

#include "DrawnMap.h"
#include "HeadlessApplicationFixture.h"

#include "support/Snapshots.h"

#include "platform/audio/SystemSound.h"
#include "platform/foundation/Application.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include "rider/Trip/RQDriverView.h"
#include "rider/Trip/RQTripActionsView.h"
#include "rider/Trip/RQTripStatusView.h"
#include "sandbox/SandboxModel.h"
#include "support/SourceDir.h"

namespace tavo::test {
namespace {

using sandbox::RideState;

class TripScreenTest : public HeadlessApplicationFixture {
protected:
    virtual platform::Size screenSize() const { return platform::Screen::kSize375x667; }
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        platform::Screen::main().setSize(screenSize());
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s"), std::nullopt);
    }

    // Moves the sandbox's ride to `state` and waits until the client shows the rider's `status`.
    void rideTo(RideState state, const std::string& status)
    {
        ASSERT_TRUE(sandbox.advanceTo(kToken, state));
        ASSERT_EQ(run("wait-status " + status + " 30s\nadvance 5s"), std::nullopt);
    }

    static std::shared_ptr<platform::View> find(const std::string& identifier)
    {
        auto window = platform::Window::keyWindow();
        return window ? platform::Accessibility::findByIdentifier(*window, identifier) : nullptr;
    }
    template <class T> static std::shared_ptr<T> ancestor(std::shared_ptr<platform::View> view)
    {
        for (; view; view = view->superview()) {
            if (auto found = std::dynamic_pointer_cast<T>(view))
                return found;
        }
        return nullptr;
    }
    static std::shared_ptr<rider::RQDriverView> card() { return ancestor<rider::RQDriverView>(find("driverCard.tripActions")); }
    static std::shared_ptr<rider::RQTripActionsView> panel() { return ancestor<rider::RQTripActionsView>(find(rider::RQTripActionsView::kIdentifier)); }

    static std::filesystem::path snapshots() { return std::filesystem::path(TAVO_SOURCE_DIR) / "tests/rider/Trip/snapshots"; }
    // The picture of the screen at its size: "NAME_375x667.png".
    static void snapshot(const std::string& name) { expectLooksLikeAtScreenSize(*platform::Renderer::renderScreen(), snapshots(), name); }
};

// The steps that take the trip screen's pictures, at each phone size.
class TripScreenAtSizeTest : public TripScreenTest, public testing::WithParamInterface<platform::Size> {
protected:
    platform::Size screenSize() const override { return GetParam(); }
};

TEST_P(TripScreenAtSizeTest, TheDriverCardComesWithTheDriverAndItsButtonOpensTheTripActions)
{
    rideTo(RideState::Dispatching, "Dispatching");
    rideTo(RideState::Accepted, "WaitingForPickup");
    auto shown = card();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->isHidden());
    EXPECT_EQ(shown->nameLabel()->text(), "DAN");
    EXPECT_EQ(shown->licenseLabel()->text(), "SBX 4821");
    // The acceptance was heard once.
    EXPECT_EQ(platform::SystemSounds::shared().playedForTesting().size(), 1U);
    // The pictures come over the network: the strip turns to the car a second after the photo.
    ASSERT_EQ(waitFor("the card's turn to the vehicle picture",
                  [&] { return shown->isPhotoAnimationComplete() && shown->isCurrentlyShowingVehiclePictureView(); }),
        std::nullopt);
    snapshot("trip_screen_accepted");

    ASSERT_EQ(run("tap \"driverCard.tripActions\"\nwait \"tripActions.cancelTrip\" 5s\nadvance 1s"), std::nullopt);
    auto actions = panel();
    ASSERT_TRUE(actions);
    EXPECT_FALSE(actions->isHidden());
    EXPECT_EQ(actions->originalTripActionsViewHeight(), 240) << "the sandbox lets the rider share but not split yet";
    snapshot("trip_actions_open");

    // Calling the driver hands the number's digits to the desktop, which takes them, and closes the panel.
    platform::Application::shared().setURLOpener([](const std::string&) { return true; });
    ASSERT_EQ(run("tap \"tripActions.contactDriver\"\nadvance 1s\ntap \"tripActions.callDriver\"\nadvance 1s"), std::nullopt);
    EXPECT_EQ(platform::Application::shared().openedURLsForTesting(), (std::vector<std::string> { "tel:+15550199" }));
    EXPECT_TRUE(actions->isHidden());

    // Changing the payment opens the trip payment screen, which closes again.
    ASSERT_EQ(run("tap \"driverCard.tripActions\"\nwait \"tripActions.changePayment\" 5s\nadvance 1s\n"
                  "tap \"tripActions.changePayment\"\nwait \"tripPayment.close\" 5s\nadvance 1s"),
        std::nullopt);
    ASSERT_EQ(run("tap \"tripPayment.close\"\nadvance 2s"), std::nullopt);
    EXPECT_FALSE(find("tripPayment.close"));
}

// The headless "cancel" is the rider's taps: the driver card's button, the trip actions' cancel and
// its confirmation. With no ride under way there is nothing to tap.
TEST_F(TripScreenTest, TheCancelCommandTapsThroughTheTripActions)
{
    headless->perform("cancel");
    EXPECT_TRUE(wrote("nothing to cancel (no ride under way on the screen)")) << ::testing::PrintToString(lines());

    rideTo(RideState::Dispatching, "Dispatching");
    rideTo(RideState::Accepted, "WaitingForPickup");
    headless->perform("cancel");
    ASSERT_EQ(run("advance 3s\nwait-status Looking 30s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_TRUE(wrote("sent PickupCanceledClient"));
    EXPECT_TRUE(wrote("answered PickupCanceledClient: OK")) << ::testing::PrintToString(lines());
    EXPECT_EQ(sandbox.rideState(kToken), RideState::Looking);
}

TEST_P(TripScreenAtSizeTest, ArrivalSoundsOnceAndTheCardFollowsTheRideOntoTheTrip)
{
    rideTo(RideState::Dispatching, "Dispatching");
    rideTo(RideState::Accepted, "WaitingForPickup");
    ASSERT_TRUE(sandbox.advanceTo(kToken, RideState::Arrived));
    // The rider's status stays the same; the driver's arrival comes with a later ping's answer.
    const auto sounds = [] { return platform::SystemSounds::shared().playedForTesting().size(); };
    ASSERT_EQ(waitFor("the arrival sound", [&] { return sounds() >= 2; }), std::nullopt);
    ASSERT_EQ(run("advance 10s"), std::nullopt);
    EXPECT_EQ(sounds(), 2U) << "the arrival is heard once, not at every ping that repeats it";

    rideTo(RideState::OnTrip, "OnTrip");
    EXPECT_EQ(platform::SystemSounds::shared().playedForTesting().size(), 2U);
    ASSERT_TRUE(card());
    EXPECT_EQ(card()->nameLabel()->text(), "DAN");
    snapshot("trip_screen_on_trip");
}

// The car is on the map from the acceptance to the trip, second after second while pings come and
// go; while the driver comes the map shows the car and the pickup together.
TEST_F(TripScreenTest, TheDriversCarStaysInViewFromTheAcceptanceThroughTheTrip)
{
    ASSERT_EQ(run("wait-tap \"set pickup location button\" 10s\ntap \"set pickup location button\"\nadvance 1s\n"
                  "wait-tap \"confirm.request\" 5s\n"
                  "tap \"confirm.request\"\nwait-status Dispatching 30s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    struct Stage {
        RideState state;
        const char* status;
        bool pickupInView;
    };
    for (const auto& stage : { Stage { RideState::Accepted, "WaitingForPickup", true }, Stage { RideState::Arrived, "WaitingForPickup", true },
             Stage { RideState::OnTrip, "OnTrip", false } }) {
        SCOPED_TRACE(stage.status);
        ASSERT_TRUE(sandbox.advanceTo(kToken, stage.state));
        ASSERT_EQ(run(std::string("wait-status ") + stage.status + " 30s"), std::nullopt);
        for (int second = 1; second <= 12; ++second) {
            ASSERT_EQ(run("advance 1s"), std::nullopt);
            const DrawnMap map(*requestScreen());
            EXPECT_TRUE(map.shows(map.car())) << "at " << second << " s: " << map.describe();
            if (stage.pickupInView) {
                EXPECT_TRUE(map.shows(map.pin(rider::kRQPickupLocationAnnotationTypePickupEta)))
                    << "at " << second << " s: " << map.describe();
            }
        }
    }
}

TEST_P(TripScreenAtSizeTest, APoolRideShowsItsPartnerAndDiscount)
{
    rideTo(RideState::Dispatching, "Dispatching");
    ASSERT_TRUE(sandbox.setPoolPartner(kToken, "Mia", "20% off"));
    rideTo(RideState::Accepted, "WaitingForPickup");
    ASSERT_EQ(run("advance 5s"), std::nullopt);
    std::shared_ptr<rider::RQTripStatusView> status;
    auto window = platform::Window::keyWindow();
    std::function<void(const std::shared_ptr<platform::View>&)> look = [&](const std::shared_ptr<platform::View>& view) {
        if (auto found = std::dynamic_pointer_cast<rider::RQTripStatusView>(view))
            status = found;
        for (const auto& child : view->subviews())
            look(child);
    };
    look(window);
    ASSERT_TRUE(status);
    std::vector<std::string> texts;
    std::function<void(const platform::View&)> collect = [&](const platform::View& view) {
        if (auto* label = dynamic_cast<const platform::Label*>(&view))
            texts.push_back(label->attributedText() ? label->attributedText()->string() : label->text());
        for (const auto& child : view.subviews())
            collect(*child);
    };
    collect(*status);
    const bool namesPartner = std::ranges::any_of(texts, [](const std::string& t) { return t.find("MIA") != std::string::npos || t.find("Mia") != std::string::npos; });
    const bool showsDiscount = std::ranges::any_of(texts, [](const std::string& t) { return t.find("20") != std::string::npos; });
    EXPECT_TRUE(namesPartner) << ::testing::PrintToString(texts);
    EXPECT_TRUE(showsDiscount) << ::testing::PrintToString(texts);
    // The strip takes room from the map, which still frames the driver's car and the pickup.
    const DrawnMap map(*requestScreen());
    EXPECT_TRUE(map.shows(map.car())) << map.describe();
    EXPECT_TRUE(map.shows(map.pin(rider::kRQPickupLocationAnnotationTypePickupEta))) << map.describe();
    snapshot("trip_screen_pool");
}

INSTANTIATE_TEST_SUITE_P(Sizes, TripScreenAtSizeTest, testing::ValuesIn(kPictureSizes), pictureSizeTestName);

} // namespace
} // namespace tavo::test
