#include "platform/foundation/TimeZone.h"

#include "platform/foundation/SharedInstances.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <stdexcept>

namespace platform {

struct TimeZone::Impl {
    std::unique_ptr<const icu::TimeZone> zone;
};

namespace {

// The zone a test pinned: a shared instance, so that it ends with the test.
struct PinnedTimeZone {
    TimeZone zone;
};

std::string identifierOf(const icu::TimeZone& zone)
{
    icu::UnicodeString id;
    zone.getID(id);
    std::string text;
    id.toUTF8String(text);
    return text;
}

} // namespace

TimeZone::TimeZone(const std::string& identifier)
{
    auto impl = std::make_shared<Impl>();
    impl->zone.reset(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(identifier)));
    // ICU answers an unknown identifier with its "unknown" zone (behaving as UTC) rather than an
    // error, which would silently move every date.
    if (!impl->zone || *impl->zone == icu::TimeZone::getUnknown())
        throw std::invalid_argument("TimeZone: unknown time zone \"" + identifier + "\"");
    m_identifier = identifierOf(*impl->zone);
    m_impl = std::move(impl);
}

TimeZone::TimeZone(std::shared_ptr<const Impl> impl)
    : m_impl(std::move(impl))
    , m_identifier(identifierOf(*m_impl->zone))
{
}

TimeZone TimeZone::current()
{
    if (auto pinned = SharedInstances::existing<PinnedTimeZone>())
        return pinned->zone;
    // The system's zone is read once, as ICU keeps its default for the life of the process too.
    // Never destroyed: it may be read during exit.
    static const TimeZone* system = [] {
        auto impl = std::make_shared<Impl>();
        impl->zone.reset(icu::TimeZone::createDefault());
        if (!impl->zone)
            impl->zone.reset(icu::TimeZone::getGMT()->clone());
        return new TimeZone(std::shared_ptr<const Impl>(std::move(impl)));
    }();
    return *system;
}

std::chrono::seconds TimeZone::secondsFromGMT(std::chrono::sys_seconds instant) const
{
    std::int32_t rawOffset = 0;
    std::int32_t daylightOffset = 0;
    UErrorCode status = U_ZERO_ERROR;
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch());
    m_impl->zone->getOffset(static_cast<UDate>(milliseconds.count()), false, rawOffset, daylightOffset, status);
    if (U_FAILURE(status))
        return std::chrono::seconds(0);
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::milliseconds(rawOffset + daylightOffset));
}

std::chrono::year_month_day TimeZone::gregorianDate(std::chrono::sys_seconds instant) const
{
    std::int32_t rawOffset = 0;
    std::int32_t daylightOffset = 0;
    UErrorCode status = U_ZERO_ERROR;
    const auto milliseconds
        = std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch());
    m_impl->zone->getOffset(
        static_cast<UDate>(milliseconds.count()), false, rawOffset, daylightOffset, status);
    if (U_FAILURE(status))
        rawOffset = daylightOffset = 0;
    const auto local = instant + std::chrono::milliseconds(rawOffset + daylightOffset);
    return std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(local));
}

void TimeZone::setCurrentForTesting(const std::optional<std::string>& identifier)
{
    if (identifier)
        SharedInstances::set(std::make_shared<PinnedTimeZone>(PinnedTimeZone { TimeZone(*identifier) }));
    else
        SharedInstances::destroy<PinnedTimeZone>();
}

} // namespace platform
