/*
 * Exercises the support form from two sides, with the input's first line as the problem's JSON and
 * the rest as keystrokes. The keystrokes are first played into an amount row and a phone row,
 * checking the text after each edit. The problem is then built from the JSON, its required
 * components are answered, and the form's readiness to submit is checked with all answers given
 * and again with one withdrawn.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "platform/ui/KeyInput.h"
#include "rider/Models/Support/RQSupportComponent.h"
#include "rider/Models/Support/RQSupportComponentSection.h"
#include "rider/Models/Support/RQSupportProblem.h"
#include "rider/Networking/RQSupportServer.h"
#include "rider/Support/RQSupportFormAnswers.h"

#include <string>

namespace tavo::fuzz {

namespace {

// Strips formatting such as spaces, brackets and dashes, so that two phone texts can be compared
// by their digits alone.
std::string supportFormDigits(std::string_view text)
{
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

// One rider's keys into an amount row and a phone row: "\x7f" deletes the last character, any
// other run of bytes is typed as one edit at the end.
void typeSupportFormKeys(std::string_view keys)
{
    std::string amount;
    std::string phone;
    std::string typedPhone;
    std::size_t start = 0;
    while (start < keys.size()) {
        const bool erase = keys[start] == '\x7f';
        // An erase takes one byte; a typed run reaches to the next "\x7f" or the end, where min
        // turns npos into the size. The keys "12\x7f3" become three edits: "12", a deletion, "3".
        const auto end = erase ? start + 1 : std::min(keys.find('\x7f', start), keys.size());
        const std::string typed = erase ? std::string() : std::string(keys.substr(start, end - start));
        start = end;

        const auto length = platform::utf16Length(amount);
        const auto last = platform::utf16LengthOfCharacterBefore(amount, length);
        // Ranges count UTF-16 units, not bytes. With "$12" a deletion covers { 2, 1 } and typing
        // inserts at { 3, 0 }; a last character made of two units is removed whole.
        const platform::TextRange range = erase ? platform::TextRange { length - last, last } : platform::TextRange { length, 0 };
        const bool wasEmpty = amount.empty();
        // A returned text replaces the whole row; without one the edit is applied as it stands, as
        // a text field would do by itself.
        if (auto whole = rider::RQSupportFormCurrencyText(amount, range, typed))
            amount = *whole;
        else
            amount = platform::replacingUtf16Range(amount, range, typed);
        if (wasEmpty && !typed.empty())
            FUZZ_CHECK(amount.starts_with('$'), "an amount typed into an empty row without its sign: " + amount);

        const auto before = supportFormDigits(phone);
        phone = rider::RQSupportFormPhoneText(phone, { 0, 0 }, typed);
        const auto after = supportFormDigits(phone);
        // Digits are counted instead of characters because reformatting may add or remove
        // punctuation even when something is deleted.
        if (erase)
            FUZZ_CHECK(after.size() <= before.size(), "a deletion added digits: " + phone);
        (void)typedPhone;
    }
}

} // namespace

int fuzzSupportFormAnswers(const std::uint8_t* data, std::size_t size)
{
    startInput();
    const auto text = asText(data, size);
    const auto newline = text.find('\n');
    const auto answer = text.substr(0, newline);
    const auto keys = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);

    // Typing comes before the JSON is parsed, so the keystrokes are tested even when the first
    // line is unreadable.
    typeSupportFormKeys(keys);

    const auto json = platform::Json::parse(answer, nullptr, false);
    if (json.is_discarded())
        return 0;
    auto problem = rider::RQSupportServer::problemFromAnswer(json);
    if (!problem)
        return 0;
    // Recorded before answering, as it decides the expected result: a form without sections must
    // not be submitted, while one whose sections require nothing may be.
    const bool anySection = !problem->componentSections().empty();
    // Answering every required component with a text lets the ticket go; nothing more is needed.
    for (const auto& section : problem->componentSections()) {
        for (const auto& component : section->components()) {
            FUZZ_CHECK(component != nullptr, "an empty component");
            // Optional components stay unanswered, so the check below also shows that they do not
            // hold the form back. The fallback text keeps the answer from being empty when no keys
            // were given.
            if (component->isRequired())
                component->setInputObject(platform::Json(std::string(keys.empty() ? "answer" : keys)));
        }
    }
    FUZZ_CHECK(rider::RQSupportFormCanSubmit(problem.get()) == anySection,
        anySection ? "a fully answered form held back" : "a form without sections let through");
    // Taking one required answer back holds it back again.
    for (const auto& section : problem->componentSections()) {
        for (const auto& component : section->components()) {
            if (!component->isRequired())
                continue;
            // The number 0 replaces the text as an unticked answer.
            component->setInputObject(platform::Json(0));
            FUZZ_CHECK(!rider::RQSupportFormCanSubmit(problem.get()), "an unticked required row let through");
            // One withdrawn answer is enough: the other required components still hold their
            // texts, so the refusal can only come from this one.
            return 0;
        }
    }
    return 0;
}

} // namespace tavo::fuzz
