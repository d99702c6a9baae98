#pragma once

// The application's own minimal log-in with the social network: it obtains an OAuth access token
// without any vendor library, and builds the link that opens the network's share dialog. It keeps
// nothing of a token: the token goes to the caller, which sends it to the service.
//
// Three roads to a token, in the order of `preferredAuthStrategy` (0: the system's account, then
// the network's application, then its web dialog; 1: the application, then the dialog; else the
// dialog only). Each is a platform service behind a hook, so that the desktop (which has neither
// an account store nor the network's application) takes the dialog road, shown in our own web
// view, and tests script every answer:
//
//   auto facebook = rider::RQFacebookZero::sharedInstance();
//   facebook->setAppID("1234");
//   facebook->setReadPermissions({ "public_profile", "email", "user_friends" });
//   facebook->openSession([](const platform::SecretText& token) { ... }, [](const platform::Error& e) { ... });
//   ...
//   facebook->handleOpenURL("fb1234://authorize#access_token=...", std::nullopt); // true: consumed
//
// One outcome per session: a callback that has delivered its outcome is gone, so a replayed link
// delivers nothing again. Main thread only.

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/SecretText.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rider {

inline constexpr const char* kRQFacebookZeroErrorDomain = "com.FacebookZero.ErrorDomain";
// The rider declined or cancelled.
inline constexpr long kRQFacebookZeroErrorCancelled = 0;
// The dialog reported an error of its own.
inline constexpr long kRQFacebookZeroErrorDialog = 1;
// Neither the application nor the dialog could be opened.
inline constexpr long kRQFacebookZeroErrorNoStrategy = 2;

// The account store's error codes on which the dialog is tried instead of failing: account not
// found, permission denied, client permission denied, credential not found.
inline constexpr long kRQAccountStoreErrorAccountNotFound = 6;
inline constexpr long kRQAccountStoreErrorPermissionDenied = 7;
inline constexpr long kRQAccountStoreErrorClientPermissionDenied = 9;
inline constexpr long kRQAccountStoreErrorCredentialNotFound = 11;
inline constexpr const char* kRQAccountStoreErrorDomain = "com.apple.accounts";

// The parameters of a callback's query or fragment: pieces split at "&" (empty ones skipped), each
// split at its first "=" (a piece without one is a key with the empty value), "+" read as a
// space and percent escapes decoded as UTF-8. A later piece replaces an earlier one of the same
// key. The value is all that follows the first "=", so that Base64 padding survives; a piece
// whose key or value holds a malformed escape or bytes that are not UTF-8 is dropped whole.
std::map<std::string, std::string> RQFacebookZeroParseParameters(std::string_view text);

// Percent-escapes for the dialog's query: every byte but letters, digits and "-_~", and in keys
// also "[].", becomes "%XX".
std::string RQFacebookZeroEscapeKey(std::string_view key);
std::string RQFacebookZeroEscapeValue(std::string_view value);
// "k1=v1&k2=v2", each key and value escaped, in the given order.
std::string RQFacebookZeroQueryText(const std::vector<std::pair<std::string, std::string>>& parameters);

// Where the dialog is when the dispatch service runs on this machine (the sandbox, which then
// plays the network too): "/dialog/oauth" of that service; none for any other service.
std::optional<std::string> RQFacebookZeroLoopbackDialogURL(std::string_view dispatchBaseURL);

class RQFacebookZero final : public platform::Object {
public:
    using SuccessBlock = std::function<void(const platform::SecretText& accessToken)>;
    using FailureBlock = std::function<void(const platform::Error&)>;

    // What the system's account store answers to an access request and the renewal that follows.
    struct AccountStoreAnswer {
        std::optional<platform::Error> error;
        bool granted { false };
        int renewResult { 0 }; // 0 renewed, 1 rejected, 2 failed
        platform::SecretText oauthToken;
    };
    // Asks the system's account store for the network's account: the application id and the
    // permissions; the answer may come on any thread.
    using AccountStore = std::function<void(const std::string& appID, const std::vector<std::string>& permissions,
        std::function<void(AccountStoreAnswer)> answer)>;
    // Opens a URL (the application switch, the dialog); true when it opened.
    using URLOpener = std::function<bool(const std::string& url)>;

    // Where the dialog lives unless the application says otherwise.
    static constexpr const char* kDefaultDialogURL = "https://m.facebook.com/dialog/oauth";

    static std::shared_ptr<RQFacebookZero> sharedInstance();
    static void destroySharedInstance();
    RQFacebookZero();
    ~RQFacebookZero() override;

    unsigned preferredAuthStrategy() const { return m_preferredAuthStrategy; }
    void setPreferredAuthStrategy(unsigned strategy) { m_preferredAuthStrategy = strategy; }
    const std::optional<std::string>& appID() const { return m_appID; }
    void setAppID(std::optional<std::string> appID) { m_appID = std::move(appID); }
    const std::optional<std::vector<std::string>>& readPermissions() const { return m_readPermissions; }
    void setReadPermissions(std::optional<std::vector<std::string>> p) { m_readPermissions = std::move(p); }
    const std::optional<std::vector<std::string>>& publishPermissions() const { return m_publishPermissions; }
    void setPublishPermissions(std::optional<std::vector<std::string>> p) { m_publishPermissions = std::move(p); }
    const std::optional<std::string>& urlSchemeSuffix() const { return m_urlSchemeSuffix; }
    void setUrlSchemeSuffix(std::optional<std::string> suffix) { m_urlSchemeSuffix = std::move(suffix); }
    // The web dialog's address (https, path "/dialog/oauth"); the program points it at the
    // service that plays the network where it runs against one.
    const std::string& dialogURL() const { return m_dialogURL; }
    void setDialogURL(std::string url) { m_dialogURL = std::move(url); }

    // The platform's services. Unset, the account store answers "account not found" and nothing
    // opens; the application sets the desktop's: no store, no application, the dialog in our web
    // view (RQFacebookWebDialogViewController::install()).
    void setAccountStore(AccountStore store) { m_accountStore = std::move(store); }
    void setApplicationOpener(URLOpener opener) { m_applicationOpener = std::move(opener); }
    void setDialogOpener(URLOpener opener) { m_dialogOpener = std::move(opener); }

    // "fb" + appID + urlSchemeSuffix.
    std::string expectedURLScheme() const;
    // expectedURLScheme() + "://authorize".
    std::string ownBaseURLString() const;
    // readPermissions then publishPermissions; never none.
    std::vector<std::string> allPermissions() const;

    // Starts a log-in; the outcome goes to one of the blocks, on the main thread, except the
    // code-2 failure, which runs at once. A session started while another waits for its callback
    // replaces it: the earlier caller never hears back.
    void openSession(SuccessBlock success, FailureBlock failure);
    // True when `url` was this component's callback and has been handled.
    bool handleOpenURL(const std::string& url, const std::optional<std::string>& sourceApplication);
    // The rider closed the dialog: the session ends as declined (code 0), once.
    void cancelPendingSession();
    // Whether a dialog or application switch waits for its callback.
    bool hasPendingCallbacks() const { return m_pendingSuccess || m_pendingFailure; }

    // The link that opens the network application's share dialog with `url`, its title and its
    // description.
    std::string shareDeeplinkWithURL(const std::string& url, const std::string& title, const std::string& description) const;

    // The dialog's query, in order; "redirect_uri" is the application-switch callback.
    std::vector<std::pair<std::string, std::string>> dialogParameters() const;

private:
    void authorize(bool appAuth, bool safariAuth, SuccessBlock success, FailureBlock failure);
    void accountStoreAnswered(AccountStoreAnswer, SuccessBlock success, FailureBlock failure);
    // Takes the pending callbacks: one outcome per session.
    std::pair<SuccessBlock, FailureBlock> takePendingCallbacks();

    unsigned m_preferredAuthStrategy { 0 };
    std::optional<std::string> m_appID;
    std::optional<std::vector<std::string>> m_readPermissions;
    std::optional<std::vector<std::string>> m_publishPermissions;
    std::optional<std::string> m_urlSchemeSuffix;
    std::string m_dialogURL { kDefaultDialogURL };
    AccountStore m_accountStore;
    URLOpener m_applicationOpener;
    URLOpener m_dialogOpener;
    SuccessBlock m_pendingSuccess;
    FailureBlock m_pendingFailure;
};

} // namespace rider
