#pragma once

// The rider's side of the music control channel: the commands to the vehicle's player, and what
// the player last reported (the track, playing, shuffle), observable under "currentTrack",
// "playing" and "shuffling" (platform::PropertyObserver). The rider's commands never change that
// state themselves: only the vehicle's answers do. Main thread only.
//
//   auto music = RQMusicControlChannelRider::create(tripID, token);
//   auto observation = music->addPropertyObserver(observer);   // hears "playing" when the vehicle says
//   music->setPlaying(true);                                     // "client-setPlaying" {"value": true}

#include "rider/Accessories/RQMusicControlChannel.h"

namespace rider {

class RQMusicTrack;

class RQMusicControlChannelRider final : public platform::ModelBase<RQMusicControlChannelRider, RQMusicControlChannel> {
public:
    static std::shared_ptr<RQMusicControlChannelRider> create(const std::string& tripID, const std::string& authToken);
    ~RQMusicControlChannelRider() override;
    static const platform::ModelClass& staticModelClass();

    const std::shared_ptr<RQMusicTrack>& currentTrack() const { return m_currentTrack; }
    void setCurrentTrack(std::shared_ptr<RQMusicTrack>);
    bool isPlaying() const { return m_playing; }
    bool isShuffling() const { return m_shuffling; }

    void playURI(const std::string& uri);
    void skipNext();
    void skipPrevious();
    // Asks the vehicle to play or pause; nothing when it already reports that.
    void setPlaying(bool playing);
    // Asks the vehicle to shuffle or not; nothing when it already reports that.
    void setShuffling(bool shuffling);

private:
    RQMusicControlChannelRider();
    void _setUpEventBindings();

    std::shared_ptr<RQMusicTrack> m_currentTrack;
    bool m_playing { false };
    bool m_shuffling { false };
};

} // namespace rider
