/*
 * Builds the authorize address, keeps one sign-in's state and callbacks while the browser is open,
 * and matches the returning link against them. authorize() fills the pending members and
 * handleOpenURL() empties them together, so one sign-in at most is under way. The client id,
 * redirect address and scopes must be set before authorize(), which builds the address from them
 * at that moment.
 */
#include "rider/Developer/RQSpovanAuth.h"

#include "rider/Developer/RQSpovan.h"
#include "rider/Models/StringAdditions.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Uuid.h"

namespace rider {

namespace {

std::string joinedBySpaces(const std::vector<std::string>& items)
{
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : " ") + item;
    return text;
}

std::string capitalized(std::string text)
{
    // Only ASCII a to z changes, whatever the locale: "spovan" gives "Spovan", hence the domain
    // "com.tavo.SpovanAuth".
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// The link before its query and fragment.
std::string_view addressOf(std::string_view url)
{
    // A missing mark is npos, the largest value, so the earlier mark wins and a link with neither
    // stays whole.
    return url.substr(0, std::min(url.find('?'), url.find('#')));
}

} // namespace

std::vector<std::string> RQSpovanAuth::launchScopes()
{
    return { "user-read-private", "user-library-read", "playlist-read-private", "streaming" };
}

std::shared_ptr<RQSpovanAuth> RQSpovanAuth::sharedInstance()
{
    return platform::SharedInstances::get<RQSpovanAuth>();
}

std::string RQSpovanAuth::authErrorDomain()
{
    return "com.tavo." + capitalized(RQSpovan::name()) + "Auth";
}

std::string RQSpovanAuth::partnerAuthorizePageURLString()
{
    return "https://accounts." + RQSpovan::name() + ".com/authorize";
}

std::string RQSpovanAuth::authorizeURLWithState(const std::string& state) const
{
    return m_authorizePageURLString + "?response_type=code&client_id=" + RQURLEncodedString(m_clientID)
        + "&redirect_uri=" + RQURLEncodedString(m_redirectURL) + "&scope=" + RQURLEncodedString(joinedBySpaces(m_scopes))
        + "&state=" + RQURLEncodedString(state);
}

void RQSpovanAuth::authorize(Opener opener, SuccessCallback success, FailureCallback failure)
{
    m_pendingSuccessCallback = std::move(success);
    m_pendingFailureCallback = std::move(failure);
    // Set before the opener runs, so a redirect arriving during that call already finds its state.
    m_pendingState = platform::uuidString();
    m_pendingAuthorizeURL = authorizeURLWithState(*m_pendingState);
    if (opener)
        opener(*m_pendingAuthorizeURL);
}

bool RQSpovanAuth::handleOpenURL(const std::string& url, const std::optional<std::string>&)
{
    if (m_redirectURL.empty() || addressOf(url) != m_redirectURL)
        return false;
    // Emptied before either callback runs, so a callback may start another sign-in without its
    // pending values being wiped.
    auto success = std::exchange(m_pendingSuccessCallback, nullptr);
    auto failure = std::exchange(m_pendingFailureCallback, nullptr);
    const auto state = std::exchange(m_pendingState, std::nullopt);
    m_pendingAuthorizeURL.reset();
    std::optional<std::string> code;
    std::optional<std::string> returnedState;
    // The query is read as the platform reads any URL's; a link it cannot read brings no code.
    const auto query = url.find('?');
    if (query != std::string::npos) {
        if (auto parsed = platform::Url::parse("tavo://redirect/" + url.substr(query))) {
            for (const auto& [name, value] : parsed->queryItems()) {
                // A repeated name keeps its last value.
                if (name == "code")
                    code = value;
                else if (name == "state")
                    returnedState = value;
            }
        }
    }
    // Still true: the link was the redirect, though no sign-in waits for it.
    if (!state)
        return true;
    // `state` holds a value here, so a redirect without one compares unequal and fails.
    if (code && !code->empty() && returnedState == state) {
        if (success)
            success(*code);
    } else if (failure) {
        failure(platform::Error { authErrorDomain(), 0, {}, {} });
    }
    return true;
}

} // namespace rider
