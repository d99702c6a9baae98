#include "rider/Models/Messages/RQMessages.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpRequestOperation.h"
#include "platform/net/HttpResponse.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/Messages/RQMessage.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQException.h"
#include "rider/Models/RQPersonUserDefaults.h"
#include "rider/Models/RQPersonWithCredentials.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace rider {

namespace {

void postMessagesChanged()
{
    platform::NotificationCenter::defaultCenter().post(kMessagesPropChangedNotification);
}

// The answer's list: elements that are no object are skipped; an element without "modules" is
// replaced by the held object of the same text "id", or dropped.
platform::Json mergedMessages(const platform::Json* list, const std::optional<platform::Json>& held)
{
    platform::Json merged = platform::Json::array();
    if (!list || !list->is_array())
        return merged;
    for (const auto& element : *list) {
        if (!element.is_object())
            continue;
        if (element.contains("modules")) {
            merged.push_back(element);
            continue;
        }
        const platform::Json* id = platform::jsonFind(element, "id");
        if (!id || !id->is_string() || !held)
            continue;
        auto found = std::find_if(held->begin(), held->end(), [id](const platform::Json& message) {
            const platform::Json* heldID = platform::jsonFind(message, "id");
            return heldID && heldID->is_string() && *heldID == *id;
        });
        if (found != held->end())
            merged.push_back(*found);
    }
    return merged;
}

// The text at the dotted `path` of the answer; none when the path leads to anything else.
const std::string* textAtPath(const platform::Json& answer, std::string_view path)
{
    const platform::Json* value = &answer;
    while (true) {
        const auto dot = path.find('.');
        if (!value->is_object())
            return nullptr;
        value = platform::jsonFind(*value, path.substr(0, dot));
        if (!value)
            return nullptr;
        if (dot == std::string_view::npos)
            break;
        path.remove_prefix(dot + 1);
    }
    return value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

// Fills the tokens of one text: each "{{path}}" (the shortest, left to right) whose path leads to
// a text of the answer becomes that text. Filled texts are not searched again.
std::string filledText(const std::string& text, const platform::Json& answer)
{
    std::string filled;
    std::size_t position = 0;
    while (true) {
        const auto open = text.find("{{", position);
        if (open == std::string::npos)
            break;
        const auto close = text.find("}}", open + 2);
        if (close == std::string::npos)
            break;
        const std::string_view path(text.data() + open + 2, close - open - 2);
        filled.append(text, position, open - position);
        if (const std::string* value = textAtPath(answer, path))
            filled += *value;
        else
            filled.append(text, open, close + 2 - open);
        position = close + 2;
    }
    filled.append(text, position, std::string::npos);
    return filled;
}

// The tokens are filled inside the texts of the parsed messages, never in their serialised form:
// a value from the answer stays one text, whatever quotes or braces it holds, and can neither
// break the list nor add keys or switches to a message.
void fillTokens(platform::Json& value, const platform::Json& answer)
{
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text.find("{{") != std::string::npos)
            value = filledText(text, answer);
    } else if (value.is_structured()) {
        for (auto& element : value)
            fillTokens(element, answer);
    }
}

// An employee's test list is small; a larger text is taken as unreadable.
constexpr std::size_t kMaxTestListBytes = 4 * 1024 * 1024;

// The text at the employee's test URL (a file, or an http or https address, read at once); none
// when the text is not a URL or cannot be read.
std::optional<std::string> testListText(const std::string& address)
{
    auto url = platform::Url::parse(address);
    if (!url)
        return std::nullopt;
    if (url->scheme() == "file") {
        std::ifstream file(url->path(), std::ios::binary);
        std::ostringstream text;
        if (!file || !(text << file.rdbuf()) || text.view().size() > kMaxTestListBytes)
            return std::nullopt;
        return std::move(text).str();
    }
    if (url->scheme() != "http" && url->scheme() != "https")
        return std::nullopt;
    platform::HttpRequest request;
    request.url = address;
    request.timeout = std::chrono::seconds(10);
    request.maxBodyBytes = kMaxTestListBytes;
    auto response = platform::http::performBlocking(request);
    if (response.error || response.statusCode < 200 || response.statusCode >= 300)
        return std::nullopt;
    return std::move(response.body);
}

} // namespace

RQMessages::Hooks& RQMessages::hooks()
{
    return Hooks::shared();
}

RQMessages::RQMessages() = default;
RQMessages::~RQMessages() = default;

const platform::ModelClass& RQMessages::staticModelClass()
{
    static const auto cls = classBuilder("RQMessages").property("allMessages", &RQMessages::m_allMessages).build();
    return *cls;
}

void RQMessages::setAllMessages(std::optional<Messages> v) { setProperty(m_allMessages, std::move(v)); }

void RQMessages::updateWithPingResponse(const platform::Json*)
{
    throw RQException("NSInternalInconsistencyException", "Use updateWithFullPingResponse: function");
}

