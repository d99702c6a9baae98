#pragma once

// The music catalogue as the service returns it: a provider (a partner account the rider linked,
// with its access token), its groups of playlists and tracks, playlists, tracks, albums, artists
// and pictures. Each is read once from its JSON dictionary and then only read; a missing entry, or
// one of another kind, reads as none (an empty list for a list), and a list keeps only its
// dictionaries. Values, shared read-only; any thread.
//
//   auto provider = RQTunesProvider::fromJSON(answer);
//   for (const auto& group : provider->groups()) ... group->type() == RQTunesGroup::kTypeCurated ...

#include "platform/foundation/Json.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQTunesImage final {
public:
    static std::shared_ptr<const RQTunesImage> fromJSON(const platform::Json&);
    const std::optional<std::string>& url() const { return m_url; }
    std::optional<std::int64_t> width() const { return m_width; }
    std::optional<std::int64_t> height() const { return m_height; }

private:
    std::optional<std::string> m_url;
    std::optional<std::int64_t> m_width;
    std::optional<std::int64_t> m_height;
};

using RQTunesImages = std::vector<std::shared_ptr<const RQTunesImage>>;

// An album and an artist are both a name with pictures; each is a type of its own.
template <class Kind> class RQTunesNamedImages final {
public:
    static std::shared_ptr<const RQTunesNamedImages> fromJSON(const platform::Json&);
    const std::optional<std::string>& name() const { return m_name; }
    const RQTunesImages& images() const { return m_images; }

private:
    std::optional<std::string> m_name;
    RQTunesImages m_images;
};

using RQTunesAlbum = RQTunesNamedImages<struct RQTunesAlbumKind>;
using RQTunesArtist = RQTunesNamedImages<struct RQTunesArtistKind>;

class RQTunesTrack final {
public:
    static std::shared_ptr<const RQTunesTrack> fromJSON(const platform::Json&);
    // What the music control channel's play command carries.
    const std::optional<std::string>& playbackURI() const { return m_playbackURI; }
    const std::optional<std::string>& externalURI() const { return m_externalURI; }
    const std::optional<std::string>& name() const { return m_name; }
    std::optional<std::int64_t> durationInSeconds() const { return m_durationInSeconds; }
    const std::shared_ptr<const RQTunesAlbum>& album() const { return m_album; }
    const std::vector<std::shared_ptr<const RQTunesArtist>>& artists() const { return m_artists; }

private:
    std::optional<std::string> m_playbackURI;
    std::optional<std::string> m_externalURI;
    std::optional<std::string> m_name;
    std::optional<std::int64_t> m_durationInSeconds;
    std::shared_ptr<const RQTunesAlbum> m_album;
    std::vector<std::shared_ptr<const RQTunesArtist>> m_artists;
};

class RQTunesPlaylist final {
public:
    static std::shared_ptr<const RQTunesPlaylist> fromJSON(const platform::Json&);
    const std::optional<std::string>& identifier() const { return m_identifier; }
    const std::optional<std::string>& playbackURI() const { return m_playbackURI; }
    const std::optional<std::string>& externalURI() const { return m_externalURI; }
    const std::optional<std::string>& name() const { return m_name; }
    const RQTunesImages& images() const { return m_images; }
    std::optional<std::int64_t> tracksCount() const { return m_tracksCount; }

private:
    std::optional<std::string> m_identifier;
    std::optional<std::string> m_playbackURI;
    std::optional<std::string> m_externalURI;
    std::optional<std::string> m_name;
    RQTunesImages m_images;
    std::optional<std::int64_t> m_tracksCount;
};

class RQTunesGroup final {
public:
    // "type": "curated" and "personal"; any other text has no type.
    static constexpr std::int64_t kTypeCurated = 1;
    static constexpr std::int64_t kTypePersonal = 2;

    static std::shared_ptr<const RQTunesGroup> fromJSON(const platform::Json&);
    const std::optional<std::string>& identifier() const { return m_identifier; }
    const std::optional<std::string>& name() const { return m_name; }
    std::optional<std::int64_t> type() const { return m_type; }
    const std::vector<std::shared_ptr<const RQTunesPlaylist>>& playlists() const { return m_playlists; }
    const std::vector<std::shared_ptr<const RQTunesTrack>>& tracks() const { return m_tracks; }
    std::optional<std::int64_t> playlistsCount() const { return m_playlistsCount; }
    std::optional<std::int64_t> tracksCount() const { return m_tracksCount; }

private:
    std::optional<std::string> m_identifier;
    std::optional<std::string> m_name;
    std::optional<std::int64_t> m_type;
    std::vector<std::shared_ptr<const RQTunesPlaylist>> m_playlists;
    std::vector<std::shared_ptr<const RQTunesTrack>> m_tracks;
    std::optional<std::int64_t> m_playlistsCount;
    std::optional<std::int64_t> m_tracksCount;
};

class RQTunesProvider final {
public:
    static std::shared_ptr<const RQTunesProvider> fromJSON(const platform::Json&);
    const std::optional<std::string>& identifier() const { return m_identifier; }
    const std::optional<std::string>& name() const { return m_name; }
    // Whether the rider's account with this provider is linked.
    bool linked() const { return m_linked; }
    const std::optional<std::string>& accessToken() const { return m_accessToken; }
    std::optional<std::int64_t> accessTokenExpiry() const { return m_accessTokenExpiry; }
    const RQTunesImages& images() const { return m_images; }
    const std::vector<std::shared_ptr<const RQTunesGroup>>& groups() const { return m_groups; }

private:
    std::optional<std::string> m_identifier;
    std::optional<std::string> m_name;
    bool m_linked { false };
    std::optional<std::string> m_accessToken;
    std::optional<std::int64_t> m_accessTokenExpiry;
    RQTunesImages m_images;
    std::vector<std::shared_ptr<const RQTunesGroup>> m_groups;
};

} // namespace rider
