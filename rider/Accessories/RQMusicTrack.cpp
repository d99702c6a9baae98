/*
 * Holds the values of one track report and the table by which the JSON adapter fills them.
 * staticModelClass ties each property to its member and to its place in the JSON, and the provider
 * alone passes through a transformer on the way. The class has no setters; the long constructor
 * fills all the values at once.
 */
#include "rider/Accessories/RQMusicTrack.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/ValueTransformer.h"
#include "rider/Developer/RQSpovan.h"

namespace rider {

RQMusicTrack::RQMusicTrack() = default;

RQMusicTrack::RQMusicTrack(std::uint64_t provider, std::optional<std::string> trackName, std::optional<std::string> identifier,
    std::optional<double> duration, std::optional<std::string> artistName, std::optional<std::string> albumName)
    : m_provider(provider)
    , m_trackName(std::move(trackName))
    , m_trackPlaybackIdentifier(std::move(identifier))
    , m_trackDuration(duration)
    , m_artistName(std::move(artistName))
    , m_albumName(std::move(albumName))
{
}

RQMusicTrack::~RQMusicTrack() = default;

const platform::ModelClass& RQMusicTrack::staticModelClass()
{
    // Built once, on first use, and shared from then on. A dotted path steps into a nested
    // dictionary: "track.name" is the "name" inside "track". From {"provider": null, "track":
    // {"name": "A"}} the mapping turns null into provider 0, and trackName becomes "A". A new
    // member needs both a property line and a key path here to be read from JSON.
    static const auto cls = classBuilder("RQMusicTrack")
                                .property("provider", &RQMusicTrack::m_provider)
                                .property("trackName", &RQMusicTrack::m_trackName)
                                .property("trackPlaybackIdentifier", &RQMusicTrack::m_trackPlaybackIdentifier)
                                .property("trackDuration", &RQMusicTrack::m_trackDuration)
                                .property("artistName", &RQMusicTrack::m_artistName)
                                .property("albumName", &RQMusicTrack::m_albumName)
                                .JSONKeyPath("provider", "provider")
                                .JSONKeyPath("trackName", "track.name")
                                .JSONKeyPath("trackPlaybackIdentifier", "track.id")
                                .JSONKeyPath("trackDuration", "track.duration")
                                .JSONKeyPath("artistName", "artist.name")
                                .JSONKeyPath("albumName", "album.name")
                                .JSONTransformer("provider",
                                    platform::ValueTransformer::valueMapping({
                                        { platform::Json(RQThirdPartyIdentityTypeSpovan()), platform::Json(kRQMusicTrackProviderSpovan) },
                                        { platform::Json(nullptr), platform::Json(kRQMusicTrackProviderNone) },
                                    }))
                                .build();
    return *cls;
}

} // namespace rider
