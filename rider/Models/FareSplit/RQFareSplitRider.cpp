/*
 * Turns one participant object from the server into typed fields and tells whether that person
 * occupies a seat. A parse runs the person's part first, then reads its own keys through the
 * checked lookups and assigns each of its fields, so these keep nothing from an earlier answer.
 * The status arrives as a word and is stored as a number through a shared mapping, and the seat
 * check relies on that number alone.
 */
#include "rider/Models/FareSplit/RQFareSplitRider.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/PropertyValue.h"
#include "platform/model/ValueTransformer.h"
#include "rider/Models/DictionaryAdditions.h"

namespace rider {

RQFareSplitRider::RQFareSplitRider() = default;
RQFareSplitRider::~RQFareSplitRider() = default;

const platform::ModelClass& RQFareSplitRider::staticModelClass()
{
    static const auto cls = classBuilder("RQFareSplitRider")
                                .property("name", &RQFareSplitRider::m_name)
                                .property("fullName", &RQFareSplitRider::m_fullName)
                                .property("fareSplitStatus", &RQFareSplitRider::m_fareSplitStatus)
                                .property("inviteeFeeString", &RQFareSplitRider::m_inviteeFeeString)
                                .property("isInitiator", &RQFareSplitRider::m_isInitiator)
                                .property("isSelf", &RQFareSplitRider::m_isSelf)
                                .build();
    return *cls;
}

std::shared_ptr<platform::ValueTransformer> RQFareSplitRider::fareSplitStatusJSONTransformer()
{
    // Built on the first call and handed out again by later ones, so parsing many participants
    // does not rebuild the table.
    static const auto transformer = platform::ValueTransformer::valueMapping({
        { "Accepted", kRQFareSplitStatusAccepted },
        { "Pending", kRQFareSplitStatusPending },
        { "Canceled", kRQFareSplitStatusCanceled },
        { "Declined", kRQFareSplitStatusDeclined },
        { "NoAccount", kRQFareSplitStatusNoAccount },
        { "InvalidNumber", kRQFareSplitStatusInvalidNumber },
        { "InviteFailed", kRQFareSplitStatusInviteFailed },
    });
    return transformer;
}

void RQFareSplitRider::setName(std::optional<std::string> v) { setProperty(m_name, std::move(v)); }
void RQFareSplitRider::setFullName(std::optional<std::string> v) { setProperty(m_fullName, std::move(v)); }
void RQFareSplitRider::setFareSplitStatus(std::optional<std::int64_t> v) { setProperty(m_fareSplitStatus, v); }
void RQFareSplitRider::setInviteeFeeString(std::optional<std::string> v)
{
    setProperty(m_inviteeFeeString, std::move(v));
}
void RQFareSplitRider::setIsInitiator(bool v) { setProperty(m_isInitiator, v); }
void RQFareSplitRider::setIsSelf(bool v) { setProperty(m_isSelf, v); }

bool RQFareSplitRider::clientIsUsingFareSplitSeat() const
{
    // An empty optional equals none of these constants, so a participant with a missing or unknown
    // status holds no seat.
    return m_fareSplitStatus == kRQFareSplitStatusAccepted || m_fareSplitStatus == kRQFareSplitStatusPending
        || m_fareSplitStatus == kRQFareSplitStatusNoAccount;
}

void RQFareSplitRider::updateWithPingResponse(const platform::Json* participant)
{
    // Opened before the person's parse so that its changes and those of the setters below belong
    // to one update; the endUpdates at the end must stay paired with it.
    beginUpdates();
    RQPerson::updateWithPingResponse(participant);

    setName(validatedString(participant, "name", className(), std::nullopt));
    setFullName(validatedString(participant, "fullName", className(), std::nullopt));
    setInviteeFeeString(validatedString(participant, "feeString", className(), std::nullopt));
    // The fallback false covers a missing or mistyped key, but an absent dictionary gives nullopt
    // whatever the fallback is, hence value_or as well.
    setIsInitiator(validatedBool(participant, "isInitiator", className(), false).value_or(false));
    setIsSelf(validatedBool(participant, "isSelf", className(), false).value_or(false));

    // Starts as none and is assigned below in any case, so a missing or unknown word clears the
    // former status. The word "Pending" passes through the transformer and ends as 2.
    std::optional<std::int64_t> status;
    if (auto word = validatedString(participant, "status", className(), std::nullopt)) {
        auto value = fareSplitStatusJSONTransformer()->transformedValue(platform::PropertyValue(*word));
        if (const platform::Json* number = value.json())
            status = platform::jsonInt64(*number);
    }
    setFareSplitStatus(status);

    endUpdates();
}

} // namespace rider
