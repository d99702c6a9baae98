/*
 * Implements the three wallet kinds of payment profile on top of RQPaymentProfile. What this code
 * cannot do itself, fetching a balance or asking the device's payment sheet, goes out through
 * seams that other code plugs in, and each seam is tested for being plugged before it is called.
 * Display texts are looked up in the rider localization at every call, so nothing here caches
 * them.
 */
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/Seam.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQLocalizationRider.h"

namespace rider {

namespace {

// Reached through shared(), so the code that plugs the fetcher in and checkBalanceWithBlock() both
// go through balanceFetcher() to the same seam.
struct BalanceFetcherHolder : platform::SeamHolder<BalanceFetcherHolder> {
    RQPaytmPaymentProfile::BalanceFetcher fetcher { "RQPaytmPaymentProfile.balanceFetcher" };
};

struct PaymentSheetHolder : platform::SeamHolder<PaymentSheetHolder> {
    RQApplePayPaymentProfile::PaymentSheetAvailability availability { "RQApplePayPaymentProfile.paymentSheetAvailability" };
};

} // namespace

RQPaytmPaymentProfile::BalanceFetcher& RQPaytmPaymentProfile::balanceFetcher()
{
    return BalanceFetcherHolder::shared().fetcher;
}

RQPaytmPaymentProfile::RQPaytmPaymentProfile() = default;
RQPaytmPaymentProfile::~RQPaytmPaymentProfile() = default;

const platform::ModelClass& RQPaytmPaymentProfile::staticModelClass()
{
    // Built on the first call and kept for the life of the process, which keeps the returned
    // reference valid.
    static const auto cls = classBuilder("RQPaytmPaymentProfile").build();
    return *cls;
}

void RQPaytmPaymentProfile::checkBalanceWithBlock(BalanceBlock block)
{
    const auto& fetcher = balanceFetcher();
    // With no fetcher plugged in, an empty block or a profile without uuid, the call ends silently
    // and the block is never run, so a caller must not wait for it. The uuid test also guards the
    // dereference below.
    if (!fetcher || !block || !uuid())
        return;
    fetcher(*uuid(), std::move(block));
}

std::string RQPaytmPaymentProfile::longDescription() const
{
    auto localization = RQSharedLocalizationRider();
    // Two lookups: the wallet's own name under "paytm" is localized first and then put as the
    // argument into the "wallet_description" text.
    return localization->localizationForStringKey("wallet_description", { localization->localizationForStringKey("paytm") });
}

RQAlipayPaymentProfile::RQAlipayPaymentProfile() = default;
RQAlipayPaymentProfile::~RQAlipayPaymentProfile() = default;

const platform::ModelClass& RQAlipayPaymentProfile::staticModelClass()
{
    static const auto cls = classBuilder("RQAlipayPaymentProfile").build();
    return *cls;
}

std::string RQAlipayPaymentProfile::requestViewDescription() const
{
    // The hook is optional. While it is not set, the rider counts as having one account and gets
    // the general text; when it reports several, a profile without an account name gives the empty
    // text.
    const auto& multiple = riderHooks().hasMultipleAlipayAccounts;
    if (multiple && multiple())
        return accountName().value_or("");
    return platform::Locale::current().uppercaseString(
        RQSharedLocalizationRider()->localizationForStringKey("alipay"));
}

std::string RQAlipayPaymentProfile::longDescription() const
{
    return localizedWithAccountName("payment_long_description_alipay");
}

RQApplePayPaymentProfile::PaymentSheetAvailability& RQApplePayPaymentProfile::paymentSheetAvailability()
{
    return PaymentSheetHolder::shared().availability;
}

RQApplePayPaymentProfile::RQApplePayPaymentProfile() = default;
RQApplePayPaymentProfile::~RQApplePayPaymentProfile() = default;

const platform::ModelClass& RQApplePayPaymentProfile::staticModelClass()
{
    static const auto cls = classBuilder("RQApplePayPaymentProfile").build();
    return *cls;
}

std::shared_ptr<RQApplePayPaymentProfile> RQApplePayPaymentProfile::sharedInstance()
{
    return platform::SharedInstances::get<RQApplePayPaymentProfile>();
}

bool RQApplePayPaymentProfile::isAvailable()
{
    const auto& availability = paymentSheetAvailability();
    // An unplugged seam reads as "cannot pay", so the profile is not offered before the platform
    // side has set it.
    return availability && availability(supportedPaymentNetworks());
}

const std::vector<std::string>& RQApplePayPaymentProfile::supportedPaymentNetworks()
{
    static const std::vector<std::string> networks { "AmEx", "MasterCard", "Visa" };
    return networks;
}

const std::set<std::string>& RQApplePayPaymentProfile::supportedMerchantIDs()
{
    // A set orders its elements by text, so the order written here carries no meaning, and an
    // identifier listed twice would count once.
    static const std::set<std::string> identifiers { kRQDefaultApplePayMerchantIdentifier,
        "merchant.com.tavo.Merchant1", "merchant.com.tavo.Merchant2", "merchant.com.tavo.Merchant3",
        "merchant.com.tavo.Merchant4", "merchant.com.tavo.Merchant5" };
    return identifiers;
}

std::string RQApplePayPaymentProfile::longDescription() const
{
    return RQSharedLocalizationRider()->localizationForStringKey("apple_pay_card");
}

} // namespace rider
