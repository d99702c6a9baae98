#pragma once

#include "KitSnapshots.h"

// The fixture of the kit's view tests: the UI fixture (a visible key window and fingers on it)
// plus a tap and the folder of the kit's review pictures.

#include "platform/ui/UITest.h"

#include <filesystem>

namespace tavo::test {

class KitWindowTest : public UITest {
protected:
    void tap(platform::Point p)
    {
        down(p);
        up(p);
    }

    // The committed review pictures of the kit.
    static std::filesystem::path snapshotFolder() { return kitSnapshots(); }
};

} // namespace tavo::test
