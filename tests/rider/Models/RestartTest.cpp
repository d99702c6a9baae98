#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"
#include "support/RunCommand.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/UserDefaults.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQPersonUserDefaults.h"
#include "rider/Models/RQPersonWithCredentials.h"

#include <optional>
#include <string>
#include <vector>


namespace tavo::test {
namespace {

using platform::Json;

constexpr const char* kRiderUUID = "6F1C2B8E-2A41-4C55-9D0B-5B3E4A6C7D8E";
constexpr const char* kRiderSetting = "fake-surge-vehicle-view-ids";
// A language the application ships texts for, so that a downloaded table of it applies.
constexpr const char* kLanguageTag = "ru-RU";
constexpr const char* kLanguagePosix = "ru_RU";
constexpr const char* kTableKey = "restart_greeting";

// Writes state the way a running program does, then starts the probe program on the same data
// directory: a new process that inherits no memory of this one, only the files.
class RestartTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { kLanguageTag });
        rider::RQDeveloper::hooks().signedInRiderIsAdmin = [] { return true; };
        rider::RQDeveloper::hooks().exitApplication = [this](int status) { m_exits.push_back(status); };
    }

    // Signs a rider in as the service's answers do: the token, and the uuid, which the settings
    // also keep for the next start.
    static std::shared_ptr<rider::RQPersonWithCredentials> signIn()
    {
        auto person = rider::RQPersonWithCredentials::sharedInstance();
        person->setToken("token-42");
        person->setUuid(kRiderUUID);
        platform::UserDefaults::standard().setString(kRiderUUID, "id");
        return person;
    }

    // The service names a string table in a ping; the download stores it.
    void downloadTable(const std::string& body, const std::string& md5)
    {
        m_server.script("GET", "/tables/ru_RU.json", LocalHttpServer::Answer::json(200, body));
        Json offer { { "locale", kLanguagePosix },
            { "localeFileURL", m_server.baseUrl() + "/tables/ru_RU.json" }, { "localeFileMD5", md5 } };
        auto table = rider::RQSharedLocalizationRider();
        table->updateWithPingResponse(&offer);
        ASSERT_TRUE(runUntil([&] { return !table->isDownloadingLocalizationDictionary(); }));
    }

    // What a fresh start reads from the data directory; none when the probe failed.
    std::optional<Json> restart() const
    {
        std::string command = std::string("env LANGUAGE=") + kLanguagePosix + " " + TAVO_RESTART_PROBE
            + " --data-dir '" + dataDir().string() + "' --rider-setting " + kRiderSetting + " --string "
            + kTableKey;
        auto probe = tavo::test::runCommand(command);
        if (probe.status != 0) {
            ADD_FAILURE() << "the probe failed (" << probe.status << "): " << probe.output;
            return std::nullopt;
        }
        auto report = platform::parseJson(probe.output);
        if (!report) {
            ADD_FAILURE() << "the probe's report did not parse: " << report.error().localizedDescription;
            return std::nullopt;
        }
        return std::move(*report);
    }

    std::vector<int> m_exits;
    LocalHttpServer m_server;
};

TEST_F(RestartTest, AFreshStartKeepsTheTokenTheSettingsAndTheDownloadedTable)
{
    auto person = signIn();
    rider::RQPersonUserDefaults::setObject(
        Json::array({ 3, 5 }), kRiderSetting, person->uuid(), std::nullopt);
    ASSERT_TRUE(rider::RQPersonUserDefaults::synchronize());

    auto developer = rider::RQSharedDeveloperRider();
    developer->setTestServer("http://127.0.0.1:8080");
    developer->setUseFakePing(true);
    developer->setEnableNetworkLogging(true);
    developer->setFakeVehiclePicture(true); // Kept in memory only: a new start has it off.

    downloadTable(R"({"restart_greeting": "Privet"})", "md5-of-the-table");
    ASSERT_EQ(rider::RQSharedLocalizationRider()->localizationForStringKey(kTableKey), "Privet");

    auto report = restart();
    ASSERT_TRUE(report);
    EXPECT_EQ(*report,
        (Json { { "token", "token-42" }, { "personUUID", kRiderUUID },
            { "riderSetting", Json::array({ 3, 5 }) },
            { "developer",
                { { "testServer", "http://127.0.0.1:8080" }, { "useFakePing", true },
                    { "enableNetworkLogging", true }, { "fakeVehiclePicture", false } } },
            { "localeFileMD5", "md5-of-the-table" }, { "string", "Privet" } }))
        << report->dump(2);
}

TEST_F(RestartTest, WhatWasClearedStaysClearedAtAFreshStart)
{
    signIn()->clearToken(); // Signed out.
    rider::RQPersonUserDefaults::setObject(Json::array({ 3 }), kRiderSetting, kRiderUUID, std::nullopt);
    rider::RQPersonUserDefaults::setObject(std::nullopt, kRiderSetting, kRiderUUID, std::nullopt);
    ASSERT_TRUE(rider::RQPersonUserDefaults::synchronize());

    auto developer = rider::RQSharedDeveloperRider();
    developer->setTestServer("http://127.0.0.1:8080");
    developer->setTestServer(std::nullopt);
    developer->setUseFakePing(true);
    developer->setUseFakePing(std::nullopt);

    downloadTable(R"({"restart_greeting": "Privet"})", "md5-of-the-table");
    rider::RQSharedLocalizationRider()->clearAllDownloadedLocalizedStrings();

    auto report = restart();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->value("token", Json()), Json(nullptr));
    EXPECT_EQ(report->value("riderSetting", Json()), Json(nullptr));
    EXPECT_EQ(report->value("developer", Json()),
        (Json { { "testServer", nullptr }, { "useFakePing", nullptr }, { "enableNetworkLogging", false },
            { "fakeVehiclePicture", false } }));
    EXPECT_NE(report->value("localeFileMD5", ""), "md5-of-the-table");
    EXPECT_EQ(report->value("string", ""), rider::RQLocalizationMissingText(kTableKey));
}

} // namespace
} // namespace tavo::test
