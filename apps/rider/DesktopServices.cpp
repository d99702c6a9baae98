#include "DesktopServices.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/UrlOpening.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"

#include "SdlLibrary.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <optional>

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

bool desktopHandlesScheme(const std::string& scheme)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "xdg-mime";
    std::string query = "query";
    std::string kind = "default";
    std::string mimeType = "x-scheme-handler/" + scheme;
    char* argv[] = { program.data(), query.data(), kind.data(), mimeType.data(), nullptr };
    pid_t child = 0;
    const int started = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string answer;
    if (started == 0) {
        char buffer[256];
        for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 || answer.size() > 4096)
                break;
            answer.append(buffer, static_cast<std::size_t>(got));
        }
    }
    close(pipeEnds[0]);
    if (started != 0) {
        platform::log("tavo-rider: xdg-mime could not be started to find what opens " + scheme + " links");
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    const bool named = answer.find_first_not_of(" \t\r\n") != std::string::npos;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && named;
}

namespace {

// The schemes the application hands to the desktop, lower case. Web pages must name a host; the
// others need something after their colon.
constexpr std::string_view kWebSchemes[] = { "http", "https" };
constexpr std::string_view kOtherSchemes[] = { "mailto", "tel", "sms", "fb", "itms-apps", "tavo-enterprise" };

// The scheme of `url` in lower case; none when the text does not start with one (a scheme starts
// with a letter, so no text starting with "-" has one).
std::optional<std::string> schemeOf(std::string_view url)
{
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    std::string scheme;
    for (const char c : url.substr(0, colon)) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (scheme.empty() || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return std::nullopt;
        scheme += static_cast<char>(letter ? (c | 0x20) : c);
    }
    return scheme;
}

bool isControlOrSpace(char c)
{
    return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
}

// `url` for a log line: control characters shown as "?", and no more than a line's worth.
std::string loggable(std::string_view url)
{
    std::string shown(url.substr(0, 200));
    std::ranges::replace_if(shown, isControlOrSpace, '?');
    return '"' + shown + (url.size() > 200 ? "...\"" : "\"");
}

} // namespace

bool desktopMayOpen(std::string_view url)
{
    // One argument that is one URL: no spaces, no control characters, and so no second word
    // nor a line of its own for whatever the opener hands it to.
    if (std::ranges::any_of(url, isControlOrSpace))
        return false;
    const auto scheme = schemeOf(url);
    if (!scheme)
        return false;
    if (std::ranges::find(kWebSchemes, *scheme) != std::end(kWebSchemes)) {
        const auto parsed = platform::Url::parse(url);
        return parsed && !parsed->host().empty();
    }
    return std::ranges::find(kOtherSchemes, *scheme) != std::end(kOtherSchemes) && url.size() > scheme->size() + 1;
}

void installDesktopURLOpener()
{
    platform::Application::shared().setURLOpener([](const std::string& url) {
        if (!desktopMayOpen(url)) {
            platform::log("tavo-rider: " + loggable(url) + " is no link the desktop is given to open");
            return false;
        }
        // xdg-open starts whether or not anything takes the link, and says so only later, to
        // nobody: a call, a text or an application's page that nothing on this desktop opens is
        // refused here, so that the rider is told (or the web page is opened instead).
        const auto scheme = *schemeOf(url);
        if ((scheme == "tel" || scheme == "sms" || scheme == "fb" || scheme == "itms-apps") && !desktopHandlesScheme(scheme)) {
            platform::log("tavo-rider: nothing on this desktop opens " + scheme + " links");
            return false;
        }
        if (spawnDetached("xdg-open", url))
            return true;
        platform::log("tavo-rider: xdg-open could not be started for " + loggable(url));
        return false;
    });
    // A web link always has the browser; any other scheme only what the desktop registered for it.
    platform::setURLOpenChecker([](const std::string& url) {
        if (!desktopMayOpen(url))
            return false;
        const auto scheme = *schemeOf(url);
        return std::ranges::find(kWebSchemes, scheme) != std::end(kWebSchemes) || desktopHandlesScheme(scheme);
    });
}

namespace {

// The sound card library's own complaints (no card, an unknown device), one line each, to the
// program's logs: left to itself it prints them on standard error.
void audioLibraryMessage(const char* file, int line, const char* function, int, const char* format, ...)
{
    char text[512];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    platform::logDiagnostic(std::string("audio library: ") + (file ? file : "?") + ":" + std::to_string(line) + " ("
        + (function ? function : "?") + ") " + text);
}

// SDL opens the sound card library itself, by the same name, when its audio starts: a handler set
// here is the one that library uses. The library stays open, so the handler stays with it.
void routeAudioLibraryMessages()
{
    static const bool routed = [] {
        void* library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        auto setHandler = reinterpret_cast<int (*)(Handler)>(::dlsym(library, "snd_lib_error_set_handler"));
        return setHandler && setHandler(&audioLibraryMessage) == 0;
    }();
    (void)routed;
}

} // namespace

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
        routeAudioLibraryMessages();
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
