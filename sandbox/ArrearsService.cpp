#include "sandbox/ArrearsService.h"

#include <algorithm>

namespace tavo::sandbox {

namespace {

using platform::Json;

// Bills are numbered per rider from here, so that their ids look like the service's.
constexpr std::int64_t kArrearsFirstBillId = 7000;

std::optional<std::string> arrearsText(const Json& object, const char* key)
{
    const Json* value = platform::jsonFind(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

// "12", "12.5" or "12.50", more than zero.
bool arrearsIsAmount(const std::string& amount)
{
    const auto point = amount.find('.');
    const std::string whole = amount.substr(0, point);
    const std::string cents = point == std::string::npos ? std::string() : amount.substr(point + 1);
    const auto digits = [](const std::string& text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (whole.empty() || whole.size() > 7 || !digits(whole) || !digits(cents) || cents.size() > 2)
        return false;
    if (point != std::string::npos && cents.empty())
        return false;
    return std::any_of(amount.begin(), amount.end(), [](char c) { return c >= '1' && c <= '9'; });
}

bool arrearsIsCurrency(const std::string& currency)
{
    return currency.size() == 3 && std::all_of(currency.begin(), currency.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// "12.5" -> "12.50": every amount is shown with its cents.
std::string arrearsWithCents(const std::string& amount)
{
    const auto point = amount.find('.');
    if (point == std::string::npos)
        return amount + ".00";
    return amount.size() - point == 2 ? amount + "0" : amount;
}

std::string arrearsAmountString(const UnpaidBill& bill)
{
    const std::string amount = arrearsWithCents(bill.amount);
    if (bill.currency == "USD")
        return "$" + amount;
    if (bill.currency == "EUR")
        return "€" + amount;
    if (bill.currency == "INR")
        return "₹" + amount;
    return amount + " " + bill.currency;
}

bool arrearsHasProfile(const Rider& rider, const std::string& uuid)
{
    return std::any_of(rider.paymentProfiles.begin(), rider.paymentProfiles.end(),
        [&](const Json& profile) { return arrearsText(profile, "uuid") == uuid; });
}

bool arrearsIsUnavailable(const Rider& rider, const std::string& uuid)
{
    return std::find(rider.unavailablePaymentProfiles.begin(), rider.unavailablePaymentProfiles.end(), uuid)
        != rider.unavailablePaymentProfiles.end();
}

// The whole units that cover a bill's amount ("250.10" takes 251 rupees of a wallet).
std::int64_t arrearsWholeUnits(const std::string& amount)
{
    const auto point = amount.find('.');
    const std::int64_t whole = std::stoll(amount.substr(0, point));
    const bool cents = point != std::string::npos && amount.find_first_not_of('0', point + 1) != std::string::npos;
    return whole + (cents ? 1 : 0);
}

BillPaymentAnswer arrearsRefused(int status, std::string message)
{
    return BillPaymentAnswer { Json::object(), status, std::move(message) };
}

} // namespace

Json unpaidBillJson(const UnpaidBill& bill)
{
    return Json { { "id", bill.id },
        { "client_transaction",
            { { "amount", arrearsWithCents(bill.amount) }, { "amount_string", arrearsAmountString(bill) },
                { "currency_code", bill.currency } } } };
}

bool setUnpaidBills(Rider& rider, const std::vector<std::string>& amounts, const std::string& currency)
{
    if (!amounts.empty() && !arrearsIsCurrency(currency))
        return false;
    if (!std::all_of(amounts.begin(), amounts.end(), arrearsIsAmount))
        return false;
    rider.unpaidBills.clear();
    for (const auto& amount : amounts)
        rider.unpaidBills.push_back(UnpaidBill { kArrearsFirstBillId + ++rider.billsIssued, amount, currency });
    return true;
}

bool setUnavailablePaymentProfiles(Rider& rider, const std::vector<std::string>& uuids)
{
    if (!std::all_of(uuids.begin(), uuids.end(), [&](const std::string& uuid) { return arrearsHasProfile(rider, uuid); }))
        return false;
    rider.unavailablePaymentProfiles = uuids;
    return true;
}

Json arrearsSummary(const Rider& rider)
{
    Json bills = Json::array();
    for (const auto& bill : rider.unpaidBills)
        bills.push_back(unpaidBillJson(bill));
    return Json { { "bills", std::move(bills) }, { "unavailable", rider.unavailablePaymentProfiles } };
}

std::optional<ArrearsRefusal> arrearsRefusalOfRideRequest(const Rider& rider, const Json& message)
{
    if (!rider.unpaidBills.empty()) {
        Json bills = Json::array();
        for (const auto& bill : rider.unpaidBills)
            bills.push_back(unpaidBillJson(bill));
        return ArrearsRefusal { "Please pay your outstanding balance before your next ride.",
            Json { { "errorCode", kArrearsErrorUnpaidBills }, { "errorObj", std::move(bills) } } };
    }
    if (rider.unavailablePaymentProfiles.empty())
        return std::nullopt;
    auto uuid = arrearsText(message, "paymentProfileId");
    if (!uuid) {
        const Json* extra = platform::jsonFind(message, "extraPaymentData");
        if (extra && extra->is_object())
            uuid = arrearsText(*extra, "paymentProfileId");
    }
    if (!uuid)
        uuid = rider.selectedPaymentProfile;
    if (!arrearsIsUnavailable(rider, *uuid))
        return std::nullopt;
    Json unavailable = Json::array();
    for (const auto& profile : rider.unavailablePaymentProfiles)
        unavailable.push_back(Json { { "id", profile } });
    return ArrearsRefusal { "This payment method cannot be used right now. Please choose another.",
        Json { { "errorCode", kArrearsErrorUnavailablePaymentProfiles }, { "errorObj", std::move(unavailable) } } };
}

BillPaymentAnswer payClientBill(Rider& rider, const std::string& billId, const Json& parameters)
{
    auto bill = std::find_if(rider.unpaidBills.begin(), rider.unpaidBills.end(),
        [&](const UnpaidBill& owed) { return std::to_string(owed.id) == billId; });
    if (bill == rider.unpaidBills.end())
        return arrearsRefused(404, "There is no such bill to pay.");
    const auto profile = arrearsText(parameters, "payment_profile_id");
    if (!profile || !arrearsHasProfile(rider, *profile))
        return arrearsRefused(406, "That payment method is not on your account.");
    if (arrearsIsUnavailable(rider, *profile))
        return arrearsRefused(406, "That payment method cannot be used right now.");
    // A wallet pays only what it holds.
    if (auto wallet = rider.walletRupees.find(*profile); wallet != rider.walletRupees.end()) {
        const std::int64_t due = arrearsWholeUnits(bill->amount);
        if (wallet->second < due)
            return arrearsRefused(402, "Your Paytm wallet does not hold enough to pay this bill. Please add money.");
        wallet->second -= due;
    }
    Json paid = unpaidBillJson(*bill);
    paid["status"] = "paid";
    paid["payment_profile_id"] = *profile;
    rider.unpaidBills.erase(bill);
    return BillPaymentAnswer { std::move(paid), std::nullopt, std::nullopt };
}

} // namespace tavo::sandbox
