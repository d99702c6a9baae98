#pragma once

// An access token with its user's uuid and e-mail, kept in the user defaults and forgotten once it
// has not been read for an hour: every read that finds it starts the hour again. The delegate
// hears of every expiry.
//
//   auto tokens = RQToken::sharedController();
//   tokens->setToken("abc", "user-uuid", "rider@example.com");
//   if (auto token = tokens->token()) { ... } // nullopt once an hour went by without a read
//
// Main thread only.

#include "platform/foundation/Object.h"
#include "rider/Models/RQSingleton.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rider {

inline constexpr const char* kRQTokenStringKey = "RQTokenString";
inline constexpr const char* kRQTokenUserUUIDStringKey = "RQTokenUserUUIDString";
inline constexpr const char* kRQTokenUserEmailStringKey = "RQTokenUserEmailString";
inline constexpr const char* kRQTokenMostRecentlyUsedUserEmailKey = "RQTokenUserMostRecentlyUsedUserEmailString";
// Wall-clock seconds since 1970 of the last storing, or of the last read that found a token.
inline constexpr const char* kRQTokenLastAccessTimestampKey = "RQTokenLastAccessTimestamp";

class RQTokenDelegate {
public:
    virtual ~RQTokenDelegate() = default;
    // The stored token is gone. `fromUserInteraction`: the expiry was found while a caller read
    // the token.
    virtual void tokenDidExpire(bool fromUserInteraction) { (void)fromUserInteraction; }
};

class RQToken final : public platform::Object, public RQSingleton<RQToken> {
public:
    static constexpr double kExpirySeconds = 3600;

    static std::shared_ptr<RQToken> sharedController() { return sharedInstance(); }

    std::weak_ptr<RQTokenDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQTokenDelegate> delegate) { m_delegate = std::move(delegate); }

    // Stores the set, remembers the e-mail as the most recently used one, starts the hour and
    // writes the user defaults to disk.
    void setToken(std::string_view token, std::string_view userUUID, std::string_view userEmail);

    // Each reads the stored set (starting its hour again) and returns its entry.
    std::optional<std::string> token();
    std::optional<std::string> userUUID();
    std::optional<std::string> userEmail();
    // The e-mail given with the last stored token; it outlives the expiry.
    std::optional<std::string> mostRecentlyUsedUserEmail() const;

    // Forgets the set and tells the delegate, with false.
    void forceTokenInvalidation();

private:
    struct TokenSet {
        std::optional<std::string> token;
        std::optional<std::string> userUUID;
        std::optional<std::string> userEmail;
    };
    // The stored set, or an empty one when it has expired (then removed, and the delegate told).
    // Nothing stored at all is no expiry: it comes back empty and the delegate hears nothing.
    TokenSet tokenSetRequestFromUserInteraction(bool fromUserInteraction);
    // Removes the set and its last-access date (not the most recently used e-mail), writes the
    // user defaults to disk and tells the delegate.
    void removeTokenPreferencesAndNotifyDelegate(bool fromUserInteraction);

    std::weak_ptr<RQTokenDelegate> m_delegate;
};

} // namespace rider
