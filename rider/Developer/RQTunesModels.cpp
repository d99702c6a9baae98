/*
 * Turns the music service's JSON into a tree of read-only objects: a provider holds groups, groups
 * hold playlists and tracks, and below them come albums, artists and images. Each fromJSON returns
 * null unless it is given a dictionary, then fills a new object and hands it out as a pointer to
 * const. The text, integer and list helpers check the entries, so a bad entry leaves one field
 * empty and does not fail the whole object.
 */
#include "rider/Developer/RQTunesModels.h"

namespace rider {

namespace {

using platform::Json;

// Text is taken only from a JSON string: an entry of 5 gives none, not "5". The is_object test
// comes before the lookup, so the caller may pass any kind of value.
std::optional<std::string> tunesText(const Json& object, const char* key)
{
    const auto* value = object.is_object() ? platform::jsonFind(object, key) : nullptr;
    return value && value->is_string() ? std::optional(value->get<std::string>()) : std::nullopt;
}

std::optional<std::int64_t> tunesInteger(const Json& object, const char* key)
{
    const auto* value = object.is_object() ? platform::jsonFind(object, key) : nullptr;
    return value && value->is_number() ? platform::jsonInt64(*value) : std::nullopt;
}

// The dictionaries of a list, each read by `Model`.
template <class Model> std::vector<std::shared_ptr<const Model>> tunesList(const Json& object, const char* key)
{
    std::vector<std::shared_ptr<const Model>> models;
    const auto* list = object.is_object() ? platform::jsonFind(object, key) : nullptr;
    if (!list || !list->is_array())
        return models;
    for (const auto& item : *list) {
        // An item that is no dictionary gives a null model and is skipped, so the result holds no
        // null pointers but may be shorter than the JSON list: [{}, null, 3] gives one model, with
        // its fields empty.
        if (auto model = Model::fromJSON(item))
            models.push_back(std::move(model));
    }
    return models;
}

} // namespace

std::shared_ptr<const RQTunesImage> RQTunesImage::fromJSON(const Json& json)
{
    if (!json.is_object())
        return nullptr;
    auto image = std::make_shared<RQTunesImage>();
    image->m_url = tunesText(json, "url");
    image->m_width = tunesInteger(json, "width");
    image->m_height = tunesInteger(json, "height");
    return image;
}

template <class Kind>
std::shared_ptr<const RQTunesNamedImages<Kind>> RQTunesNamedImages<Kind>::fromJSON(const Json& json)
{
    if (!json.is_object())
        return nullptr;
    auto named = std::make_shared<RQTunesNamedImages>();
    named->m_name = tunesText(json, "name");
    named->m_images = tunesList<RQTunesImage>(json, "images");
    return named;
}

// The template's fromJSON is defined in this source file, so other files can link to it only for
// the kinds instantiated here. A new kind needs its own line.
template class RQTunesNamedImages<RQTunesAlbumKind>;
template class RQTunesNamedImages<RQTunesArtistKind>;

std::shared_ptr<const RQTunesTrack> RQTunesTrack::fromJSON(const Json& json)
{
    if (!json.is_object())
        return nullptr;
    auto track = std::make_shared<RQTunesTrack>();
    track->m_playbackURI = tunesText(json, "playback_uri");
    track->m_externalURI = tunesText(json, "external_uri");
    track->m_name = tunesText(json, "name");
    track->m_durationInSeconds = tunesInteger(json, "duration_in_seconds");
    // The album stays null when the entry is missing or is no dictionary, so readers must test the
    // pointer.
    if (const auto* album = platform::jsonFind(json, "album"))
        track->m_album = RQTunesAlbum::fromJSON(*album);
    track->m_artists = tunesList<RQTunesArtist>(json, "artists");
    return track;
}

std::shared_ptr<const RQTunesPlaylist> RQTunesPlaylist::fromJSON(const Json& json)
{
    if (!json.is_object())
        return nullptr;
    auto playlist = std::make_shared<RQTunesPlaylist>();
    playlist->m_identifier = tunesText(json, "id");
    playlist->m_playbackURI = tunesText(json, "playback_uri");
    playlist->m_externalURI = tunesText(json, "external_uri");
    playlist->m_name = tunesText(json, "name");
    playlist->m_images = tunesList<RQTunesImage>(json, "images");
    playlist->m_tracksCount = tunesInteger(json, "tracks_count");
    return playlist;
}

std::shared_ptr<const RQTunesGroup> RQTunesGroup::fromJSON(const Json& json)
{
    if (!json.is_object())
        return nullptr;
    auto group = std::make_shared<RQTunesGroup>();
    group->m_identifier = tunesText(json, "id");
    group->m_name = tunesText(json, "name");
    const auto type = tunesText(json, "type");
    // A missing type compares unequal to both words, as an unknown one does, and m_type stays
    // empty.
    if (type == "curated")
        group->m_type = kTypeCurated;
    else if (type == "personal")
        group->m_type = kTypePersonal;
    group->m_playlists = tunesList<RQTunesPlaylist>(json, "playlists");
    group->m_tracks = tunesList<RQTunesTrack>(json, "tracks");
    // The counts are read as sent and not compared with the lists, so a playlists_count of 20 can
    // stand beside two playlists.
    group->m_playlistsCount = tunesInteger(json, "playlists_count");
    group->m_tracksCount = tunesInteger(json, "tracks_count");
    return group;
}

std::shared_ptr<const RQTunesProvider> RQTunesProvider::fromJSON(const Json& json)
{
    if (!json.is_object())
        return nullptr;
    auto provider = std::make_shared<RQTunesProvider>();
    provider->m_identifier = tunesText(json, "id");
    provider->m_name = tunesText(json, "name");
    // No entry, or one jsonBool cannot read, leaves the provider unlinked.
    if (const auto* linked = platform::jsonFind(json, "linked"))
        provider->m_linked = platform::jsonBool(*linked).value_or(false);
    provider->m_accessToken = tunesText(json, "access_token");
    provider->m_accessTokenExpiry = tunesInteger(json, "access_token_expiry");
    provider->m_images = tunesList<RQTunesImage>(json, "images");
    provider->m_groups = tunesList<RQTunesGroup>(json, "groups");
    return provider;
}

} // namespace rider
