#pragma once

// The small screen both hosts show until the application exists: one of every kind of view and
// decoration the UI runtime draws, and a few behaviours that the host tests drive. Tapping
// "sample.request" sets "sample.status" to "Requested" and, a second later, fades in
// "sample.done"; tapping "sample.field" makes it take typed text. Main thread only.

#include "platform/ui/Window.h"

#include <memory>

namespace tavo::app {

class SampleTree final {
public:
    SampleTree() = delete;
    // A visible key window the size of the screen holding the sample.
    static std::shared_ptr<platform::Window> makeWindow();
};

} // namespace tavo::app
