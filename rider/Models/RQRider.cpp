/*
 * Holds the signed-in rider's state and answers questions from it. Each service answer goes
 * through updateWithPingResponse, which opens an update level, lets the base parse its part,
 * passes the rider's own values through the setters and closes the level with the change
 * notification. Payment profiles take a longer path: paymentProfilesForPingResponse matches the
 * new elements against the list still held, so it must run before setPaymentProfiles replaces that
 * list. The lookups for a selected, permitted or reward-enrolment profile read the same list. Two
 * user-defaults flags, for guest riding and admin, outlive the run and are read back by the
 * constructor.
 */
#include "rider/Models/RQRider.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Uuid.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/ValueTransformer.h"
#include "rider/Models/FareSplit/RQFareSplitRider.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Models/RQModelLists.h"
#include "rider/Models/RQThirdPartyIdentity.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQTypeValidationReporter.h"
#include "rider/Models/Payment/RQCreditBalance.h"
#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/Promotions/RQTripBalance.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace rider {

namespace {

// Whether the new address entry is used: decided once per run.
struct AddressEntryDecision {
    // Empty means not decided yet, which a plain bool could not tell from a decision for the old
    // entry.
    std::optional<bool> useNewAddressEntry;
};

// The uuid prefix of the developer's sample profiles, made once per run so that the samples keep
// their uuids, and with them their objects, from ping to ping.
struct FakeProfilePrefix {
    std::string text = "testcard-" + platform::uuidString() + "-";
};

// Lets an empty array in an answer end up the same as a missing one, so readers of these
// properties have one "nothing there" state to test. The payment profiles do not pass through here
// and can be present but empty.
template <class List>
std::optional<List> noneWhenEmpty(List list)
{
    if (list.empty())
        return std::nullopt;
    return list;
}

} // namespace

std::shared_ptr<RQRider> RQRider::create()
{
    return std::make_shared<RQRider>();
}

RQRider::RQRider()
{
    // Stored directly: the state read at start is no change anybody must hear of.
    m_registrationStatus = platform::UserDefaults::standard().boolForKey(kRiderIsRidingNowDefaultsKey)
        ? kRQRegistrationStatusRideNow
        : kRQRegistrationStatusNone;
    // The developer settings (a chosen test server among them) apply to admin riders only, and
    // are read before the first answer can say who the rider is.
    m_admin = platform::UserDefaults::standard().boolForKey(kRiderIsAdminDefaultsKey);
}

RQRider::~RQRider() = default;

const platform::ModelClass& RQRider::staticModelClass()
{
    // Built on the first call and shared from then on. registrationStatus is the one property
    // registered together with its setter, because that setter also has to clear the stored
    // ride-now flag; the others are registered by their field alone.
    static const auto cls
        = classBuilder("RQRider")
              .property("email", &RQRider::m_email)
              .property("creditBalances", &RQRider::m_creditBalances)
              .property("tripBalances", &RQRider::m_tripBalances)
              .property("admin", &RQRider::m_admin)
              .property("paymentProfiles", &RQRider::m_paymentProfiles)
              .property("inactivePaymentProfiles", &RQRider::m_inactivePaymentProfiles)
              .property("tripPendingRating", &RQRider::m_tripPendingRating)
              .property("lastSelectedPaymentProfileUUID", &RQRider::m_lastSelectedPaymentProfileUUID)
              .property("lastRequestNote", &RQRider::m_lastRequestNote)
              .property("lastRequestMessage", &RQRider::m_lastRequestMessage)
              .property("hasConfirmedMobile", &RQRider::m_hasConfirmedMobile)
              .property("hasToOptInSMSNotifications", &RQRider::m_hasToOptInSMSNotifications)
              .property("promotion", &RQRider::m_promotion)
              .property("recentFareSplitters", &RQRider::m_recentFareSplitters)
              .property("fareSplitFeeString", &RQRider::m_fareSplitFeeString)
              .property("registrationStatus", &RQRider::m_registrationStatus, &RQRider::setRegistrationStatus)
              .property("lastExpenseInfo", &RQRider::m_lastExpenseInfo)
              .property("activeExperiments", &RQRider::m_activeExperiments)
              .build();
    return *cls;
}

