#pragma once

// The fare split of the rider's current trip: who the dispatch server says takes part, parsed from
// the ping's "fareSplit" in every answer, and the questions the screens ask of it. The server
// decides everything; the client only shows it. Each real change of the list is announced with
// "fare-split-prop-changed-notif" (the model as sender, the changed keys under
// "fare-split-prop-changed-key"), so a ping that repeats the same split announces nothing.
// Main thread only.
//
//   auto split = RQFareSplit::sharedInstance();
//   if (split->fareSplitIsOccurring() && !split->fareSplitIsFull()) ...

#include "rider/Models/RQModel.h"
#include "rider/Models/RQSingleton.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace rider {

class RQFareSplitRider;

inline constexpr const char* kFareSplitPropChangedNotification = "fare-split-prop-changed-notif";
inline constexpr const char* kFareSplitPropChangedKey = "fare-split-prop-changed-key";

class RQFareSplit final : public platform::ModelBase<RQFareSplit, RQModel>, public RQSingleton<RQFareSplit> {
public:
    using Clients = std::vector<std::shared_ptr<RQFareSplitRider>>;

    RQFareSplit();
    ~RQFareSplit() override;

    static const platform::ModelClass& staticModelClass();

    // Replaces the participants from the ping's "fareSplit" (none, or a value that is no object,
    // ends the split). Elements of "clients" that are no object are left out.
    void updateWithPingResponse(const platform::Json* fareSplit) override;
    // Ends the split for a rider who signs out, so that the next rider on the device never sees
    // it; announced like any other change.
    void clear();

    // At least one participant.
    bool fareSplitIsOccurring() const;
    // The participants holding a seat are at least maxFareSplitClientsForTrip().
    bool fareSplitIsFull() const;
    // The most splitters the current trip's product allows: 0 without a trip, without that product
    // in the rider's city, or without a limit (the split then counts as full).
    std::uint64_t maxFareSplitClientsForTrip() const;
    // Some participant is both the signed-in rider and the one who started the split.
    bool selfIsFareSplitInitiator() const;
    // The first participant that is the signed-in rider; none when there is none.
    std::shared_ptr<RQFareSplitRider> fareSplitClientSelf() const;
    // The first participant that started the split; none when there is none.
    std::shared_ptr<RQFareSplitRider> fareSplitClientInitiator() const;

    // The participants in the server's order; none (never empty) when no split is under way.
    const std::optional<Clients>& clients() const { return m_clients; }
    void setClients(std::optional<Clients>);

private:
    std::optional<Clients> m_clients;
};

} // namespace rider
