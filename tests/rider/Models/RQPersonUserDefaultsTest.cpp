/*
 * Checks how RQPersonUserDefaults keeps one dictionary of settings per person in the shared
 * UserDefaults, under the person's uuid. The tests go through setObject and objectForKey and then
 * look at the raw entry with stored(), so the layout in the defaults is checked along with the
 * answers. The last argument of both calls is an older identifier; a dictionary found under it
 * moves to the uuid during a read or a write. Ordinary writes stay in memory until synchronize,
 * while such a move reaches the disk at once.
 */
#include "rider/Models/RQPersonUserDefaults.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQPersonUserDefaults;

class RQPersonUserDefaultsTest : public PlatformTest {
protected:
    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }
    // Reads a top-level entry past the class under test, so a test sees a person's whole
    // dictionary and not just one setting.
    static std::optional<Json> stored(const std::string& key) { return defaults().objectForKey(key); }
};

TEST_F(RQPersonUserDefaultsTest, KeepsOneDictionaryPerPersonUnderTheUuid)
{
    RQPersonUserDefaults::setObject(Json("a"), "choice", std::string("u-1"), std::nullopt);
    RQPersonUserDefaults::setObject(Json("b"), "choice", std::string("u-2"), std::nullopt);

    EXPECT_EQ(RQPersonUserDefaults::objectForKey("choice", std::string("u-1"), std::nullopt), Json("a"));
    EXPECT_EQ(RQPersonUserDefaults::objectForKey("choice", std::string("u-2"), std::nullopt), Json("b"));
    EXPECT_EQ(stored("u-1"), (Json { { "choice", "a" } }));
    EXPECT_EQ(RQPersonUserDefaults::objectForKey("other", std::string("u-1"), std::nullopt), std::nullopt);
}

TEST_F(RQPersonUserDefaultsTest, NoneRemovesTheKeyAndKeepsTheOthers)
{
    RQPersonUserDefaults::setObject(Json(1), "a", std::string("u-1"), std::nullopt);
    RQPersonUserDefaults::setObject(Json(2), "b", std::string("u-1"), std::nullopt);
    // None as the value deletes the key, which takes the dictionary from {a: 1, b: 2} to {b: 2}.
    RQPersonUserDefaults::setObject(std::nullopt, "a", std::string("u-1"), std::nullopt);
    EXPECT_EQ(stored("u-1"), (Json { { "b", 2 } }));
}

TEST_F(RQPersonUserDefaultsTest, WithoutAUuidThereIsNothingToReadOrWrite)
{
    // An empty uuid counts as no uuid. The older identifier "7" passed below does not stand in for
    // it, so nothing may appear under "7" either.
    const std::optional<std::string> noUuids[] = { std::nullopt, std::string() };
    for (const auto& uuid : noUuids) {
        SCOPED_TRACE(uuid ? "empty" : "none");
        RQPersonUserDefaults::setObject(Json("a"), "choice", uuid, std::string("7"));
        EXPECT_EQ(RQPersonUserDefaults::objectForKey("choice", uuid, std::string("7")), std::nullopt);
        EXPECT_EQ(defaults().dictionaryRepresentation(), Json::object());
    }
}

TEST_F(RQPersonUserDefaultsTest, SomethingOtherThanADictionaryUnderTheUuidReadsAsNone)
{
    defaults().setString("not settings", "u-1");
    EXPECT_EQ(RQPersonUserDefaults::objectForKey("choice", std::string("u-1"), std::nullopt), std::nullopt);
    // There is nothing to merge with a text, so the write starts a new dictionary and the text is
    // gone.
    RQPersonUserDefaults::setObject(Json("a"), "choice", std::string("u-1"), std::nullopt);
    EXPECT_EQ(stored("u-1"), (Json { { "choice", "a" } }));
}

TEST_F(RQPersonUserDefaultsTest, MovesTheSettingsOfTheLegacyIdentifierToTheUuid)
{
    defaults().setObject(Json { { "choice", "old" }, { "other", 1 } }, "7");

    // Reading one key moves the whole dictionary: "other" comes along although only "choice" was
    // asked for.
    EXPECT_EQ(RQPersonUserDefaults::objectForKey("choice", std::string("u-1"), std::string("7")), Json("old"));
    EXPECT_EQ(stored("7"), std::nullopt);
    EXPECT_EQ(stored("u-1"), (Json { { "choice", "old" }, { "other", 1 } }));

    // The move is written to disk at once.
    platform::SharedInstances::destroy<platform::UserDefaults>();
    EXPECT_EQ(stored("7"), std::nullopt);
    EXPECT_EQ(stored("u-1"), (Json { { "choice", "old" }, { "other", 1 } }));
}

TEST_F(RQPersonUserDefaultsTest, SettingsAlreadyUnderTheUuidWinOverTheLegacyOnes)
{
    defaults().setObject(Json { { "choice", "old" }, { "legacyOnly", 1 } }, "7");
    defaults().setObject(Json { { "choice", "new" } }, "u-1");

    // The write merges both dictionaries before it adds its own key. "choice" is in both and stays
    // "new", while "legacyOnly" exists only under "7" and is carried over.
    RQPersonUserDefaults::setObject(Json(true), "written", std::string("u-1"), std::string("7"));

    EXPECT_EQ(stored("u-1"), (Json { { "choice", "new" }, { "legacyOnly", 1 }, { "written", true } }));
    EXPECT_EQ(stored("7"), std::nullopt);
}

TEST_F(RQPersonUserDefaultsTest, LeavesALegacyKeyAloneWhenItHoldsNoSettings)
{
    struct Case {
        const char* name;
        std::optional<std::string> uuid;
        std::optional<std::string> legacyIdentifier;
        Json legacyValue;
    };
    // In the second case the uuid equals the older identifier, so a move that removed "7" after
    // writing would delete the very settings it had to keep.
    const Case cases[] = {
        { "not a dictionary", "u-1", "7", Json("something else") },
        { "same key", "7", "7", Json { { "choice", "kept" } } },
        { "no uuid", std::nullopt, "7", Json { { "choice", "kept" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().setObject(c.legacyValue, "7");
        // Called for its side effect alone: a read is enough to start a move.
        RQPersonUserDefaults::objectForKey("choice", c.uuid, c.legacyIdentifier);
        EXPECT_EQ(stored("7"), c.legacyValue);
    }
}

TEST_F(RQPersonUserDefaultsTest, WritesReachTheDiskOnlyAtSynchronize)
{
    RQPersonUserDefaults::setObject(Json("a"), "choice", std::string("u-1"), std::nullopt);
    auto unsaved = platform::UserDefaults::create(); // A second reader of the same file.
    EXPECT_EQ(unsaved->objectForKey("u-1"), std::nullopt);

    EXPECT_TRUE(RQPersonUserDefaults::synchronize());
    auto saved = platform::UserDefaults::create();
    EXPECT_EQ(saved->objectForKey("u-1"), (Json { { "choice", "a" } }));
}

} // namespace
} // namespace tavo::test
