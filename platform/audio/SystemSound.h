#pragma once

// Short system sounds: an alert chime the application plays at a moment the user may miss while
// looking away. A sound is loaded from a file once, played by its identifier as often as needed
// and disposed of when no longer wanted. Where it is heard is the host's choice: the desktop host
// sets an output that plays through the sound card; without one (headless, tests) every play is
// recorded and nothing is heard. Main thread only.
//
//   auto& sounds = platform::SystemSounds::shared();
//   platform::SystemSoundID chime = sounds.createSystemSound(path);   // 0: could not be loaded
//   sounds.playAlertSound(chime);                                      // 0 plays nothing
//   sounds.disposeSystemSound(chime);

#include "platform/foundation/Object.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace platform {

// 0 names no sound.
using SystemSoundID = std::uint32_t;

// Where sounds are heard. Each operation names a sound by the identifier the registry gave it.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Reads and keeps the sound of `file`; false when it cannot be played. An output may learn
    // only at the first play that there is nowhere to play it (no sound device); it says so then.
    virtual bool load(SystemSoundID, const std::filesystem::path& file) = 0;
    virtual void play(SystemSoundID) = 0;
    virtual void unload(SystemSoundID) = 0;
};

class SystemSounds final : public Object {
public:
    // The process's sounds (a shared instance: every test starts with none and no output).
    static SystemSounds& shared();

    SystemSounds();
    ~SystemSounds() override;

    // Loads `file`; 0 when it is missing or the output cannot play it.
    SystemSoundID createSystemSound(const std::filesystem::path& file);
    // Forgets the sound; an unknown identifier (or 0) is ignored.
    void disposeSystemSound(SystemSoundID);
    // Plays the sound as an alert (with a vibration where the device has one, which a desktop has
    // not); 0 or an unknown identifier plays nothing.
    void playAlertSound(SystemSoundID);

    // Sounds loaded from now on go to `output`; none records them only.
    void setOutput(std::shared_ptr<SoundOutput>);

    // Every sound played, in order, by the file it was loaded from.
    const std::vector<std::filesystem::path>& playedForTesting() const { return m_played; }
    std::size_t loadedCountForTesting() const { return m_files.size(); }

private:
    std::shared_ptr<SoundOutput> m_output;
    // The output each sound was loaded into, so that a later change of output leaves it playable.
    std::map<SystemSoundID, std::shared_ptr<SoundOutput>> m_outputs;
    std::map<SystemSoundID, std::filesystem::path> m_files;
    std::vector<std::filesystem::path> m_played;
    SystemSoundID m_nextID { 1 };
};

} // namespace platform
