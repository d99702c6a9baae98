/*
 * Exercises the file and folder functions of the platform layer against a real file system: each
 * test builds what it needs under dataDir(), calls one or more functions and then looks at the
 * disk itself through stat, directory listings or a plain stream. Checks on the log use
 * loggedLines(), the fixture's record of what was written to it. The umask and XDG_CACHE_HOME
 * belong to the whole process, so the tests that change them save the old value first and put it
 * back at the end.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Paths.h"

#include <fstream>
#include <sstream>
#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavo::test;

class PathsTest : public PlatformTest {
protected:
    // Reads through a plain stream, so a written file is not checked with the code that wrote it.
    // A file that cannot be opened gives an empty string.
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

TEST_F(PathsTest, CacheDirectoryFollowsTheXdgCacheHomeUnlessOneIsSet)
{
    EXPECT_EQ(platform::cacheDirectory(), cacheDir());
    // With one folder for both, the check above could not tell which of the two was returned.
    EXPECT_NE(cacheDir(), dataDir());

    const char* previous = std::getenv("XDG_CACHE_HOME");
    // Copied, because the pointer from getenv may no longer be good once setenv has changed the
    // variable.
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_CACHE_HOME", cacheDir().c_str(), 1);
    // An empty path drops the directory that was set, so the next call works it out from the
    // environment again.
    platform::setCacheDirectory({});
    EXPECT_EQ(platform::cacheDirectory(), cacheDir() / "tavo-rider");
    EXPECT_TRUE(std::filesystem::is_directory(cacheDir() / "tavo-rider")); // Made on first use.
    // The pointer now serves only to tell a variable that was unset from one that was set but
    // empty.
    if (previous)
        ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
}

TEST_F(PathsTest, TheDataDirectoryAndTheFoldersAboveItAreMadeForTheOwnerOnly)
{
    // Under this mask a folder asked for with 0777 would come out as 0755, so the 0700 expected
    // below cannot come from the mask.
    const mode_t previousMask = ::umask(022);
    auto made = dataDir() / "new" / "tavo";
    platform::setDataDirectory(made);
    EXPECT_EQ(platform::dataDirectory(), made);
    // Neither level existed before, so the upper one shows the mode given to folders made on the
    // way.
    for (const auto& folder : { dataDir() / "new", made }) {
        SCOPED_TRACE(folder.string());
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }

    // A folder that exists keeps its mode.
    auto existing = dataDir() / "shared";
    ASSERT_EQ(::mkdir(existing.c_str(), 0755), 0);
    // The result is an error code, which is false on success: a folder already there is no error.
    EXPECT_FALSE(platform::createPrivateDirectories(existing));
    struct stat st {};
    ASSERT_EQ(::stat(existing.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    // What stands in the way is named.
    std::ofstream(dataDir() / "file") << "x";
    EXPECT_EQ(platform::createPrivateDirectories(dataDir() / "file"), std::errc::not_a_directory);
    EXPECT_EQ(platform::createPrivateDirectories(dataDir() / "file" / "below"), std::errc::not_a_directory);
    // The kernel lets nobody make entries in /proc, root included, so this fails whoever runs the
    // test.
    EXPECT_EQ(platform::createPrivateDirectories("/proc/tavo-rider-test"), std::errc::no_such_file_or_directory);
    ::umask(previousMask);
}

TEST_F(PathsTest, ReadFileGivesTheBytesAndNothingForWhatIsNoFile)
{
    // The length is given because a plain literal would end at the NUL and leave only "a".
    const std::string bytes("a\0\xff\n", 4);
    std::ofstream(dataDir() / "bytes", std::ios::binary) << bytes;
    std::ofstream(dataDir() / "empty");
    std::filesystem::create_directory(dataDir() / "folder");
    EXPECT_EQ(platform::readFile(dataDir() / "bytes"), bytes);
    EXPECT_EQ(platform::readFile(dataDir() / "empty"), std::string());
    // A directory opens like a file and reads as nothing; it must not pass for an empty file.
    EXPECT_EQ(platform::readFile(dataDir() / "folder"), std::nullopt);
    EXPECT_EQ(platform::readFile(dataDir() / "missing"), std::nullopt);

    // Larger than any first buffer, and a kernel file that gives no size and is longer than a page.
    std::string large(70001, '\0');
    // The pattern repeats after 251 bytes, which fits no power-of-two buffer: byte 4096 is 58
    // where byte 0 is 0, so a block lost, repeated or out of place shows.
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7 % 251);
    std::ofstream(dataDir() / "large", std::ios::binary) << large;
    EXPECT_EQ(platform::readFile(dataDir() / "large"), large);
    const auto maps = platform::readFile("/proc/self/maps");
    ASSERT_TRUE(maps);
    EXPECT_GT(maps->size(), 4096u);
    // The stack is mapped at high addresses and so listed late; finding it, and a final newline,
    // shows that reading went on past the first piece.
    EXPECT_NE(maps->find("[stack]"), std::string::npos);
    EXPECT_EQ(maps->back(), '\n');
}

// Only a regular file within the limit is read; anything else in its place is moved aside with a
// line naming it, at once: a pipe without a writer, a link to a device that never ends.
TEST_F(PathsTest, ADataFileIsReadOnlyWhenItIsARegularFileWithinTheLimit)
{
    using Outcome = platform::DataFileRead::Outcome;
    // What is put at the file's path before the call.
    enum class Put { Nothing, Text, Pipe, LinkToZero, LinkToFile, Directory };
    struct Case {
        const char* name;
        Put put;
        std::string text;
        Outcome outcome;
        const char* logged; // Part of the line that names the file, or nullptr for none.
    };
    // The limit itself is still allowed: 64 bytes are read, 65 are set aside.
    const std::size_t limit = 64;
    const Case cases[] = {
        { "a file", Put::Text, std::string("a\0b", 3), Outcome::Read, nullptr },
        { "an empty file", Put::Text, "", Outcome::Read, nullptr },
        { "a file of the limit", Put::Text, std::string(limit, 'x'), Outcome::Read, nullptr },
        { "nothing", Put::Nothing, "", Outcome::Missing, nullptr },
        { "a file over the limit", Put::Text, std::string(limit + 1, 'x'), Outcome::SetAside, "is larger than 64 bytes" },
        { "a pipe", Put::Pipe, "", Outcome::SetAside, "is a pipe" },
        { "a link to an endless device", Put::LinkToZero, "", Outcome::SetAside, "is a symbolic link" },
        { "a link to a file", Put::LinkToFile, "", Outcome::SetAside, "is a symbolic link" },
        { "a directory", Put::Directory, "", Outcome::SetAside, "is a directory" },
    };
    const auto file = dataDir() / "data" / "settings.json";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so that the count of files moved aside starts at zero.
        // Removing it takes away a link but not the link's target.
        std::filesystem::remove_all(file.parent_path());
        std::filesystem::create_directories(file.parent_path());
        switch (c.put) {
        case Put::Nothing:
            break;
        case Put::Text:
            std::ofstream(file, std::ios::binary) << c.text;
            break;
        case Put::Pipe:
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
            break;
        case Put::LinkToZero:
            std::filesystem::create_symlink("/dev/zero", file);
            break;
        case Put::LinkToFile:
            std::ofstream(dataDir() / "elsewhere") << "{}";
            std::filesystem::create_symlink(dataDir() / "elsewhere", file);
            break;
        case Put::Directory:
            std::filesystem::create_directories(file / "inside");
            break;
        }
        // Log lines pile up over the cases. With 2 lines before the call, the first new one is
        // lines[2].
        const auto before = loggedLines().size();

        const auto read = platform::readDataFile(file, limit);

        EXPECT_EQ(read.outcome, c.outcome);
        EXPECT_EQ(read.bytes, c.outcome == Outcome::Read ? c.text : std::string());
        const auto lines = loggedLines();
        if (!c.logged) {
            EXPECT_EQ(lines.size(), before);
            continue;
        }
        // Fatal, since lines[before] would otherwise be read past the end.
        ASSERT_GT(lines.size(), before);
        EXPECT_NE(lines[before].find(c.logged), std::string::npos) << lines[before];
        EXPECT_NE(lines[before].find(file.string()), std::string::npos) << lines[before];
        // Moved aside as it was, and the name is free for a new file.
        std::error_code error;
        // Looks at the name itself; a plain exists() would follow a link and miss one whose target
        // is gone.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file, error)));
        std::size_t aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
            aside += entry.path().filename().string().starts_with("settings.json.damaged-");
        EXPECT_EQ(aside, 1u);
    }
    // The two bytes are the "{}" written by the case with a link to a file; it lies outside the
    // folder cleared for each case.
    EXPECT_EQ(std::filesystem::file_size(dataDir() / "elsewhere"), 2u) << "a link's target is left alone";
}

TEST_F(PathsTest, AtomicWriteReplacesTheFileAndLeavesNoTemporaryFile)
{
    // The folder "sub" does not exist yet, so the first write has to make it.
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

TEST_F(PathsTest, RemovesStaleTemporariesButNotOnesAWriterHolds)
{
    auto file = dataDir() / "keychain.json";
    // The stream is a temporary, closed at the end of the statement, so the file is not left open.
    auto touch = [](const std::filesystem::path& p) { std::ofstream(p) << "old secret"; };
    touch(file);
    touch(dataDir() / "keychain.json.tmp.Ab3xZ9"); // Left by a killed writer.
    // Six characters after ".tmp." as well, so this one and the one above make the 2 removed
    // below.
    touch(dataDir() / "keychain.json.tmp.XXXXXX");
    touch(dataDir() / "keychain.json.tmp.toolong1"); // Not a name a writer gives.
    touch(dataDir() / "other.json.tmp.Ab3xZ9");      // Another file's.
    // The suffix has the right length, but a folder is not a temporary file and stays.
    std::filesystem::create_directory(dataDir() / "keychain.json.tmp.dir123");
    auto live = dataDir() / "keychain.json.tmp.live01";
    touch(live);
    int held = ::open(live.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // flock locks belong to the open file, not the process, so a second open of the same file
    // meets this lock even from within this process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0); // As a writer in another process holds its temporary.

    EXPECT_EQ(platform::removeStaleTemporaries(file), 2u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir()))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order. Of the seven entries made, five remain.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
        (std::vector<std::string> { "keychain.json", "keychain.json.tmp.dir123", "keychain.json.tmp.live01",
            "keychain.json.tmp.toolong1", "other.json.tmp.Ab3xZ9" }));
    ASSERT_FALSE(loggedLines().empty());
    EXPECT_NE(loggedLines().back().find("removed 2 stale temporary file(s)"), std::string::npos);

    ::close(held); // The writer is gone: its temporary is stale now.
    EXPECT_EQ(platform::removeStaleTemporaries(file), 1u);
    // A folder that does not exist counts as having nothing to remove.
    EXPECT_EQ(platform::removeStaleTemporaries(dataDir() / "missing" / "file"), 0u);
}