void RQMessages::updateWithFullPingResponse(const platform::Json* answer)
{
    platform::assertMainThread();
    const platform::Json* city = answer ? validatedDictionary(answer, "city", className()) : nullptr;
    const platform::Json* list = validatedArray(city, "messages", className());
    // The employee's test list replaces the answer's whole; a text that is no JSON leaves none.
    std::optional<platform::Json> testList;
    if (auto address = hooks().messagingTestJSONURL(); address && !address->empty()) {
        if (auto text = testListText(*address)) {
            auto parsed = platform::parseJson(*text);
            testList = parsed ? std::move(parsed).value() : platform::Json();
            list = &*testList;
        }
    }

    beginUpdates();
    platform::Json merged = mergedMessages(list, m_currentArray);
    platform::Json filled = merged;
    if (answer)
        fillTokens(filled, *answer);

    if (!m_currentArrayWithTokensReplaced || !platform::jsonEqual(filled, *m_currentArrayWithTokensReplaced)) {
        Messages messages;
        platform::Json eTags = platform::Json::object();
        for (const auto& element : filled) {
            auto message = RQMessage::initWithMessageDictionary(element);
            if (message->identifier() && message->eTag())
                eTags[*message->identifier()] = *message->eTag();
            messages.push_back(std::move(message));
        }
        m_currentArray = std::move(merged);
        m_currentArrayWithTokensReplaced = std::move(filled);
        setAllMessages(std::move(messages));
        if (const auto& hand = RQApplicationHooks::shared().setCachedMessagesDictionary)
            hand(std::optional<platform::Json>(std::move(eTags)));
        loadPages();
    }

    endUpdates([](RQModel&, const RQChangeMap& changes) {
        if (!changes.empty())
            postMessagesChanged();
    });
}

void RQMessages::clear()
{
    platform::assertMainThread();
    beginUpdates();
    m_currentArray.reset();
    m_currentArrayWithTokensReplaced.reset();
    setAllMessages(std::nullopt);
    if (const auto& hand = RQApplicationHooks::shared().setCachedMessagesDictionary)
        hand(std::nullopt);
    endUpdates([](RQModel&, const RQChangeMap& changes) {
        if (!changes.empty())
            postMessagesChanged();
    });
}

void RQMessages::loadPages()
{
    // The message shown over the request screen loads first. The others do not wait for it: a
    // page that never finishes loading must not keep every other message from showing.
    Messages order = m_allMessages.value_or(Messages {});
    auto modal = std::find_if(order.begin(), order.end(), [](const auto& message) { return message->showAsModalOverRequestView(); });
    if (modal != order.end())
        std::rotate(order.begin(), modal, modal + 1);
    for (const auto& message : order) {
        message->createWebviewsWithCallback(
            [weak = weakAs<RQMessages>(), loaded = std::weak_ptr<RQMessage>(message)] {
                auto self = weak.lock();
                auto message = loaded.lock();
                if (self && message)
                    self->messagePagesDidLoad(message);
            });
    }
}

void RQMessages::messagePagesDidLoad(const std::shared_ptr<RQMessage>& message)
{
    // A message replaced by a later ping is no longer shown: its pages tell nobody.
    if (m_allMessages && std::find(m_allMessages->begin(), m_allMessages->end(), message) != m_allMessages->end())
        postMessagesChanged();
}

std::shared_ptr<RQMessage> RQMessages::messageForID(std::string_view identifier) const
{
    if (!m_allMessages)
        return nullptr;
    auto found = std::find_if(m_allMessages->begin(), m_allMessages->end(),
        [identifier](const auto& message) { return message->identifier() == identifier; });
    return found == m_allMessages->end() ? nullptr : *found;
}

bool RQMessages::messageWithIDIsLoaded(std::string_view identifier) const
{
    auto message = messageForID(identifier);
    return message && message->webViewsAreLoaded();
}

bool RQMessages::allMessagesAreLoaded() const
{
    return !m_allMessages
        || std::all_of(m_allMessages->begin(), m_allMessages->end(), [](const auto& message) { return message->webViewsAreLoaded(); });
}

bool RQMessages::hasMessagesToShowInDrawer() const
{
    return m_allMessages
        && std::any_of(m_allMessages->begin(), m_allMessages->end(), [](const auto& message) { return message->showInDrawer(); });
}

bool RQMessages::hasUnseenMessagesToShowInDrawer() const
{
    if (!m_allMessages)
        return false;
    std::optional<platform::Json> seen;
    if (auto rider = RQPersonWithCredentials::existingSharedInstance())
        seen = RQPersonUserDefaults::objectForKey(kSeenMessagesInMessagesDrawerSetting, rider->uuid(), rider->legacyIdentifier());
    auto wasSeen = [&seen](const RQMessage& message) {
        if (!seen || !seen->is_array() || !message.identifier())
            return false;
        return std::any_of(seen->begin(), seen->end(), [&message](const platform::Json& id) {
            return id.is_string() && id.get_ref<const std::string&>() == *message.identifier();
        });
    };
    return std::any_of(m_allMessages->begin(), m_allMessages->end(),
        [&wasSeen](const auto& message) { return message->showInDrawer() && !wasSeen(*message); });
}

platform::Json RQMessages::cachedMessagesPingValue(const std::optional<platform::Json>& eTags)
{
    platform::Json value = { { "version", "2.0" } };
    if (eTags)
        value["eTags"] = *eTags;
    return value;
}

} // namespace rider