std::shared_ptr<platform::ValueTransformer> RQRider::riderStatusJSONTransformer()
{
    // "Unknown" comes before the null entry, so that 0 reads back as "Unknown".
    static const auto transformer = platform::ValueTransformer::valueMapping({
        { "Unknown", kRQRiderStatusUnknown },
        { platform::Json(nullptr), kRQRiderStatusUnknown },
        { "Looking", kRQRiderStatusLooking },
        { "Dispatching", kRQRiderStatusDispatching },
        { "WaitingForPickup", kRQRiderStatusWaitingForPickup },
        { "OnTrip", kRQRiderStatusOnTrip },
    });
    return transformer;
}

std::shared_ptr<platform::ValueTransformer> RQRider::statusJSONTransformer() const
{
    return riderStatusJSONTransformer();
}

const std::map<std::string, std::string>& RQRider::JSONKeyPathsByPropertyKey()
{
    // updateWithPingResponse does not consult this map; it spells the JSON keys out itself, for
    // example "lastRequestMsg" for lastRequestMessage. A key that changes has to be changed in
    // both places.
    static const std::map<std::string, std::string> keys {
        { "referralURL", "referralUrl" },
        { "lastSelectedPaymentProfileUUID", "lastSelectedPaymentProfileUUID" },
        { "lastRequestMessage", "lastRequestMsg" },
        { "hasToOptInSMSNotifications", "hasToOptInSmsNotifications" },
    };
    return keys;
}

// The setters go through setProperty instead of assigning the field, so that a change made between
// beginUpdates and endUpdates is part of what is announced. The constructor bypasses this on
// purpose.
void RQRider::setEmail(std::optional<std::string> v) { setProperty(m_email, std::move(v)); }
void RQRider::setCreditBalances(std::optional<CreditBalances> v) { setProperty(m_creditBalances, std::move(v)); }
void RQRider::setTripBalances(std::optional<TripBalances> v) { setProperty(m_tripBalances, std::move(v)); }
void RQRider::setAdmin(bool v)
{
    setProperty(m_admin, v);
    auto& defaults = platform::UserDefaults::standard();
    // Every answer calls this setter, so the defaults are written only when the stored flag
    // differs from the new value.
    if (defaults.boolForKey(kRiderIsAdminDefaultsKey) != v)
        defaults.setBool(v, kRiderIsAdminDefaultsKey);
}
void RQRider::setPaymentProfiles(std::optional<PaymentProfiles> v) { setProperty(m_paymentProfiles, std::move(v)); }
void RQRider::setInactivePaymentProfiles(std::optional<PaymentProfiles> v) { setProperty(m_inactivePaymentProfiles, std::move(v)); }
void RQRider::setTripPendingRating(std::shared_ptr<RQTripRider> v) { setProperty(m_tripPendingRating, std::move(v)); }
void RQRider::setLastSelectedPaymentProfileUUID(std::optional<std::string> v) { setProperty(m_lastSelectedPaymentProfileUUID, std::move(v)); }
void RQRider::setLastRequestNote(std::optional<platform::Json> v) { setProperty(m_lastRequestNote, std::move(v)); }
void RQRider::setLastRequestMessage(std::optional<std::string> v) { setProperty(m_lastRequestMessage, std::move(v)); }
void RQRider::setHasConfirmedMobile(std::optional<bool> v) { setProperty(m_hasConfirmedMobile, v); }
void RQRider::setHasToOptInSMSNotifications(std::optional<bool> v) { setProperty(m_hasToOptInSMSNotifications, v); }
void RQRider::setPromotion(std::optional<std::string> v) { setProperty(m_promotion, std::move(v)); }
void RQRider::setRecentFareSplitters(std::optional<FareSplitters> v) { setProperty(m_recentFareSplitters, std::move(v)); }
void RQRider::setFareSplitFeeString(std::optional<std::string> v) { setProperty(m_fareSplitFeeString, std::move(v)); }
void RQRider::setLastExpenseInfo(std::shared_ptr<RQExpenseInfo> v) { setProperty(m_lastExpenseInfo, std::move(v)); }
void RQRider::setActiveExperiments(std::optional<RQActiveExperiments> v) { setProperty(m_activeExperiments, std::move(v)); }

