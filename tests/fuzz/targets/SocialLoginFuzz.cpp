/*
 * Drives the Facebook sign-in code along one of three paths, chosen by the input's first byte,
 * with the remaining bytes as text. The text serves as a link handed to a waiting session, as the
 * JSON answer to a sign-in request, or as a navigation inside the web dialog. The first and last
 * paths share the RQFacebookZero singleton, so the app ID and a stub dialog opener are set before
 * a session opens. Outcomes are counted through callbacks, and the main run loop is drained before
 * the final counts are judged.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "rider/Account/RQFacebookWebDialogViewController.h"
#include "rider/Account/RQFacebookZero.h"
#include "rider/Account/RQLoginViewController.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequest.h"

#include <string>
#include <vector>

namespace tavo::fuzz {

namespace {

// Every key and value the parser gives is text; written as a dialog query and read again, the
// parameters come back the same.
void checkParameters(const std::string& text)
{
    const auto parameters = rider::RQFacebookZeroParseParameters(text);
    // The parsed parameters are copied into a list of pairs, the form the query writer is given;
    // comparing the parsed results rather than the texts lets spelling and order differ.
    std::vector<std::pair<std::string, std::string>> pairs(parameters.begin(), parameters.end());
    FUZZ_CHECK(rider::RQFacebookZeroParseParameters(rider::RQFacebookZeroQueryText(pairs)) == parameters,
        "the parameters do not read back: " + text);
}

} // namespace

int fuzzSocialLogin(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the path: 0 a link, 1 an answer, 2 a navigation. For example, byte 0x41
    // is 65, and 65 % 3 = 2.
    const int mode = data[0] % 3;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    auto facebook = rider::RQFacebookZero::sharedInstance();
    facebook->setAppID("1234");
    facebook->setDialogOpener([](const std::string&) { return true; });

    if (mode == 0) {
        // A link the application is asked to open while a dialog waits: the callback, once.
        checkParameters(text);
        int tokens = 0;
        int failures = 0;
        std::string token;
        facebook->openSession(
            [&](const platform::SecretText& t) {
                ++tokens;
                token = t.reveal();
            },
            [&](const platform::Error&) { ++failures; });
        const bool own = facebook->handleOpenURL(text, std::nullopt);
        // The same link is handed over twice: whose link it is must not depend on whether the
        // session was already answered, and the second call must not bring a second outcome.
        const bool again = facebook->handleOpenURL(text, std::nullopt);
        // Outcomes posted to the run loop have to arrive before the counters are read, and while
        // the locals the callbacks capture by reference still exist.
        platform::RunLoop::main().runPending();
        FUZZ_CHECK(own == again, "a link changed its owner: " + text);
        // The prefix is "fb" followed by the app ID set above, 1234.
        FUZZ_CHECK(!own || text.starts_with("fb1234://authorize"), "took another application's link: " + text);
        if (!own)
            FUZZ_CHECK(tokens + failures == 0, "an outcome for a link that is not the callback: " + text);
        FUZZ_CHECK(tokens + failures <= 1, "two outcomes for one session: " + text);
        // The raw link must spell out "access_token" whenever a token is delivered.
        if (tokens == 1)
            FUZZ_CHECK(text.find("access_token") != std::string::npos, "a token from nowhere: " + text);
    } else if (mode == 1) {
        // An answer to "Login" or "AuthenticateThirdParty", as the screen reads it.
        auto json = platform::parseJson(text);
        const platform::SecretText socialToken("fuzz-social-token");
        // Both kinds of request are tried on one answer: the null token stands for "Login", the
        // social token for "AuthenticateThirdParty".
        for (const bool social : { false, true }) {
            const auto outcome = rider::RQSignInAnswerOutcomeOf(json ? &*json : nullptr, social ? &socialToken : nullptr);
            // The contains test comes before operator[], which on a non-const object would insert
            // a null for a missing key.
            const bool ok = json && json->is_object() && json->contains("messageType") && (*json)["messageType"] == "OK";
            FUZZ_CHECK(ok == (outcome.kind != rider::RQSignInAnswerOutcome::Kind::Refused), "refused the wrong answer: " + text);
            FUZZ_CHECK(outcome.kind != rider::RQSignInAnswerOutcome::Kind::Refused || !outcome.refusalText.empty(),
                "a refusal without a text: " + text);
            FUZZ_CHECK((outcome.accountInfo != nullptr) == (outcome.kind == rider::RQSignInAnswerOutcome::Kind::SignupRequired),
                "a sign-up without its record: " + text);
            FUZZ_CHECK(social || outcome.kind != rider::RQSignInAnswerOutcome::Kind::SignupRequired, "a sign-up asked of Login: " + text);
        }
    } else {
        // A navigation in the dialog: only web pages load; the callback never does.
        int outcomes = 0;
        // Success and failure share one counter, because here only the number of outcomes matters,
        // not which one came.
        facebook->openSession([&](const platform::SecretText&) { ++outcomes; }, [&](const platform::Error&) { ++outcomes; });
        auto dialog = std::make_shared<rider::RQFacebookWebDialogViewController>("about:blank");
        platform::HttpRequest request;
        request.url = text;
        auto page = platform::WebView::create();
        // The second round repeats the navigation on the same dialog, so a callback link gets the
        // chance to deliver twice.
        for (int round = 0; round < 2; ++round) {
            const bool loads = dialog->webViewShouldStartLoad(*page, request, platform::WebNavigationType::LinkClicked);
            const auto colon = text.find(':');
            std::string scheme = colon == std::string::npos ? std::string() : text.substr(0, colon);
            for (char& c : scheme)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            FUZZ_CHECK(!loads || scheme == "http" || scheme == "https", "loaded a link that is no web page: " + text);
        }
        platform::RunLoop::main().runPending();
        FUZZ_CHECK(outcomes <= 1, "the dialog delivered twice: " + text);
    }
    return 0;
}

} // namespace tavo::fuzz
