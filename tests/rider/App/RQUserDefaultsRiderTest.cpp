/*
 * Checks settings kept separately for each rider in the shared user defaults, as one dictionary
 * under the rider's UUID. Reads and writes go to whichever rider is signed in at that moment, and
 * without a UUID nothing is stored. Access also moves a dictionary left under the older identifier
 * to the UUID, so a mere read can change the store. The tests plant and inspect the raw entries to
 * see this from below.
 */
#include "rider/App/RQUserDefaultsRider.h"

#include "platform/foundation/UserDefaults.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQRider.h"
#include "rider/UI/RQUserDefaultsRiderSeam.h"
#include "tests/support/PlatformTest.h"

#include <gtest/gtest.h>

namespace {

using platform::Json;
using rider::RQUserDefaultsRider;

class RQUserDefaultsRiderTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        rider::RQInstallRiderApplicationHooks();
    }

    // Changes the identity of the one shared rider. Leaving out the legacy identifier clears it,
    // so that a value from an earlier sign-in cannot set off a move.
    static void signIn(std::optional<std::string> uuid, std::optional<std::string> legacy = std::nullopt)
    {
        rider::RQSharedRider()->setUuid(std::move(uuid));
        rider::RQSharedRider()->setLegacyIdentifier(std::move(legacy));
    }

    // The raw store under the rider settings, used to plant entries and to see what was really
    // written.
    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }
};

TEST_F(RQUserDefaultsRiderTest, EachRiderHasOwnSettingsAndNoneWithoutUUID)
{
    signIn(std::nullopt);
    // Without a UUID the write is dropped and not put under some common key, where the next rider
    // could find it; the store has to stay empty.
    RQUserDefaultsRider::setObject(Json(true), "fake-status-bar");
    EXPECT_EQ(RQUserDefaultsRider::objectForKey("fake-status-bar"), std::nullopt);
    EXPECT_EQ(defaults().dictionaryRepresentation(), Json::object());

    signIn("rider-a");
    RQUserDefaultsRider::setObject(Json("vv-1"), "vehicle-view-id");
    RQUserDefaultsRider::setObject(Json(3), "seen-pin-flip-count");
    signIn("rider-b");
    EXPECT_EQ(RQUserDefaultsRider::objectForKey("vehicle-view-id"), std::nullopt);
    RQUserDefaultsRider::setObject(Json("vv-2"), "vehicle-view-id");

    signIn("rider-a");
    EXPECT_EQ(RQUserDefaultsRider::objectForKey("vehicle-view-id"), Json("vv-1"));
    // An absent value removes this one key and leaves the rider's other settings in place.
    RQUserDefaultsRider::setObject(std::nullopt, "vehicle-view-id");
    EXPECT_EQ(RQUserDefaultsRider::objectForKey("vehicle-view-id"), std::nullopt);
    EXPECT_EQ(RQUserDefaultsRider::objectForKey("seen-pin-flip-count"), Json(3));

    // Written to disk only when synchronized: a fresh store reads the file.
    RQUserDefaultsRider::synchronize();
    auto reread = platform::UserDefaults::create();
    EXPECT_EQ(reread->dictionaryForKey("rider-a"), (Json { { "seen-pin-flip-count", 3 } }));
    EXPECT_EQ(reread->dictionaryForKey("rider-b"), (Json { { "vehicle-view-id", "vv-2" } }));
}

TEST_F(RQUserDefaultsRiderTest, EntryOfAnotherTypeReadsEmptyAndIsReplaced)
{
    signIn("rider-a");
    // Plants a string where a dictionary belongs. Reading gives nothing, and the next write puts a
    // new dictionary in its place, so the string is lost.
    defaults().setString("garbage", "rider-a");
    EXPECT_EQ(RQUserDefaultsRider::objectForKey("opened-messages"), std::nullopt);
    RQUserDefaultsRider::setObject(Json::array({ "m1" }), "opened-messages");
    EXPECT_EQ(defaults().dictionaryForKey("rider-a"), (Json { { "opened-messages", { "m1" } } }));
}

