/*
 * Feeds JSON answers to the functions that read arrears data and checks the plain values they
 * return. A refusal becomes a type with its bills or profile ids, a single bill becomes an id and
 * two forms of its amount, an amount due becomes whole units, and the answer to a payment becomes
 * paid, refused or neither. The tests share no state; malformed and absent input is part of the
 * tables and must give empty results.
 */
#include "rider/Payment/RQArrearsAnswer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavo::test {
namespace {

using platform::Json;

TEST(RQArrearsAnswerTest, ReadsTheTypeAndItsEntriesFromTheRefusal)
{
    // Type 0 goes with unpaid bills and type 1 with unavailable profiles, and each case expects
    // entries in at most one of the two lists.
    struct Case {
        const char* name;
        const char* answer; // JSON text; empty: no answer at all.
        unsigned type;
        std::size_t bills;
        std::vector<std::string> profiles;
    };
    // Type 0 is also the result for no answer or an unknown code, so only the bills tell a real
    // 430 apart. The code has to be a number: 430.0 counts, the text "431" does not. An errorObj
    // that is not an array gives no entries, and a 431 skips elements without a text id, so of 7,
    // "b" and "c" just "c" remains.
    const Case cases[] = {
        { "no answer", "", 0, 0, {} },
        { "430 with two bills", R"({"errorCode": 430, "errorObj": [{"id": 1}, {"id": 2}]})", 0, 2, {} },
        { "430 without errorObj", R"({"errorCode": 430})", 0, 0, {} },
        { "430 with an object for errorObj", R"({"errorCode": 430, "errorObj": {"id": 1}})", 0, 0, {} },
        { "430 as a float", R"({"errorCode": 430.0, "errorObj": [{"id": 1}]})", 0, 1, {} },
        { "431 naming two profiles", R"({"errorCode": 431, "errorObj": [{"id": "a"}, {"id": "b"}]})", 1, 0, { "a", "b" } },
        { "431 skipping elements without a text id", R"({"errorCode": 431, "errorObj": [{"id": 7}, "b", {"id": "c"}]})", 1, 0, { "c" } },
        { "431 without errorObj", R"({"errorCode": 431})", 1, 0, {} },
        { "another code", R"({"errorCode": 402, "errorObj": [{"id": 1}]})", 0, 0, {} },
        { "the code as text", R"({"errorCode": "431", "errorObj": [{"id": "a"}]})", 0, 0, {} },
        { "not an object", R"([430])", 0, 0, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json answer = *c.answer ? Json::parse(c.answer) : Json();
        // A missing answer is passed as a null pointer, not as a JSON null; the local above keeps
        // the value alive while the pointer is in use.
        const auto read = rider::RQReadArrearsAnswer(*c.answer ? &answer : nullptr);
        EXPECT_EQ(read.type, c.type);
        EXPECT_EQ(read.unpaidBills.size(), c.bills);
        EXPECT_EQ(read.unavailablePaymentProfileIds, c.profiles);
    }
}

TEST(RQArrearsAnswerTest, KeepsTheBillsInTheirOrderAsTheyCame)
{
    // Unlike the ids of a 431, bills are not filtered: the stray text "odd" keeps its place
    // between the two objects, so positions match the answer.
    const Json answer = Json::parse(R"({"errorCode": 430, "errorObj": [{"id": 9, "x": 1}, "odd", {"id": 3}]})");
    const auto read = rider::RQReadArrearsAnswer(&answer);
    ASSERT_EQ(read.unpaidBills.size(), 3u);
    EXPECT_EQ(read.unpaidBills[0], Json::parse(R"({"id": 9, "x": 1})"));
    EXPECT_EQ(read.unpaidBills[1], Json("odd"));
    EXPECT_EQ(read.unpaidBills[2], Json::parse(R"({"id": 3})"));
}

TEST(RQArrearsAnswerTest, ReadsABillsIdAndAmounts)
{
    // Each result is optional on its own, so a bill can have an amount without an id or a text to
    // show without a number.
    struct Case {
        const char* name;
        const char* bill;
        std::optional<std::int64_t> id;
        std::optional<std::string> displayAmount;
        std::optional<double> amount;
    };
    // The amount string is preferred for display; when it is missing, empty or not text, the
    // amount's own text is shown. A numeric 4.25 gives a number but nothing to show, and "lots"
    // the reverse. The id must be a whole number that fits 64 signed bits: 7001.0 is read as 7001,
    // while 7001.5 and 18446744073709551615 give none.
    const Case cases[] = {
        { "everything", R"({"id": 7001, "client_transaction": {"amount": "12.50", "amount_string": "$12.50"}})", 7001, "$12.50", 12.5 },
        { "no amount string", R"({"id": 7001, "client_transaction": {"amount": "12.50"}})", 7001, "12.50", 12.5 },
        { "an empty amount string", R"({"id": 1, "client_transaction": {"amount": "3", "amount_string": ""}})", 1, "3", 3 },
        { "an amount string that is no text", R"({"id": 1, "client_transaction": {"amount": "3", "amount_string": 3}})", 1, "3", 3 },
        { "a numeric amount is not shown", R"({"id": 1, "client_transaction": {"amount": 4.25}})", 1, std::nullopt, 4.25 },
        { "an amount that is no number", R"({"id": 1, "client_transaction": {"amount": "lots"}})", 1, "lots", std::nullopt },
        { "no transaction", R"({"id": 1})", 1, std::nullopt, std::nullopt },
        { "the id missing", R"({"client_transaction": {"amount": "1"}})", std::nullopt, "1", 1 },
        { "the id as text", R"({"id": "7001"})", std::nullopt, std::nullopt, std::nullopt },
        { "the id a fraction", R"({"id": 7001.5})", std::nullopt, std::nullopt, std::nullopt },
        { "the id a whole float", R"({"id": 7001.0})", 7001, std::nullopt, std::nullopt },
        { "the id null", R"({"id": null})", std::nullopt, std::nullopt, std::nullopt },
        { "the id beyond 64 bits", R"({"id": 18446744073709551615})", std::nullopt, std::nullopt, std::nullopt },
        { "not an object", R"("bill")", std::nullopt, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bill = rider::RQReadArrearsBill(Json::parse(c.bill));
        // Optionals are compared whole, so an expected nullopt fails if the reader returns 0 or an
        // empty text instead.
        EXPECT_EQ(bill.id, c.id);
        EXPECT_EQ(bill.displayAmount, c.displayAmount);
        EXPECT_EQ(bill.amount, c.amount);
    }
}

TEST(RQArrearsAnswerTest, TheTopUpCoversTheAmountDueInWholeUnits)
{
    // Rounds up, so the top-up is not short: 250.10 needs 251 and 0.01 needs 1, while an exact
    // 250.0 stays as it is.
    EXPECT_EQ(rider::RQArrearsWholeAmountDue(250.10), 251);
    EXPECT_EQ(rider::RQArrearsWholeAmountDue(250.0), 250);
    EXPECT_EQ(rider::RQArrearsWholeAmountDue(0.01), 1);
    // No amount, a negative one, infinity and NaN all give 0. The last two need a case of their
    // own, since converting them to an integer is undefined in C++.
    EXPECT_EQ(rider::RQArrearsWholeAmountDue(std::nullopt), 0);
    EXPECT_EQ(rider::RQArrearsWholeAmountDue(-3.0), 0);
    EXPECT_EQ(rider::RQArrearsWholeAmountDue(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(rider::RQArrearsWholeAmountDue(std::nan("")), 0);
}

TEST(RQArrearsAnswerTest, APaymentIsPaidOnlyWhenTheServiceTookIt)
{
    // Paid and refused can both be false, which stands for an answer that settles neither; they
    // are not each other's opposite.
    struct Case {
        const char* name;
        const char* answer; // Empty: none.
        bool paid;
        bool refused;
        std::optional<std::string> message;
    };
    // An error of any kind but null means refused, and its message is kept only when it is a text
    // with something in it. Data alone does not make a payment: with messageType "Error" the same
    // apiResponse counts as neither paid nor refused.
    const Case cases[] = {
        { "taken", R"({"messageType": "OK", "apiResponse": {"data": {"status": "paid"}}})", true, false, std::nullopt },
        { "taken, with a null error", R"({"messageType": "OK", "apiResponse": {"data": {}, "error": null}})", true, false, std::nullopt },
        { "refused with a message", R"({"messageType": "OK", "apiResponse": {"error": {"statusCode": 406, "message": "Declined"}}})",
            false, true, "Declined" },
        { "refused with an empty message", R"({"apiResponse": {"error": {"statusCode": 406, "message": ""}}})", false, true, std::nullopt },
        { "refused without a message", R"({"apiResponse": {"error": {"statusCode": 500}}})", false, true, std::nullopt },
        { "refused with an error that is no object", R"({"apiResponse": {"error": "no"}})", false, true, std::nullopt },
        { "no apiResponse", R"({"messageType": "OK"})", false, false, std::nullopt },
        { "apiResponse no object", R"({"messageType": "OK", "apiResponse": []})", false, false, std::nullopt },
        { "a dispatch Error", R"({"messageType": "Error", "description": "No", "apiResponse": {"data": {}}})", false, false,
            std::nullopt },
        { "no answer", "", false, false, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json answer = *c.answer ? Json::parse(c.answer) : Json();
        // As with the refusals, no answer is a null pointer, and it must leave the outcome
        // undecided.
        const auto outcome = rider::RQReadPayBillAnswer(*c.answer ? &answer : nullptr);
        EXPECT_EQ(outcome.paid, c.paid);
        EXPECT_EQ(outcome.refused, c.refused);
        EXPECT_EQ(outcome.message, c.message);
    }
}

} // namespace
} // namespace tavo::test
