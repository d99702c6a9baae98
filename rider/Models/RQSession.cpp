/*
 * Keeps one optional session hash in a shared model object, which is reached on the main thread.
 * Sign-up generation, clearing and ping parsing all write it through setSessionHash, so
 * setProperty sees each of those changes.
 */
#include "rider/Models/RQSession.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQDeviceUtilitiesRider.h"

namespace rider {

RQSession::RQSession() = default;
RQSession::~RQSession() = default;

const platform::ModelClass& RQSession::staticModelClass()
{
    static const auto cls = classBuilder("RQSession").property("sessionHash", &RQSession::m_sessionHash).build();
    return *cls;
}

std::shared_ptr<RQSession> RQSession::sharedInstance()
{
    platform::assertMainThread();
    return platform::SharedInstances::get<RQSession>();
}

void RQSession::destroySharedInstance()
{
    platform::SharedInstances::destroy<RQSession>();
}

void RQSession::setSessionHash(std::optional<std::string> v) { setProperty(m_sessionHash, std::move(v)); }

void RQSession::generateAndSaveSessionHash()
{
    setSessionHash(RQSharedDeviceUtilitiesRider()->GUID());
}

void RQSession::clear()
{
    setSessionHash(std::nullopt);
}

void RQSession::updateWithPingResponse(const platform::Json* session)
{
    RQModel::updateWithPingResponse(session);
    // The fallback is none, so a missing or mistyped hash skips the setter and the current one
    // survives. Only clear() or a direct setSessionHash(std::nullopt) removes it.
    if (auto hash = validatedString(session, "sessionHash", className(), std::nullopt))
        setSessionHash(std::move(hash));
}

} // namespace rider
