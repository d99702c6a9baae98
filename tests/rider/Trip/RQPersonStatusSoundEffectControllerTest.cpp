/*
 * Replays recorded ping answers against the shared status sound controller and counts the sounds
 * that reach the shared SystemSounds record. The fixture turns a step name into a ping answer or a
 * trip to the background and back, and a table of rides runs through it. Tracking has to start
 * before the first step, because a sound depends on two statuses seen one after the other. The
 * remaining tests pin the file played, what stopping releases and how a missing sound file
 * behaves.
 */
#include "rider/Trip/RQPersonStatusSoundEffectController.h"

#include "support/PingAnswerModels.h"
#include "support/PlatformTest.h"

#include "platform/audio/SystemSound.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "support/SourceDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using namespace std::chrono_literals;
using rider::RQPersonStatusSoundEffectController;

class RQPersonStatusSoundEffectControllerTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        installRiderPingModels();
    }

    // One step of a ride: a recorded ping answer by its file, or "background" for the application
    // going to the background and coming back.
    void play(const std::string& step)
    {
        if (step == "background") {
            platform::Application::shared().enterBackground();
            platform::Application::shared().becomeActive();
            return;
        }
        clock().advance(4s);
        applyPingAnswer(platform::parseJson(readFixture(TAVO_FIXTURES_DIR, "pings/" + step + ".json")).value());
    }
    // Counts what SystemSounds has recorded so far, so the exact totals below rely on the record
    // being empty when a test begins.
    static std::size_t soundsPlayed() { return platform::SystemSounds::shared().playedForTesting().size(); }
};

// starts is how often startTracking() runs before the first step, and sounds is the total expected
// after the last one.
struct RideCase {
    const char* label;
    int starts;
    std::vector<std::string> steps;
    std::size_t sounds;
};

// Dispatching to accepted gives one sound and accepted to arrived another, so a whole ride gives
// 2. A jump from dispatching to on-trip gives 0. Going to the background drops the earlier status:
// with the break just before waiting-arrived, the 1 sound is the acceptance.
const RideCase kRideCases[] = {
    { "AcceptedAfterDispatching", 1, { "looking", "dispatching", "waiting-accepted" }, 1 },
    { "AcceptedThenArrived", 1, { "dispatching", "waiting-accepted", "waiting-arrived" }, 2 },
    { "ArrivedRepeated", 1, { "dispatching", "waiting-accepted", "waiting-arrived", "waiting-arrived", "on-trip" }, 2 },
    { "AWholeRide", 1, { "looking", "dispatching", "waiting-accepted", "waiting-arrived", "on-trip", "looking-rating" }, 2 },
    { "DispatchingStraightToOnTrip", 1, { "looking", "dispatching", "on-trip" }, 0 },
    { "FirstSeenAlreadyAccepted", 1, { "waiting-accepted", "waiting-arrived" }, 1 },
    { "AcceptedWhileInTheBackground", 1, { "dispatching", "background", "waiting-accepted" }, 0 },
    { "ArrivedWhileInTheBackground", 1, { "dispatching", "waiting-accepted", "background", "waiting-arrived" }, 1 },
    { "StartedTwice", 2, { "dispatching", "waiting-accepted", "waiting-arrived" }, 2 },
    { "NeverStarted", 0, { "dispatching", "waiting-accepted", "waiting-arrived" }, 0 },
};

class RQPersonStatusSoundEffectControllerRideTest : public RQPersonStatusSoundEffectControllerTest,
                                                    public ::testing::WithParamInterface<RideCase> {
};

// A status must be seen at its earlier value before the later one sounds, once per transition,
// however often tracking was started.
TEST_P(RQPersonStatusSoundEffectControllerRideTest, PlaysOncePerAcceptanceAndArrivalSeenFromTheirEarlierStatus)
{
    const auto& c = GetParam();
    auto controller = RQPersonStatusSoundEffectController::sharedInstance();
    for (int i = 0; i < c.starts; ++i)
        controller->startTracking();
    for (const auto& step : c.steps)
        play(step);
    EXPECT_EQ(soundsPlayed(), c.sounds);
    // Two starts still load one sound, and a ride with no start loads none.
    EXPECT_EQ(platform::SystemSounds::shared().loadedCountForTesting(), c.starts > 0 ? 1U : 0U);
}

// GoogleTest needs unique names of letters, digits and underscores here, so a new label must keep
// to that form.
INSTANTIATE_TEST_SUITE_P(Rides, RQPersonStatusSoundEffectControllerRideTest, ::testing::ValuesIn(kRideCases),
    [](const ::testing::TestParamInfo<RideCase>& info) { return std::string(info.param.label); });

TEST_F(RQPersonStatusSoundEffectControllerTest, PlaysTheApplicationsOwnChime)
{
    auto controller = RQPersonStatusSoundEffectController::sharedInstance();
    controller->startTracking();
    ASSERT_NE(controller->soundID(), 0U);
    play("dispatching");
    play("waiting-accepted");
    // This has to stop the test on failure, since reading element 0 below needs a recorded sound.
    ASSERT_EQ(platform::SystemSounds::shared().playedForTesting().size(), 1U);
    EXPECT_EQ(platform::SystemSounds::shared().playedForTesting()[0].filename(), "push_notification.wav");
}

TEST_F(RQPersonStatusSoundEffectControllerTest, StoppingReleasesTheSoundAndHearsNothingMore)
{
    auto controller = RQPersonStatusSoundEffectController::sharedInstance();
    controller->startTracking();
    play("dispatching");
    controller->stopTracking();
    EXPECT_EQ(controller->soundID(), 0U);
    EXPECT_EQ(platform::SystemSounds::shared().loadedCountForTesting(), 0U);
    play("waiting-accepted");
    EXPECT_EQ(soundsPlayed(), 0U);

    // Started again, it has to see the earlier status anew.
    controller->startTracking();
    // The acceptance went by while tracking was off, so arrival is the first status seen since the
    // restart and stays silent.
    play("waiting-arrived");
    EXPECT_EQ(soundsPlayed(), 0U);
}

TEST_F(RQPersonStatusSoundEffectControllerTest, AMissingSoundLeavesTheIdentifierAtZeroAndPlaysNothing)
{
    auto& sounds = platform::SystemSounds::shared();
    EXPECT_EQ(sounds.createSystemSound(dataDir() / "no-such-sound.wav"), 0U);
    // Identifier 0 stands for no sound, so playing it must add nothing to the record.
    sounds.playAlertSound(0);
    EXPECT_TRUE(sounds.playedForTesting().empty());
    const auto lines = loggedLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) { return line.find("no sound file") != std::string::npos; }));
}

} // namespace
} // namespace tavo::test