void RQRider::setRegistrationStatus(std::uint32_t status)
{
    // This early return also protects the stored flag: a guest's answers repeat status 1 each
    // time, and without it every repeat would reach the reset below and clear the flag while the
    // guest is still riding.
    if (status == m_registrationStatus)
        return;
    // Tests the old status, so it has to come before the new one is stored. Going from 1 to 3
    // clears the flag; going from 0 to 3 leaves the defaults untouched. Moving to status 1 does
    // not set the flag here; rideNow does that.
    if (m_registrationStatus == kRQRegistrationStatusRideNow)
        resetRideNow();
    setProperty(m_registrationStatus, status);
}

void RQRider::rideNow()
{
    auto& defaults = platform::UserDefaults::standard();
    // The flag is stored before the status changes, so whoever hears of the new status already
    // finds the flag set. When the status is 1 already, the setter returns at once and the flag
    // just written stays.
    defaults.setBool(true, kRiderIsRidingNowDefaultsKey);
    defaults.synchronize();
    setRegistrationStatus(kRQRegistrationStatusRideNow);
}

void RQRider::resetRideNow()
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.setBool(false, kRiderIsRidingNowDefaultsKey);
    defaults.synchronize();
}

bool RQRider::isRideNow()
{
    // Goes by the stored flag and not by m_registrationStatus, so the two can differ: the
    // constructor takes status 1 from the flag alone, without asking whether the wallet can pay.
    if (!platform::UserDefaults::standard().boolForKey(kRiderIsRidingNowDefaultsKey))
        return false;
    if (RQApplePayPaymentProfile::isAvailable())
        return true;
    // Clears only the flag. The registration status keeps its value, so a status of 1 still makes
    // uuid() answer with the guest's identifier.
    resetRideNow();
    return false;
}

void RQRider::clearToken()
{
    platform::assertMainThread();
    // One level around both, so that the announcement lists the registration status with the
    // cleared properties.
    beginUpdates();
    RQPersonWithCredentials::clearToken();
    // Set after the base has done its part, so that 0 is the final status whatever the base call
    // did to it. For a guest this also clears the stored ride-now flag, through the setter.
    setRegistrationStatus(kRQRegistrationStatusNone);
    // Removed so that the next start does not treat an unknown rider as an admin: the constructor
    // reads this key before any answer arrives.
    platform::UserDefaults::standard().removeObjectForKey(kRiderIsAdminDefaultsKey);
    endUpdates();
}

std::optional<std::string> RQRider::uuid() const
{
    if (m_registrationStatus != kRQRegistrationStatusRideNow)
        return RQPerson::uuid();
    // A guest is known by the cloud account only; without it the guest has no uuid yet, rather
    // than one that names nobody.
    const auto& cloudID = RQApplicationHooks::shared().cloudAccountIdentifier;
    // The hook may not be installed, and calling an empty one would fail, so it is tested first.
    // With the identifier "abc" the result is "ApplePay-abc".
    auto identifier = cloudID ? cloudID() : std::nullopt;
    if (!identifier || identifier->empty())
        return std::nullopt;
    return "ApplePay-" + *identifier;
}

bool RQRider::isStatusValid() const
{
    // A range test, which relies on the status constants being consecutive from Looking (1) to
    // OnTrip (4). A new status outside that run would count as invalid here and would also get no
    // text from RQRiderStatusString.
    return status() >= kRQRiderStatusLooking && status() <= kRQRiderStatusOnTrip;
}

bool RQRider::isOnTrip() const
{
    // Status 3 counts as well as 4: the trip begins for this purpose once the rider waits for
    // pickup. Dispatching (2) does not count.
    return status() == kRQRiderStatusWaitingForPickup || status() == kRQRiderStatusOnTrip;
}

