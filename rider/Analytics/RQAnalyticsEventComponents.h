#pragma once

// What a caller says about an analytics event (type, name, value, value position), turned into
// its data event. Components come from a replaceable factory so the rider application substitutes
// its subclass (RQAnalyticsEventComponentsRider::load()); the factory lives in a shared instance,
// so every test starts with the plain one.
//
//   auto components = RQAnalyticsEventComponents::componentsWithType(RQAnalyticsEventType::Tap, "go");
//   components->setValue("uberX");
//   auto event = components->analyticsDataEvent();
//
// Main thread only.

#include "platform/foundation/Json.h"
#include "platform/foundation/Object.h"
#include "rider/UI/RQAnalyticsRiderSeam.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
struct LocalNotification;
}

namespace rider {

class RQAnalyticsDataEvent;

// The keys of the launch options the foreground components read: a remote notification's payload,
// a local notification, the identifier of the application that opened us and the URL it opened.
inline constexpr const char* kRQLaunchOptionsRemoteNotificationKey = "remote-notification";
inline constexpr const char* kRQLaunchOptionsLocalNotificationKey = "local-notification";
inline constexpr const char* kRQLaunchOptionsSourceApplicationKey = "source-application";
inline constexpr const char* kRQLaunchOptionsURLKey = "url";

class RQAnalyticsEventComponents : public platform::Object {
public:
    using Factory = std::function<std::shared_ptr<RQAnalyticsEventComponents>()>;

    RQAnalyticsEventComponents();
    ~RQAnalyticsEventComponents() override;

    // Replaces the factory; every later components object comes from the newest one. An empty
    // factory restores the plain one.
    static void setEventComponentsFactoryBlock(Factory factory);
    static std::shared_ptr<RQAnalyticsEventComponents> eventComponents();
    static std::shared_ptr<RQAnalyticsEventComponents> componentsWithType(
        RQAnalyticsEventType type, const std::string& name);
    // The data event of new tap components with that name.
    static std::shared_ptr<RQAnalyticsDataEvent> tapEventWithName(const std::string& name);
    // Lifecycle components named "foreground": referrer "push" for a remote or local
    // notification, else the source application (with `url` the launch URL), else "icon".
    static std::shared_ptr<RQAnalyticsEventComponents> foregroundEventComponentsWithLaunchOptions(
        const platform::Json* launchOptions);
    static std::shared_ptr<RQAnalyticsEventComponents> foregroundEventComponentsWithLocalNotification(
        const platform::LocalNotification& notification);
    static std::shared_ptr<RQAnalyticsEventComponents> backgroundEventComponents();

    // "lifecycle", "impression", "tap", "custom" and "unknown"; any other text gives Unknown.
    static RQAnalyticsEventType typeForStringValue(std::string_view text);
    // The packet text of a type; none for values outside the table.
    static std::optional<std::string> stringValueForType(RQAnalyticsEventType type);

    RQAnalyticsEventType type() const { return m_type; }
    void setType(RQAnalyticsEventType type) { m_type = type; }
    const std::optional<std::string>& name() const { return m_name; }
    void setName(std::optional<std::string> name) { m_name = std::move(name); }
    const std::optional<std::string>& referrer() const { return m_referrer; }
    void setReferrer(std::optional<std::string> referrer) { m_referrer = std::move(referrer); }
    const std::optional<std::string>& url() const { return m_url; }
    void setUrl(std::optional<std::string> url) { m_url = std::move(url); }
    const std::optional<std::string>& value() const { return m_value; }
    void setValue(std::optional<std::string> value) { m_value = std::move(value); }
    std::optional<std::int64_t> valuePosition() const { return m_valuePosition; }
    void setValuePosition(std::optional<std::int64_t> position) { m_valuePosition = position; }

    // The data event: the type's text, the name, the value and its position.
    virtual std::shared_ptr<RQAnalyticsDataEvent> analyticsDataEvent() const;

private:
    RQAnalyticsEventType m_type { RQAnalyticsEventType::Lifecycle };
    std::optional<std::string> m_name;
    std::optional<std::string> m_referrer;
    std::optional<std::string> m_url;
    std::optional<std::string> m_value;
    std::optional<std::int64_t> m_valuePosition;
};

} // namespace rider
