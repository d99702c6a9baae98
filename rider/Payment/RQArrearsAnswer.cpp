/*
 * Turns the service's JSON about unpaid bills into plain structs, where a value that is missing or
 * of the wrong type reads as empty or as a failed outcome. The readers reach each key through one
 * lookup helper that takes null and gives null, so a nested path is followed without checks in
 * between. Two number helpers decide what counts as an id or an amount. No state is kept between
 * calls.
 */
#include "rider/Payment/RQArrearsAnswer.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace rider {

namespace {

// Gives null for a null or non-object value as well as for a missing key. The result points into
// the caller's JSON and is valid only as long as that is.
const platform::Json* arrearsEntry(const platform::Json* object, const char* key)
{
    if (!object || !object->is_object())
        return nullptr;
    const auto found = object->find(key);
    return found == object->end() ? nullptr : &*found;
}

std::optional<std::int64_t> arrearsWholeNumber(const platform::Json* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number_integer()) {
        // A larger unsigned value would turn negative in the signed result and name another bill.
        if (value->is_number_unsigned() && value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return value->get<std::int64_t>();
    }
    if (value->is_number_float()) {
        // Below 9.0e15 a double holds whole numbers exactly and the cast cannot overflow: 430.0
        // reads as 430, 430.5 as none.
        const double number = value->get<double>();
        // A whole number sent as a float still names the bill; a fraction names none.
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e15)
            return static_cast<std::int64_t>(number);
    }
    return std::nullopt;
}

std::optional<double> arrearsDecimal(const platform::Json* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    if (!value->is_string())
        return std::nullopt;
    const auto& text = value->get_ref<const std::string&>();
    double number = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    while (begin != end && *begin == ' ')
        ++begin;
    // Reads the number at the start, whatever the locale, and ignores what follows it: " 120.50
    // INR" gives 120.5.
    const auto [stop, error] = std::from_chars(begin, end, number);
    if (error != std::errc() || stop == begin)
        return std::nullopt;
    return number;
}

} // namespace

RQArrearsAnswer RQReadArrearsAnswer(const platform::Json* answer)
{
    RQArrearsAnswer arrears;
    const auto code = arrearsWholeNumber(arrearsEntry(answer, "errorCode"));
    const auto* list = arrearsEntry(answer, "errorObj");
    const bool hasList = list && list->is_array();
    // A missing code is an empty optional, equal to neither constant, so the defaults stay.
    if (code == kRQArrearsErrorCodeUnpaidBills) {
        if (hasList)
            arrears.unpaidBills.assign(list->begin(), list->end());
    } else if (code == kRQArrearsErrorCodeUnavailablePaymentProfiles) {
        arrears.type = kRQArrearsTypeUnavailablePaymentProfiles;
        if (hasList) {
            for (const auto& element : *list) {
                const auto* id = arrearsEntry(&element, "id");
                if (id && id->is_string())
                    arrears.unavailablePaymentProfileIds.push_back(id->get<std::string>());
            }
        }
    }
    return arrears;
}

RQArrearsBill RQReadArrearsBill(const platform::Json& bill)
{
    RQArrearsBill read;
    read.id = arrearsWholeNumber(arrearsEntry(&bill, "id"));
    const auto* transaction = arrearsEntry(&bill, "client_transaction");
    const auto* amountString = arrearsEntry(transaction, "amount_string");
    const auto* amount = arrearsEntry(transaction, "amount");
    if (amountString && amountString->is_string() && !amountString->get_ref<const std::string&>().empty())
        read.displayAmount = amountString->get<std::string>();
    else if (amount && amount->is_string())
        read.displayAmount = amount->get<std::string>();
    read.amount = arrearsDecimal(amount);
    return read;
}

double RQArrearsWholeAmountDue(std::optional<double> amount)
{
    // The finite test is needed because a NaN passes the comparison with 0, and a text such as
    // "nan" can be read as one. Otherwise 120.01 gives 121 and 120 stays 120.
    if (!amount || !std::isfinite(*amount) || *amount <= 0)
        return 0;
    return std::ceil(*amount);
}

RQPayBillOutcome RQReadPayBillAnswer(const platform::Json* answer)
{
    RQPayBillOutcome outcome;
    const auto* type = arrearsEntry(answer, "messageType");
    if (type && type->is_string() && type->get_ref<const std::string&>() == "Error")
        return outcome;
    const auto* apiResponse = arrearsEntry(answer, "apiResponse");
    if (!apiResponse || !apiResponse->is_object())
        return outcome;
    const auto* error = arrearsEntry(apiResponse, "error");
    // An explicit null counts as no error. Any other value is a refusal, even one that is no
    // object: the message lookup then finds nothing.
    if (!error || error->is_null()) {
        outcome.paid = true;
        return outcome;
    }
    outcome.refused = true;
    const auto* message = arrearsEntry(error, "message");
    if (message && message->is_string() && !message->get_ref<const std::string&>().empty())
        outcome.message = message->get<std::string>();
    return outcome;
}

} // namespace rider
