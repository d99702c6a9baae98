#pragma once

// SDL2, loaded when the desktop host opens rather than when the program starts: the library and
// the thirty-odd display and sound libraries it needs cost about as much to load as the rest of
// the program's start-up, and a headless run never shows a window. The functions the host calls
// are looked up once, by their own names and types.
//
//   std::string error;
//   const SdlLibrary* sdl = SdlLibrary::load(&error);
//   if (!sdl) { ...error says why... }
//   sdl->Init(SDL_INIT_VIDEO);

#include <SDL.h>

#include <string>

namespace tavo::app {

#define TAVO_SDL_FUNCTIONS(X)                                                                            \
    X(ClearQueuedAudio)                                                                                  \
    X(CloseAudioDevice)                                                                                  \
    X(ConvertPixels)                                                                                     \
    X(CreateWindow)                                                                                      \
    X(DestroyWindow)                                                                                     \
    X(FreeWAV)                                                                                           \
    X(GetClipboardText)                                                                                  \
    X(GetCurrentVideoDriver)                                                                             \
    X(GetError)                                                                                          \
    X(GetModState)                                                                                       \
    X(GetWindowID)                                                                                       \
    X(GetWindowSize)                                                                                     \
    X(GetWindowSurface)                                                                                  \
    X(HasClipboardText)                                                                                  \
    X(Init)                                                                                              \
    X(InitSubSystem)                                                                                     \
    X(LoadWAV_RW)                                                                                        \
    X(OpenAudioDevice)                                                                                   \
    X(PauseAudioDevice)                                                                                  \
    X(PeepEvents)                                                                                        \
    X(PumpEvents)                                                                                        \
    X(PushEvent)                                                                                         \
    X(QueueAudio)                                                                                        \
    X(Quit)                                                                                              \
    X(QuitSubSystem)                                                                                     \
    X(RWFromFile)                                                                                        \
    X(SetClipboardText)                                                                                  \
    X(SetHint)                                                                                           \
    X(StartTextInput)                                                                                    \
    X(UpdateWindowSurfaceRects)                                                                          \
    X(WaitEventTimeout)                                                                                  \
    X(free)                                                                                              \
    X(getenv)

struct SdlLibrary {
#define TAVO_SDL_MEMBER(name) decltype(&::SDL_##name) name { nullptr };
    TAVO_SDL_FUNCTIONS(TAVO_SDL_MEMBER)
#undef TAVO_SDL_MEMBER

    // The library, loaded on the first call and kept for the rest of the run; null, with the
    // reason in `error`, when it or one of its functions cannot be found.
    static const SdlLibrary* load(std::string* error);
};

} // namespace tavo::app
