#pragma once

// Plays the application's alert sound at the two moments of a ride a rider may miss while looking
// away: when the request is accepted (the rider goes from dispatching to waiting for the pickup)
// and when the driver arrives (the driver goes from accepted to arrived). It follows the rider's
// and the trip's change notifications, which the ping feeds. A status must be seen at its earlier
// value before the later one sounds, so a jump (dispatching straight to on trip) plays nothing,
// and going to the background forgets what was seen. Main thread only.
//
//   auto sounds = RQPersonStatusSoundEffectController::sharedInstance();
//   sounds->startTracking();      // the request screen's view has loaded
//   sounds->stopTracking();       // the request screen goes away

#include "platform/audio/SystemSound.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "rider/Models/RQSingleton.h"

#include <cstdint>

namespace rider {

class RQPersonStatusSoundEffectController final : public platform::Object,
                                                   public RQSingleton<RQPersonStatusSoundEffectController> {
public:
    using RQSingleton<RQPersonStatusSoundEffectController>::sharedInstance;
    using RQSingleton<RQPersonStatusSoundEffectController>::destroySharedInstance;

    RQPersonStatusSoundEffectController();
    // Stops tracking.
    ~RQPersonStatusSoundEffectController() override;

    // The loaded alert sound; 0 while none is loaded.
    platform::SystemSoundID soundID() const { return m_soundID; }
    std::int32_t existingRiderStatus() const { return m_existingRiderStatus; }
    std::int32_t existingDriverStatus() const { return m_existingDriverStatus; }
    bool isTracking() const { return m_tracking; }

    // Observes the models and the move to the background, and loads the sound. Starting again
    // while tracking changes nothing: one observer of each kind, one sound loaded.
    void startTracking();
    // Stops observing and releases the sound.
    void stopTracking();

private:
    void clientPropertiesDidChange(const platform::Notification&);
    void tripPropertiesDidChange(const platform::Notification&);
    void applicationWillEnterBackground(const platform::Notification&);
    void playPushNotificationSoundEffect();

    platform::SystemSoundID m_soundID { 0 };
    std::int32_t m_existingRiderStatus { 0 };
    std::int32_t m_existingDriverStatus { 0 };
    bool m_tracking { false };
    // Last members: gone first, so no notification reaches a half-destroyed controller.
    platform::ObserverToken m_riderObserver;
    platform::ObserverToken m_tripObserver;
    platform::ObserverToken m_backgroundObserver;
};

} // namespace rider
