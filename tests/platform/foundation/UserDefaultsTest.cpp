#include "support/FileText.h"
#include "support/PlatformTest.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"

#include <fstream>
#include <sys/stat.h>
#include <thread>

using namespace tavo::test;
using platform::Json;
using platform::UserDefaults;

namespace {

void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

class UserDefaultsTest : public PlatformTest {
protected:
    UserDefaults& defaults() { return UserDefaults::standard(); }
    std::filesystem::path file() const { return dataDir() / "UserDefaults.json"; }

    // Drops the shared instance, as the end of the process does, so the next use reads the file.
    void restart() { platform::SharedInstances::destroy<UserDefaults>(); }

    std::vector<std::string> filesInDataDir() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dataDir()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(UserDefaultsTest, EveryKindSurvivesARestart)
{
    const std::string bytes("\x00\x01\xfe\xff binary", 11);
    defaults().setBool(true, "bool");
    defaults().setInteger(1596240000000, "integer");
    defaults().setDouble(0.25, "double");
    defaults().setString("h\xc3\xa9llo", "string");
    defaults().setData(bytes, "data");
    defaults().setObject(Json::array({ 1, "two", nullptr }), "array");
    defaults().setObject(Json { { "nested", { { "flag", false } } } }, "dictionary");
    restart();

    EXPECT_EQ(defaults().objectForKey("bool"), Json(true));
    EXPECT_TRUE(defaults().boolForKey("bool"));
    EXPECT_EQ(defaults().integerForKey("integer"), 1596240000000);
    EXPECT_EQ(defaults().doubleForKey("double"), 0.25);
    EXPECT_EQ(defaults().stringForKey("string"), "h\xc3\xa9llo");
    EXPECT_EQ(defaults().dataForKey("data"), bytes);
    EXPECT_EQ(defaults().arrayForKey("array"), Json::array({ 1, "two", nullptr }));
    EXPECT_EQ(defaults().dictionaryForKey("dictionary"), (Json { { "nested", { { "flag", false } } } }));
    EXPECT_EQ(defaults().dictionaryRepresentation().size(), 7u);
}

TEST_F(UserDefaultsTest, FileIsPrivateAndWrittenOnlyWhenSomethingChanged)
{
    EXPECT_TRUE(defaults().synchronize());
    EXPECT_FALSE(std::filesystem::exists(file())); // Nothing to save yet.

    defaults().setString("a", "key");
    EXPECT_TRUE(defaults().synchronize());
    struct stat info {};
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(platform::parseJson(readText(file())).value(), (Json { { "key", "a" } }));
    EXPECT_EQ(filesInDataDir(), std::vector<std::string> { "UserDefaults.json" }); // No temporary left.
}

TEST_F(UserDefaultsTest, NullAndRemoveDeleteTheKey)
{
    defaults().setInteger(3, "a");
    defaults().setInteger(4, "b");
    defaults().setObject(nullptr, "a");
    defaults().removeObjectForKey("b");
    defaults().removeObjectForKey("never-set");
    EXPECT_EQ(defaults().objectForKey("a"), std::nullopt);
    EXPECT_EQ(defaults().objectForKey("b"), std::nullopt);
    EXPECT_EQ(defaults().dictionaryRepresentation(), Json::object());
}

struct ConversionCase {
    const char* stored; // JSON text of the stored value; nullptr for an absent key.
    bool boolValue;
    std::int64_t integerValue;
    double doubleValue;
    std::optional<std::string> stringValue;
};

TEST_F(UserDefaultsTest, TypedReadsConvertLikeThePlatform)
{
    const ConversionCase cases[] = {
        { nullptr, false, 0, 0, std::nullopt },
        { "true", true, 1, 1, "1" },
        { "false", false, 0, 0, "0" },
        { "42", true, 42, 42, "42" },
        { "0", false, 0, 0, "0" },
        { "-2.75", true, -2, -2.75, "-2.75" },
        { "0.5", true, 0, 0.5, "0.5" },
        { "1e300", true, 9223372036854775807, 1e300, "1e+300" },
        { "\"YES\"", true, 0, 0, "YES" },
        { "\"yes\"", true, 0, 0, "yes" },
        { "\"true\"", true, 0, 0, "true" },
        { "\"T\"", true, 0, 0, "T" },
        { "\"NO\"", false, 0, 0, "NO" },
        { "\"false\"", false, 0, 0, "false" },
        { "\"\"", false, 0, 0, "" },
        { "\"0\"", false, 0, 0, "0" },
        { "\"007\"", true, 7, 7, "007" },
        { "\"  -12abc\"", true, -12, -12, "  -12abc" },
        { "\"3.9\"", true, 3, 3.9, "3.9" },
        { "\"+1e3\"", true, 1, 1000, "+1e3" },
        { "\"99999999999999999999\"", true, 9223372036854775807, 1e20, "99999999999999999999" },
        { "\"-99999999999999999999\"", true, std::numeric_limits<std::int64_t>::min(), -1e20, "-99999999999999999999" },
        { "\"abc\"", false, 0, 0, "abc" },
        { "[1]", false, 0, 0, std::nullopt },
        { "{\"a\":1}", false, 0, 0, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        defaults().removeObjectForKey("value");
        if (c.stored)
            defaults().setObject(*platform::parseJson(c.stored, false), "value");
        EXPECT_EQ(defaults().boolForKey("value"), c.boolValue);
        EXPECT_EQ(defaults().integerForKey("value"), c.integerValue);
        EXPECT_DOUBLE_EQ(defaults().doubleForKey("value"), c.doubleValue);
        EXPECT_EQ(defaults().stringForKey("value"), c.stringValue);
    }
}

TEST_F(UserDefaultsTest, ContainerAndDataReadsRefuseOtherKinds)
{
    defaults().setString("text", "string");
    defaults().setObject(Json::array(), "array");
    defaults().setObject(Json::object(), "dictionary");
    defaults().setData("bytes", "data");

    EXPECT_EQ(defaults().arrayForKey("array"), Json::array());
    EXPECT_EQ(defaults().arrayForKey("dictionary"), std::nullopt);
    EXPECT_EQ(defaults().arrayForKey("string"), std::nullopt);
    EXPECT_EQ(defaults().dictionaryForKey("dictionary"), Json::object());
    EXPECT_EQ(defaults().dictionaryForKey("array"), std::nullopt);
    EXPECT_EQ(defaults().dictionaryForKey("data"), std::nullopt); // Data is not a dictionary.
    EXPECT_EQ(defaults().dataForKey("data"), "bytes");
    EXPECT_EQ(defaults().dataForKey("string"), std::nullopt);
    EXPECT_EQ(defaults().dataForKey("dictionary"), std::nullopt);
    EXPECT_EQ(defaults().stringForKey("data"), std::nullopt);
    EXPECT_FALSE(defaults().boolForKey("data"));
    EXPECT_EQ(defaults().objectForKey("data"), (Json { { "$data", "Ynl0ZXM=" } }));
}

TEST_F(UserDefaultsTest, DamagedFileIsMovedAsideWithADatedNameAndLogged)
{
    struct DamageCase {
        const char* name;
        std::string contents;
    };
    const DamageCase cases[] = {
        { "not JSON", "{\"key\": tru" },
        { "an array at the top", "[1, 2]" },
        { "a text at the top", "\"just text\"" },
        { "empty", "" },
        { "one value nested 55 KB deep", R"({"ok": 1, "deep": )" + std::string(27'500, '[') + std::string(27'500, ']') + "}" },
    };
    const std::string aside = "UserDefaults.json.damaged-20260101-000000";
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        restart();
        std::filesystem::remove(file());
        writeText(file(), c.contents);
        auto before = loggedLines().size();

        EXPECT_EQ(defaults().dictionaryRepresentation(), Json::object());
        // Earlier rounds left their files at the same second: each one gets the next counter.
        auto expected = dataDir() / (round == 1 ? aside : aside + "-" + std::to_string(round));
        EXPECT_EQ(readText(expected), c.contents);
        EXPECT_FALSE(std::filesystem::exists(file()));
        auto lines = loggedLines();
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_NE(lines.back().find(file().string()), std::string::npos);
        EXPECT_NE(lines.back().find(expected.string()), std::string::npos);

        defaults().setBool(true, "fresh");
        EXPECT_TRUE(defaults().synchronize());
        EXPECT_EQ(readText(expected), c.contents); // The damaged file is never written over.
    }
}

TEST_F(UserDefaultsTest, ValueTooDeepToReadBackIsRefusedAndSavesGoOn)
{
    // Built in code (no parse would give it), without recursive copies.
    Json deep = Json::array();
    for (int i = 0; i < 30'000; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(deep));
        deep = std::move(outer);
    }
    defaults().setString("kept", "key");
    auto before = loggedLines().size();
    defaults().setObject(deep, "deep");
    EXPECT_EQ(defaults().objectForKey("deep"), std::nullopt);
    ASSERT_EQ(loggedLines().size(), before + 1);
    EXPECT_NE(loggedLines().back().find("\"deep\" is not stored"), std::string::npos);

    // The deepest value the file can hold back is kept and read back after a restart.
    Json deepest = Json::array();
    for (std::size_t i = 2; i < platform::kMaxJsonDepth; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(deepest));
        deepest = std::move(outer);
    }
    defaults().setObject(deepest, "deepest");
    EXPECT_TRUE(defaults().synchronize());
    restart();
    EXPECT_EQ(defaults().objectForKey("deepest"), deepest);
    EXPECT_EQ(defaults().stringForKey("key"), "kept");
}

TEST_F(UserDefaultsTest, DamagedFileUsesTheClocksUtcDate)
{
    clock().setSecondsSince1970(1596240000.0 + 13 * 3600 + 4 * 60 + 5); // 2020-08-01 13:04:05 UTC
    writeText(file(), "not json");
    defaults().setInteger(1, "a");
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "UserDefaults.json.damaged-20200801-130405"));
}

