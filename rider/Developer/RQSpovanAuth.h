#pragma once

// The music partner's sign-in: an authorization-code sign-in through the partner's authorize page,
// which the desktop's browser shows, and a redirect back into the program by its own "tavo" link.
// The launch configures it; the profile screen starts it; the deep-link handler offers it every
// link the desktop opens the program with.
//
//   auto auth = RQSpovanAuth::sharedInstance();
//   auth->authorize([](const std::string& url) { platform::Application::shared().openURL(url); },
//       [](const std::string& code) { link(code); }, [](const platform::Error&) { alert(); });
//   ...
//   auth->handleOpenURL("tavo://spovan/auth?code=abc&state=...", std::nullopt);   // calls link("abc")
//
// A sign-in carries a fresh "state" that the redirect must bring back, and its callbacks are
// dropped once one of them ran: a link that merely contains the redirect address, a redirect
// replayed later or one that belongs to no sign-in of ours cannot link an account the rider did not
// choose. A second sign-in replaces the first's callbacks. Main thread only.

#include "platform/foundation/Error.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQSpovanAuth final {
public:
    using Opener = std::function<void(const std::string& url)>;
    using SuccessCallback = std::function<void(const std::string& code)>;
    using FailureCallback = std::function<void(const platform::Error&)>;

    // The scopes the launch asks for, in order.
    static std::vector<std::string> launchScopes();

    static std::shared_ptr<RQSpovanAuth> sharedInstance();
    // The domain of the sign-in's errors: "com.tavo." and the partner's name capitalized, "Auth".
    static std::string authErrorDomain();
    // The partner's own authorize page, over HTTPS on its accounts host.
    static std::string partnerAuthorizePageURLString();

    const std::string& clientID() const { return m_clientID; }
    void setClientID(std::string v) { m_clientID = std::move(v); }
    const std::string& redirectURL() const { return m_redirectURL; }
    void setRedirectURL(std::string v) { m_redirectURL = std::move(v); }
    const std::vector<std::string>& scopes() const { return m_scopes; }
    void setScopes(std::vector<std::string> v) { m_scopes = std::move(v); }
    // The page the sign-in opens: the partner's, or a stand-in's (the sandbox plays the partner
    // for a run against it).
    const std::string& authorizePageURLString() const { return m_authorizePageURLString; }
    void setAuthorizePageURLString(std::string v) { m_authorizePageURLString = std::move(v); }

    // Keeps the two callbacks (dropping those of a sign-in under way) and, given an opener, hands
    // it the authorize address. Without an opener only the callbacks are kept.
    void authorize(Opener, SuccessCallback, FailureCallback);
    // The authorize address of the sign-in under way (with its "state"); none before one started.
    const std::optional<std::string>& pendingAuthorizeURL() const { return m_pendingAuthorizeURL; }

    // Whether `url` is the partner's redirect (the redirect address, then its query): false for any
    // other link, which is left to others. A redirect with a non-empty "code" and the sign-in's
    // "state" reaches the success callback; any other redirect the failure callback (code 0). Both
    // callbacks are dropped afterwards; a redirect without a sign-in under way reaches neither.
    bool handleOpenURL(const std::string& url, const std::optional<std::string>& sourceApplication);

private:
    std::string authorizeURLWithState(const std::string& state) const;

    std::string m_clientID;
    std::string m_redirectURL;
    std::vector<std::string> m_scopes;
    std::string m_authorizePageURLString { partnerAuthorizePageURLString() };
    std::optional<std::string> m_pendingState;
    std::optional<std::string> m_pendingAuthorizeURL;
    SuccessCallback m_pendingSuccessCallback;
    FailureCallback m_pendingFailureCallback;
};

} // namespace rider
