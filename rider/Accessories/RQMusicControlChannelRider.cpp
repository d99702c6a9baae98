/*
 * Turns the vehicle player's reports into observable state and the rider's commands into events on
 * the trip's channel. Reports arrive through the blocks bound in _setUpEventBindings, which store
 * the track and the two flags; commands go out through the base class's sendEvent. The two
 * directions meet in the flags: setPlaying and setShuffling read them to drop a request that would
 * change nothing, and it is the next report that moves them.
 */
#include "rider/Accessories/RQMusicControlChannelRider.h"

#include "platform/model/JSONAdapter.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Accessories/RQMusicTrack.h"

namespace rider {

namespace {

// The "value" of a vehicle's report read as a flag; none for data that is no dictionary or lacks it.
std::optional<bool> RQMusicControlChannelRiderFlag(const platform::Json& data)
{
    const platform::Json* value = data.is_object() ? platform::jsonFind(data, "value") : nullptr;
    if (!value)
        return std::nullopt;
    if (value->is_boolean())
        return value->get<bool>();
    // A number counts as true unless it is zero, so 1 and 0.5 give true and 0 gives false.
    if (value->is_number())
        return value->get<double>() != 0;
    // Text, null, arrays and objects give no flag, so {"value": "true"} leaves the state as it
    // was.
    return std::nullopt;
}

} // namespace

RQMusicControlChannelRider::RQMusicControlChannelRider() = default;
RQMusicControlChannelRider::~RQMusicControlChannelRider() = default;

std::shared_ptr<RQMusicControlChannelRider> RQMusicControlChannelRider::create(const std::string& tripID, const std::string& authToken)
{
    std::shared_ptr<RQMusicControlChannelRider> channel(new RQMusicControlChannelRider());
    channel->initWithTripID(tripID, authToken);
    // The transformers must be in place before the bindings, because bindToEvent needs them to
    // turn a number into a wire name. The bindings in turn call shared_from_this, so they cannot
    // move into the constructor, where no shared_ptr owns the object yet.
    channel->setSendEventTransformer(&RQMusicControlChannel::eventNameForRiderEvent);
    channel->setBindEventTransformer(&RQMusicControlChannel::eventNameForDriverEvent);
    channel->_setUpEventBindings();
    return channel;
}

const platform::ModelClass& RQMusicControlChannelRider::staticModelClass()
{
    static const auto cls = classBuilder("RQMusicControlChannelRider")
                                .property("currentTrack", &RQMusicControlChannelRider::m_currentTrack)
                                .property("playing", &RQMusicControlChannelRider::m_playing)
                                .property("shuffling", &RQMusicControlChannelRider::m_shuffling)
                                .build();
    return *cls;
}

void RQMusicControlChannelRider::setCurrentTrack(std::shared_ptr<RQMusicTrack> track)
{
    setProperty(m_currentTrack, std::move(track));
}

void RQMusicControlChannelRider::_setUpEventBindings()
{
    // Weak, so that a bound block does not keep this object alive; once it is gone the blocks do
    // nothing.
    std::weak_ptr<RQMusicControlChannelRider> weak = std::static_pointer_cast<RQMusicControlChannelRider>(shared_from_this());
    bindToEvent(RQMusicDriverEventChangedTrack, [weak](const platform::Json& data) {
        auto self = weak.lock();
        if (!self)
            return;
        // Data that does not parse as a track is ignored and the previous track stays.
        if (auto track = platform::JSONAdapter::modelOfClass<RQMusicTrack>(data))
            self->setCurrentTrack(*track);
    });
    bindToEvent(RQMusicDriverEventChangedShuffle, [weak](const platform::Json& data) {
        auto self = weak.lock();
        if (auto flag = RQMusicControlChannelRiderFlag(data); self && flag)
            self->setProperty(self->m_shuffling, *flag);
    });
    bindToEvent(RQMusicDriverEventChangedPlaying, [weak](const platform::Json& data) {
        auto self = weak.lock();
        if (auto flag = RQMusicControlChannelRiderFlag(data); self && flag)
            self->setProperty(self->m_playing, *flag);
    });
}

void RQMusicControlChannelRider::playURI(const std::string& uri)
{
    sendEvent(RQMusicRiderEventPlayURI, platform::Json { { "value", uri } });
}

void RQMusicControlChannelRider::skipNext()
{
    sendEvent(RQMusicRiderEventSkipNext, std::nullopt);
}

void RQMusicControlChannelRider::skipPrevious()
{
    sendEvent(RQMusicRiderEventSkipPrevious, std::nullopt);
}

void RQMusicControlChannelRider::setPlaying(bool playing)
{
    // Compared with the last report, not the last request: the flag starts false, so a second
    // setPlaying(true) before the vehicle answers is sent again.
    if (playing == m_playing)
        return;
    sendEvent(RQMusicRiderEventSetPlaying, platform::Json { { "value", playing } });
}

void RQMusicControlChannelRider::setShuffling(bool shuffling)
{
    if (shuffling == m_shuffling)
        return;
    sendEvent(RQMusicRiderEventSetShuffle, platform::Json { { "value", shuffling } });
}

} // namespace rider
