/*
 * Encrypts the security code, month and year of a card one by one with a single encryptor and
 * packs the results into one JSON object; the expiry check goes straight to the shared date rule.
 */
#include "rider/Payment/RQCreditCardFieldEncryption.h"

#include "rider/Networking/RQBraintreeUtilities.h"
#include "rider/Networking/RQCardExpiryDate.h"

namespace rider {

std::optional<platform::Json> RQCreditCardEncryptedValues(const platform::SecretText& securityCode,
    const platform::SecretText& month, const platform::SecretText& year)
{
    // A new encryptor for each submission: fresh keys for every field.
    RQBraintreeUtilities utilities;
    auto code = utilities.encrypt(securityCode.reveal());
    auto encryptedMonth = utilities.encrypt(month.reveal());
    auto encryptedYear = utilities.encrypt(year.reveal());
    // One failed field drops the whole set, so the caller gets three encrypted values or nothing.
    if (!code || !encryptedMonth || !encryptedYear)
        return std::nullopt;
    return platform::Json { { "card_code", *code }, { "card_expiration_month", *encryptedMonth },
        { "card_expiration_year", *encryptedYear } };
}

bool RQCreditCardExpiryIsValid(int month, int year)
{
    return RQIsCardExpiryDateValid(month, year);
}

} // namespace rider
