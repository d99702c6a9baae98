/*
 * Runs the keychain against a private session bus, with and without a Secret Service behind it,
 * and checks where items end up. The keychain picks its store when it is first used: the Secret
 * Service if it answers and can take the items, otherwise the file keychain.json. Tests therefore
 * set up the service and the timeout first and call restart() to make the keychain choose again. A
 * direct SecretService connection serves as a second view of what was stored.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Keychain.h"
#include "platform/foundation/SecretService.h"
#include "platform/foundation/SharedInstances.h"
#include "PrivateSecretService.h"

#include <cstdlib>
#include <functional>
#include <optional>

using namespace tavo::test;
using platform::Keychain;
using platform::SecretService;
using tavo::test::PrivateSecretService;

namespace {

class SecretServiceTest : public PlatformTest {
protected:
    void TearDown() override
    {
        // The order matters: first the shared keychain, then the daemons it may be connected to,
        // and the base fixture last.
        platform::SharedInstances::resetAll(); // Keychains let go of the bus before it ends.
        m_service.reset();
        PlatformTest::TearDown();
    }

    // Starts the private daemons and lets keychains use the Secret Service. False when they
    // cannot be started: the test is then skipped (the programs are missing) or failed.
    bool startService(bool withKeyring = true)
    {
        std::string why;
        m_service = PrivateSecretService::start(withKeyring, why);
        if (!m_service) {
            skipOrFail(why);
            return false;
        }
        Keychain::setSecretServiceUse(Keychain::SecretServiceUse::WhenAvailable);
        return true;
    }

    // GTEST_SKIP returns only from the function it stands in, and that function must return void.
    // That is why startService() reports false as well and each caller has to return by itself.
    static void skipOrFail(const std::string& why)
    {
        if (why.find("not installed") != std::string::npos)
            GTEST_SKIP() << why;
        ADD_FAILURE() << why;
    }

    // Fetches the shared object on each call. A reference kept across restart() would point to a
    // destroyed keychain.
    Keychain& keychain() { return Keychain::shared(); }
    // Stands in for a new run of the program: the next keychain() call builds a new object, which
    // has only what was stored outside the old one.
    void restart() { platform::SharedInstances::destroy<Keychain>(); }
    std::filesystem::path file() const { return dataDir() / "keychain.json"; }

    std::unique_ptr<PrivateSecretService> m_service;
};

TEST_F(SecretServiceTest, ItemsLiveInTheSecretServiceWhenTheSessionHasOne)
{
    if (!startService())
        return;
    ASSERT_EQ(keychain().store(), Keychain::Store::SecretService);
    struct Step {
        const char* name;
        std::function<int()> run;
        int status;
        std::optional<std::string> stored;
    };
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end. The six bytes also include 0xff, which is not valid UTF-8, and a newline, so the
    // store has to keep raw bytes.
    const std::string bytes("\x00tok\xff\n", 6);
    // The steps build on each other and must stay in this order. Adding a second time reports a
    // duplicate and leaves "first" in place. The last step tells an item with an empty secret,
    // which is stored as "", from a missing item, which is nullopt.
    const Step steps[] = {
        { "copy of a missing item", [&] { return keychain().copy("Tavo", "TavoUserAccount").status; },
            platform::kKeychainItemNotFound, std::nullopt },
        { "update of a missing item", [&] { return keychain().update("Tavo", "TavoUserAccount", "x"); },
            platform::kKeychainItemNotFound, std::nullopt },
        { "remove of a missing item", [&] { return keychain().remove("Tavo", "TavoUserAccount"); },
            platform::kKeychainItemNotFound, std::nullopt },
        { "add", [&] { return keychain().add("Tavo", "TavoUserAccount", "first"); }, platform::kKeychainSuccess,
            "first" },
        { "add again", [&] { return keychain().add("Tavo", "TavoUserAccount", "second"); },
            platform::kKeychainDuplicateItem, "first" },
        { "update to bytes", [&] { return keychain().update("Tavo", "TavoUserAccount", bytes); },
            platform::kKeychainSuccess, bytes },
        { "remove", [&] { return keychain().remove("Tavo", "TavoUserAccount"); }, platform::kKeychainSuccess,
            std::nullopt },
        { "add an empty secret", [&] { return keychain().add("Tavo", "TavoUserAccount", ""); },
            platform::kKeychainSuccess, "" },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(step.run(), step.status);
        EXPECT_EQ(keychain().copy("Tavo", "TavoUserAccount").data, step.stored);
    }
    ASSERT_EQ(keychain().add("Tavo", "other", "kept"), platform::kKeychainSuccess);
    // The account name exists, but under another service, so a lookup has to match both parts.
    EXPECT_EQ(keychain().copy("Other", "other").status, platform::kKeychainItemNotFound);

    // Nothing reaches the file, and the items outlive the keychain object.
    EXPECT_FALSE(std::filesystem::exists(file()));
    restart();
    EXPECT_EQ(keychain().copy("Tavo", "other").data, "kept");
    auto direct = SecretService::connect(Keychain::kSecretServiceTimeout);
    ASSERT_TRUE(direct);
    EXPECT_EQ((*direct)->lookup("Tavo", "other").value(), std::optional<std::string>("kept"));
}

TEST_F(SecretServiceTest, ItemsInTheFileMoveToTheSecretServiceOnce)
{
    // An earlier run without a Secret Service kept the items in the file.
    ASSERT_EQ(keychain().add("Tavo", "TavoUserAccount", "token-1"), platform::kKeychainSuccess);
    ASSERT_EQ(keychain().add("tavo-device-identifier", "install-id", "ID-1"), platform::kKeychainSuccess);
    // The keychain that wrote the file has already settled on it. A new one is needed to notice
    // the service started next and move the items.
    restart();
    if (!startService())
        return;

    EXPECT_EQ(keychain().copy("Tavo", "TavoUserAccount").data, "token-1");
    EXPECT_EQ(keychain().store(), Keychain::Store::SecretService);
    EXPECT_FALSE(std::filesystem::exists(file()));
    auto lines = loggedLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("items moved from"), std::string::npos);

    auto direct = SecretService::connect(Keychain::kSecretServiceTimeout);
    ASSERT_TRUE(direct);
    EXPECT_EQ((*direct)->lookup("tavo-device-identifier", "install-id").value(), std::optional<std::string>("ID-1"));

    // The move is not repeated: the item changed in the Secret Service stays changed.
    ASSERT_EQ(keychain().update("Tavo", "TavoUserAccount", "token-2"), platform::kKeychainSuccess);
    restart();
    EXPECT_EQ(keychain().copy("Tavo", "TavoUserAccount").data, "token-2");
}

TEST_F(SecretServiceTest, ItemsStayInTheFileWhenTheSecretServiceCannotTakeThem)
{
    ASSERT_EQ(keychain().add("Tavo", "TavoUserAccount", "token-1"), platform::kKeychainSuccess);
    restart();
    if (!startService())
        return;
    ASSERT_TRUE(m_service->lockKeyring());
    // Has to be set before the next keychain() call, because that call makes the object that tries
    // the move. The short limit keeps the wait for an unlock that never comes to 300 ms.
    Keychain::setSecretServiceTimeoutForTesting(std::chrono::milliseconds(300));

    // Storing would wait for someone to unlock the keyring: the move fails, nothing is lost.
    EXPECT_EQ(keychain().copy("Tavo", "TavoUserAccount").data, "token-1");
    EXPECT_EQ(keychain().store(), Keychain::Store::File);
    EXPECT_TRUE(std::filesystem::exists(file()));
    auto lines = loggedLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("could not be moved"), std::string::npos) << lines.back();
    // After the failed move the keychain still works on the file, and the restart below shows that
    // the new value was really written there.
    EXPECT_EQ(keychain().update("Tavo", "TavoUserAccount", "token-2"), platform::kKeychainSuccess);
    restart();
    EXPECT_EQ(keychain().copy("Tavo", "TavoUserAccount").data, "token-2");
}

TEST_F(SecretServiceTest, WithoutASecretServiceTheFileIsUsed)
{
    // The bus runs but nothing on it offers secrets. That is a different case from having no bus
    // at all, and it has its own error text.
    if (!startService(/*withKeyring=*/false))
        return;
    auto connected = SecretService::connect(Keychain::kSecretServiceTimeout);
    ASSERT_FALSE(connected);
    EXPECT_EQ(connected.error().code, platform::kPlatformErrorUnavailable);
    EXPECT_NE(connected.error().localizedDescription.find("no Secret Service runs"), std::string::npos)
        << connected.error().localizedDescription;

    EXPECT_EQ(keychain().add("Tavo", "TavoUserAccount", "token"), platform::kKeychainSuccess);
    EXPECT_EQ(keychain().store(), Keychain::Store::File);
    EXPECT_TRUE(std::filesystem::exists(file()));
}

