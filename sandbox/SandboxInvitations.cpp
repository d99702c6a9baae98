/*
 * Checks an invitation request completely before storing it, so a refused one leaves the record
 * untouched, while an accepted one appends a single entry, however many contacts it lists, and
 * answers with their number.
 */
#include "sandbox/SandboxInvitations.h"

#include <algorithm>

namespace tavo::sandbox {

InvitationAnswer SandboxInvitations::record(const std::string& riderUuid, const platform::Json& parameters)
{
    const auto contacts = parameters.find("invite_contacts");
    // An empty list passes, because all_of holds when there are no elements; it is recorded and
    // answered with "invited" 0.
    const bool listOfContacts = contacts != parameters.end() && contacts->is_array()
        && std::ranges::all_of(*contacts, [](const platform::Json& contact) { return contact.is_object(); });
    if (!listOfContacts)
        return { platform::Json::object(), 400, "invite_contacts must be a list of contacts." };
    const auto inviteId = parameters.find("invite_id");
    const auto serverSends = parameters.find("server_should_send_invite");
    // Optional members of the wrong type are not refused: an "invite_id" of 7 is stored as null, a
    // "server_should_send_invite" of "yes" as false.
    m_invitations.push_back({
        { "rider", riderUuid },
        { "contacts", *contacts },
        { "inviteId", inviteId != parameters.end() && inviteId->is_string() ? *inviteId : platform::Json() },
        { "serverShouldSendInvite", serverSends != parameters.end() && serverSends->is_boolean() && serverSends->get<bool>() },
    });
    return { platform::Json { { "invited", contacts->size() } }, std::nullopt, std::nullopt };
}

} // namespace tavo::sandbox
