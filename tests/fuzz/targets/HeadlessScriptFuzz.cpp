/*
 * Parses the input as a headless script and checks what the parser promises to whoever runs the
 * steps. A refused text only has to give a located error; an accepted one has its steps walked in
 * order, their line numbers compared and their values checked by kind. No step is carried out.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "HeadlessScript.h"

#include <string>
#include <variant>

namespace tavo::fuzz {

int fuzzHeadlessScript(const std::uint8_t* data, std::size_t size)
{
    startInput();
    const auto text = asText(data, size);
    auto parsed = app::HeadlessScript::parse(text, "/scripts");
    if (auto error = std::get_if<std::string>(&parsed)) {
        // A refusal always says where.
        FUZZ_CHECK(error->starts_with("line "), "an error that names no line: " + *error);
        return 0;
    }
    const auto& script = std::get<app::HeadlessScript>(parsed);
    FUZZ_CHECK(script.baseDirectory == "/scripts", "the script lost its folder");
    int lastLine = 0;
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
        const auto& step = script.steps[i];
        // Starting from 0, this wants line numbers of at least 1 and at most one step a line:
        // steps at 1, 3, 3 fail at the third.
        FUZZ_CHECK(step.line > lastLine, "steps out of the order of their lines");
        lastLine = step.line;
        // The kinds have different members, hence the compile-time branches; a kind without a
        // branch passes unchecked.
        std::visit(
            [&](const auto& action) {
                using Action = std::decay_t<decltype(action)>;
                if constexpr (std::is_same_v<Action, app::HeadlessScript::SetScreen>) {
                    // Being first also means that a script has at most one screen step.
                    FUZZ_CHECK(i == 0, "a screen step after the first");
                    FUZZ_CHECK(action.size.width > 0 && action.size.height > 0, "a screen without a size");
                } else if constexpr (std::is_same_v<Action, app::HeadlessScript::Advance>) {
                    FUZZ_CHECK(action.duration.count() >= 0, "time running backwards");
                } else if constexpr (std::is_same_v<Action, app::HeadlessScript::Wait>
                    || std::is_same_v<Action, app::HeadlessScript::WaitStatus>) {
                    FUZZ_CHECK(action.limit.count() >= 0, "a wait with a limit in the past");
                } else if constexpr (std::is_same_v<Action, app::HeadlessScript::Rate>) {
                    FUZZ_CHECK(action.stars >= 1 && action.stars <= 5, "a rating beyond the five stars");
                }
            },
            step.action);
    }
    return 0;
}

} // namespace tavo::fuzz
