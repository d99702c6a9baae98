/*
 * Checks the run-time loading of a shared library, with zlib as the real one: functions are bound
 * to typed pointers first, then one status and one error text tell how it all went.
 */
#include "platform/foundation/DynamicLibrary.h"

#include "support/PlatformTest.h"

#include <zlib.h>

namespace platform {
namespace {

using DynamicLibraryTest = tavo::test::PlatformTest;

TEST_F(DynamicLibraryTest, BindsTheFunctionsOfAnOpenedLibrary)
{
    DynamicLibrary zlib("libz.so.1");
    // decltype takes the pointer type from the zlib header, so the call below has the right
    // signature.
    decltype(&::zlibVersion) version = nullptr;
    zlib.bind(version, "zlibVersion");
    ASSERT_TRUE(zlib.ok()) << zlib.error();
    ASSERT_TRUE(version);
    EXPECT_STREQ(version(), ::zlibVersion());
}

TEST_F(DynamicLibraryTest, SaysWhyAFunctionOrTheLibraryIsMissing)
{
    DynamicLibrary zlib("libz.so.1");
    void (*missing)() = nullptr;
    void (*alsoMissing)() = nullptr;
    zlib.bind(missing, "tavoNoSuchFunction");
    zlib.bind(alsoMissing, "tavoNorThisOne");
    EXPECT_FALSE(missing);
    EXPECT_FALSE(zlib.ok());
    EXPECT_EQ(zlib.error(), "libz.so.1 has no tavoNoSuchFunction") << "the first one missing";

    DynamicLibrary absent("libtavo-no-such-library.so.1");
    decltype(&::zlibVersion) version = nullptr;
    // Binding after a failed load is allowed: the pointer stays null and the error still gives the
    // load failure.
    absent.bind(version, "zlibVersion");
    EXPECT_FALSE(version);
    EXPECT_FALSE(absent.ok());
    EXPECT_TRUE(absent.error().starts_with("cannot load libtavo-no-such-library.so.1: ")) << absent.error();
}

} // namespace
} // namespace platform
