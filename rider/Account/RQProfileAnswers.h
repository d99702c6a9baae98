#pragma once

// Reading the service's answers to the profile screen's calls: the save of the rider's details
// (PUT "/clients/{uuid}"), the photo upload and the linking and unlinking of an outside identity.
// Pure functions of the answer; any thread.
//
//   auto saved = RQProfileAnswers::readSave(json);
//   if (saved.kind == RQProfileAnswers::SaveKind::FieldErrors) markRows(saved.fields);
//   if (RQProfileAnswers::accepted(json)) flashSuccess();

#include "platform/foundation/Json.h"

#include <optional>
#include <string>

namespace rider::RQProfileAnswers {

enum class SaveKind {
    // "apiResponse" without "error", in an answer that is no dispatch "Error": the details were taken.
    Saved,
    // Status 406: "fields" holds the service's message for each refused field, by name.
    FieldErrors,
    // Status 401: "message" says why.
    Unauthorized,
    // Anything else (another status, an error without status, no "apiResponse"): nothing to act on.
    Nothing,
};

struct SaveAnswer {
    SaveKind kind { SaveKind::Nothing };
    // The 406 answer's "data" (empty when absent or not a dictionary).
    platform::Json fields = platform::Json::object();
    // The 401 answer's "message"; empty when it has none.
    std::string message;
};

SaveAnswer readSave(const platform::Json& answer);

// Whether the service took a link, an unlink or a photo: an "OK" answer whose "apiResponse" (when
// it has one) holds no "error", with or without a message. A dispatch "Error" answer, or any error,
// is a refusal, never a success shown to the rider.
bool accepted(const platform::Json& answer);

} // namespace rider::RQProfileAnswers
