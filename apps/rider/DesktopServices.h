#pragma once

// What the desktop host gives the application besides its window: links handed to the desktop's
// opener (xdg-open: "tel:" and "sms:" reach whatever the desktop calls and texts with, when it
// has one, web pages the browser) and the application's sounds played through SDL's audio. Main
// thread only.
//
//   installDesktopURLOpener();
//   auto sounds = DesktopSoundOutput::create(sdl);   // the sound card is opened at the first play
//   platform::SystemSounds::shared().setOutput(sounds);

#include "platform/audio/SystemSound.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tavo::app {

struct SdlLibrary;

// Hands the URLs the application opens to xdg-open, without waiting for it: only those that
// desktopMayOpen() lets through (false, and a log line, for any other), and a "tel:", "sms:",
// "fb:" or "itms-apps:" link only when the desktop names something to open it with (and false
// otherwise).
void installDesktopURLOpener();
// Whether `url` may go to the desktop's opener: a link of a scheme the application opens (web
// pages, mail, calls, texts, and the store, social and internal-build pages it sends the rider
// to), written as one URL. xdg-open takes anything, a local file, a network share or an option of
// its own ("--help") alike, so an address from the service never reaches it unchecked.
bool desktopMayOpen(std::string_view url);
// Whether the desktop names an application for links of `scheme` (xdg-mime's default handler of
// "x-scheme-handler/SCHEME"); false when it names none or cannot be asked. Waits for the answer.
bool desktopHandlesScheme(const std::string& scheme);
// Starts `program` with the one argument `argument`, detached; false when it could not start.
bool spawnDetached(const std::string& program, const std::string& argument);

// Sounds are read when loaded, but SDL's audio starts only when the first sound is played: its
// start connects to the sound server or reads the sound card's configuration, which keeps pages
// of code and data resident for the rest of the run, and most runs play no sound, or one late in
// a ride. Without a sound device that first play logs why, once, and every later play is silent.
class DesktopSoundOutput final : public platform::SoundOutput {
public:
    static std::shared_ptr<DesktopSoundOutput> create(const SdlLibrary&);
    explicit DesktopSoundOutput(const SdlLibrary&);
    ~DesktopSoundOutput() override;

    bool load(platform::SystemSoundID, const std::filesystem::path& file) override;
    void play(platform::SystemSoundID) override;
    void unload(platform::SystemSoundID) override;
    // Releases every sound and stops SDL's audio if it started: before SDL itself goes. Later
    // calls do nothing.
    void close();

private:
    struct Sound;
    enum class Audio { NotStarted, Started, Unavailable };
    // Starts SDL's audio on the first call; false when the machine has none.
    bool startAudio();
    // Opens the sound's device on its first play; false when there is no device.
    bool openDevice(Sound&);

    const SdlLibrary& m_api;
    std::map<platform::SystemSoundID, std::unique_ptr<Sound>> m_sounds;
    Audio m_audio { Audio::NotStarted };
    bool m_noDeviceLogged { false };
    bool m_closed { false };
};

} // namespace tavo::app