std::shared_ptr<RQPaymentProfile> RQRider::paymentProfileForUUID(const platform::Json& uuid) const
{
    // Checked first, so that the conversion to text below only sees text; a null or a number
    // simply finds no profile.
    if (!uuid.is_string())
        return nullptr;
    return paymentProfileForUUID(uuid.get<std::string>());
}

std::shared_ptr<RQPaymentProfile> RQRider::paymentProfileForUUID(const std::string& uuid) const
{
    if (!m_paymentProfiles)
        return nullptr;
    // A linear search over the held list that skips null entries. A profile without a uuid matches
    // no text, not even an empty one. With duplicates the first wins.
    auto found = std::find_if(m_paymentProfiles->begin(), m_paymentProfiles->end(),
        [&uuid](const auto& profile) { return profile && profile->uuid() == uuid; });
    return found != m_paymentProfiles->end() ? *found : nullptr;
}

std::shared_ptr<RQPaymentProfile> RQRider::selectedPaymentProfile() const
{
    if (m_lastSelectedPaymentProfileUUID) {
        // The remembered uuid may belong to a profile that has left the list, so a failed lookup
        // falls through to the last entry. With profiles A, B, C, the uuid of B selects B, while
        // an unknown uuid selects C.
        if (auto selected = paymentProfileForUUID(*m_lastSelectedPaymentProfileUUID))
            return selected;
    }
    if (!m_paymentProfiles || m_paymentProfiles->empty())
        return nullptr;
    return m_paymentProfiles->back();
}

std::shared_ptr<RQPaymentProfile> RQRider::selectedPaymentProfileWithPermittedPaymentMethods(
    const std::vector<std::string>& permittedPaymentMethods) const
{
    auto selected = selectedPaymentProfile();
    // An empty list means no restriction, so the selected profile is returned as it is, which is
    // null when the rider has no profiles.
    if (permittedPaymentMethods.empty())
        return selected;
    // Compares the type's remote identifier exactly, so the permitted names must be spelled as
    // typeRemoteIdentifier() gives them.
    auto permitted = [&permittedPaymentMethods](const RQPaymentProfile& profile) {
        return std::find(permittedPaymentMethods.begin(), permittedPaymentMethods.end(), profile.typeRemoteIdentifier())
            != permittedPaymentMethods.end();
    };
    if (selected && permitted(*selected))
        return selected;
    if (!m_paymentProfiles)
        return nullptr;
    // The rider's list decides the order, not the order of the permitted methods. With profiles of
    // types q, p, x, the last one selected, and p, q permitted, the result is the q profile,
    // because it comes first in the rider's list.
    for (const auto& profile : *m_paymentProfiles) {
        if (profile && permitted(*profile))
            return profile;
    }
    return nullptr;
}

bool RQRider::hasPermittedPaymentMethod(const std::vector<std::string>& permittedPaymentMethods) const
{
    // For an empty list of methods this asks only whether the rider has a profile to select at
    // all.
    return selectedPaymentProfileWithPermittedPaymentMethods(permittedPaymentMethods) != nullptr;
}

std::shared_ptr<RQPaymentProfile> RQRider::paymentProfilePendingRewardsEnrollment() const
{
    if (!m_paymentProfiles)
        return nullptr;
    // Remembers the latest asking profile while the search for a burn-and-earn one goes on. With
    // three asking profiles of which only the second is burn-and-earn, the second is returned at
    // once; with none of that kind, the third is returned after the loop.
    std::shared_ptr<RQPaymentProfile> pending;
    for (const auto& profile : *m_paymentProfiles) {
        const auto& rewards = profile ? profile->rewardsProfile() : nullptr;
        // Skips null entries, profiles without rewards and those that do not ask, so none of them
        // can overwrite a candidate found earlier.
        if (!rewards || !rewards->shouldRequestEnrollmentOnLaunch())
            continue;
        if (rewards->eligibilityType() == kRQRewardsEligibilityBurnAndEarn)
            return profile;
        pending = profile;
    }
    return pending;
}

