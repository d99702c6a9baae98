/*
 * Checks how the bundle turns a name, a type and a subdirectory into a resource's path or
 * contents, and which folders it looks in. Lookups go through an ordered list of folders where the
 * first match wins; the tests inspect that list, change what is on disk and put extra folders in
 * front. A failed lookup yields an empty optional.
 */
#include "support/PlatformTest.h"
#include "support/SourceDir.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"

#include <fstream>

using namespace tavo::test;
using platform::Bundle;

class BundleTest : public PlatformTest {
protected:
    // Fetched anew at each use, since one test destroys the shared instance midway and goes on
    // with its successor.
    Bundle& bundle() { return Bundle::main(); }
};

TEST_F(BundleTest, FindsAShippedResourceByNameAndType)
{
    struct Case {
        const char* name;
        const char* type;
    };
    // The dot before the type may be given or left out, and the type may be part of the name; all
    // three rows lead to the same file.
    const Case cases[] = { { "sample", "json" }, { "sample", ".json" }, { "sample.json", "" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.type);
        auto path = bundle().pathForResource(c.name, c.type, "test");
        ASSERT_TRUE(path);
        EXPECT_EQ(path->filename(), "sample.json");
        auto text = bundle().readResource(c.name, c.type, "test");
        ASSERT_TRUE(text);
        auto json = platform::parseJson(*text);
        ASSERT_TRUE(json);
        EXPECT_EQ((*json)["name"], "bundled");
    }
}

TEST_F(BundleTest, MissingOrEscapingResourceIsAbsent)
{
    struct Case {
        const char* name;
        const char* type;
        const char* subdirectory;
    };
    const Case cases[] = {
        { "no-such-resource", "json", "" },
        { "sample", "json", "" }, // Only in its subdirectory.
        { "sample", "txt", "test" },
        { "test", "", "" }, // A folder is no resource.
        { "", "", "" },
        { "../CMakeLists", "txt", "" },
        { "CMakeLists", "txt", ".." },
        { "/etc/hostname", "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.subdirectory) + " : " + c.name + " / " + c.type);
        // Rows that leave the resource folder through ".." or an absolute path get the same answer
        // as a missing file, from both the path lookup and the read.
        EXPECT_EQ(bundle().pathForResource(c.name, c.type, c.subdirectory), std::nullopt);
        EXPECT_EQ(bundle().readResource(c.name, c.type, c.subdirectory), std::nullopt);
    }
}

TEST_F(BundleTest, SearchesTheFoldersThereAreNextToTheProgramBeforeTheSourceTree)
{
    auto program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    auto besideProgram = program / "resources";
    auto installed = (program / ".." / "share" / "tavo-rider" / "resources").lexically_normal();
    ASSERT_FALSE(std::filesystem::exists(besideProgram));
    ASSERT_FALSE(std::filesystem::exists(installed));

    // Run from the build tree: the folders an installed program has are not looked in.
    auto paths = bundle().searchPaths();
    ASSERT_EQ(paths.size(), 2u);
    // The build tree's, where the build puts the pictures it renders, comes before the sources.
    EXPECT_TRUE(std::filesystem::exists(paths[0] / "images" / "pictures.rasters")) << paths[0];
    EXPECT_EQ(paths[1], std::filesystem::path(TAVO_SOURCE_DIR) / "resources");

    // Next to the program, it comes first.
    std::filesystem::create_directory(besideProgram);
    // The instance is dropped so that its successor looks at the disk afresh. The folder is
    // removed again before the assertions, so a failing one cannot leave it behind and break the
    // existence check above on the next run.
    platform::SharedInstances::destroy<Bundle>();
    paths = bundle().searchPaths();
    std::filesystem::remove(besideProgram);
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], besideProgram);
    EXPECT_EQ(paths[2], std::filesystem::path(TAVO_SOURCE_DIR) / "resources");
}

TEST_F(BundleTest, FolderAddedForTestingWins)
{
    auto first = dataDir() / "first";
    auto second = dataDir() / "second";
    std::filesystem::create_directories(first / "test");
    std::filesystem::create_directories(second / "test");
    std::ofstream(first / "test" / "sample.json") << R"({"name": "first"})";
    std::ofstream(second / "test" / "sample.json") << R"({"name": "second"})";
    std::ofstream(first / "only-here.txt") << "here";

    bundle().addSearchPathForTesting(first);
    EXPECT_EQ(bundle().readResource("sample", "json", "test"), R"({"name": "first"})");
    EXPECT_EQ(bundle().readResource("only-here", "txt"), "here");
    bundle().addSearchPathForTesting(second);
    // The folder added last is searched first, so its copy of sample.json hides the other, while
    // only-here.txt, which it lacks, is still found in the first.
    EXPECT_EQ(bundle().pathForResource("sample", "json", "test"), second / "test" / "sample.json");
    EXPECT_EQ(bundle().readResource("only-here", "txt"), "here"); // Later folders still searched.
}
