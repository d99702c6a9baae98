// The music partner's sign-in (the authorize address, the redirect back), its catalogue models and
// the music service's client.

#include "support/PlatformTest.h"

#include "rider/Developer/RQSpovan.h"
#include "rider/Developer/RQSpovanAuth.h"
#include "rider/Developer/RQTunesModels.h"
#include "rider/Networking/RQServiceTunes.h"

#include "platform/foundation/Url.h"

#include <string>
#include <vector>

namespace tavo::test {
namespace {

// Drives the process-wide sign-in object through its two ends: authorize() yields an address with
// a fresh state, and handleOpenURL() is given a redirect that carries that state back. SetUp
// configures the shared object again before a test, so a test does not depend on the configuration
// an earlier one left. The callbacks that start() installs flatten their result into one string,
// "code abc" or "failed <domain> <code>", and append it to outcomes, so one vector comparison
// checks which callback ran, with what, and how often.
class RQSpovanAuthTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        auth = rider::RQSpovanAuth::sharedInstance();
        auth->setClientID("5e2b8c0d7a1f4e6b9c3d2a8f0b7e4c1d");
        auth->setRedirectURL("tavo://spovan/auth");
        auth->setScopes(rider::RQSpovanAuth::launchScopes());
    }
    // Starts a sign-in that records its outcome; the address it opens.
    std::string start()
    {
        // The opener has to run inside authorize(): it writes to this local by reference, and the
        // string is returned as soon as authorize() comes back. An opener called later would leave
        // the returned address empty.
        std::string opened;
        auth->authorize([&](const std::string& url) { opened = url; },
            [this](const std::string& code) { outcomes.push_back("code " + code); },
            [this](const platform::Error& error) { outcomes.push_back("failed " + error.domain + " " + std::to_string(error.code)); });
        return opened;
    }
    // The "state" the sign-in's address carries.
    static std::string stateOf(const std::string& url)
    {
        // The parsed address is dereferenced unchecked, so url must be one that parses; an address
        // without a state, or with a valueless one, gives an empty string.
        for (const auto& [name, value] : platform::Url::parse(url)->queryItems()) {
            if (name == "state")
                return value.value_or("");
        }
        return "";
    }

    std::shared_ptr<rider::RQSpovanAuth> auth;
    std::vector<std::string> outcomes;
};

TEST_F(RQSpovanAuthTest, TheAuthorizeAddressCarriesTheLaunchConfigurationEscaped)
{
    const auto url = start();
    // The comparison stops at "state=" because what follows is random. The redirect's ":" and "/"
    // must appear as %3A and %2F, and the scopes are joined by a space written as %20, not "+".
    EXPECT_TRUE(url.starts_with("https://accounts.spovan.com/authorize?response_type=code&client_id=5e2b8c0d7a1f4e6b9c3d2a8f0b7e4c1d"
                                "&redirect_uri=tavo%3A%2F%2Fspovan%2Fauth"
                                "&scope=user-read-private%20user-library-read%20playlist-read-private%20streaming&state="))
        << url;
    EXPECT_EQ(stateOf(url).size(), 36u) << "a fresh random state";
    // This call also replaces the sign-in started above, whose callbacks write to the same
    // outcomes.
    EXPECT_NE(stateOf(start()), stateOf(url)) << "each sign-in its own";
    EXPECT_EQ(rider::RQSpovanAuth::authErrorDomain(), "com.tavo.SpovanAuth");

    // Without an opener nothing opens, and the callbacks wait all the same.
    auth->authorize({}, [this](const std::string& code) { outcomes.push_back("code " + code); }, {});
    // The pending address is the one place left to read the state from, since no opener received
    // it.
    ASSERT_TRUE(auth->pendingAuthorizeURL());
    EXPECT_TRUE(auth->handleOpenURL("tavo://spovan/auth?code=abc&state=" + stateOf(*auth->pendingAuthorizeURL()), std::nullopt));
    // One entry, although two earlier sign-ins were started here with recording callbacks: being
    // replaced, they hear nothing.
    EXPECT_EQ(outcomes, (std::vector<std::string> { "code abc" }));
}

