#pragma once

// The track that the vehicle's player reports on the music control channel ("client-changedTrack"):
// {"provider": the music partner's identity type or null, "track": {"name", "id", "duration"},
// "artist": {"name"}, "album": {"name"}}. Read through the JSON adapter; a "provider" text other
// than the partner's has no value, so such data gives no track. Main thread only.
//
//   auto track = platform::JSONAdapter::modelOfClass<RQMusicTrack>(data);

#include "platform/model/ModelBase.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rider {

class RQMusicTrack final : public platform::ModelBase<RQMusicTrack, platform::Model> {
public:
    // `provider` 1: the music partner's track; 0: none named.
    enum Provider : std::uint64_t { kRQMusicTrackProviderNone = 0, kRQMusicTrackProviderSpovan = 1 };

    RQMusicTrack();
    RQMusicTrack(std::uint64_t provider, std::optional<std::string> trackName, std::optional<std::string> identifier,
        std::optional<double> duration, std::optional<std::string> artistName, std::optional<std::string> albumName);
    ~RQMusicTrack() override;
    static const platform::ModelClass& staticModelClass();

    std::uint64_t provider() const { return m_provider; }
    const std::optional<std::string>& trackName() const { return m_trackName; }
    const std::optional<std::string>& trackPlaybackIdentifier() const { return m_trackPlaybackIdentifier; }
    std::optional<double> trackDuration() const { return m_trackDuration; }
    const std::optional<std::string>& artistName() const { return m_artistName; }
    const std::optional<std::string>& albumName() const { return m_albumName; }

private:
    std::uint64_t m_provider { kRQMusicTrackProviderNone };
    std::optional<std::string> m_trackName;
    std::optional<std::string> m_trackPlaybackIdentifier;
    std::optional<double> m_trackDuration;
    std::optional<std::string> m_artistName;
    std::optional<std::string> m_albumName;
};

} // namespace rider
