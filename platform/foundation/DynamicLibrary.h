#pragma once

// A shared library opened when first needed rather than linked: the program starts without it
// and the libraries it pulls in, and pays for them only on the path that uses them. Its functions
// are looked up by name into typed slots; the first failure (the library itself, or a function it
// lacks) is kept, so that the caller can say once why it goes without. The library stays open
// unless its owner closes it: most of those opened this way keep threads, caches and exit handlers
// of their own. An owner that knows every object of the library is gone (FFmpeg's, once the last
// video is closed) closes it to give its pages back.
//
//   DynamicLibrary library("libSDL2-2.0.so.0");
//   library.bind(functions.Init, "SDL_Init");
//   if (!library.ok())
//       platform::log("Host: no window: " + library.error());

#include <string>

namespace platform {

class DynamicLibrary final {
public:
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Opens `fileName` (found as the dynamic linker finds libraries) with its symbols kept local.
    explicit DynamicLibrary(std::string fileName);

    // Looks up `symbol` into `slot` (null when missing; the first missing one becomes the error).
    // Nothing is looked up once the library has failed to open.
    template <class Function>
    void bind(Function*& slot, const char* symbol)
    {
        slot = reinterpret_cast<Function*>(find(symbol));
    }

    // Closes the library (the dynamic linker unmaps it and the libraries only it needed); every
    // function bound from it is then gone. Nothing when it did not open or is closed already.
    void close();

    // Whether the library opened and every function bound so far was found.
    bool ok() const { return m_error.empty(); }
    // Empty, or why not: "cannot load <file>: <reason>" or "<file> has no <symbol>".
    const std::string& error() const { return m_error; }

private:
    void* find(const char* symbol);

    std::string m_fileName;
    void* m_handle { nullptr };
    std::string m_error;
};

} // namespace platform
