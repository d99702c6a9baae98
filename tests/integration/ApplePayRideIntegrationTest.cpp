// A ride paid with the wallet, over real HTTP against the sandbox: the payment sheet the program
// composes pays with the sandbox's test card, its token travels in the ride request's payment
// bundle, and the sandbox accepts the ride only with a token it can verify.

#include "RiderIntegrationFixture.h"

#include "rider/Models/Payment/RQPaymentBundle.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Request/RQRequestScreenSeam.h"

#include "platform/foundation/Json.h"
#include "platform/ui/PaymentAuthorizationViewController.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using sandbox::RideState;

// Takes the sheet's payment, as the request screen does.
class WalletSheetAnswers final : public platform::PaymentAuthorizationViewControllerDelegate {
public:
    void paymentAuthorizationViewControllerDidAuthorizePayment(platform::PaymentAuthorizationViewController&,
        const platform::AuthorizedPayment& authorized, std::function<void(platform::PaymentAuthorizationStatus)> completion) override
    {
        payment = authorized;
        completion(platform::PaymentAuthorizationStatus::Success);
    }
    void paymentAuthorizationViewControllerDidFinish(platform::PaymentAuthorizationViewController&) override { finished = true; }

    std::optional<platform::AuthorizedPayment> payment;
    bool finished { false };
};

class ApplePayRideIntegrationTest : public RiderIntegrationFixture {
protected:
    // A ride request paid with the wallet, carrying a bundle with `tokenData`.
    std::shared_ptr<CommandOutcome> requestWalletRide(const std::string& tokenData)
    {
        auto outcome = std::make_shared<CommandOutcome>();
        const auto here = rider::RQUserLocation::sharedInstance()->location();
        rider::RQTripRequestInfo request;
        request.setPickupLocation(rider::RQLocation::create(here ? here->coordinate() : kHere, std::string("manual")));
        request.setVehicleViewID(rider::RQSharedCityRider()->defaultVehicleViewID());
        auto payment = std::make_shared<rider::RQPaymentInfo>();
        payment->setPaymentProfile(rider::RQApplePayPaymentProfile::sharedInstance());
        rider::RQAuthorizedPayment authorized;
        authorized.token = rider::RQAuthorizedPayment::Token { tokenData, std::string("Visa 4242"), std::string("Visa"), std::string("tx") };
        payment->setApplePayPaymentData(rider::RQPaymentBundle::paymentBundleWithAuthorizedPayment(authorized));
        request.setPaymentInfo(payment);
        rider::RQServiceRider::sharedInstance()->requestTavoWithTripRequestInfo(
            request, true, here, rider::RQSharedRider()->token(), {}, succeededInto(outcome), failedInto(outcome));
        return outcome;
    }
};

TEST_F(ApplePayRideIntegrationTest, TheSandboxTakesARidePaidWithTheSheetsTokenOnly)
{
    startPinging();
    auto answers = std::make_shared<WalletSheetAnswers>();
    auto sheet = std::dynamic_pointer_cast<platform::PaymentAuthorizationViewController>(
        rider::RQRequestScreenSeam::shared().makePaymentSheet(answers, nullptr));
    ASSERT_TRUE(sheet);
    sheet->pay();
    ASSERT_TRUE(answers->payment);
    EXPECT_TRUE(answers->finished);
    const std::string good = answers->payment->token.paymentData;

    // A token changed on its way is refused: no ride.
    auto tampered = platform::Json::parse(good);
    tampered["amount"] = "0.01";
    auto refused = requestWalletRide(tampered.dump());
    ASSERT_TRUE(waitFor(refused));
    EXPECT_EQ(refused->messageType(), "Error");
    EXPECT_EQ(sandbox.ridesCreated(kToken), 0);

    auto accepted = requestWalletRide(good);
    ASSERT_TRUE(waitFor(accepted));
    EXPECT_NE(accepted->messageType(), "Error");
    EXPECT_EQ(sandbox.ridesCreated(kToken), 1);
    EXPECT_EQ(sandbox.rideState(kToken), RideState::Dispatching);
}

} // namespace
} // namespace tavo::test
