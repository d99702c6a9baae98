#pragma once

// The signed-in person: a person with the session token that every server request carries. The
// token lives in the keychain (service "Tavo", account "TavoUserAccount") and survives restarts;
// each change of it posts "RQPersonTokenDidChange" with the person as sender.
//
// There is one signed-in person per process, the shared instance. The application makes it of its
// own class (the rider) by setting the factory once at start-up, before anything asks for it:
//
//   RQPersonWithCredentials::setSharedInstanceFactory([] { return RQRider::create(); });
//   auto token = RQPersonWithCredentials::sharedInstance()->token();
//
// Sign-out calls clearToken and then destroySharedInstance; the next request makes a new person,
// which loads the token from the keychain again. Main thread only.

#include "rider/Models/RQPerson.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rider {

inline constexpr const char* kPersonTokenDidChangeNotification = "RQPersonTokenDidChange";
// Where the token is kept.
inline constexpr const char* kPersonKeychainService = "Tavo";
inline constexpr const char* kPersonKeychainAccount = "TavoUserAccount";

class RQPersonWithCredentials : public platform::ModelBase<RQPersonWithCredentials, RQPerson> {
public:
    using Factory = std::function<std::shared_ptr<RQPersonWithCredentials>()>;

    // A person with the token and the uuid found in storage; older stores of the token are moved
    // into the keychain first.
    static std::shared_ptr<RQPersonWithCredentials> create();
    RQPersonWithCredentials();
    ~RQPersonWithCredentials() override;

    static const platform::ModelClass& staticModelClass();

    // The signed-in person, made on first request by the factory (a plain person without one).
    static std::shared_ptr<RQPersonWithCredentials> sharedInstance();
    // The signed-in person if one has been made; never makes one.
    static std::shared_ptr<RQPersonWithCredentials> existingSharedInstance();
    static void destroySharedInstance();
    // How the shared instance is made; kept across destroySharedInstance.
    static void setSharedInstanceFactory(Factory);

    // Forgets the person: every parsed property and the token are cleared, the keychain item is
    // deleted and the token change is posted.
    virtual void clearToken();

    void updateWithPingResponse(const platform::Json* person) override;
    // Parses the person, then takes the answer's "token" when it is a non-empty text. An answer
    // without one (no key, null, "", another type) leaves the stored token as it is: only
    // sign-out and clearToken remove it, so such an answer never signs the rider out.
    // `changedProperties` is for subclasses; this class ignores it.
    virtual void updateWithPingResponse(const platform::Json* person, const platform::Json* changedProperties);

    const std::optional<std::string>& token() const { return m_token; }
    // Stores the token, writes it to the keychain (an empty or no token deletes the item) and
    // posts the token change. Setting the token it already has does nothing; none always goes
    // through. A failed keychain write keeps the token for this run only (logged).
    void setToken(std::optional<std::string>);

private:
    // Reads the token and uuid at creation, moving older stores into the keychain.
    void reloadPersistentData();

    std::optional<std::string> m_token;
};

} // namespace rider