std::optional<std::string> RQRider::creditBalanceForCurrency(const std::optional<std::string>& currency) const
{
    if (!currency || currency->empty() || !m_creditBalances)
        return std::nullopt;
    for (const auto& balance : *m_creditBalances) {
        // The match is exact, case included, and the first balance with that display name wins.
        // The amount is handed on as the balance gives it, with no conversion or summing.
        if (balance && balance->displayName() == *currency)
            return balance->balanceAmount();
    }
    return std::nullopt;
}

bool RQRider::hasMultipleAccountsWithType(const platform::ModelClass& profileClass) const
{
    if (!m_paymentProfiles)
        return false;
    // Goes by model class rather than by type text, so the callers below pass the class of the
    // profile they ask about. Null entries are not counted.
    const auto count = std::count_if(m_paymentProfiles->begin(), m_paymentProfiles->end(),
        [&profileClass](const auto& profile) { return profile && profile->modelClass().isSubclassOf(profileClass); });
    return count > 1;
}

bool RQRider::hasMultiplePayPalAccounts() const
{
    return hasMultipleAccountsWithType(RQPayPalPaymentProfile::staticModelClass());
}

bool RQRider::hasMultipleAlipayAccounts() const
{
    return hasMultipleAccountsWithType(RQAlipayPaymentProfile::staticModelClass());
}

bool RQRider::isLinkedToConcur() const
{
    const auto& identities = thirdPartyIdentities();
    // The presence of the key is enough; the identity stored under it is not looked at.
    return identities && identities->contains("concur");
}

std::int64_t RQRider::tripBalanceTotalCount() const
{
    std::int64_t total = 0;
    if (m_tripBalances) {
        // Null entries add nothing: balances of 3 trips, null and 5 trips give 8. No list at all
        // gives 0.
        for (const auto& balance : *m_tripBalances)
            total += balance ? balance->trips() : 0;
    }
    return total;
}

bool RQRider::shouldUseNewAddressEntry() const
{
    // The decision lives in the shared instance and not in the rider, so it stays the same when
    // the rider object is replaced, and a configuration arriving after the first call has no
    // effect until the next run.
    auto decision = platform::SharedInstances::get<AddressEntryDecision>();
    if (!decision->useNewAddressEntry) {
        // A developer mode that is set always settles the question: 1 gives the new entry, any
        // other value the old one, even where the configuration asks for the new one.
        if (auto mode = RQDeveloperOverrides()->addressEntryMode())
            decision->useNewAddressEntry = *mode == 1;
        else
            decision->useNewAddressEntry = RQSharedAppConfigRider()->useNewAddressEntry();
    }
    return *decision->useNewAddressEntry;
}

