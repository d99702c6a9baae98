/*
 * Feeds fuzz input to the music partner's models and its sign-in. One target parses the input as
 * JSON, builds a provider and walks its groups, playlists and tracks looking for null entries,
 * then reads the same JSON as a group and as a track. The other starts a sign-in and hands it the
 * input twice as the returning link, counting the outcomes reported.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "rider/Developer/RQSpovanAuth.h"
#include "rider/Developer/RQTunesModels.h"

#include <string>

namespace tavo::fuzz {

namespace {

void checkImages(const rider::RQTunesImages& images)
{
    for (const auto& image : images)
        FUZZ_CHECK(image != nullptr, "a picture that is none");
}

void checkTrack(const rider::RQTunesTrack& track)
{
    for (const auto& artist : track.artists()) {
        FUZZ_CHECK(artist != nullptr, "an artist that is none");
        checkImages(artist->images());
    }
    if (track.album())
        checkImages(track.album()->images());
}

} // namespace

int fuzzTunesModels(const std::uint8_t* data, std::size_t size)
{
    startInput();
    auto answer = platform::parseJson(asText(data, size));
    if (!answer)
        return 0;
    const auto provider = rider::RQTunesProvider::fromJSON(*answer);
    // JSON that parses need not be an object: an array must give no provider, while an object must
    // give one, even {}.
    FUZZ_CHECK(static_cast<bool>(provider) == answer->is_object(), "a provider from no dictionary, or none from one");
    if (!provider)
        return 0;
    checkImages(provider->images());
    for (const auto& group : provider->groups()) {
        FUZZ_CHECK(group != nullptr, "a group that is none");
        const auto type = group->type();
        FUZZ_CHECK(!type || *type == rider::RQTunesGroup::kTypeCurated || *type == rider::RQTunesGroup::kTypePersonal,
            "a group type from another text");
        for (const auto& playlist : group->playlists()) {
            FUZZ_CHECK(playlist != nullptr, "a playlist that is none");
            checkImages(playlist->images());
        }
        for (const auto& track : group->tracks()) {
            FUZZ_CHECK(track != nullptr, "a track that is none");
            checkTrack(*track);
        }
    }
    // The same dictionary read as a group and as a track, as the service's other answers are.
    if (auto group = rider::RQTunesGroup::fromJSON(*answer))
        FUZZ_CHECK(group->playlists().size() <= answer->value("playlists", platform::Json::array()).size(), "more playlists than given");
    if (auto track = rider::RQTunesTrack::fromJSON(*answer))
        checkTrack(*track);
    return 0;
}

int fuzzMusicSignIn(const std::uint8_t* data, std::size_t size)
{
    startInput();
    // The link is fixed before authorize() runs, so it is not built from anything that sign-in
    // hands out.
    const std::string url(asText(data, size));
    auto auth = std::make_shared<rider::RQSpovanAuth>();
    auth->setClientID("5e2b8c0d7a1f4e6b9c3d2a8f0b7e4c1d");
    auth->setRedirectURL("tavo://spovan/auth");
    auth->setScopes(rider::RQSpovanAuth::launchScopes());
    // Both callbacks add to this one count, so a second report shows whichever kind it is.
    int outcomes = 0;
    std::string code;
    auth->authorize({}, [&](const std::string& given) {
        ++outcomes;
        code = given;
    }, [&](const platform::Error&) { ++outcomes; });
    const bool claimed = auth->handleOpenURL(url, std::nullopt);
    const std::string_view address = std::string_view(url).substr(0, std::min(url.find('?'), url.find('#')));
    FUZZ_CHECK(claimed == (address == "tavo://spovan/auth"), "a link claimed that is not the redirect, or the other way");
    FUZZ_CHECK(outcomes == (claimed ? 1 : 0), "a sign-in told other than once");
    // Without the sign-in's state no code gets through.
    FUZZ_CHECK(code.empty(), "a code without the sign-in's state");
    // Repeating the link must leave the count where it was: 1 if it was claimed, 0 if not.
    auth->handleOpenURL(url, std::nullopt);
    FUZZ_CHECK(outcomes == (claimed ? 1 : 0), "a sign-in told twice");
    return 0;
}

} // namespace tavo::fuzz
