#pragma once

// A locale by its identifier ("en_US", "fr_CA", "de"), with the facts the application reads from
// it: language, country, currency and display names. A plain value; any thread.
//
//   auto locale = platform::Locale::current();      // from LC_ALL / LANG, "en_US" for C or POSIX
//   locale.countryCode();                            // "US", or nullopt for a locale without one
//   platform::Locale::preferredLanguages();          // {"fr-CA", "en"}: the user's language order
//
// Tests pin the current locale and the preferred languages with the ...ForTesting setters; the
// shared-instance reset clears them (and the preferred-languages provider).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The user defaults key of the languages the user chose, most preferred first.
inline constexpr const char* kPreferredLanguagesDefaultsKey = "AppleLanguages";

class Locale {
public:
    // `identifier` in ICU form, "language[_Script][_COUNTRY]"; BCP-47 tags ("pt-BR") are taken too.
    explicit Locale(std::string identifier);

    // The user's locale: the test override, else LC_ALL, else LANG ("en_US.UTF-8" gives "en_US");
    // "C", "POSIX" or nothing gives "en_US".
    static Locale current();

    const std::string& identifier() const { return m_identifier; }
    // Lower-case ISO 639 code ("en"); empty for an empty identifier.
    std::string languageCode() const;
    // Upper-case ISO 3166 code ("US"), or nullopt when the identifier names no country.
    std::optional<std::string> countryCode() const;
    // ISO 4217 code of the country's currency ("USD"), or nullopt when there is no country.
    std::optional<std::string> currencyCode() const;

    // The name of a language ("fr", "pt-BR", "zh_TW") or of a country ("FR") in this locale's
    // language ("French", "Portuguese (Brazil)", "France"); nullopt for a code that is not known.
    std::optional<std::string> localizedStringForLanguageCode(std::string_view code) const;
    std::optional<std::string> localizedStringForCountryCode(std::string_view code) const;
    // UTF-8 text in capitals, or in small letters, by this locale's rules ("josé müller" gives
    // "JOSÉ MÜLLER", "straße" gives "STRASSE"; in Turkish "i" gives "İ" and "I" gives "ı"). Every
    // upper- or lower-casing of text that a rider reads goes through these; the machine's own
    // words (tokens, codes, digests) use the ASCII helpers of AsciiCase.h. Invalid bytes become
    // U+FFFD.
    std::string uppercaseString(std::string_view text) const;
    std::string lowercaseString(std::string_view text) const;

    bool operator==(const Locale&) const = default;

    // The user's languages, most preferred first, as BCP-47 tags ("en-US", "fr", "zh-Hans"):
    // the test override, else the provider's list when it gives a non-empty one, else the
    // environment (LANGUAGE's list, else the language of LC_ALL, LC_MESSAGES or LANG), else {"en"}.
    // The test override, else the provider's list, else the user defaults' "AppleLanguages"
    // list of texts, else the environment's, else {"en"}.
    static std::vector<std::string> preferredLanguages();

    // Where the application keeps the user's own language choice (the "AppleLanguages" user
    // default); nullopt when there is none. Called on the thread that asks for the languages.
    using PreferredLanguagesProvider = std::function<std::optional<std::vector<std::string>>()>;
    static void setPreferredLanguagesProvider(PreferredLanguagesProvider);

    // Overrides for tests; nullopt removes the override.
    static void setCurrentForTesting(std::optional<std::string> identifier);
    static void setPreferredLanguagesForTesting(std::optional<std::vector<std::string>> languages);

    // The ICU identifier of a POSIX locale name: "pt_BR.UTF-8" and "de_DE@euro" give "pt_BR" and
    // "de_DE"; "C", "POSIX" and "" give nullopt.
    static std::optional<std::string> identifierFromPosixName(std::string_view);

private:
    std::string m_identifier;
};

} // namespace platform
