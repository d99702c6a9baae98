/*
 * Wires the application's service to a new dispatch server and sends a ping when the ping timer
 * fires or, if enabled, when the application returns to the foreground. start() needs a shared
 * pointer to own the object already, because it passes shared_from_this() on as the server's
 * delegate, so a constructor can't call it. Processing the answers is left to the subclass.
 */
#include "rider/Networking/RQPingController.h"

#include "platform/foundation/Application.h"
#include "rider/Models/RQException.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQService.h"

namespace rider {

RQPingController::RQPingController()
    : m_service(RQServiceSharedInstance())
{
}

RQPingController::~RQPingController() = default;

void RQPingController::start()
{
    auto server = RQDispatchServer::create();
    server->setDelegate(std::static_pointer_cast<RQPingController>(shared_from_this()));
    m_service->setDispatchServer(std::move(server));
    auto& center = platform::NotificationCenter::defaultCenter();
    m_pingTimerObservation = center.addObserver(kRQServicePingTimerDidFireNotification, nullptr,
        platform::weakMethod(this, &RQPingController::pingTimerDidFire));
    m_willEnterForegroundObservation
        = center.addObserver(platform::kApplicationWillEnterForegroundNotification, nullptr,
            platform::weakMethod(this, &RQPingController::handleApplicationWillEnterForeground));
}

const std::shared_ptr<RQDispatchServer>& RQPingController::dispatchServer() const
{
    return m_service->dispatchServer();
}

void RQPingController::handlePingResponse(const std::shared_ptr<const platform::Json>&)
{
    RQException::raiseAbstractClassExceptionForObject("RQPingController", "handlePingResponse:");
}

void RQPingController::pingTimerDidFire(const platform::Notification&)
{
    m_service->sendPing();
}

void RQPingController::handleApplicationWillEnterForeground(const platform::Notification&)
{
    if (!m_firePingOnWillEnterForeground)
        return;
    // The pending ping is dropped before the immediate one goes out, or the old schedule would add
    // a second ping shortly after it.
    if (const auto& server = dispatchServer())
        server->deschedulePendingPing();
    m_service->sendPing();
}

} // namespace rider
