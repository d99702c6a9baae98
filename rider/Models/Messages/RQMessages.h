#pragma once

// The rider's in-app messages: the shared model that merges the messages of every ping answer
// ("city" "messages"), fills their tokens from the answer, and reports the entity tags of the
// messages it holds back to the service, so that a later ping may name a message it already sent
// by its "id" alone. "messages-prop-changed-notif" (no sender, no user information) tells the
// screens to re-read allMessages: when the list changes, and when a message's pages have loaded.
// Main thread only.
//
//   RQMessages::sharedInstance()->updateWithFullPingResponse(answer);   // in the ping's bulk update
//   for (const auto& message : RQMessages::sharedInstance()->allMessages().value_or({})) ...

#include "platform/foundation/Json.h"
#include "platform/foundation/Seam.h"
#include "rider/Models/RQModel.h"
#include "rider/Models/RQSingleton.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rider {

class RQMessage;

inline constexpr const char* kMessagesPropChangedNotification = "messages-prop-changed-notif";
// The per-rider list of the message ids the rider has seen in the messages drawer.
inline constexpr const char* kSeenMessagesInMessagesDrawerSetting = "seen-messages-in-messages-drawer";

class RQMessages final : public platform::ModelBase<RQMessages, RQModel>, public RQSingleton<RQMessages> {
public:
    using Messages = std::vector<std::shared_ptr<RQMessage>>;

    // What the messages read from the employee settings, which sit above the models.
    struct Hooks : platform::SeamHolder<Hooks> {
        // The employee's test URL ("messagingTestJSONURL"); none while the setting is empty.
        platform::Seam<std::optional<std::string>()> messagingTestJSONURL { "RQMessages.messagingTestJSONURL" };
    };
    static Hooks& hooks();

    RQMessages();
    ~RQMessages() override;

    static const platform::ModelClass& staticModelClass();

    // Merges the messages of the whole ping answer (or, while the employee's test URL is set and
    // can be read, of the JSON list at that URL, read at once; a text there that is no JSON gives
    // no messages): an element with "modules" is taken whole, one
    // without is the message of that "id" held from an earlier ping (dropped when none is held).
    // Then every "{{a.b}}" in the texts of the messages becomes the text the answer holds at that
    // path (left as it is when the path leads to no text). When the result differs from the list
    // held, the messages are rebuilt, their entity tags handed to the service and their pages
    // loaded, the first message shown over the request screen first.
    void updateWithFullPingResponse(const platform::Json* answer);
    // Not available: the messages read the whole answer. Throws RQException.
    [[noreturn]] void updateWithPingResponse(const platform::Json* response) override;
    // Forgets every message and the entity tags handed to the service, for a rider who signs out,
    // so that the next rider neither sees them nor sends their tags.
    void clear();

    // The first message of that id; none when there is none.
    std::shared_ptr<RQMessage> messageForID(std::string_view identifier) const;
    bool messageWithIDIsLoaded(std::string_view identifier) const;
    // True for no messages.
    bool allMessagesAreLoaded() const;
    bool hasMessagesToShowInDrawer() const;
    // Some drawer message that the signed-in rider has not seen in the drawer.
    bool hasUnseenMessagesToShowInDrawer() const;

    // The messages in the order of the answer's list; none before the first update.
    const std::optional<Messages>& allMessages() const { return m_allMessages; }
    void setAllMessages(std::optional<Messages>);

    // The "cachedMessages" value a ping carries for these entity tags (message id to tag):
    // {"version": "2.0", "eTags": ...}, without "eTags" while none were ever handed over.
    static platform::Json cachedMessagesPingValue(const std::optional<platform::Json>& eTags);

private:
    void loadPages();
    void messagePagesDidLoad(const std::shared_ptr<RQMessage>&);

    std::optional<Messages> m_allMessages;
    // The merged message objects of the last accepted update, before and after token filling:
    // references are resolved against the first, the second decides whether anything changed.
    std::optional<platform::Json> m_currentArray;
    std::optional<platform::Json> m_currentArrayWithTokensReplaced;
};

} // namespace rider
