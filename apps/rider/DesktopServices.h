#pragma once

// What the desktop host gives the application besides its window: links handed to the desktop's
// opener (xdg-open: "tel:" and "sms:" reach whatever the desktop calls and texts with, web pages
// the browser) and the application's sounds played through SDL's audio. Main thread only.
//
//   installDesktopURLOpener();
//   auto sounds = DesktopSoundOutput::create(sdl);   // none without a sound device
//   platform::SystemSounds::shared().setOutput(sounds);

#include "platform/audio/SystemSound.h"

#include <map>
#include <memory>
#include <string>

namespace tavo::app {

struct SdlLibrary;

// Hands every URL the application opens to xdg-open, without waiting for it.
void installDesktopURLOpener();
// Starts `program` with the one argument `argument`, detached; false when it could not start.
bool spawnDetached(const std::string& program, const std::string& argument);

class DesktopSoundOutput final : public platform::SoundOutput {
public:
    // Starts SDL's audio; none when there is no sound device.
    static std::shared_ptr<DesktopSoundOutput> create(const SdlLibrary&);
    explicit DesktopSoundOutput(const SdlLibrary&);
    ~DesktopSoundOutput() override;

    bool load(platform::SystemSoundID, const std::filesystem::path& file) override;
    void play(platform::SystemSoundID) override;
    void unload(platform::SystemSoundID) override;
    // Releases every sound and stops SDL's audio: before SDL itself goes. Later calls do nothing.
    void close();

private:
    struct Sound;
    const SdlLibrary& m_api;
    std::map<platform::SystemSoundID, std::unique_ptr<Sound>> m_sounds;
    bool m_closed { false };
};

} // namespace tavo::app
