/*
 * Plays the input as a series of edits on the four text fields of a card form: typing, pasting,
 * deleting, replacing a selection and changing the country. After each edit it reads back what the
 * form holds and checks that every card value is either empty or whole. The edits build on each
 * other, since one form lives through the entire run, and at the end it must clear completely.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Locale.h"
#include "rider/Payment/RQCreditCardInputView.h"
#include "rider/UI/RQTextField.h"

#include <algorithm>
#include <string>

namespace tavo::fuzz {

namespace {

// An empty text passes, so callers that need content test the length as well.
bool cardFormFuzzOnly(std::string_view text, std::string_view allowed)
{
    return std::all_of(text.begin(), text.end(), [allowed](char c) { return allowed.find(c) != std::string_view::npos; });
}

} // namespace

int fuzzCardForm(const std::uint8_t* data, std::size_t size)
{
    startInput();
    platform::Locale::setCurrentForTesting("en_US");
    ByteReader reader(data, size);
    auto form = rider::RQCreditCardInputView::create({ 10, 22, 355, 45 });
    form->updateFlagWithIso2(reader.flag() ? "GB" : "US");
    const std::shared_ptr<platform::TextField> fields[] = { form->numberTextField(), form->expirationTextField(),
        form->cvvTextField(), form->zipTextField() };

    // Ends when the input is used up, or after 64 edits so that a long input cannot make one run
    // slow.
    for (int step = 0; step < 64 && !reader.empty(); ++step) {
        auto& field = *fields[reader.below(4)];
        switch (reader.below(5)) {
        case 0: // Typed, key by key.
            // One insertion for each character makes the field handle every intermediate text,
            // which a paste of the same characters would skip.
            for (char key : reader.bytes(24))
                field.insertText(std::string(1, key));
            break;
        case 1: // Pasted whole.
            field.paste(reader.bytes(64));
            break;
        case 2:
            for (std::size_t i = reader.below(8); i > 0; --i)
                field.deleteBackward();
            break;
        case 3: { // A selection typed over.
            const std::size_t start = reader.below(24);
            // Neither number is limited to the length of the text, so the range may reach or start
            // past its end.
            field.setSelectedTextRange({ start, reader.below(24) });
            field.paste(reader.bytes(24));
            break;
        }
        default:
            form->updateFlagWithIso2(reader.flag() ? "CA" : "FR");
            break;
        }

        const auto number = form->number().reveal();
        FUZZ_CHECK(cardFormFuzzOnly(number, "0123456789 "), "the number holds only digits and group spaces");
        std::string digits = number;
        // The length limits count digits only: a number grouped 4-4-4-4 is 19 characters long but
        // has 16 digits.
        std::erase(digits, ' ');
        FUZZ_CHECK(number.empty() || (digits.size() >= 12 && digits.size() <= 19), "a held number is whole: " + number);
        const auto month = form->month().reveal();
        // Comparing as text gives the numeric order here because the length is already known to be
        // two; "00" and "13" both fail.
        FUZZ_CHECK(month.empty() || (month.size() == 2 && cardFormFuzzOnly(month, "0123456789") && month >= "01" && month <= "12"),
            "a held month is a month: " + month);
        const auto year = form->year().reveal();
        FUZZ_CHECK(year.empty() || (year.size() == 4 && cardFormFuzzOnly(year, "0123456789")), "a held year has four digits");
        const auto cvv = form->cvv().reveal();
        FUZZ_CHECK(cvv.empty() || (cvv.size() >= 3 && cvv.size() <= 4 && cardFormFuzzOnly(cvv, "0123456789")),
            "a held security code is three or four digits");
        FUZZ_CHECK(form->zip().size() <= rider::RQCreditCardInputView::kMaximumPostalCodeLength, "the postal code is cut");
        // This holds in one direction only: the four values may all be held while the form is
        // still incomplete.
        FUZZ_CHECK(!form->fieldsComplete() || (!number.empty() && !month.empty() && !year.empty() && !cvv.empty()),
            "complete means every card value is held");
        const auto description = form->description();
        // Without the test for empty digits this would fail for a form with no number, since an
        // empty string is found in every text.
        FUZZ_CHECK(digits.empty() || description.find(digits) == std::string::npos, "the description shows the number");
    }
    form->clear();
    FUZZ_CHECK(form->number().empty() && form->cvv().empty() && form->month().empty() && form->year().empty(),
        "clearing wipes the card");
    // Lifts the override set at the start, so that it does not carry over to the next input.
    platform::Locale::setCurrentForTesting(std::nullopt);
    return 0;
}

} // namespace tavo::fuzz
