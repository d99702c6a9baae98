// The social network's log-in without a vendor library: the callback's parameters, the outcome a
// callback gives (once), the three roads in their order, the dialog's address and the share link.

#include "rider/Account/RQFacebookZero.h"

#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Url.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using rider::RQFacebookZero;
using Parameters = std::map<std::string, std::string>;

// What one session delivered.
struct Outcomes {
    // Tokens are stored revealed, as plain strings, so that a test can compare them. Lists rather
    // than single values let a test catch a second delivery.
    std::vector<std::string> tokens;
    std::vector<platform::Error> errors;
};

// The fixture replaces the two ways out of the application, opening another application and
// opening the dialog, with recorders. Tests read the recorded addresses and then play the
// network's part by passing links to handleOpenURL.
class FacebookZeroTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // This is the shared instance, not a new object, so the app ID, permissions and openers
        // are set again before each test.
        facebook = RQFacebookZero::sharedInstance();
        facebook->setAppID("1234");
        facebook->setReadPermissions(std::vector<std::string> { "public_profile", "email", "user_friends" });
        // The opener records the address before it answers, so a try that fails is still seen. It
        // reads the flag when called, so a test can change applicationInstalled between two
        // sessions.
        facebook->setApplicationOpener([this](const std::string& url) {
            applicationURLs.push_back(url);
            return applicationInstalled;
        });
        // Returning false here plays a device on which the dialog cannot be shown.
        facebook->setDialogOpener([this](const std::string& url) {
            dialogURLs.push_back(url);
            return dialogOpens;
        });
    }

    // Starts a session whose outcomes land in `into`.
    void open(Outcomes& into)
    {
        // Both callbacks hold `into` by reference, so the Outcomes passed in must outlive any
        // delivery to the session.
        facebook->openSession([&into](const platform::SecretText& token) { into.tokens.push_back(token.reveal()); },
            [&into](const platform::Error& error) { into.errors.push_back(error); });
    }

    // The dialog's query, decoded.
    static Parameters queryOf(const std::string& url)
    {
        // This reads the query with the parser that the first tests check, so a fault in the
        // parser shows up here too. An address without a "?" gives an empty map, and a later at()
        // on it then throws and fails the test.
        const auto question = url.find('?');
        return question == std::string::npos ? Parameters {} : rider::RQFacebookZeroParseParameters(url.substr(question + 1));
    }

    std::shared_ptr<RQFacebookZero> facebook;
    std::vector<std::string> applicationURLs;
    std::vector<std::string> dialogURLs;
    // False by default, so a plain open() tries the application, is turned down and goes on to the
    // dialog.
    bool applicationInstalled { false };
    bool dialogOpens { true };
};

