/*
 * Splits the input at its first newline into a page link and a ping answer. The link's native
 * actions are checked for every input, the messages only when the answer is a JSON object. That
 * second half depends on order: the pages are installed before the shared messages are updated,
 * the manual clock moves only after a first wait, and the page loader is cleared at the end.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "rider/Messages/RQMessageLinks.h"
#include "rider/Messages/RQMessageModulePages.h"
#include "rider/Models/Messages/RQMessage.h"
#include "rider/Models/Messages/RQMessageModule.h"
#include "rider/Models/Messages/RQMessages.h"

#include <cmath>
#include <string>

namespace tavo::fuzz {

int fuzzMessagePage(const std::uint8_t* data, std::size_t size)
{
    startInput();
    const auto input = asText(data, size);
    const auto newline = input.find('\n');
    const std::string link(input.substr(0, newline));
    // Without a newline the whole input is the link. The case needs its own branch because npos +
    // 1 wraps to 0, which would make the whole input the answer as well.
    const std::string answerText(newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1));

    // A touched link of a page: its native actions and their values.
    for (const auto& action : rider::RQMessageLinks::nativeActionsInURL(link)) {
        for (const auto& [key, value] : action.parameters) {
            FUZZ_CHECK(std::isfinite(action.number(key)), link);
            // Allows for rounding: a number of 2.7 may give the integer 2 or 3, but 4 exceeds the
            // limit of 3.7.
            FUZZ_CHECK(std::abs(static_cast<double>(action.integer(key))) <= std::abs(action.number(key)) + 1, link);
            (void)value;
        }
    }

    // A ping answer: its messages merged, their tokens filled, their pages loaded and measured.
    auto answer = platform::parseJson(answerText);
    if (!answer || !answer->is_object())
        return 0;
    rider::RQMessageModulePages::install();
    auto messages = rider::RQMessages::sharedInstance();
    messages->updateWithFullPingResponse(&*answer);
    // Filling a token never changes a message's modules.
    const auto* city = answer->contains("city") && (*answer)["city"].is_object() ? &(*answer)["city"] : nullptr;
    // Stays null when the city or its messages are missing, which skips the comparison below.
    const auto* source = city && city->contains("messages") ? &(*city)["messages"] : nullptr;
    const auto& all = messages->allMessages();
    if (source && source->is_array() && all) {
        std::size_t index = 0;
        for (const auto& element : *source) {
            // Elements and messages are paired by position, so the comparison stops at the first
            // element without modules: had that one made no message, every later pair would be
            // shifted.
            if (!element.is_object() || !element.contains("modules") || index >= all->size())
                break;
            const auto& message = (*all)[index++];
            // Modules that are not an array count as none.
            FUZZ_CHECK(message->modules().size() == (element["modules"].is_array() ? element["modules"].size() : 0u),
                "a filled token changed the modules: " + answerText);
        }
    }
    // However the pages load or fail, every message counts as loaded once their time is up.
    platform::RunLoop::main().runUntil([&] { return messages->allMessagesAreLoaded(); }, std::chrono::seconds(5));
    // The wait above gives pages real time to load. Moving the manual clock by the whole limit
    // then makes the remaining ones due at once, and the next wait lets the loop handle that.
    platform::Clock::useManualForTesting().advance(rider::RQMessageModulePages::kPageLoadTimeLimit);
    platform::RunLoop::main().runUntil([&] { return messages->allMessagesAreLoaded(); }, std::chrono::seconds(5));
    FUZZ_CHECK(messages->allMessagesAreLoaded(), "a message whose pages never completed: " + answerText);
    // The loader is set on the class, not on one message, so it would otherwise stay in place
    // after this input.
    rider::RQMessage::setPageLoader(nullptr);
    return 0;
}

} // namespace tavo::fuzz
