#include "DesktopServices.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Log.h"

#include "SdlLibrary.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <utility>

extern char** environ;

namespace tavo::app {

bool spawnDetached(const std::string& program, const std::string& argument)
{
    pid_t child = 0;
    std::string programCopy = program;
    std::string argumentCopy = argument;
    char* argv[] = { programCopy.data(), argumentCopy.data(), nullptr };
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    // Reaped on its own thread, so that the opener never leaves a zombie nor holds the main loop.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}

void installDesktopURLOpener()
{
    platform::Application::shared().setURLOpener([](const std::string& url) {
        if (spawnDetached("xdg-open", url))
            return true;
        platform::log("tavo-rider: xdg-open could not be started for " + url);
        return false;
    });
}

struct DesktopSoundOutput::Sound {
    const SdlLibrary& api;
    SDL_AudioSpec spec {};
    SDL_AudioDeviceID device { 0 };
    Uint8* samples { nullptr };
    Uint32 length { 0 };

    ~Sound()
    {
        if (device)
            api.CloseAudioDevice(device);
        if (samples)
            api.FreeWAV(samples);
    }
};

std::shared_ptr<DesktopSoundOutput> DesktopSoundOutput::create(const SdlLibrary& api)
{
    return std::make_shared<DesktopSoundOutput>(api);
}

DesktopSoundOutput::DesktopSoundOutput(const SdlLibrary& api)
    : m_api(api)
{
}

DesktopSoundOutput::~DesktopSoundOutput()
{
    close();
}

void DesktopSoundOutput::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_sounds.clear();
    if (m_audio == Audio::Started)
        m_api.QuitSubSystem(SDL_INIT_AUDIO);
}

bool DesktopSoundOutput::load(platform::SystemSoundID id, const std::filesystem::path& file)
{
    if (m_closed)
        return false;
    // Reading a WAV file is SDL's file code alone: it needs no audio subsystem.
    auto sound = std::make_unique<Sound>(Sound { m_api });
    SDL_RWops* stream = m_api.RWFromFile(file.c_str(), "rb");
    if (!stream || !m_api.LoadWAV_RW(stream, 1, &sound->spec, &sound->samples, &sound->length)) {
        platform::log("tavo-rider: cannot read the sound " + file.string() + ": " + m_api.GetError());
        return false;
    }
    m_sounds[id] = std::move(sound);
    return true;
}

bool DesktopSoundOutput::startAudio()
{
    if (m_audio == Audio::NotStarted) {
        if (m_api.InitSubSystem(SDL_INIT_AUDIO) == 0) {
            m_audio = Audio::Started;
        } else {
            m_audio = Audio::Unavailable;
            platform::log(std::string("tavo-rider: no sound: ") + m_api.GetError());
        }
    }
    return m_audio == Audio::Started;
}

bool DesktopSoundOutput::openDevice(Sound& sound)
{
    if (sound.device)
        return true;
    // One device per sound, opened in the sound's own format, so that SDL plays it as it is.
    sound.device = m_api.OpenAudioDevice(nullptr, 0, &sound.spec, nullptr, 0);
    if (!sound.device && !std::exchange(m_noDeviceLogged, true))
        platform::log(std::string("tavo-rider: no sound device: ") + m_api.GetError());
    return sound.device != 0;
}

void DesktopSoundOutput::play(platform::SystemSoundID id)
{
    auto found = m_sounds.find(id);
    if (m_closed || found == m_sounds.end() || !startAudio())
        return;
    Sound& sound = *found->second;
    if (!openDevice(sound))
        return;
    // A chime still playing starts over rather than queueing behind itself.
    m_api.ClearQueuedAudio(sound.device);
    m_api.QueueAudio(sound.device, sound.samples, sound.length);
    m_api.PauseAudioDevice(sound.device, 0);
}

void DesktopSoundOutput::unload(platform::SystemSoundID id)
{
    m_sounds.erase(id);
}

} // namespace tavo::app
