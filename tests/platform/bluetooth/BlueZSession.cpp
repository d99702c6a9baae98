// The BlueZ tests' entry: unless it already runs on a bus of its own, the program starts a private
// session bus around a copy of itself with dbus-run-session, so that the stand-in BlueZ it starts
// there is seen by no one else and sees nothing of the machine's own Bluetooth.

#include "support/DbusRunSession.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr const char* kBlueZSessionMarker = "TAVO_BLUETOOTH_TEST_SESSION";

int runInPrivateSession(int argc, char** argv)
{
    setenv(kBlueZSessionMarker, "1", 1);
    return tavo::test::runInDbusRunSession({}, argc, argv);
}

} // namespace

// GLib has no frame pointers: the sanitizer needs the slow unwinder to see where the memory GIO
// keeps for the life of the program came from.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

int main(int argc, char** argv)
{
    if (!std::getenv(kBlueZSessionMarker))
        return runInPrivateSession(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