TEST_F(RQSpovanAuthTest, TheRedirectReachesTheSignInUnderWayOnce)
{
    struct Case {
        const char* what;
        std::string url; // "STATE" stands for the sign-in's state.
        // What handleOpenURL() must return: whether the link is this sign-in's redirect at all,
        // whatever its outcome.
        bool claimed;
        const char* outcome; // Empty: no callback.
    };
    // Scheme, host and path decide whether a link is claimed; the state and code then decide
    // between success and failure. A wrong or absent state is therefore claimed and reported as a
    // failure, while a link that merely contains the redirect in its query is left to others and
    // triggers no callback.
    const std::vector<Case> cases = {
        { "a code", "tavo://spovan/auth?code=abc&state=STATE", true, "code abc" },
        { "an escaped code", "tavo://spovan/auth?state=STATE&code=a%2Fb%3Dc", true, "code a/b=c" },
        { "an empty code", "tavo://spovan/auth?code=&state=STATE", true, "failed com.tavo.SpovanAuth 0" },
        { "a refusal", "tavo://spovan/auth?error=access_denied&state=STATE", true, "failed com.tavo.SpovanAuth 0" },
        { "another sign-in's state", "tavo://spovan/auth?code=abc&state=other", true, "failed com.tavo.SpovanAuth 0" },
        { "no state", "tavo://spovan/auth?code=abc", true, "failed com.tavo.SpovanAuth 0" },
        { "another scheme", "https://spovan/auth?code=abc&state=STATE", false, "" },
        { "the redirect inside another link", "tavo://?action=launch&r=tavo://spovan/auth?code=abc&state=STATE", false, "" },
        { "a longer path", "tavo://spovan/authx?code=abc&state=STATE", false, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        outcomes.clear();
        // A new sign-in for the case, because a claimed redirect uses up the previous one and an
        // unclaimed one leaves its callbacks uncalled.
        const auto state = stateOf(start());
        std::string url = c.url;
        // The search is case-sensitive, so "state=" is not hit, and 5 is the length of "STATE".
        // The cases without the placeholder keep their link unchanged.
        if (auto at = url.find("STATE"); at != std::string::npos)
            url.replace(at, 5, state);
        EXPECT_EQ(auth->handleOpenURL(url, std::nullopt), c.claimed);
        // An empty outcome has to become an empty vector; a vector holding one empty string would
        // not equal it.
        EXPECT_EQ(outcomes, std::string(c.outcome).empty() ? std::vector<std::string> {} : std::vector<std::string> { c.outcome });
        if (!c.claimed)
            continue;
        // Told once: the same redirect again reaches no callback, though it is still claimed.
        outcomes.clear();
        EXPECT_TRUE(auth->handleOpenURL(url, std::nullopt));
        EXPECT_TRUE(outcomes.empty());
    }
}

TEST_F(RQSpovanAuthTest, ASecondSignInReplacesTheFirst)
{
    std::vector<std::string> first;
    // The opener here is a callable that does nothing, so the first sign-in counts as started and
    // its state is simply dropped.
    auth->authorize([](const std::string&) {}, [&](const std::string& code) { first.push_back(code); }, {});
    const auto state = stateOf(start());
    EXPECT_TRUE(auth->handleOpenURL("tavo://spovan/auth?code=xyz&state=" + state, std::nullopt));
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(outcomes, (std::vector<std::string> { "code xyz" }));
}

TEST_F(RQSpovanAuthTest, TheCatalogueIsReadFromTheServicesDictionaries)
{
    // Well-formed entries are mixed with ones the reader must tolerate: a string among the
    // pictures, a group without lists, an unknown type, a null type, and a string where playlists
    // belong.
    const auto provider = rider::RQTunesProvider::fromJSON(platform::Json::parse(R"({
        "id": "spovan", "name": "Spovan", "linked": true, "access_token": "tok", "access_token_expiry": 3600,
        "images": [ { "url": "https://img/p.png", "width": 64, "height": 64 }, "not a picture" ],
        "groups": [
            { "id": "g1", "name": "Picks", "type": "curated", "playlists_count": 1, "tracks_count": 1,
              "playlists": [ { "id": "pl1", "name": "Night", "playback_uri": "spovan:pl1", "external_uri": "https://x/pl1",
                               "tracks_count": 12, "images": [] } ],
              "tracks": [ { "name": "Song", "playback_uri": "spovan:t1", "duration_in_seconds": 215,
                            "album": { "name": "Album", "images": [ { "url": "https://img/a.png" } ] }, "artists": [] } ] },
            { "id": "g2", "type": "personal" },
            { "id": "g3", "type": "other" },
            { "id": "g4", "type": null, "playlists": "none" }
        ] })"));
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->identifier(), std::optional<std::string>("spovan"));
    EXPECT_TRUE(provider->linked());
    EXPECT_EQ(provider->accessToken(), std::optional<std::string>("tok"));
    EXPECT_EQ(provider->accessTokenExpiry(), std::optional<std::int64_t>(3600));
    ASSERT_EQ(provider->images().size(), 1u) << "only the dictionaries of a list";
    EXPECT_EQ(provider->images().front()->width(), std::optional<std::int64_t>(64));
    ASSERT_EQ(provider->groups().size(), 4u);
    // In group order: "curated" and "personal" map to their constants, while the unknown "other"
    // and the null both read as no type.
    const std::optional<std::int64_t> types[] = { rider::RQTunesGroup::kTypeCurated, rider::RQTunesGroup::kTypePersonal,
        std::nullopt, std::nullopt };
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(provider->groups()[i]->type(), types[i]) << i;
    const auto& picks = *provider->groups().front();
    ASSERT_EQ(picks.playlists().size(), 1u);
    EXPECT_EQ(picks.playlists().front()->playbackURI(), std::optional<std::string>("spovan:pl1"));
    EXPECT_EQ(picks.playlists().front()->tracksCount(), std::optional<std::int64_t>(12));
    ASSERT_EQ(picks.tracks().size(), 1u);
    const auto& track = *picks.tracks().front();
    EXPECT_EQ(track.durationInSeconds(), std::optional<std::int64_t>(215));
    EXPECT_TRUE(track.artists().empty());
    ASSERT_TRUE(track.album());
    EXPECT_EQ(track.album()->name(), std::optional<std::string>("Album"));
    EXPECT_EQ(track.album()->images().size(), 1u);
    // "playlists" is the string "none" in this group; a value that is not a list reads as an empty
    // list, and the group itself is kept.
    EXPECT_TRUE(provider->groups()[3]->playlists().empty());
    // A root that is not a dictionary gives no provider at all, rather than an empty one.
    EXPECT_FALSE(rider::RQTunesProvider::fromJSON(platform::Json::array()));
}

