#include "SdlLibrary.h"

#include <dlfcn.h>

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
    // Never closed: SDL keeps threads and atexit handlers of its own.
    void* handle = dlopen(kSdlLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        loaded.error = std::string("cannot load ") + kSdlLibraryName + (reason ? std::string(": ") + reason : "");
        return loaded;
    }
    std::string missing;
#define TAVO_SDL_LOOKUP(name)                                                                                \
    loaded.library.name = reinterpret_cast<decltype(loaded.library.name)>(dlsym(handle, "SDL_" #name));      \
    if (!loaded.library.name && missing.empty())                                                             \
        missing = "SDL_" #name;
    TAVO_SDL_FUNCTIONS(TAVO_SDL_LOOKUP)
#undef TAVO_SDL_LOOKUP
    if (!missing.empty()) {
        loaded.error = std::string(kSdlLibraryName) + " has no " + missing;
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

} // namespace

const SdlLibrary* SdlLibrary::load(std::string* error)
{
    static const Loaded loaded = loadOnce();
    if (!loaded.ok) {
        if (error)
            *error = loaded.error;
        return nullptr;
    }
    return &loaded.library;
}

} // namespace tavo::app
