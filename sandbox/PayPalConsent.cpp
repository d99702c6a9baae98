/*
 * Makes a fresh consent code and builds the HTML page that carries it. newSandboxPayPalCode yields
 * the code, payPalConsentPageHtml puts it into the "Agree" link, and the client hands it back when
 * the rider links PayPal.
 */
#include "sandbox/PayPalConsent.h"

#include "platform/foundation/Uuid.h"

#include <cstdio>

namespace tavo::sandbox {

std::string newSandboxPayPalCode()
{
    std::string code = kSandboxPayPalCodePrefix;
    for (int part = 0; part < 3; ++part) {
        char digits[9];
        // The padding to eight digits keeps every code the same length: 0x1f becomes "0000001f",
        // and three rounds give the 24 digits. The ninth byte holds the terminator, which append
        // leaves out.
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(platform::random32()));
        code.append(digits, 8);
    }
    return code;
}

std::string payPalConsentPageHtml(const std::string& code)
{
    // The code is made of letters, digits and "-" only (newSandboxPayPalCode), so it stands in
    // the link as it is; anything else is left out rather than escaped into a broken link.
    std::string safeCode;
    // An empty code, or one with no permitted character, still yields a page; its link then ends
    // in "code=".
    for (char c : code) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')
            safeCode += c;
    }
    return R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=375">
<title>Link PayPal</title>
<style>
body { font-family: sans-serif; margin: 0; padding: 32px 24px; color: #2c2e2f; background: #ffffff; }
h1 { font-size: 22px; margin: 0 0 16px 0; color: #003087; }
p { font-size: 15px; line-height: 1.4; margin: 0 0 24px 0; }
a.agree { display: block; padding: 12px; text-align: center; background: #0070ba; color: #ffffff;
  text-decoration: none; font-size: 17px; margin-bottom: 16px; }
a.cancel { display: block; padding: 12px; text-align: center; color: #0070ba; text-decoration: none; font-size: 17px; }
</style></head>
<body>
<h1>PayPal</h1>
<p>Tavo would like to charge your PayPal account for future rides. You can cancel this at any time in your PayPal settings.</p>
<a class="agree" href="native://paypal_consent?code=)"
        + safeCode + R"(">Agree</a>
<a class="cancel" href="native://paypal_consent_cancel">Cancel</a>
</body></html>
)";
}

} // namespace tavo::sandbox
