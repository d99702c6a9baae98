/*
 * Keeps the token, user id and e-mail in the user defaults and lets them lapse after
 * kExpirySeconds without use. The three getters read through tokenSetRequestFromUserInteraction,
 * which either renews the last access time or clears the entries and tells the delegate, so a
 * plain read can write to storage and call out.
 */
#include "rider/Networking/RQToken.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"

namespace rider {

namespace {

double now() { return platform::Clock::current().secondsSince1970(); }

} // namespace

void RQToken::setToken(std::string_view token, std::string_view userUUID, std::string_view userEmail)
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.setString(token, kRQTokenStringKey);
    defaults.setString(userUUID, kRQTokenUserUUIDStringKey);
    defaults.setString(userEmail, kRQTokenUserEmailStringKey);
    // This second copy outlives the sign-in: expiry leaves its key alone, so
    // mostRecentlyUsedUserEmail still answers afterwards.
    defaults.setString(userEmail, kRQTokenMostRecentlyUsedUserEmailKey);
    defaults.setDouble(now(), kRQTokenLastAccessTimestampKey);
    defaults.synchronize();
}

std::optional<std::string> RQToken::token() { return tokenSetRequestFromUserInteraction(true).token; }

std::optional<std::string> RQToken::userUUID() { return tokenSetRequestFromUserInteraction(true).userUUID; }

std::optional<std::string> RQToken::userEmail() { return tokenSetRequestFromUserInteraction(true).userEmail; }

std::optional<std::string> RQToken::mostRecentlyUsedUserEmail() const
{
    return platform::UserDefaults::standard().stringForKey(kRQTokenMostRecentlyUsedUserEmailKey);
}

// Notifies the delegate even when nothing was stored.
void RQToken::forceTokenInvalidation() { removeTokenPreferencesAndNotifyDelegate(false); }

RQToken::TokenSet RQToken::tokenSetRequestFromUserInteraction(bool fromUserInteraction)
{
    auto& defaults = platform::UserDefaults::standard();
    TokenSet set { defaults.stringForKey(kRQTokenStringKey), defaults.stringForKey(kRQTokenUserUUIDStringKey),
        defaults.stringForKey(kRQTokenUserEmailStringKey) };
    auto lastAccess = defaults.objectForKey(kRQTokenLastAccessTimestampKey);
    bool storedAnything = set.token || set.userUUID || set.userEmail || lastAccess;
    // A rider who never signed in (or whose token already went) has nothing to expire: telling the
    // delegate then would report an expiry on every read.
    if (!storedAnything)
        return {};
    // A missing or non-numeric time counts as expired. With an expiry of 300 and a clock at 1000,
    // a stamp of 700 still holds and 699 does not.
    if (!lastAccess || !lastAccess->is_number() || lastAccess->get<double>() < now() - kExpirySeconds) {
        removeTokenPreferencesAndNotifyDelegate(fromUserInteraction);
        return {};
    }
    // Each read that finds a token restarts the period.
    if (set.token) {
        defaults.setDouble(now(), kRQTokenLastAccessTimestampKey);
        defaults.synchronize();
    }
    return set;
}

void RQToken::removeTokenPreferencesAndNotifyDelegate(bool fromUserInteraction)
{
    auto& defaults = platform::UserDefaults::standard();
    // Cleared before the delegate is told, so a delegate that reads the token finds nothing and
    // sets off no second expiry.
    defaults.removeObjectForKey(kRQTokenStringKey);
    defaults.removeObjectForKey(kRQTokenUserUUIDStringKey);
    defaults.removeObjectForKey(kRQTokenUserEmailStringKey);
    defaults.removeObjectForKey(kRQTokenLastAccessTimestampKey);
    defaults.synchronize();
    if (auto delegate = m_delegate.lock())
        delegate->tokenDidExpire(fromUserInteraction);
}

} // namespace rider