TEST(FacebookZeroParametersTest, ParsesQueriesAndFragments)
{
    // Pieces are split at "&" and empty ones are skipped; each piece is split at its first "=", so
    // "a=b=c=d" gives a the value "b=c=d". A repeated key keeps its last value. A plus sign means
    // a space, and "%2B" is a real plus. "%ff" and "%C3%28" are well-formed escapes but not valid
    // UTF-8, so their pieces are dropped just like "%zz".
    const struct {
        const char* text;
        Parameters expected;
    } cases[] = {
        { "", {} },
        { "a=1&b=2", { { "a", "1" }, { "b", "2" } } },
        { "&&a=1&&", { { "a", "1" } } },
        { "flag", { { "flag", "" } } },
        { "a=", { { "a", "" } } },
        { "a=1&a=2", { { "a", "2" } } },
        { "name=Dee+Social&city=S%C3%A3o%20Paulo", { { "name", "Dee Social" }, { "city", "São Paulo" } } },
        { "plus=%2B", { { "plus", "+" } } },
        // A value runs to the end of its piece: Base64 padding and any later "=" stay in it.
        { "access_token=EAAabc==&signed_request=c2FuZA.e30=", { { "access_token", "EAAabc==" }, { "signed_request", "c2FuZA.e30=" } } },
        { "a=b=c=d", { { "a", "b=c=d" } } },
        { "=v", { { "", "v" } } },
        // A piece that cannot be read is dropped whole; the others stay.
        { "bad=%zz&good=1", { { "good", "1" } } },
        { "bad=%4&good=1", { { "good", "1" } } },
        { "bad=%&good=1", { { "good", "1" } } },
        { "%ff=1&good=1", { { "good", "1" } } },
        { "bad=%C3%28&good=1", { { "good", "1" } } },
        { "_=_", { { "_", "_" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rider::RQFacebookZeroParseParameters(c.text), c.expected);
    }
}

TEST(FacebookZeroParametersTest, EscapesKeysAndValuesForTheDialog)
{
    EXPECT_EQ(rider::RQFacebookZeroEscapeValue("fb1234://authorize"), "fb1234%3A%2F%2Fauthorize");
    // Every reserved sign is escaped in a value, even the dot, which becomes %2E. A key keeps its
    // brackets and dots as they are, as the "items[0].name" line shows.
    EXPECT_EQ(rider::RQFacebookZeroEscapeValue("a b+c&d=e;f!g@h#i$j(k)l'm,n*o?p[q].r"),
        "a%20b%2Bc%26d%3De%3Bf%21g%40h%23i%24j%28k%29l%27m%2Cn%2Ao%3Fp%5Bq%5D%2Er");
    EXPECT_EQ(rider::RQFacebookZeroEscapeKey("items[0].name"), "items[0].name");
    // Escaping works on UTF-8 bytes, so the single letter é becomes two escapes, %C3%A9. The space
    // is written as %20, not as a plus.
    EXPECT_EQ(rider::RQFacebookZeroQueryText({ { "a", "1 2" }, { "b", "é" } }), "a=1%202&b=%C3%A9");
    EXPECT_EQ(rider::RQFacebookZeroQueryText({}), "");
    // What the dialog's query says, the callback parser reads back.
    const std::string odd = "x=1&y==2 +%";
    EXPECT_EQ(rider::RQFacebookZeroParseParameters(rider::RQFacebookZeroQueryText({ { "v", odd } })),
        (Parameters { { "v", odd } }));
}

TEST_F(FacebookZeroTest, DerivesItsSchemeAndPermissions)
{
    // The scheme is "fb" followed by the app ID, and a suffix goes between the ID and "://", so
    // 1234 with "free" gives fb1234free.
    EXPECT_EQ(facebook->expectedURLScheme(), "fb1234");
    EXPECT_EQ(facebook->ownBaseURLString(), "fb1234://authorize");
    facebook->setUrlSchemeSuffix("free");
    EXPECT_EQ(facebook->ownBaseURLString(), "fb1234free://authorize");
    facebook->setPublishPermissions(std::vector<std::string> { "publish_actions" });
    // The read permissions come first and the publish permissions are added after them; a list
    // that is not set counts as empty.
    EXPECT_EQ(facebook->allPermissions(), (std::vector<std::string> { "public_profile", "email", "user_friends", "publish_actions" }));
    facebook->setReadPermissions(std::nullopt);
    facebook->setPublishPermissions(std::nullopt);
    EXPECT_TRUE(facebook->allPermissions().empty());
}

// Without an account store or the network's application (the desktop), the dialog opens with the
// application's own callback, and the scope is there even when empty.
TEST_F(FacebookZeroTest, WithoutAccountOrApplicationTheDialogOpens)
{
    Outcomes outcomes;
    open(outcomes);
    // The application was asked although it is not installed: that road is tried first, and only
    // the opener's "no" leads to the dialog.
    ASSERT_EQ(applicationURLs.size(), 1u);
    EXPECT_TRUE(applicationURLs[0].starts_with("fbauth://authorize?client_id=1234&"));
    // The application is given a fixed redirect address, while the dialog below is given the
    // scheme of this application. The two must not be mixed up, because handleOpenURL accepts only
    // the latter.
    EXPECT_EQ(queryOf(applicationURLs[0]).at("redirect_uri"), "fbconnect://success");
    ASSERT_EQ(dialogURLs.size(), 1u);
    EXPECT_TRUE(dialogURLs[0].starts_with(std::string(RQFacebookZero::kDefaultDialogURL) + "?"));
    // The whole map is compared, so an extra parameter fails as well as a missing one. Without a
    // suffix there must be no local_client_id.
    const Parameters expected {
        { "client_id", "1234" },
        { "response_type", "token,signed_request" },
        { "redirect_uri", "fb1234://authorize" },
        { "display", "touch" },
        { "sdk", "ios" },
        { "return_scopes", "true" },
        { "sdk_version", "3" },
        { "scope", "public_profile,email,user_friends" },
    };
    EXPECT_EQ(queryOf(dialogURLs[0]), expected);
    EXPECT_TRUE(facebook->hasPendingCallbacks());

    // The second session has no permissions but has a suffix: the application's address changes to
    // the fbauth2 scheme, and the dialog carries the suffix as local_client_id.
    facebook->setReadPermissions(std::nullopt);
    facebook->setUrlSchemeSuffix("free");
    open(outcomes);
    ASSERT_EQ(applicationURLs.size(), 2u);
    EXPECT_TRUE(applicationURLs[1].starts_with("fbauth2://authorize?"));
    const auto query = queryOf(dialogURLs.back());
    // at() throws on a missing key, so this proves that scope is sent with an empty value and not
    // left out.
    EXPECT_EQ(query.at("scope"), "");
    EXPECT_EQ(query.at("local_client_id"), "free");
    EXPECT_EQ(query.at("redirect_uri"), "fb1234free://authorize");
    // After the queue has run there is still no outcome: the first session was replaced without a
    // word, and the second one waits for its callback.
    runPending();
    EXPECT_TRUE(outcomes.tokens.empty());
    EXPECT_TRUE(outcomes.errors.empty());
}

TEST_F(FacebookZeroTest, TheStrategyChoosesTheRoads)
{
    Outcomes outcomes;
    // Strategy 1 still tries the application and falls back to the dialog, while strategy 7 leaves
    // the application out, so its count stays at 1.
    facebook->setPreferredAuthStrategy(1);
    open(outcomes);
    EXPECT_EQ(applicationURLs.size(), 1u);
    EXPECT_EQ(dialogURLs.size(), 1u);
    facebook->setPreferredAuthStrategy(7);
    open(outcomes);
    EXPECT_EQ(applicationURLs.size(), 1u) << "the dialog only";
    EXPECT_EQ(dialogURLs.size(), 2u);
    // The application switch, when it opens, is the road taken.
    applicationInstalled = true;
    // With the application opening, the number of dialogs stays at 2: a road that was taken ends
    // the search, and the dialog is not opened as well.
    facebook->setPreferredAuthStrategy(1);
    open(outcomes);
    EXPECT_EQ(applicationURLs.size(), 2u);
    EXPECT_EQ(dialogURLs.size(), 2u);
}

TEST_F(FacebookZeroTest, TheAccountStoresAnswersDecideTheRoad)
{
    // The first fields are what the store answers and the last three what must follow. A row
    // without an error code is a store that answered normally, and the renewal value matters only
    // when access was granted.
    struct Case {
        const char* name;
        std::optional<long> error;
        bool granted;
        int renewal;
        bool dialog;
        bool token;
        bool failure;
    };
    // Each row ends in exactly one way. The four known store errors, a missing grant and a renewal
    // other than 0 all move on to the dialog. Any other error ends the session with that error,
    // and only a grant with renewal 0 delivers the store's token.
    const Case cases[] = {
        { "no account", rider::kRQAccountStoreErrorAccountNotFound, false, 0, true, false, false },
        { "permission denied", rider::kRQAccountStoreErrorPermissionDenied, false, 0, true, false, false },
        { "client permission denied", rider::kRQAccountStoreErrorClientPermissionDenied, false, 0, true, false, false },
        { "credential not found", rider::kRQAccountStoreErrorCredentialNotFound, false, 0, true, false, false },
        { "another error", 3, false, 0, false, false, true },
        { "not granted", std::nullopt, false, 0, true, false, false },
        { "granted, renewed", std::nullopt, true, 0, false, true, false },
        { "granted, renewal rejected", std::nullopt, true, 1, true, false, false },
        { "granted, renewal failed", std::nullopt, true, 2, true, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogURLs.clear();
        std::vector<std::string> askedPermissions;
        // The store answers inside the call itself. The lambda holds the row and askedPermissions
        // by reference, so it is set anew for each row, before the session opens.
        facebook->setAccountStore([&](const std::string& appID, const std::vector<std::string>& permissions,
                                      std::function<void(RQFacebookZero::AccountStoreAnswer)> answer) {
            EXPECT_EQ(appID, "1234");
            askedPermissions = permissions;
            RQFacebookZero::AccountStoreAnswer a;
            if (c.error)
                a.error = platform::Error { rider::kRQAccountStoreErrorDomain, *c.error, "store says no", {} };
            a.granted = c.granted;
            a.renewResult = c.renewal;
            // The token is handed over in every row, even the refused ones, so a session that
            // passed it on without a grant and a good renewal would be caught.
            a.oauthToken = platform::SecretText("store-token");
            answer(std::move(a));
        });
        Outcomes outcomes;
        open(outcomes);
        // The queue runs before anything is counted, so outcomes and dialogs that come by way of
        // the main queue are included.
        runPending();
        EXPECT_EQ(askedPermissions, (std::vector<std::string> { "public_profile", "email", "user_friends" }));
        EXPECT_EQ(dialogURLs.size(), c.dialog ? 1u : 0u);
        EXPECT_EQ(outcomes.tokens, c.token ? std::vector<std::string> { "store-token" } : std::vector<std::string> {});
        ASSERT_EQ(outcomes.errors.size(), c.failure ? 1u : 0u);
        if (c.failure) {
            EXPECT_EQ(outcomes.errors[0].localizedDescription, "store says no") << "passed on unchanged";
        }
        // The store's road keeps no pending callbacks: only a dialog waits for a link.
        EXPECT_EQ(facebook->hasPendingCallbacks(), c.dialog);
    }
}

TEST_F(FacebookZeroTest, NothingToOpenFailsAtOnceWithCode2)
{
    // With the dialog refusing too, no road is left: the application is already missing by
    // default.
    dialogOpens = false;
    Outcomes outcomes;
    open(outcomes);
    // At once, before the main queue runs.
    ASSERT_EQ(outcomes.errors.size(), 1u);
    EXPECT_TRUE(outcomes.errors[0].is(rider::kRQFacebookZeroErrorDomain, rider::kRQFacebookZeroErrorNoStrategy));
    EXPECT_EQ(outcomes.errors[0].localizedDescription, "No authentication strategies were able to be attempted.");
    // The failed session must not stay behind as pending, or a later callback link would deliver
    // to a caller who has already been told of the failure.
    EXPECT_FALSE(facebook->hasPendingCallbacks());
}

TEST_F(FacebookZeroTest, ACallbackGivesItsOutcome)
{
    struct Case {
        const char* url;
        std::optional<std::string> token;
        std::optional<long> code;
        std::string description;
    };
    // The token is looked for first, in the fragment. Without one, access_denied with no further
    // details, or no error at all, counts as cancelled; the "#_=_" fragment carries neither. An
    // error with a message and code becomes a dialog error, even for access_denied, and missing
    // details leave the brackets empty: "[]".
    const Case cases[] = {
        { "fb1234://authorize#access_token=EAAB==&expires_in=5183999", std::string("EAAB=="), std::nullopt, "" },
        // The fragment's token wins over an error of the query.
        { "fb1234://authorize?error=server_error#access_token=T1", std::string("T1"), std::nullopt, "" },
        { "fb1234://authorize?error=access_denied", std::nullopt, rider::kRQFacebookZeroErrorCancelled, "" },
        { "fb1234://authorize", std::nullopt, rider::kRQFacebookZeroErrorCancelled, "" },
        { "fb1234://authorize#_=_", std::nullopt, rider::kRQFacebookZeroErrorCancelled, "" },
        { "fb1234://authorize?error=access_denied&error_message=You+said+no&error_code=200", std::nullopt,
            rider::kRQFacebookZeroErrorDialog, "Facebook login failed with error code [200] and reason: [You said no]" },
        { "fb1234://authorize?error=server_error", std::nullopt, rider::kRQFacebookZeroErrorDialog,
            "Facebook login failed with error code [] and reason: []" },
        // A token that cannot be read is no token.
        { "fb1234://authorize#access_token=%zz", std::nullopt, rider::kRQFacebookZeroErrorCancelled, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Outcomes outcomes;
        // A callback uses up its session, so each row needs a new one.
        open(outcomes);
        EXPECT_TRUE(facebook->handleOpenURL(c.url, std::nullopt));
        // handleOpenURL answers at once that the link is its own, but the callbacks must not run
        // inside that call; they arrive only when the main queue runs.
        EXPECT_TRUE(outcomes.tokens.empty() && outcomes.errors.empty()) << "delivered on the main queue";
        runPending();
        EXPECT_EQ(outcomes.tokens, c.token ? std::vector<std::string> { *c.token } : std::vector<std::string> {});
        ASSERT_EQ(outcomes.errors.size(), c.code ? 1u : 0u);
        if (c.code) {
            EXPECT_TRUE(outcomes.errors[0].is(rider::kRQFacebookZeroErrorDomain, *c.code));
            EXPECT_EQ(outcomes.errors[0].localizedDescription, c.description);
        }
    }
}

TEST_F(FacebookZeroTest, OtherLinksAreNotItsOwn)
{
    Outcomes outcomes;
    open(outcomes);
    // Each link misses by one thing: another scheme, another app ID, a host that only begins with
    // "authorize", another host, a web address, or the scheme in capitals. A comparison by prefix
    // would wrongly take "authorizeX", and one that ignores case would take "FB1234".
    for (const char* url : { "tavo://authorize#access_token=T", "fb9999://authorize#access_token=T",
             "fb1234://authorizeX#access_token=T", "fb1234://share#access_token=T", "https://example.com/authorize",
             "FB1234://authorize#access_token=T", "" }) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(facebook->handleOpenURL(url, std::nullopt));
    }
    runPending();
    EXPECT_TRUE(outcomes.tokens.empty());
    EXPECT_TRUE(outcomes.errors.empty());
    // A link that is turned down must leave the session as it was, since the real callback may
    // still come.
    EXPECT_TRUE(facebook->hasPendingCallbacks()) << "still waiting for its own callback";
}

// One outcome per session: the same link again (or a forged second one) finds nobody waiting.
TEST_F(FacebookZeroTest, AReplayedCallbackDeliversNothing)
{
    Outcomes outcomes;
    open(outcomes);
    const std::string link = "fb1234://authorize#access_token=ONCE";
    EXPECT_TRUE(facebook->handleOpenURL(link, std::nullopt));
    runPending();
    EXPECT_TRUE(facebook->handleOpenURL(link, std::nullopt)) << "still its own link, consumed";
    // A different link, this time an error, is also accepted and dropped. The callbacks were given
    // up with the first outcome, so a late error cannot follow a token.
    EXPECT_TRUE(facebook->handleOpenURL("fb1234://authorize?error=access_denied", std::nullopt));
    runPending();
    EXPECT_EQ(outcomes.tokens, std::vector<std::string> { "ONCE" });
    EXPECT_TRUE(outcomes.errors.empty());
    EXPECT_FALSE(facebook->hasPendingCallbacks());
}

TEST_F(FacebookZeroTest, ServiceDisabledMovesToTheDialogForTheSameCaller)
{
    // The application opens here, so the session waits on it and no dialog has been shown before
    // the callback arrives.
    applicationInstalled = true;
    Outcomes outcomes;
    open(outcomes);
    EXPECT_TRUE(dialogURLs.empty());
    EXPECT_TRUE(facebook->handleOpenURL("fb1234://authorize?error=service_disabled_use_browser", std::nullopt));
    // The dialog opens within handleOpenURL, before the queue runs. It opens although the
    // application is still marked as installed, so the answer leads straight to the dialog instead
    // of trying the application again.
    ASSERT_EQ(dialogURLs.size(), 1u);
    EXPECT_EQ(queryOf(dialogURLs[0]).at("redirect_uri"), "fb1234://authorize");
    EXPECT_TRUE(facebook->handleOpenURL("fb1234://authorize#access_token=LATER", std::nullopt));
    runPending();
    // The token reaches the Outcomes of the one open() call: the caller's callbacks were kept
    // through the change of road and not ended with an error.
    EXPECT_EQ(outcomes.tokens, std::vector<std::string> { "LATER" });
}

TEST_F(FacebookZeroTest, ANewSessionDropsTheWaitingOne)
{
    Outcomes first;
    Outcomes second;
    open(first);
    // Opening again replaces the first session's callbacks. The first caller hears nothing,
    // neither a token nor an error, so code that waits for an outcome must allow for this.
    open(second);
    EXPECT_TRUE(facebook->handleOpenURL("fb1234://authorize#access_token=T2", std::nullopt));
    runPending();
    EXPECT_TRUE(first.tokens.empty());
    EXPECT_TRUE(first.errors.empty());
    EXPECT_EQ(second.tokens, std::vector<std::string> { "T2" });
}

TEST_F(FacebookZeroTest, ClosingTheDialogEndsTheSessionAsDeclined)
{
    Outcomes outcomes;
    open(outcomes);
    facebook->cancelPendingSession();
    // The second call finds no session waiting, so it must add nothing: the count below stays at
    // one error.
    facebook->cancelPendingSession();
    runPending();
    ASSERT_EQ(outcomes.errors.size(), 1u);
    EXPECT_TRUE(outcomes.errors[0].is(rider::kRQFacebookZeroErrorDomain, rider::kRQFacebookZeroErrorCancelled));
}

// The share link's JSON holds any title, link and description as strings: a quote or backslash
// cannot end them early or add members.
TEST_F(FacebookZeroTest, TheShareLinkCarriesItsTextsAsJSON)
{
    // The description is built to break out of its string: if its quotes were copied as they are,
    // the text would close early and add a member named "evil".
    const std::string link = facebook->shareDeeplinkWithURL(
        "https://tavo.example/r/abc?x=1&y=2", "Ride \"free\"", "back\\slash\", \"evil\": \"1");
    ASSERT_TRUE(link.starts_with("fbapi20130410://dialog/share?method_args=")) << link;
    EXPECT_EQ(link.find(' '), std::string::npos);
    // The link is decoded as a whole and then cut at the known run of parameters. The shared
    // address has its own "&y=2", so cutting at the first "&" would end the JSON too early.
    auto decoded = platform::percentDecode(link);
    ASSERT_TRUE(decoded);
    const std::string prefix = "fbapi20130410://dialog/share?method_args=";
    const auto end = decoded->find("&scheme_suffix=&cipher_key=&app_id=1234&bridge_args=");
    ASSERT_NE(end, std::string::npos) << *decoded;
    auto methodArgs = platform::parseJson(decoded->substr(prefix.size(), end - prefix.size()));
    ASSERT_TRUE(methodArgs && methodArgs->is_object()) << *decoded;
    // Exactly four members: an "evil" member that had broken out of the description would make
    // five.
    EXPECT_EQ(methodArgs->size(), 4u);
    EXPECT_EQ((*methodArgs)["name"], "Ride \"free\"");
    EXPECT_EQ((*methodArgs)["dataFailuresFatal"], false);
    EXPECT_EQ((*methodArgs)["link"], "https://tavo.example/r/abc?x=1&y=2");
    EXPECT_EQ((*methodArgs)["description"], "back\\slash\", \"evil\": \"1");
    // Looking members up by key says nothing of their order, so the raw text is checked for "name"
    // coming first.
    EXPECT_TRUE(decoded->substr(prefix.size()).starts_with("{\"name\":")) << "the members in their order";
    // 13 is the length of "&bridge_args=", so the text parsed starts at the JSON itself and runs
    // to the end of the link.
    auto bridge = platform::parseJson(decoded->substr(decoded->find("&bridge_args=") + 13));
    ASSERT_TRUE(bridge && bridge->is_object());
    EXPECT_EQ((*bridge)["sdk_version"], "3.17");
    EXPECT_EQ((*bridge)["app_icon"]["tag"], "png");
    EXPECT_EQ((*bridge)["app_icon"]["isBase64"], true);
}

TEST(FacebookZeroDialogURLTest, TheSandboxOnThisMachinePlaysTheNetwork)
{
    EXPECT_EQ(rider::RQFacebookZeroLoopbackDialogURL("http://127.0.0.1:4567"), std::optional<std::string>("http://127.0.0.1:4567/dialog/oauth"));
    // Only the scheme, host and port are kept: the "/v1/" path is replaced, not extended, by
    // /dialog/oauth.
    EXPECT_EQ(rider::RQFacebookZeroLoopbackDialogURL("http://localhost:80/v1/"), std::optional<std::string>("http://localhost:80/dialog/oauth"));
    EXPECT_EQ(rider::RQFacebookZeroLoopbackDialogURL("https://dispatch.tavo.com"), std::nullopt);
    // The host must really be this machine. A name that merely begins with "127." is turned down,
    // as are a public host, an address with no web scheme and a text that is no address.
    EXPECT_EQ(rider::RQFacebookZeroLoopbackDialogURL("http://127.evil.example"), std::nullopt);
    EXPECT_EQ(rider::RQFacebookZeroLoopbackDialogURL("file:///tmp/x"), std::nullopt);
    EXPECT_EQ(rider::RQFacebookZeroLoopbackDialogURL("not a url"), std::nullopt);
}

} // namespace
} // namespace tavo::test
