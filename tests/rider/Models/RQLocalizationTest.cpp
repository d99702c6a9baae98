/*
 * Checks the table of localized texts that the base class and the rider class share. It is
 * assembled at first use from shipped JSON files and from downloaded tables kept in the user
 * defaults, with the region's code first, then the language, then English. A ping can name a
 * further table, which is downloaded from a local server, stored and put in front. Tests must
 * therefore write files, stored tables and language settings before they first ask for the table,
 * or call restart() to have it assembled again. Hooks and an observer record the MD5s it reports
 * and the change notifications it posts.
 */
#include "rider/Models/RQLocalization.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/Scrambling.h"
#include "rider/Networking/RQLogs.h"
#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace tavo::test {
namespace {

using platform::Json;
using rider::kLocalizedStringsFromServerKey;
using rider::RQLocalization;
using rider::RQSharedLocalizationRider;

// Serves both as the bundle's version and as the default version of stored tables, so those count
// as current unless a test says otherwise.
constexpr const char* kVersion = "2.0";
// only_en and greet are missing from the French table, so finding them there proves the fallback
// to English.
constexpr const char* kEnglish
    = R"({"hello": "Hello", "bye": "Goodbye", "only_en": "English only", "greet": "Hi {string}, you have {string}"})";
constexpr const char* kFrench = R"({"hello": "Bonjour", "bye": "Au revoir"})";

class RQLocalizationTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        m_resources = dataDir() / "resources";
        std::filesystem::create_directories(m_resources);
        std::ofstream(m_resources / "Info.json") << R"({"CFBundleVersion": ")" << kVersion << R"("})";
        // English is there in every test as the last resort; other languages are added where
        // needed.
        ship("en", kEnglish);
        configure();
    }

    // What a start of the program sets up around the table.
    void configure()
    {
        // Kept apart from SetUp() because restart() has to repeat it after the shared instances
        // are gone.
        platform::Bundle::main().addSearchPathForTesting(m_resources);
        platform::Locale::setPreferredLanguagesForTesting(m_preferredLanguages);
        platform::Locale::setCurrentForTesting(m_locale);
        // Each report is appended, so the tests also catch a report made twice or in the wrong
        // order.
        RQLocalization::hooks().setLocaleFileMD5
            = [this](const std::string& md5) { m_reportedMD5s.push_back(md5); };
        // Asks the member at each call, so a test can turn the admin into an ordinary rider
        // halfway.
        rider::RQDeveloper::hooks().signedInRiderIsAdmin = [this] { return m_admin; };
        m_observer = platform::NotificationCenter::defaultCenter().addObserver(
            rider::kLocalizationChangedNotification, nullptr,
            [this](const platform::Notification&) { ++m_posts; });
    }

    // A new process on the same data directory.
    void restart()
    {
        // The old observer goes before the shared instances are reset; configure() then registers
        // a new one. Files and fixture members survive, which is what makes this a restart and not
        // a new installation.
        m_observer.reset();
        platform::SharedInstances::resetAll();
        platform::Clock::useManualForTesting();
        // From here on the record holds only what the new start reports.
        m_reportedMD5s.clear();
        m_posts = 0;
        configure();
    }

    void setLanguage(std::vector<std::string> preferred, std::string locale)
    {
        // Stored in members as well as applied, because restart() applies them again from there.
        m_preferredLanguages = std::move(preferred);
        m_locale = std::move(locale);
        platform::Locale::setPreferredLanguagesForTesting(m_preferredLanguages);
        platform::Locale::setCurrentForTesting(m_locale);
    }

    void ship(const std::string& code, const std::string& json)
    {
        // Opening the file truncates it, so shipping a code twice leaves only the later table.
        std::ofstream(m_resources / (code + ".json")) << json;
    }

    // A downloaded table as an earlier run stored it.
    static void cache(const std::string& code, const std::string& table, const std::string& md5,
        const std::string& version = kVersion)
    {
        // Adds to what is already stored, so several calls build up several languages.
        auto& defaults = platform::UserDefaults::standard();
        Json stored = defaults.dictionaryForKey(kLocalizedStringsFromServerKey).value_or(Json::object());
        // The table is kept as text inside the entry, not as nested JSON, which is why a test can
        // store one that does not parse.
        stored[code] = Json { { rider::kLanguageCodeMD5Key, md5 }, { rider::kLanguageCodeStringKey, table },
            { rider::kLanguageCodeVersionNumberKey, version } };
        defaults.setObject(stored, kLocalizedStringsFromServerKey);
    }

    static std::optional<Json> storedCache()
    {
        // Gives none when nothing is stored at all, which is how the tests tell a dropped store
        // from one with entries.
        return platform::UserDefaults::standard().dictionaryForKey(kLocalizedStringsFromServerKey);
    }

    std::string fileMD5(const std::string& code) const
    {
        // Hashes the file's content as it is now. A missing file would yield the hash of empty
        // input, so ship the table first.
        std::ifstream file(m_resources / (code + ".json"));
        return rider::RQMD5HexString(std::string(std::istreambuf_iterator<char>(file), {}));
    }

    static std::string text(const std::string& key)
    {
        // The first call after a start also assembles the table.
        return RQSharedLocalizationRider()->localizationForStringKey(key);
    }

    static bool logged(const std::string& line)
    {
        // Finds the text anywhere in the log, also as part of a longer entry.
        return rider::RQLogs::logs().find(line) != std::string::npos;
    }

    // Hands the table a ping's "localization" and waits until its download has ended.
    void pingNaming(const Json& localization)
    {
        // A ping that starts no download passes at once, since the flag is then already false. A
        // timeout ends only this helper and not the calling test, as an ASSERT does in a void
        // function.
        auto table = RQSharedLocalizationRider();
        table->updateWithPingResponse(&localization);
        ASSERT_TRUE(runUntil([&] { return !table->isDownloadingLocalizationDictionary(); }));
    }

    // The default MD5 is not computed from the answer; it is a marker the tests look for in the
    // reports and in the store.
    Json offer(const std::string& code, const std::string& path, const std::string& md5 = "abc") const
    {
        return Json { { "locale", code }, { "localeFileURL", m_server.baseUrl() + path },
            { "localeFileMD5", md5 } };
    }

    std::filesystem::path m_resources;
    // With the locale below this makes the default search order fr_FR, fr, en.
    std::vector<std::string> m_preferredLanguages { "fr" };
    std::string m_locale { "fr_FR" };
    bool m_admin { false };
    std::vector<std::string> m_reportedMD5s;
    int m_posts { 0 };
    LocalHttpServer m_server;
    // As the last member it is destroyed first, while the counter its callback writes to still
    // exists.
    platform::ObserverToken m_observer;
};

