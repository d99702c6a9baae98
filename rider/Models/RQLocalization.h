#pragma once

// The string table: every text the rider sees, looked up by key. The table of the application's
// language is assembled from the tables the application ships ("<code>.json" resources, a JSON
// object of key -> text) and the tables the service delivers: a ping answer may name a table
// (language code, URL and MD5), which is downloaded in the background, kept in the user defaults
// under "tavo-localized-strings-from-server" and put in front of the shipped texts. The MD5 of the
// table in use goes to the service with every dispatch message, so the service names a table only
// when the client lacks it.
//
//   auto text = RQSharedLocalizationRider()->localizationForStringKey("page_n_of_n", { "1", "3" });
//
// Texts hold "{string}" placeholders, filled in order by the arguments. A key without a text gives
// the visible marker "{LOC MISSING FOR '<key>'}", never nothing.
//
// A downloaded table is stored only once it has parsed as a JSON object, so a cut-off download or
// a portal's login page never becomes the table, and a failed download leaves the next ping free
// to try again. After an application update every downloaded table is dropped (at the first
// lookup of one) until the service names its tables again.
//
// The table, the download flag, the notification and the MD5 hand-over belong to the main thread;
// only the fetch and the storing of a downloaded table run on a background queue.

#include "platform/foundation/Forward.h"
#include "platform/foundation/Seam.h"
#include "rider/Models/RQModel.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace rider {

// Posted (no sender, no user information) when the table was assembled anew after a download or
// after the downloaded tables were cleared.
inline constexpr const char* kLocalizationChangedNotification = "tavo-loc-changed";
// The user default holding the downloaded tables: language code -> entry.
inline constexpr const char* kLocalizedStringsFromServerKey = "tavo-localized-strings-from-server";
// The entry of one downloaded table: the MD5 the service gave, the table's JSON text, and the
// application version that stored it.
inline constexpr const char* kLanguageCodeMD5Key = "tavo-language-code-md5";
inline constexpr const char* kLanguageCodeStringKey = "tavo-language-code-string";
inline constexpr const char* kLanguageCodeVersionNumberKey = "tavo-language-code-version-number";

// The application's language code ("fr", "en_GB", "zh_TW"), from the first of the system's
// preferred languages: "zh-Hans" gives "zh_CN", "zh-Hant" gives "zh_TW", any other has its "-"
// replaced by "_"; "en" without any. Worked out on the first call and kept for the process, so a
// change of language applies at the next start. First call on the main thread; any thread after.
std::string RQPreferredLanguageCode();
// The country code of the current system locale ("US"), or none.
std::optional<std::string> RQCurrentCountryCode();

class RQLocalization : public platform::ModelBase<RQLocalization, RQModel> {
public:
    // What the table needs from the rest of the application; kept across destroySharedInstance.
    struct Hooks : platform::SeamHolder<Hooks> {
        // Tells the service the MD5 of the table in use, after every assembly. Without it the
        // value is only kept (localeFileMD5()) for the service to read when it starts.
        platform::Seam<void(const std::string& md5)> setLocaleFileMD5 { "RQLocalization.setLocaleFileMD5" };
    };
    static Hooks& hooks();

    ~RQLocalization() override;

    static const platform::ModelClass& staticModelClass();

    // The application's table: an RQLocalizationRider, made (and assembled) on first use. Main
    // thread only.
    static std::shared_ptr<RQLocalization> sharedInstance();
    static void destroySharedInstance();

    // `format` with its "{string}" placeholders replaced, first to last, by the arguments in
    // order; placeholders without an argument stay, arguments without a placeholder are ignored.
    // None gives none.
    static std::optional<std::string> localizationForFormatString(
        const std::optional<std::string>& format, const std::vector<std::string>& args);

    // The key's text in the assembled table, or "{LOC MISSING FOR '<key>'}".
    virtual std::string localizationForStringKey(const std::string& key) const;
    // The same, with its placeholders filled by `args`.
    std::string localizationForStringKey(const std::string& key, const std::vector<std::string>& args) const;

    // Drops every downloaded table, writes the user defaults to disk, assembles the table anew and
    // posts "tavo-loc-changed".
    void clearAllDownloadedLocalizedStrings();
    // Takes the ping answer's "localization" ({"locale", "localeFileURL", "localeFileMD5"}) and,
    // when it names a table, starts its download unless one is under way. An answer without a
    // language code, an absolute http(s) URL or an MD5 text is ignored. Records and posts nothing.
    void updateWithPingResponse(const platform::Json* localization) override;

    // The language code whose table is in front. Any thread.
    std::string currentLocale() const;
    // The MD5 of the table in use, as last handed to the service ("" when no table is known).
    const std::string& localeFileMD5() const { return m_localeFileMD5; }
    // Whether a downloaded table is being fetched or stored.
    bool isDownloadingLocalizationDictionary() const { return m_isDownloadingLocalizationDictionary; }

protected:
    // Assembles the table, without posting.
    RQLocalization();

private:
    // Starts the download of a table unless one is under way.
    void downloadLocalizedStrings(
        const std::string& languageCode, const std::string& url, const std::string& md5);
    void reloadLocalizationDictionary(bool postNotification);
    void finishDownload(const std::string& languageCode, bool stored);
    std::optional<std::string> locForKey(const std::string& key) const;

    mutable std::mutex m_currentLocaleMutex; // Guards m_currentLocale, read from any thread.
    std::string m_currentLocale;
    bool m_isDownloadingLocalizationDictionary { false };
    std::unordered_map<std::string, std::string> m_localizationDictionary;
    std::string m_localeFileMD5;
};

// The marker text of a key that no table holds.
std::string RQLocalizationMissingText(const std::string& key);

} // namespace rider
