#pragma once

// The rider application's string table (RQLocalization.h) with what the rider adds: the employee
// switch that doubles every text (to find labels too small for long translations), the employee
// URL of a fake downloaded table, and a built-in English table for the card-rewards screens.
//
//   auto localization = RQSharedLocalizationRider();
//   localization->localizationForStringKey("ok");                       // "OK"
//   localization->amex_localizationForStringKey("amex_enroll_success", { "1234" });
//
// The employee settings apply only while an admin rider is signed in (RQDeveloper.h). Main thread
// only.

#include "rider/Models/RQLocalization.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rider {

class RQLocalizationRider final : public platform::ModelBase<RQLocalizationRider, RQLocalization> {
public:
    ~RQLocalizationRider() override;

    static const platform::ModelClass& staticModelClass();

    // The one table, made and assembled on first use; the same object as
    // RQLocalization::sharedInstance().
    static std::shared_ptr<RQLocalizationRider> sharedInstance();
    static void destroySharedInstance();

    using RQLocalization::localizationForStringKey;
    // The base's text, doubled ("<text> <text>") while the employee setting extraLongUIStrings is
    // on; with arguments, the doubled text is filled.
    std::string localizationForStringKey(const std::string& key) const override;
    // The base's download; then, while nothing at all has been downloaded and the employee
    // setting fakeCachedLocalizedStrings names a URL, the download of that URL as the table of
    // the application's language.
    void updateWithPingResponse(const platform::Json* localization) override;

    // The key's text in the built-in English table of the card-rewards screens, or
    // "{LOC MISSING FOR '<key>'}"; doubled as above.
    std::string amex_localizationForStringKey(const std::string& key) const;
    std::string amex_localizationForStringKey(
        const std::string& key, const std::vector<std::string>& args) const;

private:
    RQLocalizationRider();

    std::string extraLong(std::string text) const;
};

// The application's table, RQLocalizationRider::sharedInstance(): where every screen gets its texts.
std::shared_ptr<RQLocalizationRider> RQSharedLocalizationRider();

// What the screens write: the key's text in the application's table, filled with `arguments`.
std::string localized(const std::string& key);
std::string localized(const std::string& key, const std::vector<std::string>& arguments);
// `text` in the current locale's capitals, as buttons and headings write their texts.
std::string capitals(std::string_view text);
// The key's text in capitals.
std::string localizedCapitals(const std::string& key);

} // namespace rider
