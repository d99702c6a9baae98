/*
 * Checks the life of the signed-in person's token: set directly, by name or from a server answer,
 * written to the keychain, announced by a notification, and loaded again at the next start. The
 * tests compare three places, namely the person in memory, the keychain item and the defaults file
 * on disk, because a failed write can make them differ. They also cover the move of tokens from
 * older places into the keychain, and the factory that decides the class of the shared person.
 * Dropping the shared instances plays the part of a new start of the program.
 */
#include "rider/Models/RQPersonWithCredentials.h"

#include "ModelTestSupport.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/RQThirdPartyIdentity.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tavo::test {
namespace {

using platform::Json;
using rider::kPersonKeychainAccount;
using rider::kPersonKeychainService;
using rider::kPersonTokenDidChangeNotification;
using rider::RQPersonWithCredentials;

// The application's signed-in person, to check that the factory decides the class.
class SampleSignedInPerson final : public platform::ModelBase<SampleSignedInPerson, RQPersonWithCredentials> {
public:
    // Describes a class that adds no properties to those of its base, since only its type matters
    // to the tests. The description is built on the first call and kept for the rest of the run.
    static const platform::ModelClass& staticModelClass()
    {
        static const auto cls = classBuilder("SampleSignedInPerson").build();
        return *cls;
    }
};

class RQPersonWithCredentialsTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        tokenChanges.emplace(std::vector<std::string> { kPersonTokenDidChangeNotification });
    }

    static std::shared_ptr<RQPersonWithCredentials> person() { return RQPersonWithCredentials::sharedInstance(); }
    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

    // Asks the keychain itself and not the person, so a token that lives only in memory shows up
    // as none here. Another account can be given to look at the item an older store left under the
    // uuid.
    static std::optional<std::string> keychainToken(const std::string& account = kPersonKeychainAccount)
    {
        return platform::Keychain::shared().copy(kPersonKeychainService, account).data;
    }

    // The person gets a pointer to a local value, so it has to take what it needs before the call
    // returns.
    static void feed(RQPersonWithCredentials& person, const char* json)
    {
        Json response = platform::parseJson(json).value();
        person.updateWithPingResponse(&response);
    }

    // What the user defaults file holds on disk now.
    Json defaultsOnDisk() const
    {
        // A missing file gives an empty text, which does not parse and so ends as an empty object.
        // Checks for a missing key therefore also pass when the file was never written.
        std::ifstream file(dataDir() / "UserDefaults.json");
        std::stringstream text;
        text << file.rdbuf();
        return platform::parseJson(text.str()).valueOr(Json::object());
    }

    // A new start of the program on the same data directory: every instance that read the
    // storage is dropped, and the next use reads the files again.
    static void restart()
    {
        RQPersonWithCredentials::destroySharedInstance();
        platform::SharedInstances::destroy<platform::UserDefaults>();
        platform::SharedInstances::destroy<platform::Keychain>();
    }

    std::optional<NotificationLog> tokenChanges; // Made after the fixture resets the notification centre.
};

TEST_F(RQPersonWithCredentialsTest, SettingATokenKeepsItInTheKeychainAndAnnouncesIt)
{
    auto signedIn = person();
    signedIn->setToken("t-1");

    EXPECT_EQ(signedIn->token(), "t-1");
    EXPECT_EQ(keychainToken(), "t-1");
    ASSERT_EQ(tokenChanges->entries().size(), 1u);
    EXPECT_EQ(tokenChanges->entries()[0].sender, signedIn);
    EXPECT_TRUE(tokenChanges->entries()[0].userInfo.is_null());

    signedIn->setToken("t-2");
    EXPECT_EQ(keychainToken(), "t-2");
    EXPECT_EQ(tokenChanges->entries().size(), 2u);
}

TEST_F(RQPersonWithCredentialsTest, TheSameTokenTwiceIsAnnouncedOnceButNoneEveryTime)
{
    auto signedIn = person();
    signedIn->setToken("t-1");
    signedIn->setToken("t-1");
    EXPECT_EQ(tokenChanges->entries().size(), 1u);

    // None is not compared with the current token: both calls announce, which makes 1 + 2 = 3
    // entries in all.
    signedIn->setToken(std::nullopt);
    signedIn->setToken(std::nullopt);
    EXPECT_EQ(tokenChanges->entries().size(), 3u);
    EXPECT_EQ(keychainToken(), std::nullopt);
}

TEST_F(RQPersonWithCredentialsTest, AnEmptyTokenDeletesTheKeychainItem)
{
    auto signedIn = person();
    signedIn->setToken("t-1");
    signedIn->setToken("");
    // Memory and keychain differ on purpose here: the person keeps the empty text it was given,
    // while the keychain has no item at all.
    EXPECT_EQ(signedIn->token(), "");
    EXPECT_EQ(keychainToken(), std::nullopt);
    EXPECT_EQ(tokenChanges->entries().size(), 2u);
}