TEST_F(SecretServiceTest, AServiceThatNeverAnswersIsGivenUpAfterTheTimeOut)
{
    if (!startService(/*withKeyring=*/false))
        return;
    ASSERT_TRUE(m_service->startServiceThatNeverAnswers());
    // The keychain and the direct connection below take their limits separately, so the 200 ms is
    // given twice.
    Keychain::setSecretServiceTimeoutForTesting(std::chrono::milliseconds(200));

    auto connected = SecretService::connect(std::chrono::milliseconds(200));
    ASSERT_FALSE(connected);
    EXPECT_EQ(connected.error().code, platform::kPlatformErrorUnavailable);
    EXPECT_EQ(keychain().add("Tavo", "TavoUserAccount", "token"), platform::kKeychainSuccess);
    EXPECT_EQ(keychain().store(), Keychain::Store::File);
}

TEST_F(SecretServiceTest, WithoutASessionBusThereIsNoSecretService)
{
    // Both variables are cleared because D-Bus clients can fall back to a bus socket under
    // XDG_RUNTIME_DIR when no address is set. The values are copied into strings, since the
    // pointer from getenv() may not outlive the change to the environment.
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    } saved[] = { { "DBUS_SESSION_BUS_ADDRESS", {} }, { "XDG_RUNTIME_DIR", {} } };
    for (auto& variable : saved) {
        if (const char* value = std::getenv(variable.name))
            variable.value = value;
        ::unsetenv(variable.name);
    }
    auto connected = SecretService::connect(Keychain::kSecretServiceTimeout);
    // The environment is put back before the first assertion, because a failing ASSERT returns at
    // once and would leave later tests without a bus. A variable that was not set before stays
    // unset.
    for (const auto& variable : saved) {
        if (variable.value)
            ::setenv(variable.name, variable.value->c_str(), 1);
    }
    ASSERT_FALSE(connected);
    EXPECT_EQ(connected.error().localizedDescription, "Secret Service: the session has no bus");
}

} // namespace
