/*
 * Layers the rider's additions over the base string table. A lookup takes its text from the base,
 * or from the card-rewards table compiled in here, and passes it through one helper that may
 * double it. The free functions that look up a key go through the shared instance, which ties them
 * to the main thread. Ping answers reach the base first, and only afterwards may an employee
 * setting feed a made-up answer through the same base call. The class adds no fields of its own:
 * downloaded tables live in the user defaults and the assembled one in the base.
 */
#include "rider/Models/RQLocalizationRider.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/RQDeveloperOverrides.h"

#include <unordered_map>

namespace rider {

namespace {

// The texts of the card-rewards screens, written by the card issuer's programme in English only.
const std::unordered_map<std::string, std::string>& americanExpressEnglishLocalizedStringsByKey()
{
    // Built on the first call and kept for the process, so references into it stay valid. The
    // order of the placeholders fixes the order of the arguments: "amex_balance_long" filled with
    // { "500", "$5" } reads "Balance 500 ($5 on Tavo)".
    static const std::unordered_map<std::string, std::string> table {
        { "amex_available_burn",
            "Earn 2x Membership Rewards® points or use points when you ride with Tavo with your Amex Card "
            "ending in {string}." },
        { "amex_available_earn",
            "Earn 2x Membership Rewards® points when you ride with Tavo with your Amex Card ending in "
            "{string}." },
        { "amex_available_burn_no_digits",
            "Earn 2x Membership Rewards® points or use points when you ride with Tavo." },
        { "amex_available_earn_no_digits", "Earn 2x Membership Rewards® points when you ride with Tavo." },
        { "amex_balance_long", "Balance {string} ({string} on Tavo)" },
        { "amex_balance_unavailable", "Balance currently unavailable" },
        { "amex_choose_burn", "Use points" },
        { "amex_choose_earn", "Earn 2x points" },
        { "amex_enable_burn_ui", "Show “Use Points” option" },
        { "amex_enroll_loading", "Enrolling…" },
        { "amex_enroll_failure", "Enrollment unsuccessful" },
        { "amex_enroll_promo", "Get 2x Points" },
        { "amex_enroll_success", "Card ending in {string} enrolled!" },
        { "amex_enroll_success_no_digits", "Card enrolled!" },
        { "amex_enrolled_burn",
            "This Card is enrolled to earn 2x points or use points on eligible Tavo rides." },
        { "amex_enrolled_earn", "This Card is enrolled to earn 2x points on eligible Tavo rides." },
        { "amex_enroll", "Enable" },
        { "amex_fare_disclosure",
            "If your fare exceeds the available points balance, you’ll be charged the full fare." },
        { "amex_inform_burn_earn", "Earn 2x points or use points" },
        { "amex_inform_earn", "Earning 2x points" },
        { "amex_learn_more", "Learn more" },
        { "amex_membership_rewards_points", "Membership Rewards® Points" },
        { "amex_membership_rewards_points_estimate_error",
            "Unable to estimate Membership Rewards® Points fare at this time" },
        { "amex_receipt_burn", "Points will be used for this ride" },
        { "amex_receipt_burn_disclosure",
            "Look up the record of this transaction under “Activity Details” on the Membership Rewards® web "
            "site." },
        { "amex_receipt_earn", "Earned 2x Points" },
        { "amex_terms", "Restrictions and program terms apply" },
    };
    return table;
}

// The language of a fake table is the application's; its MD5 only has to be some text.
constexpr const char* kFakeCachedLocalizedStringsMD5 = "12345";

} // namespace

RQLocalizationRider::RQLocalizationRider() = default;
RQLocalizationRider::~RQLocalizationRider() = default;

const platform::ModelClass& RQLocalizationRider::staticModelClass()
{
    static const auto cls = classBuilder("RQLocalizationRider").build();
    return *cls;
}

std::shared_ptr<RQLocalizationRider> RQLocalizationRider::sharedInstance()
{
    platform::assertMainThread();
    // The private constructor rules out std::make_shared; the lambda may call it because it sits
    // inside a member function.
    return platform::SharedInstances::get<RQLocalizationRider>(
        [] { return std::shared_ptr<RQLocalizationRider>(new RQLocalizationRider()); });
}

void RQLocalizationRider::destroySharedInstance()
{
    platform::assertMainThread();
    // Whoever still holds a shared pointer from sharedInstance() keeps the old object, and its
    // texts, alive.
    platform::SharedInstances::destroy<RQLocalizationRider>();
}

std::shared_ptr<RQLocalizationRider> RQSharedLocalizationRider()
{
    return RQLocalizationRider::sharedInstance();
}

std::string localized(const std::string& key)
{
    return RQSharedLocalizationRider()->localizationForStringKey(key);
}

std::string localized(const std::string& key, const std::vector<std::string>& arguments)
{
    return RQSharedLocalizationRider()->localizationForStringKey(key, arguments);
}

std::string capitals(std::string_view text)
{
    // The casing rules come from the current locale, not from the language of the table in use.
    return platform::Locale::current().uppercaseString(text);
}

std::string localizedCapitals(const std::string& key)
{
    // Meant for texts without placeholders: uppercasing would turn "{string}" into "{STRING}",
    // which is no placeholder any more. With arguments, fill first and then call capitals() on the
    // result.
    return capitals(localized(key));
}

std::string RQLocalizationRider::extraLong(std::string text) const
{
    // An unset switch counts as off. Doubling happens before any arguments are filled in, so a
    // text's placeholders are doubled along with its words.
    if (RQDeveloperOverrides()->extraLongUIStrings().value_or(false))
        return text + " " + text;
    return text;
}

std::string RQLocalizationRider::localizationForStringKey(const std::string& key) const
{
    return extraLong(RQLocalization::localizationForStringKey(key));
}

void RQLocalizationRider::updateWithPingResponse(const platform::Json* localization)
{
    // The real answer goes first: if it starts a download, the base ignores the fake one below,
    // since it runs one download at a time.
    RQLocalization::updateWithPingResponse(localization);
    // Any stored table, whatever its language, ends the matter here. A fake table that was stored
    // therefore also stops its own download from being repeated at every ping.
    if (platform::UserDefaults::standard().objectForKey(kLocalizedStringsFromServerKey))
        return;
    if (auto url = RQDeveloperOverrides()->fakeCachedLocalizedStrings()) {
        const platform::Json fake {
            { "locale", RQPreferredLanguageCode() },
            { "localeFileURL", *url },
            { "localeFileMD5", kFakeCachedLocalizedStringsMD5 },
        };
        // Taking the base's path gives the fake table the same checks, download and storage as a
        // real one. The call names the base explicitly, as an unqualified one would come back into
        // this method.
        RQLocalization::updateWithPingResponse(&fake);
    }
}

std::string RQLocalizationRider::amex_localizationForStringKey(const std::string& key) const
{
    const auto& table = americanExpressEnglishLocalizedStringsByKey();
    auto it = table.find(key);
    // The marker for an unknown key is doubled like any other text.
    return extraLong(it == table.end() ? RQLocalizationMissingText(key) : it->second);
}

std::string RQLocalizationRider::amex_localizationForStringKey(
    const std::string& key, const std::vector<std::string>& args) const
{
    // The dereference holds because the format passed in is always a text, and
    // localizationForFormatString gives none only for none.
    return *localizationForFormatString(amex_localizationForStringKey(key), args);
}

} // namespace rider