TEST_F(UserDefaultsTest, FailedWriteReportsFalseAndKeepsValues)
{
    defaults().setString("kept", "key");
    // A folder where the file should be makes the rename fail.
    std::filesystem::create_directory(file());
    std::filesystem::create_directory(file() / "occupied");
    EXPECT_FALSE(defaults().synchronize());
    EXPECT_EQ(defaults().stringForKey("key"), "kept");
    EXPECT_FALSE(loggedLines().empty());

    std::filesystem::remove_all(file());
    EXPECT_TRUE(defaults().synchronize()); // Still unsaved, so the next call writes.
    EXPECT_EQ(platform::parseJson(readText(file())).value(), (Json { { "key", "kept" } }));
}

TEST_F(UserDefaultsTest, EnteringTheBackgroundSaves)
{
    defaults().setInteger(7, "count");
    EXPECT_FALSE(std::filesystem::exists(file()));
    platform::Application::shared().enterBackground();
    EXPECT_EQ(platform::parseJson(readText(file())).value(), (Json { { "count", 7 } }));
}

TEST_F(UserDefaultsTest, ASoonSaveWaitsForTheQueuedWorkAndWritesItsChangesToo)
{
    defaults().setInteger(1, "counter");
    defaults().synchronizeSoon();
    std::vector<bool> fileSeenByQueuedWork;
    platform::dispatchAsyncMain([&] {
        fileSeenByQueuedWork.push_back(std::filesystem::exists(file()));
        defaults().setBool(true, "asked");
        defaults().synchronizeSoon();
        platform::dispatchAsyncMain([&] {
            fileSeenByQueuedWork.push_back(std::filesystem::exists(file()));
            defaults().setInteger(2, "counter");
        });
    });
    EXPECT_FALSE(std::filesystem::exists(file()));

    platform::RunLoop::main().runPending();
    EXPECT_EQ(fileSeenByQueuedWork, (std::vector<bool> { false, false }));
    EXPECT_EQ(platform::parseJson(readText(file())).value(), (Json { { "asked", true }, { "counter", 2 } }));

    // Once written, a later change schedules a write of its own.
    defaults().setInteger(3, "counter");
    defaults().synchronizeSoon();
    platform::RunLoop::main().runPending();
    EXPECT_EQ(platform::parseJson(readText(file())).value(), (Json { { "asked", true }, { "counter", 3 } }));
}

