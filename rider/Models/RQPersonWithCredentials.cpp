#include "rider/Models/RQPersonWithCredentials.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/Seam.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"

namespace rider {

namespace {

// User-defaults keys of older versions, read once at start and removed.
constexpr const char* kLegacyTokenKey = "tavo-user-token";
constexpr const char* kOlderTokenKey = "token";
// The person's uuid, read at start; written elsewhere.
constexpr const char* kPersonIdKey = "id";

// How the signed-in person is made; lives apart from the instance so that sign-out keeps it.
struct SharedPersonFactory : platform::SeamHolder<SharedPersonFactory> {
    platform::Seam<RQPersonWithCredentials::Factory::result_type()> make { "RQPersonWithCredentials.sharedInstanceFactory" };
};

platform::Result<void> keychainResult(int status, const std::string& what)
{
    if (status == platform::kKeychainSuccess)
        return {};
    return platform::platformError(
        platform::kPlatformErrorIO, what + " failed with keychain status " + std::to_string(status));
}

// Writes the token to its keychain item, replacing what is there.
platform::Result<void> storeTokenInKeychain(const std::string& token)
{
    auto& keychain = platform::Keychain::shared();
    int status = keychain.add(kPersonKeychainService, kPersonKeychainAccount, token);
    if (status == platform::kKeychainDuplicateItem)
        status = keychain.update(kPersonKeychainService, kPersonKeychainAccount, token);
    return keychainResult(status, "saving the token");
}

platform::Result<void> removeTokenFromKeychain()
{
    int status = platform::Keychain::shared().remove(kPersonKeychainService, kPersonKeychainAccount);
    return keychainResult(status == platform::kKeychainItemNotFound ? platform::kKeychainSuccess : status,
        "removing the token");
}

std::optional<std::string> storedText(const platform::UserDefaults& defaults, const char* key)
{
    auto value = defaults.objectForKey(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

} // namespace

std::shared_ptr<RQPersonWithCredentials> RQPersonWithCredentials::create()
{
    return std::make_shared<RQPersonWithCredentials>();
}

RQPersonWithCredentials::RQPersonWithCredentials()
{
    reloadPersistentData();
}

RQPersonWithCredentials::~RQPersonWithCredentials() = default;

const platform::ModelClass& RQPersonWithCredentials::staticModelClass()
{
    static const auto cls
        = classBuilder("RQPersonWithCredentials")
              .property("token", &RQPersonWithCredentials::m_token, &RQPersonWithCredentials::setToken)
              .build();
    return *cls;
}

std::shared_ptr<RQPersonWithCredentials> RQPersonWithCredentials::sharedInstance()
{
    platform::assertMainThread();
    return platform::SharedInstances::get<RQPersonWithCredentials>([] {
        const auto& make = SharedPersonFactory::shared().make;
        auto person = make ? make() : nullptr;
        return person ? person : create();
    });
}

std::shared_ptr<RQPersonWithCredentials> RQPersonWithCredentials::existingSharedInstance()
{
    platform::assertMainThread();
    return platform::SharedInstances::existing<RQPersonWithCredentials>();
}

void RQPersonWithCredentials::destroySharedInstance()
{
    platform::assertMainThread();
    platform::SharedInstances::destroy<RQPersonWithCredentials>();
}

void RQPersonWithCredentials::setSharedInstanceFactory(Factory factory)
{
    platform::assertMainThread();
    SharedPersonFactory::shared().make = std::move(factory);
}

void RQPersonWithCredentials::clearToken()
{
    platform::assertMainThread();
    // One update level, so that whoever announces the person's changes lists the token with the
    // cleared properties.
    beginUpdates();
    updateWithPingResponse(nullptr);
    setToken(std::nullopt);
    endUpdates();
}

void RQPersonWithCredentials::updateWithPingResponse(const platform::Json* person)
{
    updateWithPingResponse(person, nullptr);
}

void RQPersonWithCredentials::updateWithPingResponse(const platform::Json* person, const platform::Json*)
{
    beginUpdates();
    RQPerson::updateWithPingResponse(person);
    // Only a token text replaces the stored one: an answer that lacks it, or carries an empty
    // or mistyped one, never signs the rider out. Sign-out and clearToken remove it.
    if (auto token = validatedString(person, "token", className(), std::nullopt); token && !token->empty())
        setToken(std::move(*token));
    endUpdates();
}

void RQPersonWithCredentials::setToken(std::optional<std::string> token)
{
    if (token && m_token && *token == *m_token)
        return;
    auto protector = shared_from_this(); // Observers of the change may drop the signed-in person.
    setProperty(m_token, token);

    auto stored = token && !token->empty() ? storeTokenInKeychain(*token) : removeTokenFromKeychain();
    if (!stored)
        platform::log("RQPersonWithCredentials: " + stored.error().localizedDescription
            + "; the token holds for this run only");

    platform::NotificationCenter::defaultCenter().post(kPersonTokenDidChangeNotification, protector);
}

void RQPersonWithCredentials::reloadPersistentData()
{
    auto& defaults = platform::UserDefaults::standard();
    auto& keychain = platform::Keychain::shared();

    if (auto uuid = defaults.stringForKey(kPersonIdKey))
        setUuid(std::move(*uuid));

    if (auto legacyToken = storedText(defaults, kLegacyTokenKey)) {
        defaults.setString(*legacyToken, kOlderTokenKey);
        defaults.removeObjectForKey(kLegacyTokenKey);
        defaults.synchronize();
    }

    // Each older store is removed only once the keychain holds its token, so a failed write never
    // loses the token: it is used for this run and moved again at the next start.
    std::optional<std::string> unsavedToken;
    if (auto olderToken = storedText(defaults, kOlderTokenKey)) {
        if (auto moved = storeTokenInKeychain(*olderToken)) {
            defaults.removeObjectForKey(kOlderTokenKey);
            defaults.synchronize();
        } else {
            platform::log("RQPersonWithCredentials: the stored token could not be moved into the keychain: "
                + moved.error().localizedDescription);
            unsavedToken = std::move(olderToken);
        }
    }

    if (uuid() && !uuid()->empty()) {
        auto item = keychain.copy(kPersonKeychainService, *uuid());
        if (item.status == platform::kKeychainSuccess && item.data) {
            if (auto moved = storeTokenInKeychain(*item.data)) {
                keychain.remove(kPersonKeychainService, *uuid());
            } else {
                platform::log(
                    "RQPersonWithCredentials: the stored token could not be moved into the keychain: "
                    + moved.error().localizedDescription);
                unsavedToken = std::move(item.data);
            }
        }
    }

    // Stored directly: loading the token is no change anybody must hear of.
    if (unsavedToken && !unsavedToken->empty()) {
        m_token = std::move(unsavedToken);
        return;
    }
    auto item = keychain.copy(kPersonKeychainService, kPersonKeychainAccount);
    if (item.status == platform::kKeychainSuccess && item.data && !item.data->empty())
        m_token = std::move(item.data);
    else
        setUuid(std::nullopt);
}

} // namespace rider
