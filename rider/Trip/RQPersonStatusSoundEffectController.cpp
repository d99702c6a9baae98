/*
 * Turns status changes into an alert sound by comparing each newly reported status with the one
 * remembered from the previous change. startTracking registers three observers and loads the
 * sound. The rider and trip handlers then run on notifications, play on one particular transition
 * each, and store the new status for the next comparison. The background handler clears both
 * remembered values. stopTracking undoes the registration and the loading, and the destructor runs
 * it too.
 */
#include "rider/Trip/RQPersonStatusSoundEffectController.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "rider/Models/RQChangedKeys.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"

namespace rider {

namespace {

// The application's own alert sound: a short two-note chime.
constexpr const char* kSoundName = "push_notification";
constexpr const char* kSoundType = "wav";
constexpr const char* kSoundFolder = "sounds";

} // namespace

RQPersonStatusSoundEffectController::RQPersonStatusSoundEffectController() = default;

// Goes through stopTracking, so the sound is also released when the owner never stopped tracking.
// After an explicit stop this second call finds nothing left to release.
RQPersonStatusSoundEffectController::~RQPersonStatusSoundEffectController()
{
    stopTracking();
}

void RQPersonStatusSoundEffectController::startTracking()
{
    platform::assertMainThread();
    if (m_tracking)
        return;
    m_tracking = true;
    auto& center = platform::NotificationCenter::defaultCenter();
    m_riderObserver = center.addObserver(
        kRiderPropChangedNotification, nullptr, platform::weakMethod(this, &RQPersonStatusSoundEffectController::clientPropertiesDidChange));
    m_tripObserver = center.addObserver(
        kTripPropChangedNotification, nullptr, platform::weakMethod(this, &RQPersonStatusSoundEffectController::tripPropertiesDidChange));
    m_backgroundObserver = center.addObserver(platform::kApplicationDidEnterBackgroundNotification, nullptr,
        platform::weakMethod(this, &RQPersonStatusSoundEffectController::applicationWillEnterBackground));
    // When the bundle has no such file, m_soundID stays 0 while the observers remain and statuses
    // are still followed.
    if (auto path = platform::Bundle::main().pathForResource(kSoundName, kSoundType, kSoundFolder))
        m_soundID = platform::SystemSounds::shared().createSystemSound(*path);
}

void RQPersonStatusSoundEffectController::stopTracking()
{
    m_riderObserver = {};
    m_tripObserver = {};
    m_backgroundObserver = {};
    m_tracking = false;
    if (m_soundID != 0) {
        // The registry may already be gone when the controller outlives the run's shared instances.
        if (auto sounds = platform::SharedInstances::existing<platform::SystemSounds>())
            sounds->disposeSystemSound(m_soundID);
        // Cleared so that a repeated stop, such as the one in the destructor, does not dispose of
        // the same sound twice.
        m_soundID = 0;
    }
}

void RQPersonStatusSoundEffectController::clientPropertiesDidChange(const platform::Notification& notification)
{
    if (!RQChangedKeysContain(notification, kRiderPropChangedKey, { "status" }))
        return;
    const std::int32_t status = RQSharedRider()->status();
    if (m_existingRiderStatus == kRQRiderStatusDispatching && status == kRQRiderStatusWaitingForPickup)
        playPushNotificationSoundEffect();
    // Stored whether or not a sound played. After dispatching then waiting for pickup, a second
    // notification with the same status compares waiting with waiting and stays silent.
    m_existingRiderStatus = status;
}

void RQPersonStatusSoundEffectController::tripPropertiesDidChange(const platform::Notification& notification)
{
    if (!RQChangedKeysContain(notification, kTripPropChangedKey, { "driver" }))
        return;
    const auto& driver = RQTripRider::sharedInstance()->driver();
    // A trip without a driver counts as a status of its own and is remembered like the others, so
    // accepted, then no driver, then arrived plays nothing.
    const std::int32_t status = driver ? driver->status() : kRQDriverStatusNone;
    if (m_existingDriverStatus == kRQDriverStatusAccepted && status == kRQDriverStatusArrived)
        playPushNotificationSoundEffect();
    m_existingDriverStatus = status;
}

void RQPersonStatusSoundEffectController::applicationWillEnterBackground(const platform::Notification&)
{
    // Back to the initial values, so a transition completed while the application was away does
    // not sound on return; the earlier status has to be reported again first.
    m_existingRiderStatus = 0;
    m_existingDriverStatus = 0;
}

void RQPersonStatusSoundEffectController::playPushNotificationSoundEffect()
{
    platform::SystemSounds::shared().playAlertSound(m_soundID);
}

} // namespace rider
