/*
 * Supplies the application's build version and the base for its type. The first call of
 * appVersion() reads the text from the bundled Info.json into a shared cache, which later calls
 * copy from. The type has no value here, so a subclass must override appType() before anyone asks
 * for it.
 */
#include "rider/Models/RQAppVersion.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstances.h"
#include "rider/Models/RQException.h"

namespace rider {

namespace {

constexpr const char* kBundleVersionKey = "CFBundleVersion";
constexpr const char* kInternalInconsistencyException = "NSInternalInconsistencyException";

// The version read on first use; kept with the shared instances, so a test starts without it.
struct CachedAppVersion {
    std::string version;
    // Kept apart from the text because an empty version is a valid result: a failed read is
    // remembered too, so the file is read and the failure logged only once.
    bool loaded { false };
};

std::string readBundleVersion()
{
    auto text = platform::Bundle::main().readResource("Info", "json");
    auto info = platform::parseJson(text.value_or(""));
    const platform::Json* version = info ? platform::jsonFind(*info, kBundleVersionKey) : nullptr;
    if (!version || !version->is_string()) {
        platform::log("RQAppVersion: no CFBundleVersion text in the resource Info.json; the version is empty");
        return {};
    }
    return version->get<std::string>();
}

} // namespace

RQAppVersion::RQAppVersion() = default;
RQAppVersion::~RQAppVersion() = default;

std::string RQAppVersion::appType() const
{
    throw RQException(kInternalInconsistencyException, "+[RQAppVersion appType] is an abstract method and should not be called.");
}

std::string RQAppVersion::appVersion() const
{
    auto cache = platform::SharedInstances::get<CachedAppVersion>();
    if (!cache->loaded) {
        cache->version = readBundleVersion();
        cache->loaded = true;
    }
    return cache->version;
}

} // namespace rider