RQRider::PaymentProfiles RQRider::fakePaymentProfilesArray()
{
    using platform::Json;
    const std::string& prefix = platform::SharedInstances::get<FakeProfilePrefix>()->text;
    // The three amounts agree with each other: 125000 divided by the ratio 100 is 1250. Keep that
    // when changing one of them.
    const Json balance = { { "rewards_amount", 125000 }, { "currency_amount", 1250 }, { "currency_code", "USD" },
        { "rewards_to_currency_ratio", 100 } };
    struct Row {
        const char* cardType;
        const char* cardNumber;
        const char* billingCountry;
        Json rewardInfo;
    };
    // The first row is an account and the others are cards; the loop below relies on that order.
    // The rows with reward data vary the eligibility, the enrolment (true, false or null), the
    // enabled flag and the presence of a balance, so that the different reward states can be seen
    // side by side.
    const Row rows[] = {
        { "Paytm", nullptr, nullptr, nullptr },
        { "Visa", "9990", "<null>", nullptr },
        { "MasterCard", "9991", "<null>", nullptr },
        { "Discover", "9992", "<null>", nullptr },
        { "American Express", "1001", "US", { { "eligibleFor", "E" }, { "enrolled", true } } },
        { "American Express", "1002", "US", { { "eligibleFor", "E" }, { "enrolled", false } } },
        { "American Express", "1003", "US", { { "eligibleFor", "E" }, { "enrolled", nullptr } } },
        { "American Express", "1004", "US", { { "eligibleFor", "B" }, { "enrolled", false } } },
        { "American Express", "1005", "US", { { "eligibleFor", "B" }, { "enrolled", nullptr } } },
        { "American Express", "1006", "US",
            { { "eligibleFor", "B" }, { "enrolled", true }, { "enabled", true }, { "balance", balance } } },
        { "American Express", "1007", "US", { { "eligibleFor", "B" }, { "enrolled", true }, { "enabled", true } } },
        { "American Express", "1008", "US",
            { { "eligibleFor", "B" }, { "enrolled", true }, { "enabled", false }, { "balance", balance } } },
    };
    PaymentProfiles profiles;
    for (std::size_t n = 0; n < std::size(rows); ++n) {
        const Row& row = rows[n];
        // The row's index completes the uuid, so row 3 ends in "-3" in every call of this run.
        // Together with the fixed prefix this lets paymentProfilesForPingResponse find the object
        // of the previous answer again.
        Json dictionary = { { "uuid", prefix + std::to_string(n) }, { "useCase", "personal" },
            { "cardType", row.cardType } };
        // Row 0 has null pointers for card number and country, and building a JSON text from a
        // null char pointer is undefined behaviour. This branch keeps them out, so a further row
        // without a card number needs the same treatment.
        if (n == 0) {
            dictionary["accountName"] = "+91 98765 43210";
        } else {
            dictionary["cardNumber"] = row.cardNumber;
            dictionary["billingCountryIso2"] = row.billingCountry;
            dictionary["cardExpiration"] = "2020-12-01T00:00:00+00:00";
            dictionary["cardExpirationEpoch"] = std::int64_t { 1596240000000 };
        }
        // A row without reward data leaves the key out altogether instead of sending a null.
        if (!row.rewardInfo.is_null())
            dictionary["rewardInfo"] = row.rewardInfo;
        if (auto profile = RQPaymentProfile::paymentProfileFromJSONDictionary(dictionary))
            profiles.push_back(std::move(profile));
    }
    return profiles;
}

std::optional<RQRider::PaymentProfiles> RQRider::paymentProfilesForPingResponse(const platform::Json* client) const
{
    // Stays empty when the answer has no valid array, which clears the rider's list. An empty
    // array gives a present list instead, to which the wallet profile can still be added.
    std::optional<PaymentProfiles> profiles;
    // The held objects already placed in the new list. Raw pointers are enough, since
    // m_paymentProfiles owns these objects and does not change during this method.
    std::set<const RQPaymentProfile*> kept;
    // A profile the rider already has keeps its object, which takes the new values; a second
    // element with the same uuid gets an object of its own.
    auto merge = [this, &profiles, &kept](std::shared_ptr<RQPaymentProfile> profile) {
        // Looks in the list from the previous answer, as m_paymentProfiles is replaced only after
        // this method returns. A profile without a uuid is treated as new.
        auto known = profile->uuid() ? paymentProfileForUUID(*profile->uuid()) : nullptr;
        // Values are merged only between objects of the very same class; a uuid that comes back as
        // another kind of profile gets a new object. The insertion stands last, so that an object
        // is marked as kept only when it is really reused. If an answer lists one uuid twice, the
        // first element reuses the held object and the second fails the insertion.
        if (known && &known->modelClass() == &profile->modelClass() && kept.insert(known.get()).second) {
            // Changes the held object in place although this method is const, so anybody holding
            // the profile sees the new values before the new list is set.
            known->mergeValuesForKeysFromModel(*profile);
            profiles->push_back(std::move(known));
        } else {
            profiles->push_back(std::move(profile));
        }
    };

    if (const platform::Json* elements = validatedArray(client, "paymentProfiles", className())) {
        profiles.emplace();
        // One place more than the elements, for the wallet profile below.
        profiles->reserve(elements->size() + 1);
        for (const auto& element : *elements) {
            if (auto profile = RQPaymentProfile::paymentProfileFromJSONDictionary(element))
                merge(std::move(profile));
        }
        // Needs both the device and the configuration to agree. Being added after the service's
        // profiles, it becomes the one selectedPaymentProfile falls back on, unless developer
        // samples follow it.
        if (RQApplePayPaymentProfile::isAvailable() && RQSharedAppConfigRider()->enableApplePay())
            profiles->push_back(RQApplePayPaymentProfile::sharedInstance());
    }
    // The samples are added even when the answer had no list, hence the emplace: merge writes
    // through the optional and needs it filled.
    if (RQDeveloperOverrides()->addTenFakeCreditCardsInfo()) {
        if (!profiles)
            profiles.emplace();
        for (auto& profile : fakePaymentProfilesArray())
            merge(std::move(profile));
    }
    return profiles;
}