TEST_F(RQPersonWithCredentialsTest, TakesTheTokenOfAnAnswer)
{
    auto signedIn = person();
    feed(*signedIn, R"({"uuid": "u-1", "firstName": "Jane", "token": "t-1"})");
    EXPECT_EQ(signedIn->token(), "t-1");
    EXPECT_EQ(signedIn->firstName(), "Jane");
    EXPECT_EQ(keychainToken(), "t-1");
    EXPECT_EQ(tokenChanges->entries().size(), 1u);
}

TEST_F(RQPersonWithCredentialsTest, OnlyANonEmptyTokenTextReplacesTheStoredToken)
{
    struct Case {
        const char* json;
        const char* tokenAfter;
    };
    // The last case is the only one that changes the token, and the checks after the loop rely on
    // it having left "t-2" behind. A number or a boolean is not turned into a text.
    const Case cases[] = {
        { R"({"uuid": "u-1"})", "t-1" },
        { R"({"token": null})", "t-1" },
        { R"({"token": ""})", "t-1" },
        { R"({"token": 42})", "t-1" },
        { R"({"token": true})", "t-1" },
        { R"({"token": ["t"]})", "t-1" },
        { R"({"token": {"text": "t"}})", "t-1" },
        { R"({"token": "t-2"})", "t-2" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto signedIn = person();
        // Puts "t-1" back for the case. The log is cleared afterwards, so only an announcement
        // caused by the answer is counted.
        signedIn->setToken("t-1");
        tokenChanges->clear();

        feed(*signedIn, c.json);

        EXPECT_EQ(signedIn->token(), c.tokenAfter);
        EXPECT_EQ(keychainToken(), c.tokenAfter);
        EXPECT_EQ(tokenChanges->entries().size(), std::string(c.tokenAfter) == "t-1" ? 0u : 1u);
    }
    auto signedIn = person();
    tokenChanges->clear();
    signedIn->updateWithPingResponse(nullptr); // An answer without the person at all.
    EXPECT_EQ(signedIn->token(), "t-2");
    EXPECT_TRUE(tokenChanges->entries().empty());
}

TEST_F(RQPersonWithCredentialsTest, ClearTokenForgetsThePerson)
{
    auto signedIn = person();
    feed(*signedIn, R"({"id": 7, "uuid": "u-1", "firstName": "Jane", "token": "t-1",
        "thirdPartyIdentities": {"google": {"type": "google"}}})");
    tokenChanges->clear();

    // Clearing the token resets the person's other properties too, yet the token change is
    // announced just once.
    signedIn->clearToken();

    EXPECT_EQ(signedIn->token(), std::nullopt);
    EXPECT_EQ(keychainToken(), std::nullopt);
    EXPECT_EQ(tokenChanges->entries().size(), 1u);
    EXPECT_EQ(signedIn->uuid(), std::nullopt);
    EXPECT_EQ(signedIn->legacyIdentifier(), std::nullopt);
    EXPECT_EQ(signedIn->firstName(), std::nullopt);
    EXPECT_EQ(signedIn->status(), 0);
    EXPECT_EQ(signedIn->thirdPartyIdentities(), std::nullopt);
}

TEST_F(RQPersonWithCredentialsTest, TheTokenSurvivesARestartAndLoadsWithoutAnnouncement)
{
    // The defaults key "id" holds the person's uuid. Both it and the token have to come back from
    // the files, because restart() drops the instances that knew them.
    defaults().setString("u-1", "id");
    person()->setToken("t-1");
    restart();
    tokenChanges->clear();

    auto signedIn = person();
    EXPECT_EQ(signedIn->token(), "t-1");
    EXPECT_EQ(signedIn->uuid(), "u-1");
    EXPECT_TRUE(tokenChanges->entries().empty());
}

TEST_F(RQPersonWithCredentialsTest, WithoutAStoredTokenTheUuidIsNoneAtStart)
{
    // A uuid without a token does not count as a signed-in person, so the stored value is not
    // taken over.
    defaults().setString("u-1", "id");
    auto signedIn = person();
    EXPECT_EQ(signedIn->token(), std::nullopt);
    EXPECT_EQ(signedIn->uuid(), std::nullopt);
}

