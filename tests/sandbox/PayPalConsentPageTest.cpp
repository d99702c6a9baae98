/*
 * Checks the sandbox's PayPal consent page, from the code to the served response. The code
 * generator and the page builder are called directly first; then a running sandbox is asked for
 * the page over HTTP, and the code is read back out of its HTML.
 */
#include "sandbox/PayPalConsent.h"
#include "sandbox/Sandbox.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

using namespace tavo::sandbox;

TEST(PayPalConsentPageTest, EachCodeIsFreshAndCarriesTheSandboxPrefix)
{
    std::set<std::string> codes;
    for (int i = 0; i < 50; ++i) {
        const auto code = newSandboxPayPalCode();
        EXPECT_TRUE(std::regex_match(code, std::regex("sandbox-paypal-[0-9a-f]{24}"))) << code;
        codes.insert(code);
    }
    // The set drops duplicates, so 50 entries mean that no code came twice.
    EXPECT_EQ(codes.size(), 50u);
}

TEST(PayPalConsentPageTest, ThePageAgreesWithItsCodeOrCancels)
{
    const auto page = payPalConsentPageHtml("sandbox-paypal-00ff");
    EXPECT_NE(page.find(R"(href="native://paypal_consent?code=sandbox-paypal-00ff">Agree</a>)"), std::string::npos);
    EXPECT_NE(page.find(R"(href="native://paypal_consent_cancel">Cancel</a>)"), std::string::npos);
    // Whatever the code holds, it cannot break out of its link.
    const auto hostile = payPalConsentPageHtml(R"(x"><script>alert(1)</script>)");
    EXPECT_EQ(hostile.find("<script>"), std::string::npos);
    // Only the letters and the digit of the input are left, so no quote or angle bracket can end
    // the link early.
    EXPECT_NE(hostile.find(R"(code=xscriptalert1script">Agree)"), std::string::npos);
}

TEST(PayPalConsentPageTest, TheSandboxServesAFreshPageEachTime)
{
    Sandbox sandbox;
    sandbox.start();
    httplib::Client client(sandbox.baseUrl());
    std::set<std::string> codes;
    for (int i = 0; i < 2; ++i) {
        const auto response = client.Get(kPayPalConsentPath);
        ASSERT_TRUE(response);
        ASSERT_EQ(response->status, 200);
        // Searching backwards from position 0 tests the start only, so a charset after the type is
        // allowed.
        EXPECT_EQ(response->get_header_value("Content-Type").rfind("text/html", 0), 0u);
        std::smatch match;
        ASSERT_TRUE(std::regex_search(response->body, match, std::regex("code=(sandbox-paypal-[0-9a-f]+)")));
        codes.insert(match[1]);
    }
    EXPECT_EQ(codes.size(), 2u);
    sandbox.stop();
}

} // namespace
