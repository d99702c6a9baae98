/*
 * Turns authorized wallet payments into payment bundles and compares the JSON they give, then
 * reads such JSON back. Each writing test fills an RQAuthorizedPayment, passes it to
 * paymentBundleWithAuthorizedPayment and looks at the bundle's JSON dictionary; reading goes
 * through modelWithJSONDictionary. The last test places a bundle in an RQPaymentInfo and sends the
 * body through the request logs, which must not show the payment data.
 */
#include "PaymentTestSupport.h"

#include "rider/Networking/RQLogs.h"
#include "rider/Models/Payment/RQPaymentBundle.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"

using namespace tavo::test;
using namespace rider;
using platform::Json;

namespace {

using RQPaymentBundleTest = PaymentTest;

// Everything but the street and the state is fixed, so a test can tell two addresses apart and can
// leave the state out.
RQAuthorizedPayment::Address address(const char* street, std::optional<std::string> state)
{
    return { street, "San Francisco", std::move(state), "94103", "United States", "us" };
}

TEST_F(RQPaymentBundleTest, AWholePayment)
{
    RQAuthorizedPayment payment;
    payment.token = RQAuthorizedPayment::Token { "{\"signature\":\"abc\"}", "Visa 1234", "Visa", "txn-9" };
    // Two addresses go in, but the expected client holds a single one, the first: 1 Main St. The
    // names come from this contact, the emails and phones from the shipping contact.
    payment.billingContact = RQAuthorizedPayment::BillingContact { "Ada", "Lovelace",
        { address("1 Main St", "CA"), address("2 Side St", "NY") } };
    payment.shippingContact = RQAuthorizedPayment::ShippingContact { { "ada@example.com" }, { "+14155550100", "+14155550101" } };

    auto bundle = RQPaymentBundle::paymentBundleWithAuthorizedPayment(payment);
    EXPECT_EQ(bundle->JSONDictionary(), Json::parse(R"({
        "token": {"data": "{\"signature\":\"abc\"}", "instrument_name": "Visa 1234", "network": "Visa", "id": "txn-9"},
        "client": {"first_name": "Ada", "last_name": "Lovelace",
            "address": {"street": "1 Main St", "city": "San Francisco", "state": "CA", "zip": "94103",
                "country": "United States", "country_code": "us"},
            "emails": ["ada@example.com"], "phones": ["+14155550100", "+14155550101"]},
        "isUserModified": false})"));

    bundle->setIsUserModified(true);
    EXPECT_EQ(bundle->JSONDictionary()["isUserModified"], true);
    // Read back as it was written.
    auto reread = RQPaymentBundle::modelWithJSONDictionary(bundle->JSONDictionary());
    // Both sides are compared as dictionaries, so a field that is written but not read back makes
    // them differ.
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->JSONDictionary(), bundle->JSONDictionary());
}

TEST_F(RQPaymentBundleTest, WhatThePaymentLacksIsNull)
{
    RQAuthorizedPayment payment;
    payment.billingContact = RQAuthorizedPayment::BillingContact { "Ada", std::nullopt, { address("1 Main St", std::nullopt) } };
    payment.shippingContact = RQAuthorizedPayment::ShippingContact { {}, { "+14155550100" } };
    const Json json = RQPaymentBundle::paymentBundleWithAuthorizedPayment(payment)->JSONDictionary();
    EXPECT_TRUE(json["token"].is_null());
    EXPECT_TRUE(json["client"]["last_name"].is_null());
    EXPECT_TRUE(json["client"]["address"]["state"].is_null());
    // Six keys means that the missing state is still written, as null, beside street, city, zip,
    // country and country_code.
    EXPECT_EQ(json["client"]["address"].size(), 6U);
    // An empty list of emails goes out as null, not as an empty array.
    EXPECT_TRUE(json["client"]["emails"].is_null());
    EXPECT_EQ(json["client"]["phones"], Json::parse(R"(["+14155550100"])"));
}

TEST_F(RQPaymentBundleTest, AnEmptyPaymentStillHasAClient)
{
    // Without a token the whole token is null, while the client is made anyway with null in each
    // of its five fields.
    auto bundle = RQPaymentBundle::paymentBundleWithAuthorizedPayment({});
    ASSERT_TRUE(bundle->client());
    EXPECT_EQ(bundle->JSONDictionary(), Json::parse(R"({"token": null, "isUserModified": false,
        "client": {"first_name": null, "last_name": null, "address": null, "emails": null, "phones": null}})"));
}

TEST_F(RQPaymentBundleTest, PaymentDataThatIsNoUTF8IsLeftOut)
{
    RQAuthorizedPayment payment;
    // The bytes ff fe can't occur in UTF-8, so they can't become a JSON string. The missing name
    // and id are left out of the token too, unlike the missing fields of a client, which are
    // written as null.
    payment.token = RQAuthorizedPayment::Token { std::string("\xff\xfe", 2), std::nullopt, "MasterCard", std::nullopt };
    const Json token = RQPaymentBundle::paymentBundleWithAuthorizedPayment(payment)->JSONDictionary()["token"];
    EXPECT_EQ(token, Json::parse(R"({"network": "MasterCard"})"));
}

TEST_F(RQPaymentBundleTest, OnlyObjectsAreRead)
{
    EXPECT_FALSE(RQPaymentBundle::modelWithJSONDictionary(Json::parse("[]")));
    // Mistyped members don't refuse the bundle: each is read as absent, and the string "yes" does
    // not count as true.
    auto bundle = RQPaymentBundle::modelWithJSONDictionary(Json::parse(R"({"token": "t", "client": 3, "isUserModified": "yes"})"));
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(bundle->token());
    EXPECT_FALSE(bundle->client());
    EXPECT_FALSE(bundle->isUserModified());
}

} // namespace

namespace {

TEST_F(RQPaymentBundleTest, TheRequestLogsHideABundleInAPaymentChoice)
{
    RQAuthorizedPayment payment;
    payment.token = RQAuthorizedPayment::Token { "opaque-payment-data", "Visa 1234", "Visa", "txn-secret-9" };
    payment.shippingContact = RQAuthorizedPayment::ShippingContact { { "ada@example.com" }, {} };
    RQPaymentInfo info;
    info.setPaymentProfile(RQApplePayPaymentProfile::sharedInstance());
    info.setApplePayPaymentData(RQPaymentBundle::paymentBundleWithAuthorizedPayment(payment));
    Json body = info.JSONDictionary();
    body["messageType"] = "Pickup";

    RQLogs::logString(body.dump());
    const std::string logs = RQLogs::logs();
    // Shows that the body reached the logs at all; with empty logs the checks below would pass for
    // nothing.
    EXPECT_NE(logs.find("Pickup"), std::string::npos);
    for (const char* secret : { "opaque-payment-data", "txn-secret-9", "ada@example.com" })
        EXPECT_EQ(logs.find(secret), std::string::npos) << secret;
}

} // namespace
