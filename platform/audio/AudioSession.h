#pragma once

// The application's audio session: how its sound goes with the sound of other programs and with
// the device's silent switch, as the application asks it to. The desktop mixes every program's
// sound and has no silent switch, so there an ambient session and the default one sound the same;
// the category is kept for what asks it. Main thread only.
//
//   platform::AudioSession::shared().setCategory(platform::AudioSessionCategory::Ambient);
//   if (platform::AudioSession::shared().mixesWithOthers()) ...

#include "platform/foundation/Object.h"

namespace platform {

enum class AudioSessionCategory {
    // The default: other programs' sound stops while the application plays; silenced by the switch.
    SoloAmbient,
    // Background sound that plays along with other programs' and is silenced by the switch.
    Ambient,
    // Sound the user asked for: other programs' sound stops; plays through the switch.
    Playback,
};

class AudioSession final : public Object {
public:
    // The process's session (a shared instance: every test starts with the default category).
    static AudioSession& shared();

    AudioSessionCategory category() const { return m_category; }
    void setCategory(AudioSessionCategory category) { m_category = category; }

    // Other programs' sound goes on while the application plays its own.
    bool mixesWithOthers() const { return m_category == AudioSessionCategory::Ambient; }
    // The device's silent switch silences the application's sound.
    bool silencedBySilentSwitch() const { return m_category != AudioSessionCategory::Playback; }

private:
    AudioSessionCategory m_category { AudioSessionCategory::SoloAmbient };
};

} // namespace platform
