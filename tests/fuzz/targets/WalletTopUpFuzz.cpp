#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Url.h"
#include "rider/Payment/RQAddMoneyViewController.h"
#include "sandbox/DispatchService.h"
#include "sandbox/WalletTopUp.h"

#include <string>

namespace tavo::fuzz {

using TopUp = rider::RQAddMoneyViewController;

int fuzzWalletTopUp(const std::uint8_t* data, std::size_t size)
{
    startInput();
    const std::string text(asText(data, size));

    // The handshake and every other link of the deposit page: only web pages over https (or
    // plain http on loopback) load; the deposit's outcome comes from its native link alone, and
    // a failure always names the status that said so.
    const auto decision = TopUp::decisionForNavigation(text);
    const auto parsed = platform::Url::parse(text);
    if (decision.action == TopUp::NavigationAction::Load) {
        FUZZ_CHECK(parsed && (parsed->scheme() == "https" || parsed->scheme() == "http"), "loads a page that is no web page: " + text);
    }
    if (decision.action == TopUp::NavigationAction::AddFundsSucceeded || decision.action == TopUp::NavigationAction::AddFundsFailed) {
        FUZZ_CHECK(parsed && parsed->scheme() == "native" && platform::asciiLowercase(parsed->host()) == "add_funds_response",
            "a deposit outcome from a link that is not the handshake: " + text);
    }
    if (decision.action == TopUp::NavigationAction::AddFundsFailed)
        FUZZ_CHECK(decision.status && !decision.status->empty(), "a failed deposit without its status: " + text);

    // The deposit and balance answers as JSON: the page loads only by POST to a page the
    // navigation rule loads, and the balance row always has a text.
    const auto answer = platform::Json::parse(text, nullptr, false);
    if (!answer.is_discarded()) {
        if (const auto request = TopUp::depositPageRequest(&answer)) {
            FUZZ_CHECK(request->method == "POST", "the deposit page is not posted");
            FUZZ_CHECK(TopUp::decisionForNavigation(request->url).action == TopUp::NavigationAction::Load,
                "the deposit page is one the page may not load: " + request->url);
        }
        auto value = [&](const char* key) -> std::optional<platform::Json> {
            const platform::Json* found = answer.is_object() ? platform::jsonFind(answer, key) : nullptr;
            return found ? std::optional(*found) : std::nullopt;
        };
        FUZZ_CHECK(!TopUp::balanceText(value("amount"), value("displayAmount")).empty(), "an empty balance row");
    }

    // The sandbox's provider page takes any form: a form that is no pending deposit's ends in the
    // failure handshake.
    static sandbox::DispatchService service;
    static sandbox::WalletTopUp wallets { service };
    const auto page = wallets.depositPage(text);
    FUZZ_CHECK(page.status == 200, "the provider page did not answer");
    FUZZ_CHECK(page.body.find(sandbox::kWalletHandshakeFailureLink) != std::string::npos, "a made-up form was offered a payment");
    return 0;
}

} // namespace tavo::fuzz
