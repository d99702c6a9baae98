/*
 * Creates stored payment profiles from the service's JSON and supplies their common fields and
 * texts. paymentProfileFromJSONDictionary lets kindForDictionary pick a maker, creates an empty
 * object of that kind and fills it through the virtual updateWithPingResponse; the kind is fixed
 * from then on, and later updates change fields only. The shared rider hooks lead back to the
 * rider model, for finding a profile by uuid and for asking about several PayPal accounts. A hook
 * may be unset, so it is tested before it is called.
 */
#include "rider/Models/Payment/RQPaymentProfile.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLogSink.h"
#include "rider/Models/Payment/RQCreditCardPaymentProfile.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"

namespace rider {

namespace {

// True for an exact, case-sensitive match. A missing key or a value that is no string counts as
// different, so callers need no checks of their own.
bool textEquals(const platform::Json& dictionary, const char* key, std::string_view expected)
{
    auto it = dictionary.find(key);
    return it != dictionary.end() && it->is_string() && it->get_ref<const std::string&>() == expected;
}

using ProfileMaker = std::shared_ptr<RQPaymentProfile> (*)();
// Gives the kinds one common function signature, so that kindForDictionary can return a choice
// without creating an object.
template <class P> std::shared_ptr<RQPaymentProfile> make() { return std::make_shared<P>(); }

// The kind that parses `dictionary`, asking the card, PayPal, Paytm, Alipay and delegated kinds
// in this order; none for an entry that is no kind of this client.
ProfileMaker kindForDictionary(const platform::Json& dictionary)
{
    // A wallet entry may name an ordinary card in "cardType", and would become a stored card if it
    // were not kept from this block. The comparisons after the block still apply to it.
    if (!textEquals(dictionary, "tokenType", "apple_pay")) {
        auto cardType = dictionary.find("cardType");
        const std::uint32_t type = RQCreditCardPaymentProfile::cardTypeForJSONValue(
            cardType == dictionary.end() ? nullptr : &*cardType);
        // American Express must be asked first: it is a known type too, so the general card test
        // below would take it.
        if (type == kRQCreditCardTypeAmericanExpress)
            return &make<RQAmexPaymentProfile>;
        if (type != kRQCreditCardTypeUnknown)
            return &make<RQCreditCardPaymentProfile>;
    }
    // Reached when the card lookup answered unknown or was skipped. A "cardType" that the card
    // lookup recognises never gets this far.
    if (textEquals(dictionary, "cardType", "PayPal"))
        return &make<RQPayPalPaymentProfile>;
    if (textEquals(dictionary, "cardType", "Paytm"))
        return &make<RQPaytmPaymentProfile>;
    if (textEquals(dictionary, "cardType", "Alipay"))
        return &make<RQAlipayPaymentProfile>;
    if (textEquals(dictionary, "cardType", "Delegate"))
        return &make<RQDelegatePaymentProfile>;
    return nullptr;
}

// What the log may show of an entry no kind took: which kind it claimed and its uuid. The account
// name (an e-mail), the last digits and the billing details stay out.
std::string loggableSummary(const platform::Json& dictionary)
{
    // Works from a list of permitted keys, so a field the service adds later stays out of the log
    // until it is named here. For a "uuid", a "cardType" and an "accountName", the summary holds
    // the first two.
    platform::Json summary = platform::Json::object();
    for (const char* key : { "uuid", "cardType", "tokenType" }) {
        if (auto it = dictionary.find(key); it != dictionary.end())
            summary[key] = *it;
    }
    return summary.dump();
}

} // namespace

RQPaymentProfile::RiderHooks& RQPaymentProfile::riderHooks()
{
    return RiderHooks::shared();
}

RQPaymentProfile::RQPaymentProfile() = default;
RQPaymentProfile::~RQPaymentProfile() = default;

const platform::ModelClass& RQPaymentProfile::staticModelClass()
{
    // Holds the fields common to the kinds. The PayPal and delegated kinds below add no
    // properties, so their classes are built from a name alone.
    static const auto cls = classBuilder("RQPaymentProfile")
                                .property("uuid", &RQPaymentProfile::m_uuid)
                                .property("useCase", &RQPaymentProfile::m_useCase)
                                .property("accountName", &RQPaymentProfile::m_accountName)
                                .property("rewardsProfile", &RQPaymentProfile::m_rewardsProfile)
                                .build();
    return *cls;
}

// Parsing goes through these setters as well, so a field read from JSON changes in the same way as
// one set by code.
void RQPaymentProfile::setUUID(std::optional<std::string> v) { setProperty(m_uuid, std::move(v)); }
void RQPaymentProfile::setUseCase(std::uint32_t v) { setProperty(m_useCase, v); }
void RQPaymentProfile::setAccountName(std::optional<std::string> v) { setProperty(m_accountName, std::move(v)); }
void RQPaymentProfile::setRewardsProfile(std::shared_ptr<RQRewardsProfile> v)
{
    setProperty(m_rewardsProfile, std::move(v));
}

std::shared_ptr<RQPaymentProfile> RQPaymentProfile::paymentProfileFromJSONDictionary(const platform::Json& dictionary)
{
    if (!dictionary.is_object()) {
        RQLogLine("Error instantiating [RQPaymentProfile] model: [the payment profile is no JSON dictionary]");
        return nullptr;
    }
    std::shared_ptr<RQPaymentProfile> profile;
    // Without a maker there are two outcomes, both logged: an Apple Pay entry is refused, and any
    // other entry becomes a plain RQPaymentProfile, so a kind unknown to this client is still
    // kept.
    if (ProfileMaker maker = kindForDictionary(dictionary)) {
        profile = maker();
    } else {
        RQLogLine("[RQPaymentProfile] No matching payment profile for the JSON dictionary '"
            + loggableSummary(dictionary) + "'.");
        if (textEquals(dictionary, "tokenType", "apple_pay")) {
            RQLogLine("Error instantiating [RQPaymentProfile] model: [an Apple Pay entry yields no payment profile]");
            return nullptr;
        }
        profile = std::make_shared<RQPaymentProfile>();
    }
    // Filled after construction, because a virtual call from the base constructor would not reach
    // the kind's own parsing.
    profile->updateWithPingResponse(&dictionary);
    return profile;
}

// Finds a profile the rider model already has and creates none. An answer of
// {"apiResponse":{"data":{"id":"u1"}}} asks the hook for "u1".
std::shared_ptr<RQPaymentProfile> RQPaymentProfile::existingPaymentProfileFromAPIResponse(const platform::Json& answer)
{
    const platform::Json* apiResponse = validatedDictionary(&answer, "apiResponse", "RQPaymentProfile");
    const platform::Json* data = validatedDictionary(apiResponse, "data", "RQPaymentProfile");
    auto uuid = validatedString(data, "id", "RQPaymentProfile", std::nullopt);
    const auto& lookup = riderHooks().paymentProfileForUUID;
    // An unset hook ends like a missing id, with no profile.
    if (!uuid || !lookup)
        return nullptr;
    return lookup(*uuid);
}

void RQPaymentProfile::updateWithPingResponse(const platform::Json* dictionary)
{
    RQModel::updateWithPingResponse(dictionary);
    if (!dictionary || !dictionary->is_object())
        return;
    const std::string& cls = className();
    // The presence test comes first so that an update lacking the key keeps the uuid; without it,
    // a partial answer would overwrite the uuid with the fallback.
    if (dictionary->contains("uuid"))
        setUUID(validatedString(dictionary, "uuid", cls, std::nullopt));
    if (auto it = dictionary->find("useCase"); it != dictionary->end()) {
        // "personal" 1, "business" 2, null 0; anything else is taken as personal.
        std::uint32_t useCase = kRQPaymentUseCasePersonal;
        if (it->is_null())
            useCase = kRQPaymentUseCaseNone;
        else if (textEquals(*dictionary, "useCase", "business"))
            useCase = kRQPaymentUseCaseBusiness;
        setUseCase(useCase);
    }
    // The fallback is an empty text, not none as for the uuid. The difference reaches
    // localizedWithAccountName, which passes an empty name on as an argument.
    if (dictionary->contains("accountName"))
        setAccountName(validatedString(dictionary, "accountName", cls, std::string()));
    // The rewards are replaced as a whole, not merged: what the new "rewardInfo" omits returns to
    // its default, and one that cannot be parsed clears the earlier rewards.
    if (auto it = dictionary->find("rewardInfo"); it != dictionary->end())
        setRewardsProfile(RQRewardsProfile::rewardsProfileFromJSONDictionary(*it));
}

// The block is dropped uncalled here, so a caller must not wait for it to learn that the check has
// ended.
void RQPaymentProfile::checkBalanceWithBlock(BalanceBlock) { }

std::string RQPaymentProfile::localizedUseCase(std::uint32_t useCase)
{
    // A number outside the known use cases gives an empty text, as none does.
    switch (useCase) {
    case kRQPaymentUseCasePersonal:
        return RQSharedLocalizationRider()->localizationForStringKey("personal");
    case kRQPaymentUseCaseBusiness:
        return RQSharedLocalizationRider()->localizationForStringKey("business");
    default:
        return "";
    }
}

std::string RQPaymentProfile::cellTitleDescription() const
{
    // Uppercased by the rules of the current locale; no account name gives an empty text.
    return platform::Locale::current().uppercaseString(m_accountName.value_or(""));
}

std::string RQPaymentProfile::requestViewDescription() const
{
    return platform::Locale::current().uppercaseString(m_accountName.value_or(""));
}

std::string RQPaymentProfile::localizedWithAccountName(const std::string& key) const
{
    // Left empty without an account name, so the localized text then receives no argument instead
    // of an empty one.
    std::vector<std::string> args;
    if (m_accountName)
        args.push_back(*m_accountName);
    return RQSharedLocalizationRider()->localizationForStringKey(key, args);
}

std::string RQPaymentProfile::longDescription() const
{
    return localizedWithAccountName("payment_long_description_generic");
}

std::string RQPaymentProfile::accessibilityValue() const
{
    // Use case first, then the name in its original case; the space between them is added even
    // when one of the two is empty.
    return localizedUseCase(m_useCase) + " " + m_accountName.value_or("");
}

RQPayPalPaymentProfile::RQPayPalPaymentProfile() = default;
RQPayPalPaymentProfile::~RQPayPalPaymentProfile() = default;

const platform::ModelClass& RQPayPalPaymentProfile::staticModelClass()
{
    static const auto cls = classBuilder("RQPayPalPaymentProfile").build();
    return *cls;
}

std::string RQPayPalPaymentProfile::requestViewDescription() const
{
    // An unset hook counts as a single account, which gives the fixed label. With several accounts
    // the name is needed to tell them apart, and it keeps its case, unlike in the base class.
    const auto& multiple = riderHooks().hasMultiplePayPalAccounts;
    if (multiple && multiple())
        return accountName().value_or("");
    return "PAYPAL";
}

std::string RQPayPalPaymentProfile::longDescription() const
{
    return localizedWithAccountName("payment_long_description_paypal");
}

RQDelegatePaymentProfile::RQDelegatePaymentProfile() = default;
RQDelegatePaymentProfile::~RQDelegatePaymentProfile() = default;

const platform::ModelClass& RQDelegatePaymentProfile::staticModelClass()
{
    static const auto cls = classBuilder("RQDelegatePaymentProfile").build();
    return *cls;
}

std::string RQDelegatePaymentProfile::longDescription() const
{
    // Differs from the base class in the text key alone; the account name is passed in the same
    // way.
    return localizedWithAccountName("payment_long_description_third_party");
}

} // namespace rider
