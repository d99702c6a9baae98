/*
 * Shows a payment request as a sheet at the bottom of the screen and answers a tap on Pay with a
 * payment from a built-in sandbox card. create turns away requests it cannot serve, and
 * viewDidLoad builds the whole sheet from the stored request. pay assembles token and contacts and
 * hands them to the delegate with a completion: success leads to finish, another status leaves the
 * sheet open for a new try. cancel also goes through finish, which tells the delegate at most
 * once. m_authorizing and m_finished keep taps and late answers from overlapping.
 */
#include "platform/ui/PaymentAuthorizationViewController.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NumberFormatter.h"
#include "platform/foundation/Uuid.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

constexpr double kPaymentSheetMargin = 20;
constexpr double kPaymentSheetRowHeight = 28;
constexpr double kPaymentSheetButtonHeight = 48;

std::shared_ptr<Label> paymentSheetLabel(const std::string& text, const Font& font, const Color& colour,
    TextAlignment alignment = TextAlignment::Left)
{
    auto label = Label::create();
    label->setText(text);
    label->setFont(font);
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(Color::clear());
    return label;
}

Color paymentSheetGrey()
{
    return Color::rgb(0.45, 0.45, 0.47);
}

} // namespace

bool PaymentAuthorizationViewController::canMakePaymentsUsingNetworks(const std::vector<std::string>& networks)
{
    // The sandbox network is the one this sheet can pay with, so a list of other networks alone
    // gives false.
    return std::find(networks.begin(), networks.end(), kSandboxCardNetwork) != networks.end();
}

std::string PaymentAuthorizationViewController::sandboxTokenSignature(const std::string& transactionIdentifier,
    const std::string& merchantIdentifier, const std::string& amount, const std::string& currencyCode)
{
    // The fields' order, the separators and the exact amount text all enter the digest. A verifier
    // has to join the same strings: "9.9" and "9.90" give different signatures.
    return sha256Hex(std::string(kSandboxTokenVersion) + "|" + transactionIdentifier + "|" + merchantIdentifier + "|"
        + amount + "|" + currencyCode);
}

std::shared_ptr<PaymentAuthorizationViewController> PaymentAuthorizationViewController::create(PaymentRequest request)
{
    // The caller gets null instead of a sheet when there is nothing to pay or no usable network,
    // so the result needs a check before it is presented.
    if (request.paymentSummaryItems.empty() || !canMakePaymentsUsingNetworks(request.supportedNetworks))
        return nullptr;
    return std::make_shared<PaymentAuthorizationViewController>(std::move(request));
}

PaymentAuthorizationViewController::PaymentAuthorizationViewController(PaymentRequest request)
    : m_request(std::move(request))
{
    // A sheet at the bottom over the dimmed screen it was asked from, which stays drawn.
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
}

PaymentAuthorizationViewController::~PaymentAuthorizationViewController() = default;

std::string PaymentAuthorizationViewController::amountText(const std::string& amount) const
{
    NumberFormatter formatter(NumberFormatter::Style::Currency, Locale::current().identifier());
    formatter.setCurrencyCode(m_request.currencyCode);
    char* end = nullptr;
    const double value = std::strtod(amount.c_str(), &end);
    // When the formatter gives no text, the amount is shown as it came with its currency code,
    // such as "12.50 EUR".
    return formatter.format(value).value_or(amount + " " + m_request.currencyCode);
}

std::string PaymentAuthorizationViewController::totalText() const
{
    // The last summary item is the total by convention; viewDidLoad and pay rely on the same
    // order.
    return m_request.paymentSummaryItems.empty() ? std::string() : amountText(m_request.paymentSummaryItems.back().amount);
}

void PaymentAuthorizationViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto& root = *view();
    root.setBackgroundColor(Color::black().withAlpha(0.4));
    const double width = root.bounds().width();
    const double inner = width - 2 * kPaymentSheetMargin;

    // The sheet: a header, the card, the merchant, the lines, the total and the Pay button.
    const std::size_t lines = m_request.paymentSummaryItems.size();
    // This sum has to match the rows placed below, as the sheet's frame is fixed before they
    // exist. With three items it is 44 + 84 + 84 + 24 + 48 + 40 = 324; the button then ends at
    // 292, which leaves 32 beneath it.
    const double sheetHeight = 44 + 3 * kPaymentSheetRowHeight + static_cast<double>(lines) * kPaymentSheetRowHeight + 24
        + kPaymentSheetButtonHeight + 2 * kPaymentSheetMargin;
    auto sheet = View::create();
    sheet->setFrame({ 0, root.bounds().height() - sheetHeight, width, sheetHeight });
    sheet->setBackgroundColor(Color::rgb(0.97, 0.97, 0.98));
    sheet->layer()->setCornerRadius(12);
    // The flexible top margin keeps the sheet at the bottom edge when the root view changes
    // height.
    sheet->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleTopMargin);
    sheet->setAccessibilityIdentifier("paymentSheet");
    root.addSubview(sheet);

    m_cancelButton = Button::create({ kPaymentSheetMargin - 6, 8, 80, 32 });
    m_cancelButton->setTitle("Cancel");
    m_cancelButton->setTitleColor(Color::rgb(0.0, 0.48, 1.0));
    m_cancelButton->setAccessibilityIdentifier("paymentSheet.cancel");
    m_cancelButton->addTarget(this, &PaymentAuthorizationViewController::cancel, ControlEvent::TouchUpInside);
    sheet->addSubview(m_cancelButton);
    auto title = paymentSheetLabel("Pay", Font::boldSystem(17), Color::black(), TextAlignment::Center);
    title->setFrame({ width / 2 - 60, 8, 120, 32 });
    sheet->addSubview(title);

    double y = 44;
    // Adds one line at y and moves y down by a row, so the order of the calls is the order on
    // screen.
    auto row = [&](const std::string& caption, const std::string& value, const Font& valueFont, const char* identifier) {
        // The caption takes what it needs (up to 60% of the row); the value the rest.
        auto left = paymentSheetLabel(caption, Font::system(13), paymentSheetGrey());
        // The extra 8 points keep caption and value apart. On a view 375 wide, inner is 335 and a
        // caption gets at most 201; one measuring 50 gets 58 and leaves 277 for the value.
        const double captionWidth = std::min(left->sizeThatFits({ inner, kPaymentSheetRowHeight }).width + 8, inner * 0.6);
        left->setFrame({ kPaymentSheetMargin, y, captionWidth, kPaymentSheetRowHeight });
        // Text too long for its share shrinks, down to 70% of its font size, before it is cut off.
        left->setAdjustsFontSizeToFitWidth(true);
        left->setMinimumScaleFactor(0.7);
        auto right = paymentSheetLabel(value, valueFont, Color::black(), TextAlignment::Right);
        right->setFrame({ kPaymentSheetMargin + captionWidth, y, inner - captionWidth, kPaymentSheetRowHeight });
        right->setAdjustsFontSizeToFitWidth(true);
        right->setMinimumScaleFactor(0.7);
        if (identifier)
            right->setAccessibilityIdentifier(identifier);
        sheet->addSubview(left);
        sheet->addSubview(right);
        y += kPaymentSheetRowHeight;
    };
    row("CARD", std::string(kSandboxCardInstrumentName) + " (sandbox test card)", Font::system(15), "paymentSheet.card");
    row("MERCHANT", m_request.merchantIdentifier, Font::system(13), "paymentSheet.merchant");
    row("CURRENCY", m_request.currencyCode + " · " + m_request.countryCode, Font::system(13), nullptr);
    // Stops before the last item, which is drawn as the total below. Writing the test as i + 1 <
    // lines also holds for an empty list, where lines - 1 would wrap around to a huge unsigned
    // number.
    for (std::size_t i = 0; i + 1 < lines; ++i) {
        const auto& item = m_request.paymentSummaryItems[i];
        row(item.label, amountText(item.amount), Font::system(15), nullptr);
    }
    if (lines > 0) {
        // Opens a gap of 8 points above the total, with the rule in the middle of it.
        y += 8;
        auto rule = View::create();
        rule->setFrame({ kPaymentSheetMargin, y - 4, inner, 1 });
        rule->setBackgroundColor(Color::rgb(0.85, 0.85, 0.87));
        sheet->addSubview(rule);
        row(m_request.paymentSummaryItems.back().label, totalText(), Font::boldSystem(17), "paymentSheet.total");
    }
    // Stays empty until the delegate reports a payment that did not succeed; its space is reserved
    // so nothing moves then.
    m_statusLabel = paymentSheetLabel("", Font::system(13), paymentSheetGrey(), TextAlignment::Center);
    m_statusLabel->setFrame({ kPaymentSheetMargin, y, inner, 16 });
    m_statusLabel->setAccessibilityIdentifier("paymentSheet.status");
    sheet->addSubview(m_statusLabel);
    y += 24;

    m_payButton = Button::create({ kPaymentSheetMargin, y, inner, kPaymentSheetButtonHeight });
    m_payButton->setTitle("Pay");
    m_payButton->setTitleColor(Color::white());
    m_payButton->setBackgroundColor(Color::black());
    m_payButton->layer()->setCornerRadius(8);
    m_payButton->setAccessibilityIdentifier("paymentSheet.pay");
    m_payButton->addTarget(this, &PaymentAuthorizationViewController::pay, ControlEvent::TouchUpInside);
    sheet->addSubview(m_payButton);
}

