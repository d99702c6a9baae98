#include "platform/foundation/Locale.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/SharedInstances.h"

#include <unicode/locid.h>
#include <unicode/ucurr.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

struct LocaleState {
    std::mutex mutex; // Guards everything below; readers may be worker threads.
    std::optional<std::string> currentOverride;
    std::optional<std::vector<std::string>> preferredOverride;
    Locale::PreferredLanguagesProvider provider;
};

LocaleState& state()
{
    static LocaleState* s = new LocaleState; // Never destroyed: may be read during exit.
    return *s;
}

// Registered on first use of a setter, so that whatever a test injects ends with the test.
void ensureResetHook()
{
    static std::once_flag once;
    std::call_once(once, [] {
        SharedInstances::addResetHook([] {
            auto& s = state();
            std::lock_guard lock(s.mutex);
            s.currentOverride.reset();
            s.preferredOverride.reset();
            s.provider = nullptr;
        });
    });
}

std::optional<std::string> environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

icu::Locale icuLocale(std::string_view identifier)
{
    std::string id(identifier);
    // A BCP-47 tag ("pt-BR", "zh-Hans") goes through the tag parser, which knows scripts and
    // variants; ICU identifiers are taken as they are.
    if (id.find('-') != std::string::npos) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale tagged = icu::Locale::forLanguageTag(id, status);
        if (U_SUCCESS(status) && !tagged.isBogus())
            return tagged;
    }
    return icu::Locale(id.c_str());
}

icu::UnicodeString fromUtf8(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// A BCP-47 tag from a POSIX locale name: "pt_BR.UTF-8" gives "pt-BR".
std::optional<std::string> languageTagFromPosixName(std::string_view name)
{
    auto identifier = Locale::identifierFromPosixName(name);
    if (!identifier)
        return std::nullopt;
    std::string tag = *identifier;
    for (char& c : tag) {
        if (c == '_')
            c = '-';
    }
    return tag;
}

std::vector<std::string> preferredLanguagesFromEnvironment()
{
    std::vector<std::string> languages;
    // GNU's LANGUAGE is the user's ordered list ("fr_CA:fr:en"); its entries are kept in order.
    if (auto list = environmentValue("LANGUAGE")) {
        std::string_view rest = *list;
        while (!rest.empty()) {
            auto colon = rest.find(':');
            if (auto tag = languageTagFromPosixName(rest.substr(0, colon)))
                languages.push_back(*tag);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
        if (!languages.empty())
            return languages;
    }
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        if (auto value = environmentValue(name)) {
            // The first one set decides, as it does for the C library; "C" there means English.
            if (auto tag = languageTagFromPosixName(*value))
                languages.push_back(*tag);
            break;
        }
    }
    return languages;
}

} // namespace

Locale::Locale(std::string identifier)
    : m_identifier(std::move(identifier))
{
}

Locale Locale::current()
{
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (s.currentOverride)
            return Locale(*s.currentOverride);
    }
    for (const char* name : { "LC_ALL", "LANG" }) {
        if (auto value = environmentValue(name))
            return Locale(identifierFromPosixName(*value).value_or("en_US"));
    }
    return Locale("en_US");
}

std::string Locale::languageCode() const
{
    return icuLocale(m_identifier).getLanguage();
}

std::optional<std::string> Locale::countryCode() const
{
    std::string country = icuLocale(m_identifier).getCountry();
    if (country.empty())
        return std::nullopt;
    return country;
}

std::optional<std::string> Locale::currencyCode() const
{
    if (!countryCode())
        return std::nullopt;
    UChar buffer[4] = {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucurr_forLocale(icuLocale(m_identifier).getName(), buffer, 4, &status);
    if (U_FAILURE(status) || length <= 0)
        return std::nullopt;
    return toUtf8(icu::UnicodeString(buffer, length));
}

std::optional<std::string> Locale::localizedStringForLanguageCode(std::string_view code) const
{
    icu::Locale subject = icuLocale(code);
    if (subject.isBogus() || *subject.getLanguage() == '\0')
        return std::nullopt;
    icu::UnicodeString language;
    subject.getDisplayLanguage(icuLocale(m_identifier), language);
    // ICU falls back to the code itself when it has no name for it.
    if (toUtf8(language) == subject.getLanguage())
        return std::nullopt;
    icu::UnicodeString name;
    subject.getDisplayName(icuLocale(m_identifier), name);
    return toUtf8(name);
}

std::optional<std::string> Locale::localizedStringForCountryCode(std::string_view code) const
{
    std::string id = "und_" + std::string(code);
    icu::Locale subject(id.c_str());
    if (subject.isBogus() || *subject.getCountry() == '\0')
        return std::nullopt;
    icu::UnicodeString name;
    subject.getDisplayCountry(icuLocale(m_identifier), name);
    std::string text = toUtf8(name);
    if (text == subject.getCountry())
        return std::nullopt;
    return text;
}

std::string Locale::uppercaseString(std::string_view text) const
{
    return toUtf8(fromUtf8(text).toUpper(icuLocale(m_identifier)));
}

std::string Locale::lowercaseString(std::string_view text) const
{
    return toUtf8(fromUtf8(text).toLower(icuLocale(m_identifier)));
}

std::vector<std::string> Locale::preferredLanguages()
{
    PreferredLanguagesProvider provider;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (s.preferredOverride)
            return *s.preferredOverride;
        provider = s.provider;
    }
    // Called outside our lock: the provider takes the user defaults' own lock.
    if (provider) {
        // An empty list names no language to use, so it counts as no choice.
        if (auto list = provider(); list && !list->empty())
            return *list;
    }
    // The list the user chose in the application (the language setting writes it) comes before
    // the system's.
    if (auto stored = UserDefaults::standard().arrayForKey(kPreferredLanguagesDefaultsKey)) {
        std::vector<std::string> chosen;
        for (const auto& entry : *stored) {
            if (entry.is_string() && !entry.get<std::string>().empty())
                chosen.push_back(entry.get<std::string>());
        }
        if (!chosen.empty())
            return chosen;
    }
    auto languages = preferredLanguagesFromEnvironment();
    if (languages.empty())
        languages.push_back("en");
    return languages;
}

void Locale::setPreferredLanguagesProvider(PreferredLanguagesProvider provider)
{
    ensureResetHook();
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.provider = std::move(provider);
}

void Locale::setCurrentForTesting(std::optional<std::string> identifier)
{
    ensureResetHook();
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.currentOverride = std::move(identifier);
}

void Locale::setPreferredLanguagesForTesting(std::optional<std::vector<std::string>> languages)
{
    ensureResetHook();
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.preferredOverride = std::move(languages);
}

std::optional<std::string> Locale::identifierFromPosixName(std::string_view name)
{
    // language[_territory][.codeset][@modifier]: the codeset and modifier do not name a locale.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return std::nullopt;
    return std::string(name);
}

} // namespace platform