void RQRider::updateWithPingResponse(const platform::Json* client, const platform::Json* changedProperties)
{
    // Opened before the base parses, so that its changes and the rider's own are closed by the one
    // endUpdates at the bottom. An early return between the two would leave the level open.
    beginUpdates();
    RQPersonWithCredentials::updateWithPingResponse(client, changedProperties);
    const std::string& cls = className();

    setEmail(validatedString(client, "email", cls, ""));
    // An answer without the key counts as "not an admin", and the setter then stores that for the
    // next start too.
    setAdmin(validatedBool(client, "isAdmin", cls, false).value_or(false));

    // Starts empty and is set in any case, so a key missing from the answer clears the earlier
    // value instead of keeping it. The other lists below follow the same pattern.
    std::optional<CreditBalances> creditBalances;
    if (const platform::Json* elements = validatedArray(client, "creditBalances", cls))
        creditBalances = noneWhenEmpty(RQModelsFromDictionaries<RQCreditBalance>(*elements, cls, "creditBalances"));
    setCreditBalances(std::move(creditBalances));

    std::optional<TripBalances> tripBalances;
    if (const platform::Json* elements = validatedArray(client, "tripBalances", cls)) {
        TripBalances balances;
        for (const auto& element : *elements) {
            // An element that gives no model is left out, and the rest of the list is kept.
            if (auto balance = RQTripBalance::modelWithJSONDictionary(&element))
                balances.push_back(std::move(balance));
        }
        tripBalances = noneWhenEmpty(std::move(balances));
    }
    setTripBalances(std::move(tripBalances));

    setPaymentProfiles(paymentProfilesForPingResponse(client));

    std::optional<PaymentProfiles> inactive;
    if (const platform::Json* elements = validatedArray(client, "inactivePaymentProfiles", cls)) {
        PaymentProfiles profiles;
        // Unlike the active profiles, these are new objects with each answer; nothing is merged,
        // so do not hold on to one across answers.
        for (const auto& element : *elements) {
            if (auto profile = RQPaymentProfile::paymentProfileFromJSONDictionary(element))
                profiles.push_back(std::move(profile));
        }
        inactive = noneWhenEmpty(std::move(profiles));
    }
    setInactivePaymentProfiles(std::move(inactive));

    // Only a finished trip with a fare waits for a rating.
    std::shared_ptr<RQTripRider> pending;
    if (const platform::Json* trip = validatedDictionary(client, "tripPendingRating", cls)) {
        if (auto fare = validatedString(trip, "fareString", cls, std::nullopt); fare && !fare->empty()) {
            // A new trip object with each answer. Without a fare text `pending` stays null, and
            // setting it below removes a trip that was waiting before.
            pending = std::make_shared<RQTripRider>();
            pending->updateWithPingResponse(trip);
        }
    }
    setTripPendingRating(std::move(pending));

    setLastSelectedPaymentProfileUUID(validatedString(client, "lastSelectedPaymentProfileUUID", cls, std::nullopt));
    // Looked up directly and not through a validating helper, because the note may be of any JSON
    // type. The client must be an object before the search, and a missing key and an explicit null
    // both become none.
    const platform::Json* note = client && client->is_object() ? platform::jsonFind(*client, "lastRequestNote") : nullptr;
    setLastRequestNote(note && !note->is_null() ? std::optional<platform::Json>(*note) : std::nullopt);
    setLastRequestMessage(validatedString(client, "lastRequestMsg", cls, std::nullopt));
    setHasConfirmedMobile(validatedBool(client, "hasConfirmedMobile", cls, std::nullopt));
    setHasToOptInSMSNotifications(validatedBool(client, "hasToOptInSmsNotifications", cls, std::nullopt));
    setPromotion(validatedString(client, "promotion", cls, std::nullopt));

    std::optional<FareSplitters> splitters;
    if (const platform::Json* elements = validatedArray(client, "recentFareSplitters", cls))
        splitters = noneWhenEmpty(RQModelsFromDictionaries<RQFareSplitRider>(*elements, cls, "recentFareSplitters"));
    setRecentFareSplitters(std::move(splitters));

    setFareSplitFeeString(validatedString(client, "fareSplitFeeString", cls, std::nullopt));
    setLastExpenseInfo(RQExpenseInfo::modelWithJSONDictionary(validatedDictionary(client, "lastExpenseInfo", cls)));

    std::optional<RQActiveExperiments> experiments;
    if (const platform::Json* entries = validatedDictionary(client, "activeExperiments", cls)) {
        RQActiveExperiments parsed;
        for (auto it = entries->begin(); it != entries->end(); ++it) {
            // Checked entry by entry, so one malformed experiment is reported under its own path,
            // such as "activeExperiments.foo", and skipped while the others are kept.
            if (!it.value().is_object()) {
                RQReportTypeValidationError(
                    cls, platform::jsonClassName(it.value()), "NSDictionary", "activeExperiments." + it.key());
                continue;
            }
            auto experiment = std::make_shared<RQExperiment>();
            experiment->updateWithPingResponse(&it.value());
            parsed.emplace(it.key(), std::move(experiment));
        }
        experiments = noneWhenEmpty(std::move(parsed));
    }
    setActiveExperiments(std::move(experiments));

    // Every "client" makes the rider a guest, a wallet-authenticated rider or a registered one.
    if (validatedBool(client, "isRideNowRider", cls, false).value_or(false))
        setRegistrationStatus(kRQRegistrationStatusRideNow);
    else if (validatedBool(client, "isApplePayAuthenticated", cls, false).value_or(false))
        setRegistrationStatus(kRQRegistrationStatusApplePayAuthenticated);
    else
        setRegistrationStatus(kRQRegistrationStatusRegistered);

    // Closes the level opened at the top; the block announces the changes gathered since then, the
    // registration status included, which is why that is set before this call.
    endUpdates(standardChangeBlock(kRiderPropChangedNotification, kRiderPropChangedKey, NotificationSender::Model));
}

std::shared_ptr<RQRider> RQSharedRider()
{
    // The cast gives null both for no person and for a person of another class. The result shares
    // ownership with the shared person, so a caller may hold it safely beyond this call.
    auto rider = std::dynamic_pointer_cast<RQRider>(RQPersonWithCredentials::sharedInstance());
    if (!rider)
        throw std::logic_error("RQSharedRider: the signed-in person is no rider; install the rider's hooks first");
    return rider;
}

std::optional<std::string> RQRiderStatusString(std::int64_t status)
{
    // Numbers outside 0 to 4 are turned away before the mapping is asked: 3 gives
    // "WaitingForPickup", while 7 and -1 give none.
    if (status < kRQRiderStatusUnknown || status > kRQRiderStatusOnTrip)
        return std::nullopt;
    // Runs the mapping backwards. Both "Unknown" and null map to 0, so the text for 0 depends on
    // "Unknown" standing first in riderStatusJSONTransformer.
    const auto text = RQRider::riderStatusJSONTransformer()->reverseTransformedValue(platform::Json(status));
    const platform::Json* json = text.json();
    if (!json || !json->is_string())
        return std::nullopt;
    return json->get<std::string>();
}

} // namespace rider