TEST_F(UserDefaultsTest, TerminatingSaves)
{
    defaults().setInteger(8, "count");
    platform::Application::shared().terminate();
    EXPECT_EQ(platform::parseJson(readText(file())).value(), (Json { { "count", 8 } }));
}

TEST_F(UserDefaultsTest, ReadsFromTheDataDirectoryInForceAtFirstUse)
{
    auto other = dataDir() / "other";
    std::filesystem::create_directory(other);
    writeText(other / "UserDefaults.json", R"({"from": "other"})");
    platform::setDataDirectory(other);
    EXPECT_EQ(defaults().stringForKey("from"), "other");
    platform::setDataDirectory(dataDir());
    defaults().setString("yes", "still");
    EXPECT_TRUE(defaults().synchronize());
    EXPECT_EQ(platform::parseJson(readText(other / "UserDefaults.json")).value(), (Json { { "from", "other" }, { "still", "yes" } }));
}

TEST_F(UserDefaultsTest, ThreadsWritingDifferentKeysLoseNothing)
{
    constexpr int kThreads = 8;
    constexpr int kKeysEach = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            auto& defaults = UserDefaults::standard();
            for (int k = 0; k < kKeysEach; ++k) {
                defaults.setInteger(t * 1000 + k, "key-" + std::to_string(t) + "-" + std::to_string(k));
                if (k % 10 == 0) {
                    EXPECT_TRUE(defaults.synchronize());
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    restart();
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kKeysEach; ++k)
            EXPECT_EQ(defaults().integerForKey("key-" + std::to_string(t) + "-" + std::to_string(k)), t * 1000 + k);
    EXPECT_EQ(filesInDataDir(), std::vector<std::string> { "UserDefaults.json" });
}
