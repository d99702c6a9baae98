#pragma once

// Builds the request object of a dispatch message from the caller's entries, in four layers where
// a later one replaces an entry of an earlier one: the rider's "userIds" (when there are any), the
// device information with "deviceIds", the caller's parameters (with "token" and "ignoreRedirect"
// as the dispatch server adds them), then the common entries of time, locale file and location,
// always last. A tunnelled REST call ("ApiCommand") also gets "_LOCALE_" and "epoch" in its
// "apiParameters".
//
//   RQDispatchMessageBuilder builder;
//   auto message = builder.addCommonDispatchEntriesToParameters(
//       { { "messageType", "PingClient" }, { "token", token } }, location);
//
// The device information is gathered at the first message of the run and reused unchanged after
// (a change of language or version applies at the next start); "deviceIds" is read anew for each
// message. Main thread only.

#include "platform/foundation/Forward.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rider {

// Where the rider was when a message was sent, as the location service reports it. Accuracies
// and speed below 0, and a course below 0, mean "not known".
// FIXME: becomes the platform's location value once the location services exist.
struct RQDispatchLocation {
    double latitude { 0 }; // Degrees, world geodetic system.
    double longitude { 0 };
    double altitude { 0 }; // Metres.
    double horizontalAccuracy { -1 }; // Metres.
    double verticalAccuracy { -1 };
    double course { -1 }; // Degrees from north.
    double speed { -1 }; // Metres per second.
};

class RQDispatchMessageBuilder final {
public:
    struct Coordinate {
        double latitude { 0 };
        double longitude { 0 };
    };
    // The coordinate that stands for "no coordinate".
    static constexpr Coordinate kInvalidCoordinate { -180.0, -180.0 };

    RQDispatchMessageBuilder();
    ~RQDispatchMessageBuilder();

    // The "userIds" entry of every message: a JSON object, sent only while it has an entry.
    const platform::Json& userIds() const { return *m_userIds; }
    void setUserIds(platform::Json);
    // Whether messages carry the location's "speed" and "course". Off by default.
    bool useLocationSpeedCourse() const { return m_useLocationSpeedCourse; }
    void setUseLocationSpeedCourse(bool value) { m_useLocationSpeedCourse = value; }

    // Where the entries come from. Each empty function means the application's own source: the
    // device utilities for the device information and identifiers, and "" for the locale file's
    // MD5 until the service hands its own source over.
    void setDeviceInfoSource(std::function<platform::Json()>);
    void setDeviceIdsSource(std::function<platform::Json()>);
    void setLocaleFileMD5Source(std::function<std::string()>);

    // The complete request object for `parameters` (a JSON object, or none) sent from `location`.
    platform::Json addCommonDispatchEntriesToParameters(
        const platform::Json* parameters, const std::optional<RQDispatchLocation>& location) const;
    // A copy of `parameters` (a JSON object, or none) with "_LOCALE_" (the application's language
    // code) and "epoch" (now, in milliseconds since 1970) set over the caller's.
    static platform::Json addCommonApiEntriesToParameters(const platform::Json* parameters);
    // For a REST call sent outside the dispatch channel: replaces `parameters` by "_LOCALE_",
    // "deviceId", "deviceIds" and "version" (gathered once per run), then the caller's entries,
    // then "latitude" and "longitude" unless `coordinate` is invalid. Returns `path` unchanged;
    // `method` plays no part.
    std::string formatPathForApiCommand(const std::string& path, platform::Json& parameters,
        const std::string& method, Coordinate coordinate) const;

private:
    platform::Json deviceIds() const;

    std::unique_ptr<platform::Json> m_userIds;
    bool m_useLocationSpeedCourse { false };
    std::function<platform::Json()> m_deviceInfoSource;
    std::function<platform::Json()> m_deviceIdsSource;
    std::function<std::string()> m_localeFileMD5Source;
};

} // namespace rider