TEST_F(RQPersonWithCredentialsTest, MovesOlderStoresOfTheTokenIntoTheKeychain)
{
    struct Case {
        const char* name;
        std::function<void()> store;
    };
    // The third case needs the uuid in the defaults as well, because that older keychain item has
    // the uuid as its account name.
    const Case cases[] = {
        { "tavo-user-token", [] { defaults().setString("t-old", "tavo-user-token"); } },
        { "token", [] { defaults().setString("t-old", "token"); } },
        { "keychain item under the uuid",
            [] {
                defaults().setString("u-1", "id");
                platform::Keychain::shared().add(kPersonKeychainService, "u-1", "t-old");
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a person, a stored uuid or a current keychain item, so the
        // token found below can only come from the case's own store(). The next person() then
        // loads from storage again.
        RQPersonWithCredentials::destroySharedInstance();
        defaults().removeObjectForKey("id");
        platform::Keychain::shared().remove(kPersonKeychainService, kPersonKeychainAccount);
        c.store();

        EXPECT_EQ(person()->token(), "t-old");
        EXPECT_EQ(keychainToken(), "t-old");
        EXPECT_EQ(keychainToken("u-1"), std::nullopt);
        EXPECT_FALSE(defaults().objectForKey("tavo-user-token"));
        EXPECT_FALSE(defaults().objectForKey("token"));
        // The old stores are gone from the disk as well, not just from memory.
        EXPECT_FALSE(defaultsOnDisk().contains("tavo-user-token"));
        EXPECT_FALSE(defaultsOnDisk().contains("token"));
    }
}

TEST_F(RQPersonWithCredentialsTest, AFailedKeychainWriteNeverLosesAnOlderToken)
{
    defaults().setString("t-old", "tavo-user-token");
    // Puts the older token on the disk before the keychain starts to fail, so there is something
    // that a bad order of steps could lose.
    defaults().synchronize();
    // A folder in the keychain file's place makes every keychain write fail.
    EXPECT_EQ(keychainToken(), std::nullopt);
    std::filesystem::create_directory(dataDir() / "keychain.json");

    EXPECT_EQ(person()->token(), "t-old"); // Usable for this run...
    // The token was stored under "tavo-user-token" and is now under "token": the move got as far
    // as this defaults key and stopped there when the keychain refused the write.
    EXPECT_EQ(defaultsOnDisk().value("token", ""), "t-old"); // ...and still stored for the next.
    auto lines = loggedLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
        [](const std::string& line) { return line.find("could not be moved into the keychain") != std::string::npos; }));

    std::filesystem::remove_all(dataDir() / "keychain.json");
    // With the path free again, the new start repeats the move from "token" and this time removes
    // the older copy.
    restart();
    EXPECT_EQ(person()->token(), "t-old");
    EXPECT_EQ(keychainToken(), "t-old");
    EXPECT_FALSE(defaultsOnDisk().contains("token"));
}

TEST_F(RQPersonWithCredentialsTest, AFailedKeychainWriteKeepsTheNewTokenForThisRun)
{
    auto signedIn = person();
    // A folder in the keychain file's place makes every keychain write fail.
    std::filesystem::create_directory(dataDir() / "keychain.json");

    signedIn->setToken("t-1");

    // The setter does not roll back: the token counts as changed and is announced although it was
    // not saved.
    EXPECT_EQ(signedIn->token(), "t-1");
    EXPECT_EQ(tokenChanges->entries().size(), 1u);
    auto lines = loggedLines();
    // The log line has to tell the failure but must not contain the token itself.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("saving the token failed with keychain status") != std::string::npos
            && line.find("t-1") == std::string::npos;
    }));
}

TEST_F(RQPersonWithCredentialsTest, TheSharedInstanceIsMadeByTheApplicationFactory)
{
    RQPersonWithCredentials::setSharedInstanceFactory([] { return std::make_shared<SampleSignedInPerson>(); });
    // Setting the factory makes no person; the first sharedInstance() call does.
    EXPECT_EQ(RQPersonWithCredentials::existingSharedInstance(), nullptr);

    auto first = person();
    EXPECT_NE(std::dynamic_pointer_cast<SampleSignedInPerson>(first), nullptr);
    EXPECT_EQ(person(), first);
    EXPECT_EQ(RQPersonWithCredentials::existingSharedInstance(), first);
}

TEST_F(RQPersonWithCredentialsTest, AfterDestroyTheNextPersonReloadsTheKeychain)
{
    RQPersonWithCredentials::setSharedInstanceFactory([] { return std::make_shared<SampleSignedInPerson>(); });
    auto first = person();
    first->setToken("t-1");
    RQPersonWithCredentials::destroySharedInstance();
    EXPECT_EQ(RQPersonWithCredentials::existingSharedInstance(), nullptr);

    // The first person is still held by this test, so the two pointers cannot be equal by a reused
    // address.
    auto second = person();
    EXPECT_NE(second, first);
    EXPECT_NE(std::dynamic_pointer_cast<SampleSignedInPerson>(second), nullptr); // The factory outlives sign-out.
    EXPECT_EQ(second->token(), "t-1");
}

TEST_F(RQPersonWithCredentialsTest, TheTokenCanBeSetByName)
{
    auto signedIn = person();
    // Setting by name goes through the same steps as setToken, so the keychain and the
    // notification follow as well.
    signedIn->setValueForKey("token", Json("t-1"));
    EXPECT_EQ(keychainToken(), "t-1");
    EXPECT_EQ(tokenChanges->entries().size(), 1u);
}

} // namespace
} // namespace tavo::test
