#pragma once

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
    static std::filesystem::path snapshotFolder()
    {
#ifdef TAVO_SOURCE_DIR
        return std::filesystem::path(TAVO_SOURCE_DIR) / "tests/rider/UI/snapshots";
#else
        // This header's path as the compiler saw it: relative to the top of the build tree, three
        // folders above the test program, when the build gives no absolute one.
        std::filesystem::path header(__FILE__);
        if (header.is_relative())
            header = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../../.." / header;
        return std::filesystem::weakly_canonical(header).parent_path() / "snapshots";
#endif
    }
};

} // namespace tavo::test
