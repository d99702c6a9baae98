#pragma once

// The service's side of account invitations: POST "/account_invitations" {"invite_contacts":
// [{...}, ...], "invite_id"?, "server_should_send_invite"?} records one invitation per request
// with the inviting rider's UUID, in order of arrival; anything but a list of contact objects is
// refused with 400. The control interface reads them back (GET /sandbox/account-invitations).
//
// A small state that the dispatch service guards with its mutex.

#include "platform/foundation/Json.h"

#include <optional>
#include <string>

namespace tavo::sandbox {

// What an invitation call answers: "data" and, for a refusal, its status and "message".
struct InvitationAnswer {
    platform::Json data = platform::Json::object();
    std::optional<int> errorStatus;
    std::optional<std::string> errorMessage;
};

class SandboxInvitations {
public:
    InvitationAnswer record(const std::string& riderUuid, const platform::Json& parameters);
    // Every invitation recorded: {"rider", "contacts", "inviteId" (or null), "serverShouldSendInvite"}.
    const platform::Json& all() const { return m_invitations; }

private:
    platform::Json m_invitations = platform::Json::array();
};

} // namespace tavo::sandbox
