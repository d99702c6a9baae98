#pragma once

// The rider application's server API: one operation per command the rider can give, each of which
// builds the message's JSON parameters and hands them to the dispatch server as one dispatch
// message. It also keeps the periodic ping's location and token, and the page and message
// identifiers that every ping reports back.
//
//   auto service = RQServiceRider::sharedInstance();
//   service->setDispatchServer(server);                      // the ping controller does this
//   service->pingWithLocation(here, token, {}, {}, {});      // starts the periodic ping
//   service->requestTavoWithTripRequestInfo(*request, true, here, token, cleanup, success, failure);
//
// The dispatch server adds the common entries, the token and the headers to every message. Every
// operation passes its clean-up, success and failure blocks to the dispatch server unchanged,
// except the sign-in, whose "OK" answer first goes to the ping controller. A REST call of the
// service reaches it tunnelled, as an "ApiCommand" message naming the method, path and parameters.
// Locations are sent in the world geodetic system; the ride request unshifts its pickup itself.
// Main thread only.

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/location/Location.h"
#include "rider/Models/RQSingleton.h"
#include "rider/Networking/RQService.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQExpenseInfo;
class RQPaymentInfo;
class RQPaymentProfile;
class RQTripRequestInfo;

// The scanned-card flag: "SignUpClient" carries "cardio": 1 and the card creation "cardscan": true
// when the number came from the card scanner and was not typed over; a typed card carries neither.
inline constexpr const char* kRQSignUpScannedCardKey = "cardio";
inline constexpr const char* kRQCreateCardScannedCardKey = "cardscan";

class RQServiceRider final : public RQService, public RQSingleton<RQServiceRider> {
public:
    using Location = std::optional<platform::Location>;
    using Token = std::optional<std::string>;

    // Made on first use; destroySharedInstance() forgets it (and so signs out).
    using RQSingleton<RQServiceRider>::sharedInstance;
    using RQSingleton<RQServiceRider>::destroySharedInstance;

    RQServiceRider();
    // Stops observing and signs out.
    ~RQServiceRider() override;

    // {vehicle view id: page id} of the cached surge and confirmation pages; sent with every ping.
    const std::optional<platform::Json>& surgeWebViewIDDictionary() const { return m_surgeWebViewIDDictionary; }
    void setSurgeWebViewIDDictionary(std::optional<platform::Json>);
    const std::optional<platform::Json>& confirmWebViewIDDictionary() const { return m_confirmWebViewIDDictionary; }
    void setConfirmWebViewIDDictionary(std::optional<platform::Json>);
    // {message id: entity tag} of the in-app messages already held; set after each ping.
    const std::optional<platform::Json>& cachedMessagesDictionary() const { return m_cachedMessagesDictionary; }
    void setCachedMessagesDictionary(std::optional<platform::Json>);
    // What every periodic ping sends.
    const Location& savedPingLocation() const { return m_savedPingLocation; }
    void setSavedPingLocation(Location location) { m_savedPingLocation = std::move(location); }
    const Token& savedPingToken() const { return m_savedPingToken; }
    void setSavedPingToken(Token token) { m_savedPingToken = std::move(token); }

    // {"version": "2.0"}, with "eTags" once messages are held: sent as "cachedMessages".
    platform::Json cachedMessagesDictionaryWithETags() const;

    // Forgets the saved ping location and token, stops the ping and cancels the request in flight.
    void signOut();
    // Saves the location and token, starts the ping, drops a pending ping and pings at once.
    void pingWithLocation(Location location, Token token, RQDispatchBlock cleanup, RQDispatchBlock success,
        RQDispatchBlock failure);
    // A ping with the saved location and token and no blocks.
    void sendPing() override;

