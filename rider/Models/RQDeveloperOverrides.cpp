/*
 * Keeps one replaceable provider and asks it afresh on each call to RQDeveloperOverrides(). A
 * missing provider, or one that returns null, leads to a single shared object that overrides
 * nothing, so callers can use the result without a null check.
 */
#include "rider/Models/RQDeveloperOverrides.h"

#include "platform/foundation/Json.h"

#include <utility>

namespace rider {

namespace {

RQDeveloperOverridesProvider& provider()
{
    // Built on first use, so a provider can be installed even during static initialization.
    static RQDeveloperOverridesProvider provider;
    return provider;
}

} // namespace

bool RQModelDeveloperOverrides::hasFakeSurgeForVehicleViewID(std::string_view) const { return false; }

std::optional<platform::Json> RQModelDeveloperOverrides::fakeSurgeValues() const { return std::nullopt; }

std::optional<platform::Json> RQModelDeveloperOverrides::fakeVehicleViewPropertyValues(std::string_view) const
{
    return std::nullopt;
}

std::shared_ptr<const RQModelDeveloperOverrides> RQDeveloperOverrides()
{
    if (const auto& provide = provider()) {
        if (auto overrides = provide())
            return overrides;
    }
    static const auto none = std::make_shared<const RQModelDeveloperOverrides>();
    return none;
}

RQDeveloperOverridesProvider RQSetDeveloperOverridesProvider(RQDeveloperOverridesProvider newProvider)
{
    return std::exchange(provider(), std::move(newProvider));
}

} // namespace rider
