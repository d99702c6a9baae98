/*
 * Fills a table of SDL function pointers by name from the shared library and hands out that one
 * table for the whole run.
 */
#include "SdlLibrary.h"

#include "platform/foundation/DynamicLibrary.h"

namespace tavo::app {

namespace {

// SDL2's binary interface on Linux, the same name for every 2.x release.
constexpr const char* kSdlLibraryName = "libSDL2-2.0.so.0";

struct Loaded {
    SdlLibrary library;
    std::string error;
    bool ok { false };
};

Loaded loadOnce()
{
    Loaded loaded;
    platform::DynamicLibrary library(kSdlLibraryName);
// For Init this expands to library.bind(loaded.library.Init, "SDL_Init").
#define TAVO_SDL_LOOKUP(name) library.bind(loaded.library.name, "SDL_" #name);
    TAVO_SDL_FUNCTIONS(TAVO_SDL_LOOKUP)
#undef TAVO_SDL_LOOKUP
    loaded.error = library.error();
    loaded.ok = library.ok();
    return loaded;
}

} // namespace

const SdlLibrary* SdlLibrary::load(std::string* error)
{
    // Initialized once, even with concurrent callers. A failure is kept too, so later calls return
    // null with the same error without trying again.
    static const Loaded loaded = loadOnce();
    if (!loaded.ok) {
        if (error)
            *error = loaded.error;
        return nullptr;
    }
    return &loaded.library;
}

} // namespace tavo::app
