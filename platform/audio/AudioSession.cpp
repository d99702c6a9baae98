/*
 * Fetches the process's one audio session from the shared instances.
 */
#include "platform/audio/AudioSession.h"

#include "platform/foundation/SharedInstances.h"

namespace platform {

AudioSession& AudioSession::shared()
{
    return *SharedInstances::get<AudioSession>();
}

} // namespace platform
