/*
 * Builds descriptions of analytics events and converts them to data events. The tap, foreground
 * and background builders all go through componentsWithType and so through eventComponents, which
 * asks the installed factory for the object; a subclass supplied there therefore reaches all of
 * them. The factory is shared state read at each creation, so it has to be set before the
 * components it should affect are made.
 */
#include "rider/Analytics/RQAnalyticsEventComponents.h"

#include "platform/foundation/LocalNotifications.h"
#include "platform/foundation/SharedInstances.h"
#include "rider/Analytics/RQAnalyticsDataEvent.h"

#include <array>

namespace rider {

namespace {

struct ComponentsFactory {
    RQAnalyticsEventComponents::Factory factory;
};

// A text's index is the numeric value of its enumerator, because both conversions cast between the
// two; changing the order on one side alone would mislabel packets.
constexpr std::array<const char*, 5> kTypeTexts { "lifecycle", "impression", "tap", "custom", "unknown" };

std::shared_ptr<RQAnalyticsEventComponents> lifecycleComponents(const char* name, std::optional<std::string> referrer)
{
    auto components = RQAnalyticsEventComponents::componentsWithType(RQAnalyticsEventType::Lifecycle, name);
    components->setReferrer(std::move(referrer));
    return components;
}

} // namespace

RQAnalyticsEventComponents::RQAnalyticsEventComponents() = default;
RQAnalyticsEventComponents::~RQAnalyticsEventComponents() = default;

void RQAnalyticsEventComponents::setEventComponentsFactoryBlock(Factory factory)
{
    platform::SharedInstances::get<ComponentsFactory>()->factory = std::move(factory);
}

std::shared_ptr<RQAnalyticsEventComponents> RQAnalyticsEventComponents::eventComponents()
{
    const auto& factory = platform::SharedInstances::get<ComponentsFactory>()->factory;
    if (factory) {
        // A factory that returns null falls through to the plain object, so callers can use the
        // result without a check.
        if (auto components = factory())
            return components;
    }
    return std::make_shared<RQAnalyticsEventComponents>();
}

std::shared_ptr<RQAnalyticsEventComponents> RQAnalyticsEventComponents::componentsWithType(
    RQAnalyticsEventType type, const std::string& name)
{
    auto components = eventComponents();
    components->setType(type);
    components->setName(name);
    return components;
}

std::shared_ptr<RQAnalyticsDataEvent> RQAnalyticsEventComponents::tapEventWithName(const std::string& name)
{
    return componentsWithType(RQAnalyticsEventType::Tap, name)->analyticsDataEvent();
}

std::shared_ptr<RQAnalyticsEventComponents> RQAnalyticsEventComponents::foregroundEventComponentsWithLaunchOptions(
    const platform::Json* launchOptions)
{
    // A JSON null counts as absent, and without launch options each lookup is false, which leads
    // to "icon".
    auto has = [&](const char* key) {
        if (!launchOptions)
            return false;
        const auto* value = platform::jsonFind(*launchOptions, key);
        return value && !value->is_null();
    };
    // Notifications are tested first: options holding both a notification and a source application
    // give "push", and the URL is not recorded.
    if (has(kRQLaunchOptionsRemoteNotificationKey) || has(kRQLaunchOptionsLocalNotificationKey))
        return lifecycleComponents("foreground", "push");
    if (has(kRQLaunchOptionsSourceApplicationKey)) {
        const auto& source = *platform::jsonFind(*launchOptions, kRQLaunchOptionsSourceApplicationKey);
        // A source that is not a string is kept as its JSON text, so the number 7 becomes "7".
        auto components = lifecycleComponents("foreground", source.is_string() ? source.get<std::string>() : source.dump());
        if (const auto* url = platform::jsonFind(*launchOptions, kRQLaunchOptionsURLKey); url && url->is_string())
            components->setUrl(url->get<std::string>());
        return components;
    }
    return lifecycleComponents("foreground", "icon");
}

std::shared_ptr<RQAnalyticsEventComponents> RQAnalyticsEventComponents::foregroundEventComponentsWithLocalNotification(
    const platform::LocalNotification&)
{
    return lifecycleComponents("foreground", "push");
}

std::shared_ptr<RQAnalyticsEventComponents> RQAnalyticsEventComponents::backgroundEventComponents()
{
    return lifecycleComponents("background", std::nullopt);
}

RQAnalyticsEventType RQAnalyticsEventComponents::typeForStringValue(std::string_view text)
{
    // Stops before index 4, since "unknown" gets the same result from the fallback below. "tap"
    // matches at i = 2 and returns the enumerator of value 2.
    for (std::size_t i = 0; i < 4; ++i) {
        if (text == kTypeTexts[i])
            return static_cast<RQAnalyticsEventType>(i);
    }
    return RQAnalyticsEventType::Unknown;
}

std::optional<std::string> RQAnalyticsEventComponents::stringValueForType(RQAnalyticsEventType type)
{
    auto index = static_cast<std::size_t>(type);
    // Guards the table lookup; a negative value also fails here, as the cast to an unsigned type
    // makes it huge.
    if (index >= kTypeTexts.size())
        return std::nullopt;
    return kTypeTexts[index];
}

std::shared_ptr<RQAnalyticsDataEvent> RQAnalyticsEventComponents::analyticsDataEvent() const
{
    // The third argument is the blob, which components do not hold. The referrer and URL are not
    // passed on here; an override can add them.
    return std::make_shared<RQAnalyticsDataEvent>(stringValueForType(m_type), m_name, std::nullopt, m_value, m_valuePosition);
}

} // namespace rider
