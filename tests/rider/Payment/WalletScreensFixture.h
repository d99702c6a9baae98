#pragma once

// What the tests of the wallet screens share, over the payment screens' fixture (an in-process
// sandbox, a signed-in rider, the window services recorded as text): a finger and keys, a wallet
// linked at the sandbox that waits for its one-time code, and the sandbox's requests to the code
// endpoints.

#include "PaymentScreensFixture.h"

#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Networking/RQWalletBalanceRequest.h"
#include "sandbox/DispatchService.h"
#include "sandbox/WalletService.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Touch.h"
#include "support/Taps.h"

namespace tavo::test {

// The developer setting that offers Paytm wherever the rider is.
class WalletEverywhereOverrides final : public rider::RQModelDeveloperOverrides {
public:
    bool enablePaytmEverywhere() const override { return true; }
};

class WalletScreensFixture : public PaymentScreensFixture {
protected:
    void SetUp() override
    {
        PaymentScreensFixture::SetUp();
        // The top-up screen asks the service for a wallet's balance, as in the program.
        rider::RQInstallWalletBalanceRequest();
    }
    void TearDown() override
    {
        rider::RQSetDeveloperOverridesProvider(nullptr);
        PaymentScreensFixture::TearDown();
    }

    // Touches the visible view with this accessibility identifier or label.
    void tap(const std::string& identifierOrLabel)
    {
        ASSERT_TRUE(tavo::test::tap(identifierOrLabel));
        runPending();
    }
    // Types `text` key by key into the first responder; false when a key was not taken.
    bool type(const std::string& text)
    {
        bool all = true;
        for (char c : text)
            all = window->insertText(std::string(1, c)) && all;
        runPending();
        return all;
    }

    // Links a Paytm wallet for the rider at the sandbox, as the add-wallet screens do, and answers
    // the new inactive profile's uuid.
    std::string linkWalletAtSandbox()
    {
        const platform::Json account { { "paytm_email", "payment-rider@sandbox.example" },
            { "paytm_mobile", "15550100" } };
        const platform::Json values { { "token_type", "paytm" }, { "token_data", account.dump() } };
        auto outcome = std::make_shared<PaymentCommandOutcome>();
        rider::RQServiceRider::sharedInstance()->createCard(
            values, false, std::nullopt, kPaymentRiderToken, {},
            [outcome](const rider::RQDispatchResponse& response) {
                outcome->done = outcome->succeeded = true;
                outcome->json = response.json;
            },
            [outcome](const rider::RQDispatchResponse&) { outcome->done = true; });
        EXPECT_TRUE(runUntil([&] { return outcome->done; }));
        if (!outcome->succeeded || !outcome->json)
            return {};
        return outcome->json->at("apiResponse").at("data").value("uuid", "");
    }
    std::string liveCode() { return sandbox.walletLinks().walletCode(kPaymentRiderToken).value_or(""); }
    // The requests to the code endpoints, by their last path segment ("validate", "send").
    std::vector<tavo::sandbox::WalletRequest> codeRequests(const std::string& action)
    {
        std::vector<tavo::sandbox::WalletRequest> found;
        for (auto& request : sandbox.walletLinks().requests()) {
            if (request.path.ends_with("/" + action))
                found.push_back(request);
        }
        return found;
    }
    // The rider's inactive wallets at the sandbox become active, as a right code would make them.
    void activateWalletsAtSandbox()
    {
        sandbox.service().changeRider(kPaymentRiderToken, [](sandbox::Rider& rider) {
            for (auto& profile : rider.inactivePaymentProfiles) {
                rider.paymentProfiles.push_back(profile);
                rider.walletRupees.emplace(profile.value("uuid", ""), 0);
            }
            rider.inactivePaymentProfiles = platform::Json::array();
            rider.walletCodes.clear();
        });
    }
    static sandbox::Fault fault(sandbox::FaultKind kind, int status = 0)
    {
        sandbox::Fault made;
        made.kind = kind;
        made.status = status;
        return made;
    }
    void offerPaytm()
    {
        sandbox.setPaytmOffered(true);
        rider::RQSetDeveloperOverridesProvider([] { return std::make_shared<WalletEverywhereOverrides>(); });
        // The configuration as the next ping's would make it.
        rider::RQAppConfigRider::sharedInstance()->setEnablePaytm(true);
    }
};

} // namespace tavo::test
