/*
 * Reads one parsed answer as a fare split and follows its participants into the lists shown after
 * inviting friends. The split is first taken into the shared model, and the answer is tested for
 * being a refusal. Numbers from the answer's "invitees" are then turned into failed participants
 * and joined with those of the model. The combined list is sorted into failed, without account and
 * invited, and the checks make sure that nobody is lost, repeated or misplaced.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "rider/FareSplit/RQFareSplitConfirmFriendsViewController.h"
#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/FareSplit/RQFareSplitRider.h"
#include "rider/Models/RQModel.h"
#include "rider/Networking/RQDispatchResponse.h"

#include <memory>
#include <string>
#include <vector>

namespace tavo::fuzz {

int fuzzFareSplitAnswer(const std::uint8_t* data, std::size_t size)
{
    startInput();
    auto answer = platform::parseJson(asText(data, size));
    if (!answer)
        return 0;
    // A shared copy, because the response below holds its JSON by shared pointer.
    const auto json = std::make_shared<const platform::Json>(*answer);

    // The answer's fare split, as a ping or as the answer to an invitation, taken into the model.
    auto split = rider::RQFareSplit::sharedInstance();
    rider::RQModel::beginBulkUpdates();
    // An answer that is no object has no keys to search, so the model is given null, which it must
    // accept.
    split->updateWithPingResponse(answer->is_object() ? platform::jsonFind(*answer, "fareSplit") : nullptr);
    rider::RQModel::endBulkUpdates();
    const auto clients = split->clients().value_or(rider::RQFareSplit::Clients {});
    FUZZ_CHECK(!split->clients() || !split->clients()->empty(), "an empty list of participants");
    // Together with the check above: no list and a split under way exclude each other, and a list
    // that is present has at least one participant.
    FUZZ_CHECK(split->fareSplitIsOccurring() == !clients.empty(), "a split under way without participants");

    // A refusal is told apart only by its message type.
    rider::RQDispatchResponse response { json, std::nullopt, 200, std::nullopt };
    const platform::Json* type = answer->is_object() ? platform::jsonFind(*answer, "messageType") : nullptr;
    FUZZ_CHECK(rider::RQFareSplitAnswerIsRefusal(response) == (type && *type == platform::Json("Error")), "refusal misread");

    // The outcome lists: every participant but the initiator once, by status, in status order.
    auto all = clients;
    // The numbers the answer invites stand for an invitation that failed.
    std::vector<std::string> numbers;
    if (const platform::Json* invitees = answer->is_object() ? platform::jsonFind(*answer, "invitees") : nullptr;
        invitees && invitees->is_array()) {
        for (const auto& number : *invitees) {
            // Entries that are not strings are dropped here, before counting, so the size check
            // below compares only real numbers.
            if (number.is_string())
                numbers.push_back(number.get<std::string>());
        }
    }
    const auto failedInvitees = rider::RQFareSplitFailedInvitees(numbers);
    FUZZ_CHECK(failedInvitees.size() == numbers.size(), "a number lost");
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        FUZZ_CHECK(failedInvitees[i]->fareSplitStatus() == 7, "a failed number not InviteFailed");
        FUZZ_CHECK(failedInvitees[i]->mobileDigits() == numbers[i], "a failed number changed");
    }
    // Participants from the model can have any status, while these are known to be failed, so the
    // failed list is exercised even when the answer has no fare split.
    all.insert(all.end(), failedInvitees.begin(), failedInvitees.end());
    const auto lists = rider::RQFareSplitOutcomeListsOf(all);
    std::size_t listed = 0;
    for (const auto* list : { &lists.failed, &lists.noAccount, &lists.invited }) {
        // Starts anew for each list, since the order holds within a list and not from one to the
        // next.
        std::int64_t previous = -1;
        for (const auto& client : *list) {
            FUZZ_CHECK(client && !client->isInitiator(), "the initiator listed");
            // A missing status counts as 0, which places the participant in the invited list.
            const auto status = client->fareSplitStatus().value_or(0);
            FUZZ_CHECK(status >= previous, "out of status order");
            previous = status;
            // Status 7 belongs to the failed list and 5 to the one without account; everything
            // else, including 0, belongs to the invited list.
            const bool right = list == &lists.failed ? status == 7 : list == &lists.noAccount ? status == 5 : status != 5 && status != 7;
            FUZZ_CHECK(right, "status " + std::to_string(status) + " in the wrong list");
            ++listed;
        }
    }
    std::size_t initiators = 0;
    for (const auto& client : all)
        initiators += client->isInitiator() ? 1 : 0;
    // One initiator, one invited friend and one failed number make three in all: two listed plus
    // one initiator. Someone left out makes the sum too small, and someone listed twice makes it
    // too large.
    FUZZ_CHECK(listed + initiators == all.size(), "a participant lost or repeated");
    return 0;
}

} // namespace tavo::fuzz