TEST_F(RQLocalizationTest, FillsPlaceholdersInOrder)
{
    struct Case {
        const char* format;
        std::vector<std::string> args;
        const char* expected;
    };
    // Each argument replaces the first placeholder in the text as it stands by then. In the fourth
    // case the first step gives "{string} and Bo owes {string}", and "3" then fills the
    // placeholder the argument brought in. Missing arguments leave placeholders standing, extra
    // ones are dropped, and the match is case-sensitive.
    const Case cases[] = {
        { "{string} owes {string}", { "Ann", "3" }, "Ann owes 3" },
        { "{string} owes {string}", { "Ann" }, "Ann owes {string}" },
        { "{string} owes {string}", { "Ann", "3", "more" }, "Ann owes 3" },
        { "{string} owes {string}", { "{string} and Bo", "3" },
            "3 and Bo owes {string}" }, // Filled by the next.
        { "no placeholder", { "Ann" }, "no placeholder" },
        { "{STRING} is not one", { "Ann" }, "{STRING} is not one" },
        { "{string}", {}, "{string}" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(RQLocalization::localizationForFormatString(std::string(c.format), c.args), c.expected);
    }
    // No format gives none, not an empty text.
    EXPECT_EQ(RQLocalization::localizationForFormatString(std::nullopt, { "Ann" }), std::nullopt);
}

TEST_F(RQLocalizationTest, LooksUpKeysAndMarksMissingOnes)
{
    ship("fr", kFrench);
    EXPECT_EQ(text("hello"), "Bonjour");
    EXPECT_EQ(text("only_en"), "English only");
    EXPECT_EQ(text("nowhere"), "{LOC MISSING FOR 'nowhere'}");
    // The format comes from English, as French has no greet; arguments are filled in after the
    // lookup.
    EXPECT_EQ(RQSharedLocalizationRider()->localizationForStringKey("greet", { "Ann", "3 rides" }),
        "Hi Ann, you have 3 rides");
    EXPECT_EQ(RQSharedLocalizationRider()->localizationForStringKey("nowhere", { "Ann" }),
        "{LOC MISSING FOR 'nowhere'}");
}

TEST_F(RQLocalizationTest, TheBaseAndTheRiderShareOneTableAssembledWithoutANotification)
{
    // Whichever class is asked, there is one object, and it is of the rider class. Two tables
    // could disagree after a download.
    EXPECT_EQ(RQLocalization::sharedInstance(), RQSharedLocalizationRider());
    EXPECT_EQ(RQLocalization::sharedInstance()->className(), "RQLocalizationRider");
    // The first assembly is silent, as nobody can hold texts from before it.
    EXPECT_EQ(m_posts, 0);
    EXPECT_FALSE(RQSharedLocalizationRider()->isDownloadingLocalizationDictionary());
}

TEST_F(RQLocalizationTest, TheLanguageCodeComesFromTheFirstPreferredLanguageOncePerProcess)
{
    struct Case {
        std::vector<std::string> preferred;
        const char* code;
    };
    // Chinese is mapped from script to region, zh-Hans to zh_CN, while elsewhere the hyphen
    // becomes an underscore. Only the first entry matters, so the "en" behind zh-Hans is ignored,
    // and an empty list gives en.
    const Case cases[] = {
        { { "zh-Hans", "en" }, "zh_CN" },
        { { "zh-Hant" }, "zh_TW" },
        { { "en-GB" }, "en_GB" },
        { { "pt-BR" }, "pt_BR" },
        { { "de" }, "de" },
        { {}, "en" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setLanguage(c.preferred, "en_US");
        // Needed for each case, because the code is worked out once and then kept.
        restart();
        EXPECT_EQ(rider::RQPreferredLanguageCode(), c.code);
    }
    // The last case had an empty list, so the kept code is en and this change must not show.
    platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { "fr" });
    EXPECT_EQ(rider::RQPreferredLanguageCode(), "en"); // Kept until the next start.
}

TEST_F(RQLocalizationTest, TheCountryCodeIsTheCurrentLocalesRegion)
{
    // In contrast to the language code, this is read anew at each call, so no restart is needed
    // between the two checks.
    platform::Locale::setCurrentForTesting("fr_CA");
    EXPECT_EQ(rider::RQCurrentCountryCode(), "CA");
    platform::Locale::setCurrentForTesting("fr");
    EXPECT_EQ(rider::RQCurrentCountryCode(), std::nullopt);
}

TEST_F(RQLocalizationTest, AssemblesTheFullCodeTheLanguageAndEnglishInThatOrder)
{
    struct Case {
        const char* name;
        std::vector<std::string> preferred;
        const char* locale;
        std::map<std::string, std::string> shipped; // Besides English.
        const char* currentLocale;
        std::map<std::string, std::string> texts;
    };
    // In the first case the search goes fr_CA, fr, en: hello is found in the first, bye in the
    // second and only_en in the third. zh_TW already has a region, so en_US adds nothing to it and
    // its language is zh. The expected current locale is the first code that yields texts, so
    // empty or broken tables let it move on to en.
    const Case cases[] = {
        { "a region's table comes before its language's", { "fr" }, "fr_CA",
            { { "fr_CA", R"({"hello": "Allô"})" }, { "fr", kFrench } }, "fr_CA",
            { { "hello", "Allô" }, { "bye", "Au revoir" }, { "only_en", "English only" } } },
        { "the language's region comes from the system's locale", { "fr" }, "en_US", { { "fr", kFrench } },
            "fr", { { "hello", "Bonjour" }, { "only_en", "English only" } } },
        { "a full code's language is its first two letters", { "zh-Hant" }, "en_US",
            { { "zh_TW", R"({"hello": "你好"})" }, { "zh", R"({"bye": "再見"})" } }, "zh_TW",
            { { "hello", "你好" }, { "bye", "再見" }, { "only_en", "English only" } } },
        { "a language shipped under one region only", { "ar" }, "ar_EG",
            { { "ar_SA", R"({"hello": "مرحبا"})" } }, "ar", { { "hello", "مرحبا" }, { "bye", "Goodbye" } } },
        { "an empty table does not count", { "fr" }, "fr_FR", { { "fr", "{}" }, { "fr_FR", "{}" } }, "en",
            { { "hello", "Hello" } } },
        { "a broken table does not count", { "fr" }, "fr_FR",
            { { "fr", R"({"hello": )" }, { "fr_FR", R"(["hello"])" } }, "en", { { "hello", "Hello" } } },
        { "texts that are not texts are skipped", { "fr" }, "fr_FR",
            { { "fr", R"({"hello": 3, "bye": "Au revoir"})" } }, "fr",
            { { "hello", "Hello" }, { "bye", "Au revoir" } } },
        { "a language without tables", { "de" }, "de_DE", {}, "en", { { "hello", "Hello" } } },
        { "a locale of two letters", { "en" }, "en", {}, "en", { { "hello", "Hello" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder outlives restart(), so files of earlier cases must go. A new case that ships
        // another code needs that code added here.
        for (const auto& code : { "fr", "fr_CA", "fr_FR", "zh", "zh_TW", "ar_SA" })
            std::filesystem::remove(m_resources / (std::string(code) + ".json"));
        for (const auto& [code, json] : c.shipped)
            ship(code, json);
        setLanguage(c.preferred, c.locale);
        restart();

        EXPECT_EQ(RQSharedLocalizationRider()->currentLocale(), c.currentLocale);
        for (const auto& [key, expected] : c.texts)
            EXPECT_EQ(text(key), expected) << key;
    }
}

TEST_F(RQLocalizationTest, ADownloadedTableComesBeforeTheShippedTextsOfItsCode)
{
    // The preferred fr_FR has no file, so fr is the code in use. Its stored table is laid over the
    // shipped one key by key: hello changes while bye still comes from the file.
    ship("fr", kFrench);
    cache("fr", R"({"hello": "Salut", "server_only": "Du serveur"})", "fr-md5");
    cache("en", R"({"only_en": "English from the server"})", "en-md5");

    EXPECT_EQ(text("hello"), "Salut");
    EXPECT_EQ(text("server_only"), "Du serveur");
    EXPECT_EQ(text("bye"), "Au revoir");
    EXPECT_EQ(text("only_en"), "English from the server");
    EXPECT_EQ(RQSharedLocalizationRider()->localeFileMD5(), "fr-md5");
    // One report, for the code in use; the stored English table adds texts but its MD5 is not
    // reported.
    EXPECT_EQ(m_reportedMD5s, std::vector<std::string> { "fr-md5" });
}

TEST_F(RQLocalizationTest, ADownloadedTableIsIgnoredWhileItsCodeShipsNoTexts)
{
    // An empty shipped table means the language is not supported by this build, so the stored
    // Salut must not bring it back and English is used.
    ship("fr", "{}");
    cache("fr", R"({"hello": "Salut"})", "fr-md5");
    cache("de", R"({"hello": "Hallo"})", "de-md5");

    EXPECT_EQ(text("hello"), "Hello");
    EXPECT_EQ(RQSharedLocalizationRider()->currentLocale(), "en");
    EXPECT_EQ(m_reportedMD5s, std::vector<std::string> { fileMD5("en") });
    // Tables of other languages are kept for when they apply.
    ASSERT_TRUE(storedCache());
    EXPECT_TRUE(storedCache()->contains("fr"));
    EXPECT_TRUE(storedCache()->contains("de"));
}

TEST_F(RQLocalizationTest, ReportsTheShippedFilesMD5OrNothingWithoutAFile)
{
    ship("fr", kFrench);
    // Called just to have the table assembled, which is when the MD5 is reported.
    RQSharedLocalizationRider();
    EXPECT_EQ(m_reportedMD5s, std::vector<std::string> { fileMD5("fr") });
    EXPECT_EQ(fileMD5("fr").size(), 32u);

    // The texts of ar come from ar_SA, but no file is named after the code in use.
    ship("ar_SA", R"({"hello": "مرحبا"})");
    setLanguage({ "ar" }, "ar_EG");
    restart();
    EXPECT_EQ(RQSharedLocalizationRider()->currentLocale(), "ar");
    EXPECT_EQ(m_reportedMD5s, std::vector<std::string> { "" });
}

TEST_F(RQLocalizationTest, AnApplicationUpdateDropsEveryDownloadedTable)
{
    ship("fr", kFrench);
    // One entry of another version is enough to drop the whole store: de goes too, although it
    // carries the current version.
    cache("fr", R"({"hello": "Salut"})", "fr-md5", "1.0");
    cache("de", R"({"hello": "Hallo"})", "de-md5", kVersion);

    EXPECT_EQ(text("hello"), "Bonjour");
    EXPECT_EQ(storedCache(), std::nullopt);
    EXPECT_EQ(m_reportedMD5s, std::vector<std::string> { fileMD5("fr") });

    restart(); // The removal reached the disk.
    EXPECT_EQ(storedCache(), std::nullopt);
}

TEST_F(RQLocalizationTest, AStoredTableThatDoesNotParseCountsAsNone)
{
    ship("fr", kFrench);
    // Cut off in the middle of the JSON. The shipped file's MD5 is reported then, so the report
    // matches the texts in use.
    cache("fr", R"({"hello": )", "fr-md5");

    EXPECT_EQ(text("hello"), "Bonjour");
    EXPECT_EQ(m_reportedMD5s, std::vector<std::string> { fileMD5("fr") });
    EXPECT_TRUE(logged("Error creating JSON object"));
}

TEST_F(RQLocalizationTest, DownloadsANamedTableStoresItAndPutsItInFront)
{
    ship("fr", kFrench);
    m_server.script("GET", "/tables/fr.json", LocalHttpServer::Answer::json(200, R"({"hello": "Salut"})"));
    // Assembles the table from the shipped file first. Its report is cleared so that only the
    // download's remains to be checked.
    RQSharedLocalizationRider();
    m_reportedMD5s.clear();

    pingNaming(offer("fr", "/tables/fr.json"));

    EXPECT_EQ(text("hello"), "Salut");
    EXPECT_EQ(m_posts, 1);
    EXPECT_EQ(m_reportedMD5s, std::vector<std::string> { "abc" });
    // The keys are written out instead of using the constants, because stored entries must stay
    // readable after an update: changing a constant's text fails here.
    EXPECT_EQ(storedCache(),
        (Json { { "fr",
            { { "tavo-language-code-md5", "abc" }, { "tavo-language-code-string", R"({"hello": "Salut"})" },
                { "tavo-language-code-version-number", kVersion } } } }));
    EXPECT_TRUE(logged("downloading remote localized strings for language code 'fr', url '"
        + m_server.baseUrl() + "/tables/fr.json'"));
    EXPECT_TRUE(logged("finished downloading and saving remote localized strings for language code 'fr'"));

    restart(); // The table and its MD5 hold at the next start.
    EXPECT_EQ(text("hello"), "Salut");
    EXPECT_EQ(m_reportedMD5s, std::vector<std::string> { "abc" });
}

TEST_F(RQLocalizationTest, StartsOneDownloadAtATime)
{
    ship("fr", kFrench);
    m_server.script("GET", "/fr.json", LocalHttpServer::Answer::json(200, R"({"hello": "Salut"})"));
    auto table = RQSharedLocalizationRider();
    const Json first = offer("fr", "/fr.json");
    const Json second = offer("fr", "/other.json");
    table->updateWithPingResponse(&first);
    EXPECT_TRUE(table->isDownloadingLocalizationDictionary());
    // The event loop has not run since the first ping, so that download is still under way. The
    // second offer is dropped, not queued, as the request counts show.
    table->updateWithPingResponse(&second);
    ASSERT_TRUE(runUntil([&] { return !table->isDownloadingLocalizationDictionary(); }));

    EXPECT_EQ(m_server.requestCount("/fr.json"), 1u);
    EXPECT_EQ(m_server.requestCount("/other.json"), 0u);
}

TEST_F(RQLocalizationTest, AFailedDownloadStoresNothingAndTheNextPingTriesAgain)
{
    struct Case {
        const char* name;
        std::optional<LocalHttpServer::Answer> answer; // None: nothing listens.
        const char* reason;
    };
    // Three kinds of failure: an error status, no connection, and status 200 with a body that is
    // not a JSON object. The list parses well and is refused all the same, since texts are looked
    // up by key.
    const Case cases[] = {
        { "an error status", LocalHttpServer::Answer::json(404, R"({"error": "not found"})"),
            "HTTP status 404" },
        { "no server", std::nullopt, "Error(NSURLErrorDomain -1004" },
        { "a login page", LocalHttpServer::Answer::text(200, "<html>Sign in to the Wi-Fi</html>"),
            "the answer is not a string table" },
        { "a cut-off table", LocalHttpServer::Answer::json(200, R"({"hello": "Sal)"),
            "the answer is not a string table" },
        { "a list", LocalHttpServer::Answer::json(200, R"(["hello"])"), "the answer is not a string table" },
    };
    ship("fr", kFrench);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with a new start, so exactly one MD5 report, that of the shipped file,
        // is expected after the failure.
        restart();
        Json localization = offer("fr", "/fr.json");
        if (c.answer)
            m_server.script("GET", "/fr.json", *c.answer);
        else
            localization["localeFileURL"] = "http://127.0.0.1:1/fr.json";

        pingNaming(localization);

        EXPECT_EQ(text("hello"), "Bonjour");
        EXPECT_EQ(storedCache(), std::nullopt);
        // The texts have not changed, so nobody is told to refresh.
        EXPECT_EQ(m_posts, 0);
        EXPECT_EQ(m_reportedMD5s, std::vector<std::string> { fileMD5("fr") });
        EXPECT_TRUE(logged(
            std::string("unable to download remote localized strings for language code 'fr': ") + c.reason))
            << rider::RQLogs::logs();
    }

    // No restart in between: the same code, path and MD5 as in the failed attempts must be
    // accepted again by the running process.
    m_server.script("GET", "/fr.json", LocalHttpServer::Answer::json(200, R"({"hello": "Salut"})"));
    pingNaming(offer("fr", "/fr.json"));
    EXPECT_EQ(text("hello"), "Salut");
}

TEST_F(RQLocalizationTest, IgnoresAnAnswerThatNamesNoUsableTable)
{
    // In turn: nothing named, no code, a code that is not text, an address that is not a URL, a
    // scheme for local files, no MD5, and a list instead of an object. Code, address and MD5 are
    // all needed before a download starts.
    const Json answers[] = {
        Json::object(),
        Json { { "localeFileURL", m_server.baseUrl() + "/fr.json" }, { "localeFileMD5", "abc" } },
        Json { { "locale", 7 }, { "localeFileURL", m_server.baseUrl() + "/fr.json" },
            { "localeFileMD5", "abc" } },
        Json { { "locale", "fr" }, { "localeFileURL", "not a url" }, { "localeFileMD5", "abc" } },
        Json { { "locale", "fr" }, { "localeFileURL", "file:///etc/passwd" }, { "localeFileMD5", "abc" } },
        Json { { "locale", "fr" }, { "localeFileURL", m_server.baseUrl() + "/fr.json" } },
        Json::array({ "fr" }),
    };
    auto table = RQSharedLocalizationRider();
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.dump());
        table->updateWithPingResponse(&answer);
        EXPECT_FALSE(table->isDownloadingLocalizationDictionary());
    }
    table->updateWithPingResponse(nullptr);
    EXPECT_FALSE(table->isDownloadingLocalizationDictionary());
    // Lets work that was queued reach the server before the requests are checked; otherwise a late
    // download would go unnoticed.
    runPending();
    EXPECT_TRUE(m_server.requests().empty());
}

TEST_F(RQLocalizationTest, ClearingTheDownloadedTablesRestoresTheShippedTexts)
{
    ship("fr", kFrench);
    cache("fr", R"({"hello": "Salut"})", "fr-md5");
    // Reads a text before clearing, so the table is already assembled with the download and the
    // change has to happen in a running process.
    EXPECT_EQ(text("hello"), "Salut");

    RQSharedLocalizationRider()->clearAllDownloadedLocalizedStrings();

    EXPECT_EQ(text("hello"), "Bonjour");
    EXPECT_EQ(m_posts, 1);
    // Only the last report counts here, as the first assembly reported fr-md5 before.
    EXPECT_EQ(m_reportedMD5s.back(), fileMD5("fr"));
    restart();
    EXPECT_EQ(storedCache(), std::nullopt);
}

// The format is doubled to "Hi {string}, you have {string} Hi {string}, you have {string}", which
// has four placeholders; the two arguments fill the first two and the copy keeps its own.
TEST_F(RQLocalizationTest, TheEmployeeSwitchDoublesEveryTextForAnAdminOnly)
{
    auto table = RQSharedLocalizationRider();
    m_admin = true;
    rider::RQSharedDeveloperRider()->setExtraLongUIStrings(true);

    EXPECT_EQ(text("hello"), "Hello Hello");
    EXPECT_EQ(text("nowhere"), "{LOC MISSING FOR 'nowhere'} {LOC MISSING FOR 'nowhere'}");
    // Doubled before the placeholders are filled.
    EXPECT_EQ(table->localizationForStringKey("greet", { "Ann", "3" }),
        "Hi Ann, you have 3 Hi {string}, you have {string}");
    EXPECT_EQ(table->amex_localizationForStringKey("amex_choose_burn"), "Use points Use points");

    // The switch itself stays on. The admin check is made at each lookup, so the text is single
    // again without a new start.
    m_admin = false;
    EXPECT_EQ(text("hello"), "Hello");
}

TEST_F(RQLocalizationTest, TheCardRewardsTextsComeFromTheBuiltInEnglishTable)
{
    // A shipped table with the same key must not win, although French is the language in use.
    ship("fr", R"({"amex_choose_burn": "Utiliser des points"})");
    auto table = RQSharedLocalizationRider();
    EXPECT_EQ(table->amex_localizationForStringKey("amex_choose_burn"), "Use points");
    EXPECT_EQ(table->amex_localizationForStringKey("amex_enable_burn_ui"), "Show “Use Points” option");
    EXPECT_EQ(table->amex_localizationForStringKey("amex_balance_long", { "1,000", "$10" }),
        "Balance 1,000 ($10 on Tavo)");
    EXPECT_EQ(table->amex_localizationForStringKey("amex_enroll_success", { "1005" }),
        "Card ending in 1005 enrolled!");
    // The built-in table has no fallback to the ordinary one, where hello does exist.
    EXPECT_EQ(table->amex_localizationForStringKey("hello"), "{LOC MISSING FOR 'hello'}");
}

TEST_F(RQLocalizationTest, AnAdminsFakeTableIsDownloadedWhileNothingElseWas)
{
    ship("fr", kFrench);
    m_server.script("GET", "/fake.json", LocalHttpServer::Answer::json(200, R"({"hello": "Faux"})"));
    m_admin = true;
    // The setting holds the address of the table, not its texts.
    rider::RQSharedDeveloperRider()->setFakeCachedLocalizedStrings(m_server.baseUrl() + "/fake.json");

    // The ping names no table, so the request can come only from the admin's setting.
    pingNaming(Json::object());

    EXPECT_EQ(text("hello"), "Faux");
    // No ping supplied an MD5 for this table, so a fixed text is reported in its place.
    EXPECT_EQ(m_reportedMD5s.back(), "12345");
    pingNaming(Json::object()); // Something is stored now.
    EXPECT_EQ(m_server.requestCount("/fake.json"), 1u);

    m_admin = false;
    // Empties the store again, so that the missing admin right is the only thing left to keep the
    // second request out.
    RQSharedLocalizationRider()->clearAllDownloadedLocalizedStrings();
    pingNaming(Json::object());
    EXPECT_EQ(m_server.requestCount("/fake.json"), 1u);
}

TEST_F(RQLocalizationTest, TheShippedTablesHoldEnglishAndTheRegionLanguages)
{
    platform::SharedInstances::resetAll(); // Only the application's own resources.
    platform::Clock::useManualForTesting();
    const std::pair<const char*, const char*> cases[] = {
        { "en", "Cancel" },
        { "ar", "إلغاء" },
        { "cs", "Zrušit" },
        { "he", "ביטול" },
        { "id", "Batal" },
        { "ms", "Batal" },
        { "pl", "Anuluj" },
        { "ru", "Отмена" },
        { "tl", "Kanselahin" },
        { "th", "ยกเลิก" },
        { "tr", "İptal" },
        { "vi", "Hủy" },
        { "zh-Hans", "取消" },
        { "zh-Hant", "取消" },
    };
    for (const auto& [language, cancel] : cases) {
        SCOPED_TRACE(language);
        // The language code is kept for the whole process, so without a reset each later language
        // would be tested with the first one's texts.
        platform::SharedInstances::resetAll();
        platform::Clock::useManualForTesting();
        platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { language });
        // The same foreign region for all, so each language has to be found without help from a
        // locale of its own.
        platform::Locale::setCurrentForTesting("en_US");
        EXPECT_EQ(text("cancel"), cancel);
        EXPECT_EQ(
            text("page_n_of_n").find("LOC MISSING"), std::string::npos); // English behind every language.
    }
}

} // namespace
} // namespace tavo::test
