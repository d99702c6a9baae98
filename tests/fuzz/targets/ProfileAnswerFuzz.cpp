/*
 * Parses the input as JSON and checks two readings of the same answer against each other: the
 * detailed one, which gives a kind, field errors and a message, and the plain accepted-or-not one.
 * Input that does not parse ends the run before any check.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "rider/Account/RQAccountValidation.h"
#include "rider/Account/RQProfileAnswers.h"

namespace tavo::fuzz {

int fuzzProfileAnswer(const std::uint8_t* data, std::size_t size)
{
    startInput();
    auto answer = platform::parseJson(asText(data, size));
    if (!answer)
        return 0;
    namespace Answers = rider::RQProfileAnswers;
    const auto save = Answers::readSave(*answer);
    FUZZ_CHECK(save.fields.is_object(), "field errors that are no dictionary");
    // Each kind owns its data: only FieldErrors may fill the fields and only Unauthorized may
    // carry a message, so a Saved answer must have both empty.
    FUZZ_CHECK(save.kind == Answers::SaveKind::FieldErrors || save.fields.empty(), "field errors of another outcome");
    FUZZ_CHECK(save.kind == Answers::SaveKind::Unauthorized || save.message.empty(), "a message of another outcome");
    const auto again = Answers::readSave(*answer);
    FUZZ_CHECK(again.kind == save.kind && again.fields == save.fields && again.message == save.message, "a second reading differs");
    // The banner's messages of the refused fields.
    FUZZ_CHECK(rider::RQAccountValidation::accountStepMessages(save.fields).size() <= 3, "more banner messages than fields");

    // A link, an unlink or a photo counts only without any error; an answer saved with an error
    // is never taken.
    const bool accepted = Answers::accepted(*answer);
    if (accepted) {
        // The check runs one way: an answer read as Saved or Nothing may still be not accepted.
        FUZZ_CHECK(save.kind == Answers::SaveKind::Saved || save.kind == Answers::SaveKind::Nothing, "an error taken as success");
    }
    if (const auto* type = platform::jsonFind(*answer, "messageType"); type && type->is_string() && *type == "Error") {
        FUZZ_CHECK(!accepted, "an \"Error\" answer taken as success");
        FUZZ_CHECK(save.kind != Answers::SaveKind::Saved, "an \"Error\" answer taken as saved");
    }
    return 0;
}

} // namespace tavo::fuzz
