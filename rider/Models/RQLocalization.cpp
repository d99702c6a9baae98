#include "rider/Models/RQLocalization.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/net/HttpRequestOperation.h"
#include "rider/Models/JSONSerializationAdditions.h"
#include "rider/Models/RQAppVersionRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/Scrambling.h"
#include "rider/Models/RQLogSink.h"

#include <algorithm>
#include <array>
#include <map>
#include <sstream>
#include <utility>

namespace rider {

namespace {

constexpr const char* kPlaceholder = "{string}";
constexpr const char* kEnglish = "en";

// Languages whose texts ship only under one region's code.
constexpr std::array<std::pair<const char*, const char*>, 11> kRegionFallbacks { {
    { "ar", "ar_SA" },
    { "cs", "cs_CZ" },
    { "he", "he_IL" },
    { "id", "id_ID" },
    { "ms", "ms_MY" },
    { "pl", "pl_PL" },
    { "ru", "ru_RU" },
    { "tl", "tl_PH" },
    { "th", "th_TH" },
    { "tr", "tr_TR" },
    { "vi", "vi_VN" },
} };

// The language code of this process, worked out once; a shared instance, so each test starts over.
struct PreferredLanguage {
    std::string code;
};

std::string languageCodeFromPreferredLanguage(const std::string& language)
{
    if (language == "zh-Hans")
        return "zh_CN";
    if (language == "zh-Hant")
        return "zh_TW";
    std::string code = language;
    std::replace(code.begin(), code.end(), '-', '_');
    return code;
}

std::string runningBundleVersion()
{
    return RQSharedAppVersionRider()->appVersion();
}

// The shipped tables one assembly looks at, each file read and parsed at most once: one file can
// be the full code's, the language's and English, and it gives the MD5 of the table in use. The
// assembly takes the texts out of the tables it merges.
class ShippedTables {
public:
    // The resource "<code>.json" when it holds a JSON object.
    std::optional<platform::Json>& table(const std::optional<std::string>& code)
    {
        static std::optional<platform::Json> none;
        if (!code || code->empty())
            return none;
        File& shipped = file(*code);
        if (!shipped.parsed) {
            shipped.parsed = true;
            if (shipped.text) {
                auto value = platform::parseJson(*shipped.text);
                if (value && value->is_object())
                    shipped.table = std::move(*value);
            }
        }
        return shipped.table;
    }

    // The resource's bytes, as shipped.
    const std::optional<std::string>& text(const std::string& code) { return file(code).text; }

private:
    struct File {
        std::optional<std::string> text;
        std::optional<platform::Json> table;
        bool parsed { false };
    };

    File& file(const std::string& code)
    {
        auto [it, added] = m_files.try_emplace(code);
        if (added)
            it->second.text = platform::Bundle::main().readResource(code, "json");
        return it->second;
    }

    std::map<std::string, File> m_files;
};

bool hasEntries(const std::optional<platform::Json>& table)
{
    return table && !table->empty();
}

// The cached entry of `code` when it was stored by this version of the application. An entry of
// another version means the application was updated: every downloaded table is dropped, since
// its texts may name keys or placeholders that this version no longer has.
std::optional<platform::Json> cachedEntry(const std::string& code)
{
    auto& defaults = platform::UserDefaults::standard();
    auto cache = defaults.dictionaryForKey(kLocalizedStringsFromServerKey);
    if (!cache)
        return std::nullopt;
    const platform::Json* entry = platform::jsonFind(*cache, code);
    if (!entry)
        return std::nullopt;
    const platform::Json* version = platform::jsonFind(*entry, kLanguageCodeVersionNumberKey);
    if (!version || !version->is_string() || version->get<std::string>() != runningBundleVersion()) {
        defaults.removeObjectForKey(kLocalizedStringsFromServerKey);
        defaults.synchronize();
        return std::nullopt;
    }
    return *entry;
}

std::optional<platform::Json> cachedTable(const std::optional<platform::Json>& entry)
{
    if (!entry)
        return std::nullopt;
    const platform::Json* text = platform::jsonFind(*entry, kLanguageCodeStringKey);
    if (!text || !text->is_string())
        return std::nullopt;
    auto table = JSONObjectWithString(text->get_ref<const std::string&>());
    if (!table || !table->is_object())
        return std::nullopt;
    return table;
}

// The downloaded tables one assembly looks at, each entry read and its table parsed at most once.
class CachedTables {
public:
    struct Cached {
        std::optional<platform::Json> entry;
        std::optional<platform::Json> table; // None when the entry holds no table that parses.
    };

