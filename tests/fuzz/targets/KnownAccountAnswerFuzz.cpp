#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "rider/Request/RQKnownAccount.h"
#include "sandbox/SandboxGuests.h"

#include <string>

namespace tavo::fuzz {

int fuzzKnownAccountAnswer(const std::uint8_t* data, std::size_t size)
{
    startInput();
    auto answer = platform::parseJson(asText(data, size));
    if (!answer)
        return 0;
    const platform::Json& read = *answer;

    // The client's reading of a pickup answer: a sign-in is asked exactly for a true flag.
    const auto known = rider::RQKnownAccountOfPickupAnswer(read);
    const auto* flag = read.is_object() ? platform::jsonFind(read, "existingUserLoginRequired") : nullptr;
    const bool asked = flag && flag->is_boolean() && flag->get<bool>();
    FUZZ_CHECK(known.has_value() == asked, "a sign-in asked for by " + (flag ? flag->dump() : std::string("nothing")));
    if (known) {
        const auto* identifier = platform::jsonFind(read, "conflictingIdentifier");
        const std::string expected = identifier && identifier->is_string() ? identifier->get<std::string>() : std::string();
        FUZZ_CHECK(known->identifier == expected, "identifier " + known->identifier);
        const auto* type = platform::jsonFind(read, "conflictingType");
        const bool email = type && type->is_string() && *type == "email";
        FUZZ_CHECK(known->type == (email ? rider::RQKnownAccount::kTypeEmail : rider::RQKnownAccount::kTypeOther),
            "type " + std::to_string(known->type));
    }

    // The sandbox's reading of the same bytes as a guest's ride request: it asks for a sign-in
    // only for an e-mail it knows, and the client reads its answer back as that e-mail.
    std::string looked;
    const auto refusal = sandbox::existingAccountOfRideRequest(read, [&looked](const std::string& email) {
        looked = email;
        return email.size() % 2 == 0;
    });
    if (refusal) {
        FUZZ_CHECK(!looked.empty() && looked.size() % 2 == 0, "a sign-in for an unknown e-mail");
        const auto back = rider::RQKnownAccountOfPickupAnswer(*refusal);
        FUZZ_CHECK(back && back->identifier == looked && back->type == rider::RQKnownAccount::kTypeEmail,
            "the client misreads the sandbox's answer");
    }
    (void)sandbox::isGuestMessage(read);
    (void)sandbox::guestKeyOf(read);
    platform::Json adapted = read;
    sandbox::adaptAnswerForGuest(adapted);
    return 0;
}

} // namespace tavo::fuzz
