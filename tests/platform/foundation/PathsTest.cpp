#include "support/PlatformTest.h"

#include "platform/foundation/Paths.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace tavo::test;

class PathsTest : public PlatformTest {
protected:
    static std::string read(const std::filesystem::path& p)
    {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(PathsTest, DataDirectoryIsTheOneSetForTheTest)
{
    EXPECT_EQ(platform::dataDirectory(), dataDir());
}

TEST_F(PathsTest, AtomicWriteReplacesTheFileAndLeavesNoTemporaryFile)
{
    auto file = dataDir() / "sub" / "settings.json";
    ASSERT_TRUE(platform::writeFileAtomically(file, "first"));
    ASSERT_TRUE(platform::writeFileAtomically(file, "second", 0600));
    EXPECT_EQ(read(file), "second");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(file.parent_path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(PathsTest, FailedWriteLeavesWhatWasThereAndIsLogged)
{
    // A directory where the file should go: the final rename fails, whoever runs the test.
    auto target = dataDir() / "occupied";
    std::filesystem::create_directories(target / "inside");
    EXPECT_FALSE(platform::writeFileAtomically(target, "new"));
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dataDir()))
        ++entries;
    EXPECT_EQ(entries, 1) << "the temporary file is removed";
    ASSERT_FALSE(loggedLines().empty());
    EXPECT_NE(loggedLines().front().find("occupied"), std::string::npos);
}
