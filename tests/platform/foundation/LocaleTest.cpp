/*
 * Checks how the platform picks the current locale and the preferred languages, and how a locale
 * names languages and countries and changes case. For preferred languages the tests establish an
 * order of sources: the test override, then a provider, then the list in the user defaults, then
 * the environment. Environment variables belong to the whole process, so each test that depends on
 * them installs a scoped guard that clears the locale variables, sets its own and restores the old
 * ones on leaving. Most checks are tables of rows that run through one loop.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

using namespace tavo::test;
using platform::Locale;

namespace {

using Environment = std::map<std::string, std::optional<std::string>>;

// Sets locale variables for one test and puts the old values back afterwards.
class ScopedEnvironment {
public:
    // Clears all four variables before applying the given ones, so the settings of the machine
    // running the tests cannot show through. Pass only these four names, since others would not be
    // restored.
    explicit ScopedEnvironment(const Environment& values)
    {
        for (const char* name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" }) {
            // The text is copied at once, because the pointer from getenv may stop being valid
            // when the environment changes.
            const char* old = std::getenv(name);
            // Keeps "not set" apart from "set to an empty text", so that the destructor can
            // restore either one exactly.
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
            ::unsetenv(name);
        }
        for (const auto& [name, value] : values)
            apply(name, value);
    }
    // Runs as well when a failed assertion leaves the test early, so the next test finds the
    // environment as it was.
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : m_saved)
            apply(name, value);
    }

private:
    // No value removes the variable, while an empty one sets it to an empty text. The 1 makes
    // setenv replace a value that is already there.
    static void apply(const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> m_saved;
};

} // namespace

class LocaleTest : public PlatformTest { };

TEST_F(LocaleTest, CurrentComesFromTheEnvironment)
{
    // In a row, no value means the variable is unset and "" means it is set but empty. Both end in
    // the same default.
    struct Case {
        std::optional<std::string> lcAll;
        std::optional<std::string> lang;
        const char* identifier;
    };
    // LC_ALL wins over LANG, and the parts after a dot or an at sign are cut off: "de_DE@euro"
    // gives "de_DE". The cut also applies to "C.UTF-8", which then counts as plain C and falls
    // back to "en_US".
    const Case cases[] = {
        { std::nullopt, "en_GB.UTF-8", "en_GB" },
        { "fr_CA.UTF-8", "en_GB.UTF-8", "fr_CA" },
        { std::nullopt, "de_DE@euro", "de_DE" },
        { std::nullopt, "pt", "pt" },
        { std::nullopt, "C.UTF-8", "en_US" },
        { std::nullopt, "POSIX", "en_US" },
        { "", "", "en_US" },
        { std::nullopt, std::nullopt, "en_US" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        // Lives for one pass of the loop, so the old values are back before the next row saves
        // them again.
        ScopedEnvironment env(Environment { { "LC_ALL", c.lcAll }, { "LANG", c.lang } });
        EXPECT_EQ(Locale::current().identifier(), c.identifier);
    }
}

TEST_F(LocaleTest, ReadsLanguageCountryAndCurrency)
{
    struct Case {
        const char* identifier;
        const char* language;
        std::optional<std::string> country;
        std::optional<std::string> currency;
    };
    // The country is found behind a script part, so "zh_Hant_TW" gives TW and not Hant, and a
    // hyphen separates as well as an underscore. Currency follows from the country: plain "fr" has
    // neither.
    const Case cases[] = {
        { "en_US", "en", "US", "USD" },
        { "fr_CA", "fr", "CA", "CAD" },
        { "de_CH", "de", "CH", "CHF" },
        { "cs_CZ", "cs", "CZ", "CZK" },
        { "zh_Hant_TW", "zh", "TW", "TWD" },
        { "pt-BR", "pt", "BR", "BRL" },
        { "fr", "fr", std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        Locale locale(c.identifier);
        EXPECT_EQ(locale.languageCode(), c.language);
        EXPECT_EQ(locale.countryCode(), c.country);
        EXPECT_EQ(locale.currencyCode(), c.currency);
    }
}

TEST_F(LocaleTest, NamesLanguagesAndCountriesInItsLanguage)
{
    Locale english("en_US");
    EXPECT_EQ(english.localizedStringForLanguageCode("fr"), "French");
    EXPECT_EQ(english.localizedStringForLanguageCode("pt-BR"), "Portuguese (Brazil)");
    EXPECT_EQ(english.localizedStringForCountryCode("FR"), "France");
    // The same code gets its name in the language of the locale that is asked, not in the language
    // it denotes.
    EXPECT_EQ(Locale("de_DE").localizedStringForLanguageCode("fr"), "Französisch");
    EXPECT_EQ(Locale("fr_FR").localizedStringForCountryCode("DE"), "Allemagne");

    // An unknown or empty code yields no value, rather than the code itself or an empty text, so
    // callers can choose their own fallback.
    EXPECT_EQ(english.localizedStringForLanguageCode("qqq"), std::nullopt);
    EXPECT_EQ(english.localizedStringForLanguageCode(""), std::nullopt);
    EXPECT_EQ(english.localizedStringForCountryCode("QQ"), std::nullopt);
    EXPECT_EQ(english.localizedStringForCountryCode(""), std::nullopt);
}

TEST_F(LocaleTest, UppercasesByTheLanguagesRules)
{
    struct Case {
        const char* locale;
        const char* text;
        const char* expected;
    } cases[] = {
        { "en_US", "off", "OFF" },
        { "de_DE", "straße", "STRASSE" },
        { "ru_RU", "выкл", "ВЫКЛ" },
        { "tr_TR", "izin", "İZİN" },
        { "en_US", "izin", "IZIN" },
        { "en_US", "Delete card", "DELETE CARD" },
        { "fr_FR", "réessayer", "RÉESSAYER" },
        { "en_US", "josé müller", "JOSÉ MÜLLER" },
        { "de_DE", "ǆemal", "ǄEMAL" },
        { "tr_TR", "iptal", "\xC4\xB0PTAL" },
        { "en_US", "", "" },
        { "en_US", "ok\xFF", "OK\xEF\xBF\xBD" },
    };
    // The locale and text are added to the message because the loop sets no trace, and without
    // them a failure would not tell which row it was.
    for (const auto& c : cases)
        EXPECT_EQ(Locale(c.locale).uppercaseString(c.text), c.expected) << c.locale << " " << c.text;
}

TEST_F(LocaleTest, LowercasesByTheLanguagesRules)
{
    struct Case {
        const char* locale;
        const char* text;
        const char* expected;
    } cases[] = {
        { "en_US", "JOSÉ MÜLLER", "josé müller" },
        { "en_US", "ÅNGSTRÖM Ⅻ", "ångström ⅻ" },
        { "tr_TR", "IĞDIR İZMİR", "ığdır izmir" },
        { "en_US", "IĞDIR", "iğdir" },
        { "el_GR", "ΟΔΟΣ", "οδος" },
        { "en_US", "", "" },
        { "en_US", "OK\xFF", "ok\xEF\xBF\xBD" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Locale(c.locale).lowercaseString(c.text), c.expected) << c.locale << " " << c.text;
}

TEST_F(LocaleTest, PreferredLanguagesComeFromTheEnvironment)
{
    struct Case {
        Environment env;
        std::vector<std::string> languages;
    };
    // LANGUAGE may hold several entries split by colons and wins over the rest, followed by
    // LC_ALL, LC_MESSAGES and LANG. Entries come out with hyphens and without encoding, and a C
    // entry is dropped: "C:pt_BR" gives only "pt-BR". With nothing left the answer is "en",
    // without a country, unlike the current locale's default.
    const Case cases[] = {
        { { { "LANGUAGE", "fr_CA:fr:en" }, { "LANG", "de_DE.UTF-8" } }, { "fr-CA", "fr", "en" } },
        { { { "LANGUAGE", "C:pt_BR" } }, { "pt-BR" } },
        { { { "LANG", "pt_BR.UTF-8" } }, { "pt-BR" } },
        { { { "LC_ALL", "cs_CZ.UTF-8" }, { "LANG", "pt_BR.UTF-8" } }, { "cs-CZ" } },
        { { { "LC_MESSAGES", "vi_VN" }, { "LANG", "pt_BR.UTF-8" } }, { "vi-VN" } },
        { { { "LANG", "C.UTF-8" } }, { "en" } },
        { {}, { "en" } },
    };
    for (const auto& c : cases) {
        // Every row expects at least one language, so front() is valid here.
        SCOPED_TRACE(c.languages.front());
        ScopedEnvironment env(c.env);
        EXPECT_EQ(Locale::preferredLanguages(), c.languages);
    }
}

TEST_F(LocaleTest, ProviderComesBeforeTheEnvironment)
{
    ScopedEnvironment env(Environment { { "LANG", "de_DE.UTF-8" } });
    std::optional<std::vector<std::string>> stored = std::vector<std::string> { "zh-Hans", "en" };
    // The provider reads `stored` by reference, so the assignments below change its answer. That
    // works only if the provider is asked again at each call and its result is not kept.
    Locale::setPreferredLanguagesProvider([&] { return stored; });
    EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string> { "zh-Hans", "en" }));

    // No stored choice, or an empty one, leaves the environment's.
    stored = std::nullopt;
    EXPECT_EQ(Locale::preferredLanguages(), std::vector<std::string> { "de-DE" });
    stored = std::vector<std::string> {};
    EXPECT_EQ(Locale::preferredLanguages(), std::vector<std::string> { "de-DE" });
}

TEST_F(LocaleTest, TestOverridesWinAndEndWithTheReset)
{
    ScopedEnvironment env(Environment { { "LANG", "de_DE.UTF-8" } });
    // Provider and environment are both set on purpose, so the overrides have something to win
    // against.
    Locale::setPreferredLanguagesProvider([] { return std::vector<std::string> { "fr" }; });
    Locale::setPreferredLanguagesForTesting(std::vector<std::string> { "vi" });
    Locale::setCurrentForTesting("vi_VN");
    EXPECT_EQ(Locale::preferredLanguages(), std::vector<std::string> { "vi" });
    EXPECT_EQ(Locale::current().identifier(), "vi_VN");
    EXPECT_EQ(Locale::current().currencyCode(), "VND");

    // The reset drops the provider along with both overrides: the answer is the environment's
    // "de-DE", not the provider's "fr".
    platform::SharedInstances::resetAll();
    EXPECT_EQ(Locale::preferredLanguages(), std::vector<std::string> { "de-DE" });
    EXPECT_EQ(Locale::current().identifier(), "de_DE");
}

TEST_F(LocaleTest, ChosenLanguagesInTheUserDefaultsComeBeforeTheEnvironmentAndSurviveARestart)
{
    ScopedEnvironment env(Environment { { "LANG", "de_DE.UTF-8" } });
    // The number and the empty text are skipped on reading, and the usable entries keep their
    // order.
    platform::UserDefaults::standard().setObject(platform::Json { "cs", 7, "", "en" }, platform::kPreferredLanguagesDefaultsKey);
    ASSERT_TRUE(platform::UserDefaults::standard().synchronize());
    // Destroying the instance stands for a restart: the next use has to read the list back from
    // storage, so it must have been synchronized first.
    platform::SharedInstances::destroy<platform::UserDefaults>();
    EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string> { "cs", "en" }));

    // A provider still comes first; a list with no usable text counts as no choice.
    Locale::setPreferredLanguagesProvider([] { return std::vector<std::string> { "fr" }; });
    EXPECT_EQ(Locale::preferredLanguages(), std::vector<std::string> { "fr" });
    // A null provider removes the one set above, so the user defaults are consulted again.
    Locale::setPreferredLanguagesProvider(nullptr);
    platform::UserDefaults::standard().setObject(platform::Json { 1, "" }, platform::kPreferredLanguagesDefaultsKey);
    EXPECT_EQ(Locale::preferredLanguages(), std::vector<std::string> { "de-DE" });
}