void PaymentAuthorizationViewController::pay()
{
    // A second tap while the delegate still works on the first, or after the sheet has finished,
    // must not authorize another payment.
    if (m_finished || m_authorizing)
        return;
    m_authorizing = true;
    // The raw amount string goes into both the token and its signature, not the formatted text on
    // the sheet, so the two agree and do not depend on the locale.
    const std::string amount = m_request.paymentSummaryItems.empty() ? "0" : m_request.paymentSummaryItems.back().amount;
    AuthorizedPayment payment;
    // Each attempt gets a new identifier, so a retry after a failure carries a different token and
    // signature.
    payment.token.transactionIdentifier = uuidString();
    payment.token.paymentNetwork = kSandboxCardNetwork;
    payment.token.paymentInstrumentName = kSandboxCardInstrumentName;
    payment.token.paymentData = Json {
        { "version", kSandboxTokenVersion },
        { "transactionIdentifier", payment.token.transactionIdentifier },
        { "merchantIdentifier", m_request.merchantIdentifier },
        { "amount", amount },
        { "currencyCode", m_request.currencyCode },
        { "signature", sandboxTokenSignature(payment.token.transactionIdentifier, m_request.merchantIdentifier, amount,
                           m_request.currencyCode) },
    }.dump();
    // The test card's holder, as a sheet fills in the contacts the request asks for.
    AuthorizedPayment::Contact contact;
    // The field sets are bit masks, so each kind of detail is tested on its own. The billing
    // contact is handed over even when no postal address was asked for, with these fields left at
    // their defaults; the shipping contact is set only if some field was requested.
    if (m_request.requiredBillingAddressFields & PaymentRequest::kAddressFieldPostalAddress) {
        contact.firstName = "Sandbox";
        contact.lastName = "Rider";
        contact.street = "1 Test Street";
        contact.city = "Berlin";
        contact.postalCode = "10115";
        contact.country = "Germany";
        contact.countryCode = "DE";
    }
    payment.billingContact = contact;
    if (m_request.requiredShippingAddressFields != PaymentRequest::kAddressFieldNone) {
        AuthorizedPayment::Contact shipping;
        if (m_request.requiredShippingAddressFields & PaymentRequest::kAddressFieldEmail)
            shipping.emails.push_back("sandbox.rider@example.com");
        if (m_request.requiredShippingAddressFields & PaymentRequest::kAddressFieldPhone)
            shipping.phones.push_back("+49 30 1234567");
        payment.shippingContact = shipping;
    }

    auto delegate = m_delegate.lock();
    // With nobody to process the payment there will be no completion call, so the sheet closes its
    // state here instead of staying in authorizing.
    if (!delegate) {
        m_authorizing = false;
        finish();
        return;
    }
    auto self = std::static_pointer_cast<PaymentAuthorizationViewController>(shared_from_this());
    // The completion may be kept for long and run after the sheet is gone. It holds a weak
    // reference, so it neither extends the sheet's life nor touches a destroyed one.
    delegate->paymentAuthorizationViewControllerDidAuthorizePayment(*this, payment,
        [weak = std::weak_ptr<PaymentAuthorizationViewController>(self)](PaymentAuthorizationStatus status) {
            auto sheet = weak.lock();
            if (!sheet)
                return;
            // Cleared for every status, so that after a failure Pay can be tapped again.
            sheet->m_authorizing = false;
            if (status == PaymentAuthorizationStatus::Success) {
                // If the user cancelled while the payment was being processed, finish has already
                // run and this call does nothing.
                sheet->finish();
            } else if (sheet->m_statusLabel) {
                sheet->m_statusLabel->setText("Payment not completed");
            }
        });
}

void PaymentAuthorizationViewController::cancel()
{
    // Works during an authorization too; the payment handed to the delegate is not called back.
    finish();
}

void PaymentAuthorizationViewController::finish()
{
    if (m_finished)
        return;
    // Set before the delegate is called, so a call back into finish from there returns at once and
    // the delegate is not told twice.
    m_finished = true;
    auto protector = shared_from_this(); // The delegate dismisses and may release the sheet.
    if (auto delegate = m_delegate.lock())
        delegate->paymentAuthorizationViewControllerDidFinish(*this);
}

} // namespace platform
