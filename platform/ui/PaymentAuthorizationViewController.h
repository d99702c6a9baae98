#pragma once

// The device's payment sheet, as the desktop has it: a screen of our own that shows what a
// payment request asks for (the merchant, the summary lines and the total in the request's
// currency), pays with the sandbox's test card, and hands back an authorized payment whose token
// the sandbox service accepts. The rider taps Pay or Cancel; the delegate hears the authorized
// payment first (and answers through the completion), then that the sheet is done, and dismisses
// it.
//
//   platform::PaymentRequest request;
//   request.merchantIdentifier = "merchant.com.example";
//   request.paymentSummaryItems = { { "Total", "12.5" } };
//   auto sheet = platform::PaymentAuthorizationViewController::create(request);
//   sheet->setDelegate(weakSelf);
//   presentViewController(sheet, platform::Animated::Yes);
//
// Main thread only.

#include "platform/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Button;
class Label;
class PaymentAuthorizationViewController;

// One line of the sheet; the last line of a request is its total.
struct PaymentSummaryItem {
    std::string label;
    std::string amount; // Exact decimal text in plain notation ("2.5").
    bool operator==(const PaymentSummaryItem&) const = default;
};

// What a payment sheet is asked for.
struct PaymentRequest {
    // Merchant capabilities: bits.
    static constexpr std::uint32_t kMerchantCapability3DS = 1u << 0;
    // Contact fields the rider must supply: bits.
    static constexpr std::uint32_t kAddressFieldNone = 0;
    static constexpr std::uint32_t kAddressFieldPostalAddress = 1u << 0;
    static constexpr std::uint32_t kAddressFieldPhone = 1u << 1;
    static constexpr std::uint32_t kAddressFieldEmail = 1u << 2;

    std::uint32_t merchantCapabilities { 0 };
    std::vector<std::string> supportedNetworks; // "AmEx", "MasterCard", "Visa"
    std::string merchantIdentifier;
    std::uint32_t requiredBillingAddressFields { kAddressFieldNone };
    std::uint32_t requiredShippingAddressFields { kAddressFieldNone };
    std::string currencyCode; // ISO 4217
    std::string countryCode;  // ISO 3166, two letters
    std::vector<PaymentSummaryItem> paymentSummaryItems;
};

// What an authorized payment carries: the token for the processor and the contacts the sheet
// gave. The token's data is opaque to the application.
struct AuthorizedPayment {
    struct Token {
        std::string paymentData; // Bytes (JSON text for the sandbox's test card).
        std::string paymentInstrumentName;
        std::string paymentNetwork;
        std::string transactionIdentifier;
    };
    struct Contact {
        std::optional<std::string> firstName, lastName;
        std::optional<std::string> street, city, state, postalCode, country, countryCode;
        std::vector<std::string> emails;
        std::vector<std::string> phones;
    };
    Token token;
    std::optional<Contact> billingContact;
    std::optional<Contact> shippingContact;
};

enum class PaymentAuthorizationStatus { Success, Failure };

class PaymentAuthorizationViewControllerDelegate {
public:
    virtual ~PaymentAuthorizationViewControllerDelegate() = default;
    // The rider paid; `completion` tells the sheet whether the application took the payment.
    virtual void paymentAuthorizationViewControllerDidAuthorizePayment(PaymentAuthorizationViewController&,
        const AuthorizedPayment&, std::function<void(PaymentAuthorizationStatus)> completion) = 0;
    // Paid or cancelled: the presenter dismisses the sheet.
    virtual void paymentAuthorizationViewControllerDidFinish(PaymentAuthorizationViewController&) = 0;
};

class PaymentAuthorizationViewController : public ViewController {
public:
    // The sandbox's test card.
    static constexpr const char* kSandboxCardNetwork = "Visa";
    static constexpr const char* kSandboxCardInstrumentName = "Visa 4242";
    // The version the sandbox's tokens carry.
    static constexpr const char* kSandboxTokenVersion = "tavo-sandbox-1";

    // Whether the sheet can pay with one of `networks`: the sandbox card is a Visa card.
    static bool canMakePaymentsUsingNetworks(const std::vector<std::string>& networks);
    // The signature the sandbox checks over a token's fields.
    static std::string sandboxTokenSignature(const std::string& transactionIdentifier,
        const std::string& merchantIdentifier, const std::string& amount, const std::string& currencyCode);

    // None when the request cannot be paid: no summary line, or no network the sheet can pay with.
    static std::shared_ptr<PaymentAuthorizationViewController> create(PaymentRequest request);
    explicit PaymentAuthorizationViewController(PaymentRequest request);
    ~PaymentAuthorizationViewController() override;

    const PaymentRequest& request() const { return m_request; }
    std::weak_ptr<PaymentAuthorizationViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<PaymentAuthorizationViewControllerDelegate> d) { m_delegate = std::move(d); }

    // The total's text in the request's currency ("$12.50").
    std::string totalText() const;
    const std::shared_ptr<Button>& payButton() const { return m_payButton; }
    const std::shared_ptr<Button>& cancelButton() const { return m_cancelButton; }

    void pay();
    void cancel();

    // ViewController
    void viewDidLoad() override;

private:
    std::string amountText(const std::string& amount) const;
    void finish();

    PaymentRequest m_request;
    std::weak_ptr<PaymentAuthorizationViewControllerDelegate> m_delegate;
    std::shared_ptr<Button> m_payButton;
    std::shared_ptr<Button> m_cancelButton;
    std::shared_ptr<Label> m_statusLabel;
    bool m_finished { false };
    bool m_authorizing { false };
};

} // namespace platform