TEST_F(RQSpovanAuthTest, MusicRequestsFailAtOnceRatherThanNeverAnswering)
{
    auto service = rider::RQServiceTunes::sharedInstance();
    // With a client present, the failures below cannot be put down to a missing one.
    ASSERT_TRUE(service->httpClient());
    std::vector<std::string> heard;
    // Builds a callback that notes its label, plus the error code if the response has one. The
    // label is captured by value because record() has returned by the time the callback runs;
    // heard is captured by reference and outlives runPending().
    const auto record = [&](const char* what) {
        return [&heard, what](const rider::RQDispatchResponse& response) {
            heard.push_back(std::string(what) + (response.error ? " " + std::to_string(response.error->code) : ""));
        };
    };
    service->getProvidersWithCityName("San Francisco", std::nullopt, "t", record("cleanup"), record("success"), record("failure"));
    service->getProviderWithId("p", "San Francisco", std::nullopt, "t", record("cleanup"), record("success"), record("failure"));
    service->getPlaylistWithId("l", "p", "San Francisco", std::nullopt, "t", record("cleanup"), record("success"), record("failure"));
    service->searchTracksWithQuery("q", "p", "San Francisco", std::nullopt, "t", record("cleanup"), record("success"), record("failure"));
    EXPECT_TRUE(heard.empty()) << "never before the call returns";
    runPending();
    // Cleanup is passed first but runs last, and it receives the error too, hence "cleanup 1". Any
    // success call would add an entry and break the comparison.
    const std::vector<std::string> once { "failure 1", "cleanup 1" };
    std::vector<std::string> expected;
    // Four requests with two entries each make eight, with a request's failure and cleanup kept
    // together in the order the requests were made.
    for (int i = 0; i < 4; ++i)
        expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(heard, expected);
}

} // namespace
} // namespace tavo::test
