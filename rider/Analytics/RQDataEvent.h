#pragma once

// One event packet of the batched analytics format: a JSON object that starts with the location
// and the creation time and is extended by later stages (the session stamp, the rider block) until
// the data-event queue serializes it.
//
//   auto event = std::make_shared<RQDataEvent>(platform::Json { { "name", "map" } });
//   event->formattedPacket();   // {"location": {...}, "epoch_ms": 1596240000123, "name": "map"}
//
// Built and extended on the main thread.

#include "platform/foundation/Json.h"
#include "platform/foundation/Object.h"

#include <optional>
#include <string>

namespace platform {
class Location;
}

namespace rider {

class RQDataEvent : public platform::Object {
public:
    // The packet: "location" when a valid user location is known, "epoch_ms" now (rounded to the
    // millisecond), then the entries of `packetAdditions` (an object; its keys replace those two).
    explicit RQDataEvent(const platform::Json& packetAdditions);
    ~RQDataEvent() override;

    platform::Json& formattedPacket() { return m_formattedPacket; }
    const platform::Json& formattedPacket() const { return m_formattedPacket; }
    void setFormattedPacket(platform::Json packet) { m_formattedPacket = std::move(packet); }

    // The device block: "os", "voiceover", "id", "os_version", "model", "language",
    // "region_iso2". Built once per run on first use, then returned unchanged.
    static platform::Json formattedDevice();
    // Forgets the device block of this run, so the next call builds it again. Tests only.
    static void resetFormattedDeviceForTesting();

    // The location block of the current user location; none when there is no location, its
    // coordinate is not valid, or the block stays empty.
    static std::optional<platform::Json> formattedUserLocation();
    // The location block of `location` (see formattedUserLocation).
    static std::optional<platform::Json> formattedLocation(const platform::Location& location);

private:
    platform::Json m_formattedPacket;
};

// Sets `key` of the packet `object` to `text` when there is a non-empty text: the rule of most
// packet entries.
void RQSetIfNotEmpty(platform::Json& object, const char* key, const std::optional<std::string>& text);

} // namespace rider
