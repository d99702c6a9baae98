#pragma once

// One participant of a trip's fare split (the inviting rider or one of the invited), parsed from
// one element of the ping's "fareSplit" "clients", or of the rider's "recentFareSplitters". Opens
// its own update level around the person's parse but announces nothing: the split announces the
// change of its list. Main thread only.

#include "rider/Models/RQPerson.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class ValueTransformer;
}

namespace rider {

// The participant statuses, in the server's order.
inline constexpr std::int64_t kRQFareSplitStatusAccepted = 1;
inline constexpr std::int64_t kRQFareSplitStatusPending = 2;
inline constexpr std::int64_t kRQFareSplitStatusCanceled = 3;
inline constexpr std::int64_t kRQFareSplitStatusDeclined = 4;
inline constexpr std::int64_t kRQFareSplitStatusNoAccount = 5;
inline constexpr std::int64_t kRQFareSplitStatusInvalidNumber = 6;
inline constexpr std::int64_t kRQFareSplitStatusInviteFailed = 7;

class RQFareSplitRider final : public platform::ModelBase<RQFareSplitRider, RQPerson> {
public:
    RQFareSplitRider();
    ~RQFareSplitRider() override;

    static const platform::ModelClass& staticModelClass();

    // The status words to their numbers ("Accepted" 1 ... "InviteFailed" 7); any other word, or
    // none, maps to none.
    static std::shared_ptr<platform::ValueTransformer> fareSplitStatusJSONTransformer();

    // The person's keys, then "name", "fullName", "feeString", "isInitiator", "isSelf" and
    // "status" (through fareSplitStatusJSONTransformer). Missing, null or mistyped keys give none
    // or false.
    void updateWithPingResponse(const platform::Json* participant) override;

    // Accepted, Pending and NoAccount participants hold a seat of the split.
    bool clientIsUsingFareSplitSeat() const;

    const std::optional<std::string>& name() const { return m_name; }
    void setName(std::optional<std::string>);
    const std::optional<std::string>& fullName() const { return m_fullName; }
    void setFullName(std::optional<std::string>);
    // None for a word the client does not know; reads as 0.
    const std::optional<std::int64_t>& fareSplitStatus() const { return m_fareSplitStatus; }
    void setFareSplitStatus(std::optional<std::int64_t>);
    // What an invitee pays for joining, as the service wrote it.
    const std::optional<std::string>& inviteeFeeString() const { return m_inviteeFeeString; }
    void setInviteeFeeString(std::optional<std::string>);
    bool isInitiator() const { return m_isInitiator; }
    void setIsInitiator(bool);
    // This participant is the signed-in rider.
    bool isSelf() const { return m_isSelf; }
    void setIsSelf(bool);

private:
    std::optional<std::string> m_name;
    std::optional<std::string> m_fullName;
    std::optional<std::int64_t> m_fareSplitStatus;
    std::optional<std::string> m_inviteeFeeString;
    bool m_isInitiator { false };
    bool m_isSelf { false };
};

} // namespace rider
