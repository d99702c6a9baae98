#pragma once

// Keeps the client in step with the dispatch server: it makes the dispatch server, hands it to
// the application's service and sends the next ping whenever the server's ping timer fires. The
// application's subclass (RQPingControllerRider) processes the answers and holds everything else.
// An abstract base: its handlePingResponse throws. Main thread only.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "rider/Networking/RQPingResponseDelegate.h"

#include <memory>

namespace rider {

class RQDispatchServer;
class RQService;

class RQPingController : public platform::Object, public RQPingResponseDelegate {
public:
    ~RQPingController() override;

    // The application's service (RQServiceSharedInstance() at creation).
    const std::shared_ptr<RQService>& service() const { return m_service; }
    // The service's dispatch server, which this controller made.
    const std::shared_ptr<RQDispatchServer>& dispatchServer() const;
    // Whether returning to the foreground replaces the pending ping by an immediate one.
    bool firePingOnWillEnterForeground() const { return m_firePingOnWillEnterForeground; }
    void setFirePingOnWillEnterForeground(bool value) { m_firePingOnWillEnterForeground = value; }

    // RQPingResponseDelegate. Throws RQException (NSObjectNotAvailableException): only a subclass
    // processes answers.
    void handlePingResponse(const std::shared_ptr<const platform::Json>& response) override;

protected:
    // Takes the application's service; throws std::logic_error when the application set none.
    RQPingController();
    // The second half of creation, once a shared pointer holds this object: a new dispatch server
    // with this controller as its delegate goes to the service, and the ping timer and the
    // foreground are observed.
    void start();

private:
    void pingTimerDidFire(const platform::Notification&);
    void handleApplicationWillEnterForeground(const platform::Notification&);

    std::shared_ptr<RQService> m_service;
    bool m_firePingOnWillEnterForeground { false };
    platform::ObserverToken m_pingTimerObservation;
    platform::ObserverToken m_willEnterForegroundObservation;
};

} // namespace rider