    // Dispatch messages.
    void safeSignInWithUsername(const std::string& email, const std::string& password, Location location,
        RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    void signUpWithValues(const platform::Json& values, Location location, bool isAdminSignup,
        bool scannedCardGuaranteed, Token token, RQDispatchBlock cleanup, RQDispatchBlock success,
        RQDispatchBlock failure);
    void requestTavoWithTripRequestInfo(const RQTripRequestInfo& request, bool userRegistered, Location userLocation,
        Token token, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    void cancelTavoRequestWithLocation(Location location, std::optional<std::int64_t> feedbackId, Token token,
        RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    std::shared_ptr<RQJSONRequestOperation> setDestinationWithCurrentLocation(Location currentLocation,
        std::int64_t vehicleViewId, std::optional<std::int64_t> fareId, const platform::Json& pingFormattedPickupLocation,
        const std::optional<platform::Json>& pingFormattedDestinationLocation, Token token, RQDispatchBlock cleanup,
        RQDispatchBlock success, RQDispatchBlock failure);
    void submitTripFeedback(Location currentLocation, const std::string& tripId,
        const std::optional<platform::Json>& pingFormattedPickupLocation, std::int64_t rating, bool favorite,
        std::optional<std::int64_t> feedbackId, std::optional<std::string> feedbackString, Token token,
        RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    std::shared_ptr<RQJSONRequestOperation> locationSearchWithQuery(std::optional<std::string> query,
        const platform::Json& types, Location location, Token token, RQDispatchBlock cleanup, RQDispatchBlock success,
        RQDispatchBlock failure);
    void selectPaymentInfo(const RQPaymentInfo& paymentInfo, Location location, Token token, RQDispatchBlock cleanup,
        RQDispatchBlock success, RQDispatchBlock failure);
    // `type`: 0 enrolment ("enroll"), 1 use ("enable"), other types send no value.
    void updateRewardsStatus(const RQPaymentProfile& profile, std::int64_t type, bool value, Location location,
        Token token, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    void updateUseCredits(bool useCredits, Location location, Token token, RQDispatchBlock cleanup,
        RQDispatchBlock success, RQDispatchBlock failure);
    void fareSplitInviteWithMobileNumbers(const std::vector<std::string>& mobileNumbers, Token token,
        Location location, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    void fareSplitUninviteWithMobileNumber(const std::string& mobileNumber, Token token, Location location,
        RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    void fareSplitAcceptInvitationWithPaymentInfo(const RQPaymentInfo& paymentInfo, Token token, Location location,
        RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    void fareSplitDeclineInvitationWithToken(Token token, Location location, RQDispatchBlock cleanup,
        RQDispatchBlock success, RQDispatchBlock failure);
    void shareYourRideWithToken(Token token, Location location, RQDispatchBlock cleanup, RQDispatchBlock success,
        RQDispatchBlock failure);
    void signUpRedirectWithCleanup(RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    void addExpenseInfo(const RQExpenseInfo& expenseInfo, Token token, Location location, RQDispatchBlock cleanup,
        RQDispatchBlock success, RQDispatchBlock failure);
    // `deviceToken`: the push token as hexadecimal text; none leaves "deviceToken" out.
    void registerPushToken(std::optional<std::string> deviceToken, Token token, RQDispatchBlock cleanup,
        RQDispatchBlock success, RQDispatchBlock failure);
    void unregisterPushToken(std::optional<std::string> deviceToken, Token token, RQDispatchBlock cleanup,
        RQDispatchBlock success, RQDispatchBlock failure);
    void scheduleSurgeDropNotificationWithFareId(std::optional<std::int64_t> fareId, Location pickupLocation,
        const std::optional<platform::Json>& pingFormattedPickupLocation, std::optional<std::int64_t> vehicleViewId,
        Token token, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    void authenticateThirdPartyWithType(const std::string& type, const std::string& accessToken, Location location,
        RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);

    // REST commands, tunnelled through "ApiCommand".
    void validateAccountWithEmail(std::optional<std::string> email, std::optional<std::string> mobile,
        std::optional<std::string> mobileCountryIso2, std::optional<std::string> password, Location location,
        RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    void applyPromo(std::optional<std::string> code, Location location, std::optional<bool> confirmed, Token token,
        RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    void validatePromo(std::optional<std::string> code, Location location, std::optional<bool> confirmed,
        RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    void updateClientInfo(const std::string& clientUUID, const platform::Json& clientValues, Location location,
        Token token, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    void createCard(const platform::Json& cardValues, bool scannedCardGuaranteed, Location location, Token token,
        RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    void updateCardForUUID(const std::string& profileUUID, const platform::Json& cardValues, Location location,
        Token token, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    void deleteCardForUUID(const std::string& profileUUID, Location location, Token token, RQDispatchBlock cleanup,
        RQDispatchBlock success, RQDispatchBlock failure);
    void payBill(const std::string& billId, Location location, const std::string& cardUUID, Token token,
        RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    void requestMobileConfirmation(const std::string& clientUUID, Location location, Token token,
        RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    void confirmMobile(const std::string& clientUUID, const std::string& mobileToken, Location location, Token token,
        RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    void sendAccountInvitationWithContactsArray(const std::optional<platform::Json>& contacts,
        std::optional<std::string> inviteId, bool serverShouldSendInvite, Token token, Location location,
        RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    void checkCurrentVersionWithToken(Token token, RQDispatchBlock cleanup, RQDispatchBlock success,
        RQDispatchBlock failure);
    void linkThirdPartyIdentityWithType(const std::string& type, const std::string& accessTokenKey,
        const std::string& accessToken, Token token, Location location, RQDispatchBlock cleanup,
        RQDispatchBlock success, RQDispatchBlock failure);
    void unlinkThirdPartyIdentityWithType(const std::string& type, Token token, Location location,
        RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);

    // Whether a promotion answer asks the rider to confirm: true only when "apiResponse" > "data" >
    // "error_obj" requires it and carries all three non-empty texts, which are then handed out.
    static bool handlePromoWithConfirmation(const platform::Json& answer, std::string& message,
        std::string& confirm, std::string& cancel);

private:
    struct Blocks {
        RQDispatchBlock cleanup;
        RQDispatchBlock success;
        RQDispatchBlock failure;
    };

    // Sends one message straight through the dispatch server.
    std::shared_ptr<RQJSONRequestOperation> send(RQDispatchMode, bool expectsPingResult,
        platform::Json parameters, const Location&, Token, Blocks);
    // Sends a REST call tunnelled as "ApiCommand".
    void sendApiCommand(const char* method, std::string apiUrl, platform::Json apiParameters,
        RQDispatchMode, bool expectsPingResult, const Location&, Token, Blocks);
    // The same, reliable and expecting a ping result, as most are.
    void sendApiCommand(const char* method, std::string apiUrl, platform::Json apiParameters,
        const Location&, Token, Blocks);
    void sendPushTokenMessage(const char* messageType, std::optional<std::string> deviceToken, Token, Blocks);
    void sendPingWithSavedInformation(RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    void appConfigRiderPropertiesChanged();

    std::optional<platform::Json> m_surgeWebViewIDDictionary;
    std::optional<platform::Json> m_confirmWebViewIDDictionary;
    std::optional<platform::Json> m_cachedMessagesDictionary;
    Location m_savedPingLocation;
    Token m_savedPingToken;
    platform::ObserverToken m_appConfigObservation;
};

// The dispatch form of a device location.
RQDispatchLocation RQDispatchLocationFromLocation(const platform::Location&);
std::optional<RQDispatchLocation> RQDispatchLocationFromLocation(const std::optional<platform::Location>&);

// Hands the rider service out as the application's service (RQServiceSharedInstance()) and routes
// the page and message identifiers of the HTML cache and the in-app messages to it.
void RQInstallServiceRider();

} // namespace rider
