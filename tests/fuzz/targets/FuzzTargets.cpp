/*
 * Binds target names to their entry functions in one constant table, so that a driver can pick an
 * input handler by its text name or walk through them in turn. The table holds only names and
 * function pointers: no target runs until a caller passes bytes to a row's entry.
 */
#include "FuzzTargets.h"

#include <array>

namespace tavo::fuzz {

// Gives a view of the one table, not a copy. The rows are in no sorted order ("place" comes before
// "keychain_file"), so a caller after one name has to compare them in turn.
std::span<const FuzzTarget> fuzzTargets()
{
    // Type and length are deduced from the rows: a new row changes no count, but must spell out
    // FuzzTarget, since bare braces give nothing to deduce from. The compiler checks an entry's
    // signature, not that it belongs to the name beside it; two swapped functions would still
    // build and get each other's corpus. Renaming a row means renaming its folder too.
    static constexpr std::array kTargets {
        FuzzTarget { "ping_answer", fuzzPingAnswer },
        FuzzTarget { "place", fuzzPlace },
        FuzzTarget { "settings_file", fuzzSettingsFile },
        FuzzTarget { "keychain_file", fuzzKeychainFile },
        FuzzTarget { "url", fuzzUrl },
        FuzzTarget { "redirect", fuzzRedirect },
        FuzzTarget { "server_redirect_url", fuzzServerRedirectURL },
        FuzzTarget { "string_table", fuzzStringTable },
        FuzzTarget { "log_redaction", fuzzLogRedaction },
        FuzzTarget { "geojson_region", fuzzGeoJSONRegion },
        FuzzTarget { "kml_region", fuzzKMLRegion },
        FuzzTarget { "url_cache_file", fuzzURLCacheFile },
        FuzzTarget { "payment_profiles", fuzzPaymentProfiles },
        FuzzTarget { "updatable_resource", fuzzUpdatableResource },
        FuzzTarget { "sandbox_dispatch", fuzzSandboxDispatch },
        FuzzTarget { "api_command_answer", fuzzApiCommandAnswer },
        FuzzTarget { "mobile_verification_answer", fuzzMobileVerificationAnswer },
        FuzzTarget { "phone_number", fuzzPhoneNumber },
        FuzzTarget { "deep_link", fuzzDeepLink },
        FuzzTarget { "in_app_message", fuzzInAppMessage },
        FuzzTarget { "location_search_answer", fuzzLocationSearchAnswer },
        FuzzTarget { "analytics_session", fuzzAnalyticsSession },
        FuzzTarget { "analytics_queue_file", fuzzAnalyticsQueueFile },
        FuzzTarget { "push_payload", fuzzPushPayload },
        FuzzTarget { "route_table", fuzzRouteTable },
        FuzzTarget { "encoded_polyline", fuzzEncodedPolyline },
        FuzzTarget { "route_answer", fuzzRouteAnswer },
        FuzzTarget { "map_tile", fuzzMapTile },
        FuzzTarget { "headless_script", fuzzHeadlessScript },
        FuzzTarget { "support_answer", fuzzSupportAnswer },
        FuzzTarget { "receipt_trip", fuzzReceiptTrip },
        FuzzTarget { "trip_receipt_breakdown", fuzzTripReceiptBreakdown },
        FuzzTarget { "json_text", fuzzJsonText },
        FuzzTarget { "web_page", fuzzWebPage },
        FuzzTarget { "surge_link", fuzzSurgeLink },
        FuzzTarget { "paypal_consent_link", fuzzPayPalConsentLink },
        FuzzTarget { "social_login", fuzzSocialLogin },
        FuzzTarget { "fare_comparison", fuzzFareComparison },
        FuzzTarget { "add_card_answer", fuzzAddCardAnswer },
        FuzzTarget { "account_validation", fuzzAccountValidation },
        FuzzTarget { "card_field", fuzzCardField },
        FuzzTarget { "wallet_payment", fuzzWalletPayment },
        FuzzTarget { "wallet_link", fuzzWalletLink },
        FuzzTarget { "arrears_answer", fuzzArrearsAnswer },
        FuzzTarget { "known_account_answer", fuzzKnownAccountAnswer },
        FuzzTarget { "destination_answer", fuzzDestinationAnswer },
        FuzzTarget { "wallet_top_up", fuzzWalletTopUp },
        FuzzTarget { "raster_pack", fuzzRasterPack },
        FuzzTarget { "welcome_video", fuzzWelcomeVideo },
        FuzzTarget { "card_form", fuzzCardForm },
        FuzzTarget { "link_handoff", fuzzLinkHandoff },
        FuzzTarget { "profile_answer", fuzzProfileAnswer },
        FuzzTarget { "tunes_models", fuzzTunesModels },
        FuzzTarget { "music_sign_in", fuzzMusicSignIn },
        FuzzTarget { "set_password_answer", fuzzSetPasswordAnswer },
        FuzzTarget { "trip_balances", fuzzTripBalances },
        FuzzTarget { "promotion_answer", fuzzPromotionAnswer },
        FuzzTarget { "fare_split_answer", fuzzFareSplitAnswer },
        FuzzTarget { "message_page", fuzzMessagePage },
        FuzzTarget { "support_form_answers", fuzzSupportFormAnswers },
    };
    // The span points into the array, so the array has to stay static: an automatic one would end
    // with this call and leave the caller a dangling view.
    return kTargets;
}

} // namespace tavo::fuzz