TEST_F(RQUserDefaultsRiderTest, LegacySettingsMoveUnderTheUUIDWithoutOverwritingNewerOnes)
{
    struct Case {
        const char* name;
        std::optional<Json> underLegacy;
        std::optional<Json> underUUID;
        std::optional<Json> expectedUnderUUID;
        bool legacyRemoved;
    };
    // The merge goes key by key: a=1, b=1 under the old identifier and b=2, c=2 under the UUID
    // give a=1, b=2, c=2. An old entry that is no dictionary adds nothing but is still removed.
    const std::vector<Case> cases {
        { "moved", Json { { "a", 1 } }, std::nullopt, Json { { "a", 1 } }, true },
        { "merged, uuid wins", Json { { "a", 1 }, { "b", 1 } }, Json { { "b", 2 }, { "c", 2 } },
            Json { { "a", 1 }, { "b", 2 }, { "c", 2 } }, true },
        { "not a dictionary: dropped", Json("text"), Json { { "c", 2 } }, Json { { "c", 2 } }, true },
        { "nothing under legacy", std::nullopt, Json { { "c", 2 } }, Json { { "c", 2 } }, true },
    };
    for (const auto& c : cases) {
        // The rows share one store, so both entries are cleared first; otherwise what the last row
        // left under uuid-1 would be merged into this one.
        defaults().removeObjectForKey("42");
        defaults().removeObjectForKey("uuid-1");
        if (c.underLegacy)
            defaults().setObject(*c.underLegacy, "42");
        if (c.underUUID)
            defaults().setObject(*c.underUUID, "uuid-1");
        signIn("uuid-1", "42");
        // The result does not matter: the lookup is made because it sets off the move.
        RQUserDefaultsRider::objectForKey("a");
        EXPECT_EQ(defaults().objectForKey("uuid-1"), c.expectedUnderUUID) << c.name;
        // In the last row there was nothing to remove, so legacyRemoved means no more than that
        // the entry is absent afterwards.
        EXPECT_EQ(defaults().objectForKey("42").has_value(), !c.legacyRemoved) << c.name;
    }

    // The legacy entry moves first, then the write goes into the moved dictionary; and it is on
    // disk at once, so a crash cannot bring it back.
    defaults().removeObjectForKey("uuid-1");
    // The rider is still signed in with both identifiers from the last row, so planting this entry
    // is enough to make the next write move it.
    defaults().setObject(Json { { "seen-destination-tutorial-hash", "h" } }, "42");
    RQUserDefaultsRider::setObject(Json(true), "fake-status-bar");
    EXPECT_EQ(defaults().dictionaryForKey("uuid-1"),
        (Json { { "seen-destination-tutorial-hash", "h" }, { "fake-status-bar", true } }));
    // No synchronize() comes before this fresh store, so the move itself must have written the
    // file.
    EXPECT_EQ(platform::UserDefaults::create()->objectForKey("42"), std::nullopt);
}

TEST_F(RQUserDefaultsRiderTest, SameLegacyAndUUIDIsLeftAlone)
{
    // With both identifiers equal, a move would end by removing the entry it had just filled, and
    // the rider would lose all settings.
    defaults().setObject(Json { { "a", 1 } }, "same");
    signIn("same", "same");
    EXPECT_EQ(RQUserDefaultsRider::objectForKey("a"), Json(1));
}

TEST_F(RQUserDefaultsRiderTest, SeamReachesTheRiderSettings)
{
    rider::RQInstallUserDefaultsRiderSeam();
    signIn("rider-a");
    auto& seam = rider::RQUserDefaultsRiderSeam::shared();
    seam.setObjectForKey(Json(true), "fake-status-bar");
    EXPECT_EQ(seam.objectForKey("fake-status-bar"), Json(true));
    // Through the seam a JSON null stands for removal, where the class itself takes an absent
    // value.
    seam.setObjectForKey(Json(nullptr), "fake-status-bar");
    EXPECT_EQ(seam.objectForKey("fake-status-bar"), std::nullopt);
}

} // namespace