    Cached& forCode(const std::string& code)
    {
        auto [it, added] = m_cached.try_emplace(code);
        if (added) {
            it->second.entry = cachedEntry(code);
            it->second.table = cachedTable(it->second.entry);
        }
        return it->second;
    }

    std::optional<platform::Json>& table(const std::optional<std::string>& code)
    {
        static std::optional<platform::Json> none;
        return code ? forCode(*code).table : none;
    }

private:
    std::map<std::string, Cached> m_cached;
};

// Moves the source's texts for the keys the table lacks into it: the first source that has a key
// wins. A text whose key is already there stays where it is: most keys of a downloaded table are
// in the shipped one too, and a source merged twice adds nothing the second time.
void addValues(std::unordered_map<std::string, std::string>& table, std::optional<platform::Json>& source)
{
    if (!source)
        return;
    for (auto it = source->begin(); it != source->end(); ++it) {
        if (it.value().is_string())
            table.try_emplace(it.key(), std::move(it.value().get_ref<std::string&>()));
    }
}

std::optional<std::string> textValue(const platform::Json& object, const char* key)
{
    const platform::Json* value = platform::jsonFind(object, key);
    if (!value || !value->is_string() || value->get_ref<const std::string&>().empty())
        return std::nullopt;
    return value->get<std::string>();
}

bool isDownloadableURL(const std::string& text)
{
    auto url = platform::Url::parse(text);
    if (!url)
        return false;
    const std::string scheme = url->scheme();
    return scheme == "https" || scheme == "http";
}

std::string describe(const platform::Error& error)
{
    std::ostringstream text;
    text << error;
    return text.str();
}

// Worker thread: stores a downloaded table under `code`, unless it does not parse as a JSON
// object.
platform::Result<void> storeDownloadedTable(
    const std::string& code, const std::string& text, const std::string& md5, const std::string& version)
{
    auto table = platform::parseJson(text);
    if (!table || !table->is_object())
        return platform::platformError(platform::kPlatformErrorMalformed, "the answer is not a string table");
    // Held, not borrowed: this runs on a worker, and the settings it started with stay whole even
    // if the shared instance is replaced meanwhile (as each test of the application does).
    platform::UserDefaults::standard();
    const auto held = platform::SharedInstances::existing<platform::UserDefaults>();
    if (!held)
        return platform::platformError(platform::kPlatformErrorMalformed, "no settings to keep the string table in");
    auto& defaults = *held;
    platform::Json cache
        = defaults.dictionaryForKey(kLocalizedStringsFromServerKey).value_or(platform::Json::object());
    cache[code] = platform::Json {
        { kLanguageCodeMD5Key, md5 },
        { kLanguageCodeStringKey, text },
        { kLanguageCodeVersionNumberKey, version },
    };
    defaults.setObject(cache, kLocalizedStringsFromServerKey);
    defaults.synchronize();
    return {};
}

} // namespace

std::string RQPreferredLanguageCode()
{
    return platform::SharedInstances::get<PreferredLanguage>([] {
        auto languages = platform::Locale::preferredLanguages();
        auto language = std::make_shared<PreferredLanguage>();
        language->code = languages.empty() || languages.front().empty()
            ? kEnglish
            : languageCodeFromPreferredLanguage(languages.front());
        return language;
    })->code;
}

std::optional<std::string> RQCurrentCountryCode()
{
    return platform::Locale::current().countryCode();
}

std::string RQLocalizationMissingText(const std::string& key)
{
    return "{LOC MISSING FOR '" + key + "'}";
}

RQLocalization::Hooks& RQLocalization::hooks()
{
    return Hooks::shared();
}

RQLocalization::RQLocalization()
{
    reloadLocalizationDictionary(false);
}

RQLocalization::~RQLocalization() = default;

const platform::ModelClass& RQLocalization::staticModelClass()
{
    static const auto cls = classBuilder("RQLocalization").build();
    return *cls;
}

std::shared_ptr<RQLocalization> RQLocalization::sharedInstance()
{
    // The base and the application's class share one table, and it is always the application's:
    // a table of the base class would lack the rider's texts and switches for the rest of the run.
    return RQLocalizationRider::sharedInstance();
}

void RQLocalization::destroySharedInstance()
{
    RQLocalizationRider::destroySharedInstance();
}

std::optional<std::string> RQLocalization::localizationForFormatString(
    const std::optional<std::string>& format, const std::vector<std::string>& args)
{
    if (!format)
        return std::nullopt;
    std::string text = *format;
    const std::string placeholder = kPlaceholder;
    for (const auto& arg : args) {
        // Searched from the start each time: an argument holding "{string}" is filled by the next.
        const auto position = text.find(placeholder);
        if (position == std::string::npos)
            break;
        text.replace(position, placeholder.size(), arg);
    }
    return text;
}

std::optional<std::string> RQLocalization::locForKey(const std::string& key) const
{
    platform::assertMainThread();
    auto it = m_localizationDictionary.find(key);
    if (it == m_localizationDictionary.end())
        return std::nullopt;
    return it->second;
}

std::string RQLocalization::localizationForStringKey(const std::string& key) const
{
    return locForKey(key).value_or(RQLocalizationMissingText(key));
}

std::string RQLocalization::localizationForStringKey(
    const std::string& key, const std::vector<std::string>& args) const
{
    return *localizationForFormatString(localizationForStringKey(key), args);
}

std::string RQLocalization::currentLocale() const
{
    std::lock_guard lock(m_currentLocaleMutex);
    return m_currentLocale;
}

void RQLocalization::clearAllDownloadedLocalizedStrings()
{
    platform::assertMainThread();
    auto& defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(kLocalizedStringsFromServerKey);
    defaults.synchronize();
    reloadLocalizationDictionary(true);
}

void RQLocalization::updateWithPingResponse(const platform::Json* localization)
{
    platform::assertMainThread();
    RQModel::updateWithPingResponse(localization);
    if (!localization || !localization->is_object() || localization->empty())
        return;
    auto code = textValue(*localization, "locale");
    auto url = textValue(*localization, "localeFileURL");
    auto md5 = textValue(*localization, "localeFileMD5");
    // Without a code the table could not be stored under its language, and without an MD5 the
    // service would name it again at every ping.
    if (!code || !url || !md5 || !isDownloadableURL(*url)) {
        RQLogLine("ignoring remote localized strings without a language code, a URL or an MD5: "
            + platform::jsonCompact(*localization));
        return;
    }
    downloadLocalizedStrings(*code, *url, *md5);
}

void RQLocalization::downloadLocalizedStrings(
    const std::string& languageCode, const std::string& url, const std::string& md5)
{
    platform::assertMainThread();
    if (m_isDownloadingLocalizationDictionary)
        return;
    m_isDownloadingLocalizationDictionary = true;
    RQLogLine(
        "downloading remote localized strings for language code '" + languageCode + "', url '" + url + "'");

    platform::HttpRequest request;
    request.url = url;
    auto operation = platform::HttpRequestOperation::create(std::move(request));
    // Main thread only; does nothing once the localization is gone.
    auto finish = platform::weakBlock(sharedAs<RQLocalization>(),
        [languageCode](RQLocalization& self, bool stored) { self.finishDownload(languageCode, stored); });
    operation->setCompletion([finish, languageCode, md5, version = runningBundleVersion()](
                                 const platform::HttpResponse& response) {
        std::optional<std::string> failure;
        if (response.error)
            failure = describe(*response.error);
        else if (response.statusCode < 200 || response.statusCode > 299)
            failure = "HTTP status " + std::to_string(response.statusCode);
        if (failure) {
            RQLogLine("unable to download remote localized strings for language code '" + languageCode
                + "': " + *failure);
            finish(false);
            return;
        }
        // Parsing and writing the user defaults to disk stay off the main thread.
        platform::OperationQueue::global(platform::OperationQueue::Priority::Default)
            ->addOperation([finish, languageCode, md5, version, text = response.body] {
                auto stored = storeDownloadedTable(languageCode, text, md5, version);
                if (!stored)
                    RQLogLine("unable to download remote localized strings for language code '"
                        + languageCode + "': " + stored.error().localizedDescription);
                platform::dispatchAsyncMain([finish, stored = stored.hasValue()] { finish(stored); });
            });
    });
    platform::OperationQueue::global(platform::OperationQueue::Priority::Default)->addOperation(operation);
}

void RQLocalization::finishDownload(const std::string& languageCode, bool stored)
{
    if (stored) {
        RQLogLine("finished downloading and saving remote localized strings for language code '"
            + languageCode + "'");
        reloadLocalizationDictionary(true);
    }
    // Cleared on failure too, so that the next ping that names a table can try again.
    m_isDownloadingLocalizationDictionary = false;
}

void RQLocalization::reloadLocalizationDictionary(bool postNotification)
{
    platform::assertMainThread();
    const std::string preferred = RQPreferredLanguageCode();

    // F is the full code, L the language's code; L is none when F is only a language.
    std::string full;
    std::optional<std::string> language;
    if (preferred.size() == 2) {
        const std::string locale = platform::Locale::current().identifier();
        full = preferred + (locale.size() > 2 ? locale.substr(2) : std::string());
        if (full != preferred)
            language = preferred;
    } else {
        full = preferred;
        language = preferred.substr(0, 2);
    }

    ShippedTables shipped;
    CachedTables cached;
    auto& fullTable = shipped.table(full);
    auto* languageTable = &shipped.table(language);
    if (!*languageTable && language) {
        for (const auto& [code, region] : kRegionFallbacks) {
            if (*language == code) {
                languageTable = &shipped.table(std::string(region));
                break;
            }
        }
    }

    std::unordered_map<std::string, std::string> table;
    if (hasEntries(fullTable)) {
        addValues(table, cached.table(full));
        addValues(table, fullTable);
    }
    if (hasEntries(*languageTable)) {
        // The downloaded table is kept under the language's own code, also when the shipped texts
        // came from a region's file.
        addValues(table, cached.table(language));
        addValues(table, *languageTable);
    }
    if (language != kEnglish) {
        addValues(table, cached.table(std::string(kEnglish)));
        addValues(table, shipped.table(std::string(kEnglish)));
    }
    m_localizationDictionary = std::move(table);

    std::string current = hasEntries(fullTable) ? full
        : hasEntries(*languageTable)            ? *language
                                                : std::string(kEnglish);
    {
        std::lock_guard lock(m_currentLocaleMutex);
        m_currentLocale = current;
    }

    if (postNotification)
        platform::NotificationCenter::defaultCenter().post(kLocalizationChangedNotification);

    // The MD5 the service gave for a downloaded table that parsed; else the shipped file's own.
    std::string md5;
    const auto& inUse = cached.forCode(current);
    const platform::Json* cachedMD5 = inUse.entry ? platform::jsonFind(*inUse.entry, kLanguageCodeMD5Key) : nullptr;
    if (cachedMD5 && cachedMD5->is_string() && inUse.table)
        md5 = cachedMD5->get<std::string>();
    else if (const auto& file = shipped.text(current))
        md5 = RQMD5HexString(*file);
    m_localeFileMD5 = md5;
    if (const auto& setLocaleFileMD5 = hooks().setLocaleFileMD5)
        setLocaleFileMD5(m_localeFileMD5);
}

} // namespace rider
