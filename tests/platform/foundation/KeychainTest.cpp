/*
 * Exercises the keychain through its public calls and through the file behind it, keychain.json in
 * the test's data directory. Tests put a chosen text in that file, drop the shared instance with
 * restart() and let the next call load it, then look at the items returned, the lines logged, the
 * copy set aside and the file as rewritten. Loading happens at the first access after a restart,
 * so the file has to be in place before that access, and the log is counted before it as well.
 * Further tests cover status codes, file permissions, a failing write and adding from several
 * threads.
 */
#include "support/FileText.h"
#include "support/PlatformTest.h"

#include "platform/foundation/Keychain.h"
#include "platform/foundation/SharedInstances.h"

#include <fstream>
#include <sys/stat.h>
#include <thread>

using namespace tavo::test;
using platform::Keychain;

namespace {

// Gives the permission bits alone: the mask drops the file type, so a regular file with mode
// 0100600 yields 0600. If stat fails, the test is marked failed and the zeroed struct gives 0,
// which matches no mode expected here.
unsigned modeOf(const std::filesystem::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 0777;
}

} // namespace

// Stands in for a program start by destroying the shared instance. keychain() fetches the instance
// anew at each call, because a reference kept across restart() would point to a destroyed object.
class KeychainTest : public PlatformTest {
protected:
    Keychain& keychain() { return Keychain::shared(); }
    std::filesystem::path file() const { return dataDir() / "keychain.json"; }
    void restart() { platform::SharedInstances::destroy<Keychain>(); }
};

enum class Op { Add, Copy, Update, Remove };

struct KeychainCase {
    const char* name;
    Op op;
    const char* account;
    // Null in the Copy and Remove rows, whose branches do not read it.
    const char* data;
    int status;
    std::optional<std::string> stored; // What copy gives afterwards.
};

TEST_F(KeychainTest, OperationsReportTheirStatus)
{
    // Run in order on one keychain; each row starts from what the rows before it left.
    const KeychainCase cases[] = {
        { "copy of a missing item", Op::Copy, "token", nullptr, platform::kKeychainItemNotFound, std::nullopt },
        { "update of a missing item", Op::Update, "token", "x", platform::kKeychainItemNotFound, std::nullopt },
        { "remove of a missing item", Op::Remove, "token", nullptr, platform::kKeychainItemNotFound, std::nullopt },
        { "add", Op::Add, "token", "first", platform::kKeychainSuccess, "first" },
        { "add again", Op::Add, "token", "second", platform::kKeychainDuplicateItem, "first" },
        { "copy", Op::Copy, "token", nullptr, platform::kKeychainSuccess, "first" },
        { "update", Op::Update, "token", "second", platform::kKeychainSuccess, "second" },
        { "same account, other service is apart", Op::Copy, "other", nullptr, platform::kKeychainItemNotFound, std::nullopt },
        { "remove", Op::Remove, "token", nullptr, platform::kKeychainSuccess, std::nullopt },
        { "remove again", Op::Remove, "token", nullptr, platform::kKeychainItemNotFound, std::nullopt },
        { "add after remove", Op::Add, "token", "", platform::kKeychainSuccess, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        switch (c.op) {
        case Op::Add:
            status = keychain().add("svc", c.account, c.data);
            break;
        case Op::Copy: {
            auto result = keychain().copy("svc", c.account);
            status = result.status;
            // Checks the result of the very call under test; the check after the switch makes a
            // second call.
            EXPECT_EQ(result.data, c.stored);
            break;
        }
        case Op::Update:
            status = keychain().update("svc", c.account, c.data);
            break;
        case Op::Remove:
            status = keychain().remove("svc", c.account);
            break;
        }
        EXPECT_EQ(status, c.status);
        // Looking at the item after each row shows an operation that reports failure but changes
        // the data all the same.
        EXPECT_EQ(keychain().copy("svc", c.account).data, c.stored);
    }
    // Both adds succeed just because the service is part of the key; with the account alone the
    // second would be a duplicate.
    EXPECT_EQ(keychain().add("svc", "shared-account", "a"), platform::kKeychainSuccess);
    EXPECT_EQ(keychain().add("other-svc", "shared-account", "b"), platform::kKeychainSuccess);
    EXPECT_EQ(keychain().copy("other-svc", "shared-account").data, "b");
}

TEST_F(KeychainTest, ItemsSurviveARestartAsBytes)
{
    // The length counts the leading zero byte, the five letters, the byte 0xff and the line break:
    // 8. Without it the string would end at the first byte.
    const std::string secret("\x00token\xff\n", 8);
    ASSERT_EQ(keychain().add("svc", "token", secret), platform::kKeychainSuccess);
    // Added and removed again before the restart, so that a removal that does not reach the file
    // would bring the item back.
    ASSERT_EQ(keychain().add("svc", "gone", "x"), platform::kKeychainSuccess);
    ASSERT_EQ(keychain().remove("svc", "gone"), platform::kKeychainSuccess);
    restart();
    auto result = keychain().copy("svc", "token");
    EXPECT_EQ(result.status, platform::kKeychainSuccess);
    EXPECT_EQ(result.data, secret);
    EXPECT_EQ(keychain().copy("svc", "gone").status, platform::kKeychainItemNotFound);
    EXPECT_EQ(readText(file()).find("token\xff"), std::string::npos); // Stored as Base64.
}

TEST_F(KeychainTest, FileIsPrivateAfterEveryChange)
{
    ASSERT_EQ(keychain().add("svc", "token", "a"), platform::kKeychainSuccess);
    EXPECT_EQ(modeOf(file()), 0600u);
    ::chmod(file().c_str(), 0644); // Loosened by someone else: the next write puts it right.
    ASSERT_EQ(keychain().update("svc", "token", "b"), platform::kKeychainSuccess);
    EXPECT_EQ(modeOf(file()), 0600u);
    // This removes the last item, yet the file has to remain: modeOf fails the test if there is
    // nothing to stat.
    ASSERT_EQ(keychain().remove("svc", "token"), platform::kKeychainSuccess);
    EXPECT_EQ(modeOf(file()), 0600u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir()))
        names.push_back(entry.path().filename().string());
    // Comparing the whole listing makes a leftover under whatever name fail the test.
    EXPECT_EQ(names, std::vector<std::string> { "keychain.json" }); // No temporary left.
}

TEST_F(KeychainTest, UnreadableFileIsKeptAsideAndTheKeychainStartsEmpty)
{
    // Each text counts as one damaged part, whether it is no JSON at all or JSON with a wrong
    // shape, a missing field, bad Base64 or a repeated item.
    const char* damaged[] = {
        "not json",
        R"(["items"])",
        R"({"items": {}})",
        R"({"items": [{"service": "svc", "account": "token"}]})",
        R"({"items": [{"service": "svc", "account": "token", "data": "!!"}]})",
        R"({"items": [{"service": "s", "account": "a", "data": "eA=="}, {"service": "s", "account": "a", "data": "eQ=="}]})",
    };
    for (const char* contents : damaged) {
        SCOPED_TRACE(contents);
        // The name of the copy set aside is the same in each round, so the one from the round
        // before has to go first.
        std::filesystem::remove_all(dataDir());
        std::filesystem::create_directories(dataDir());
        restart();
        // The temporary stream is closed at the end of the statement, so the text is on file
        // before the keychain loads it.
        std::ofstream(file()) << contents;
        auto before = loggedLines().size();

        // This first access loads the file, and so it also causes the log lines and the copy
        // examined below.
        EXPECT_EQ(keychain().copy("svc", "token").status, platform::kKeychainItemNotFound);
        auto aside = dataDir() / "keychain.json.damaged-20260101-000000";
        EXPECT_EQ(readText(aside), contents);
        auto lines = loggedLines();
        // Two lines are expected: the first tells of the damage, the second where the old file
        // went. Being fatal, the check also guards the indexing after it.
        ASSERT_EQ(lines.size(), before + 2);
        EXPECT_NE(lines[before].find("1 damaged part(s)"), std::string::npos);
        EXPECT_NE(lines[before + 1].find(aside.string()), std::string::npos);
        EXPECT_EQ(modeOf(file()), 0600u); // Written anew, empty.

        EXPECT_EQ(keychain().add("svc", "token", "new"), platform::kKeychainSuccess);
        // A later write must go to the new file and leave the copy as it was.
        EXPECT_EQ(readText(aside), contents);
    }
}

TEST_F(KeychainTest, DamageCostsOnlyTheDamagedItem)
{
    ASSERT_EQ(keychain().add("Tavo", "TavoUserAccount", "token-1"), platform::kKeychainSuccess);
    ASSERT_EQ(keychain().add("tavo-device-identifier", "install-id", "ID-1"), platform::kKeychainSuccess);
    restart();
    std::string text = readText(file());
    // One bit of the install identifier's service name, as a failing disk might flip it: read
    // as it is, the item would be renamed.
    auto record = text.rfind("item ", text.find("dGF2by1kZXZpY2UtaWRlbnRpZmllcg=="));
    ASSERT_NE(record, std::string::npos);
    // Five characters of "item " precede the service, so offset 20 is its character 15, a 't'.
    // Flipping 0x04 turns 0x74 into 0x70, a 'p', which is Base64 as well: the field still decodes,
    // and decoding alone would not notice.
    text[record + 20] = static_cast<char>(text[record + 20] ^ 0x04);
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << text;
    auto before = loggedLines().size();

    EXPECT_EQ(keychain().copy("Tavo", "TavoUserAccount").data, "token-1");
    EXPECT_EQ(keychain().copy("tavo-device-identifier", "install-id").status, platform::kKeychainItemNotFound);
    // Fatal, because the next lines index the log at the old count.
    ASSERT_GT(loggedLines().size(), before);
    EXPECT_NE(loggedLines()[before].find("1 damaged part(s)"), std::string::npos);
    EXPECT_NE(loggedLines()[before].find("1 intact item(s) kept"), std::string::npos);
    // The copy holds the damaged text byte for byte, including the record that could not be read.
    EXPECT_EQ(readText(dataDir() / "keychain.json.damaged-20260101-000000"), text);

    // The intact item was written back: the next start finds no damage and keeps it.
    restart();
    before = loggedLines().size();
    EXPECT_EQ(keychain().copy("Tavo", "TavoUserAccount").data, "token-1");
    EXPECT_EQ(loggedLines().size(), before);
}

TEST_F(KeychainTest, EveryTruncationIsLoggedSetAsideAndKeepsTheItemsBeforeTheCut)
{
    ASSERT_EQ(keychain().add("Tavo", "TavoUserAccount", "token-1"), platform::kKeychainSuccess);
    ASSERT_EQ(keychain().add("tavo-device-identifier", "install-id", "ID-1"), platform::kKeychainSuccess);
    restart();
    const std::string whole = readText(file());
    // Records are written in order of service: the token's comes first.
    const std::size_t tokenEnd = whole.find('\n', whole.find("item ")) + 1;
    const std::size_t idEnd = whole.find('\n', whole.rfind("item ")) + 1;
    const auto aside = dataDir() / "keychain.json.damaged-20260101-000000";
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        // Clears the copy set aside by the shorter cut before, which would hold other bytes and,
        // at the last length, must not exist at all.
        std::filesystem::remove_all(dataDir());
        std::filesystem::create_directories(dataDir());
        const std::string cut = whole.substr(0, length);
        std::ofstream(file(), std::ios::binary) << cut;
        restart();
        auto before = loggedLines().size();
        auto token = keychain().copy("Tavo", "TavoUserAccount");
        // tokenEnd - 1 is the index of the line break, so a cut of that length keeps the whole
        // record without its break, and that is enough to read it.
        EXPECT_EQ(token.status, length >= tokenEnd - 1 ? platform::kKeychainSuccess : platform::kKeychainItemNotFound);
        EXPECT_EQ(keychain().copy("tavo-device-identifier", "install-id").status,
            length >= idEnd - 1 ? platform::kKeychainSuccess : platform::kKeychainItemNotFound);
        // Only the loss of the last line break goes unremarked.
        if (length < whole.size() - 1) {
            ASSERT_GT(loggedLines().size(), before);
            EXPECT_NE(loggedLines()[before].find("1 damaged part(s)"), std::string::npos);
            // Length 0 belongs here too: a file that is there but empty is damage, unlike a file
            // that is absent.
            EXPECT_EQ(readText(aside), cut);
        } else {
            EXPECT_EQ(loggedLines().size(), before);
            EXPECT_FALSE(std::filesystem::exists(aside));
        }

        // What was kept is written back whole: the next start reads it without damage.
        restart();
        before = loggedLines().size();
        // Compared with what the first load gave, so a token lost to the cut has to stay lost and
        // a kept one has to survive the rewriting.
        EXPECT_EQ(keychain().copy("Tavo", "TavoUserAccount").data, token.data);
        EXPECT_EQ(loggedLines().size(), before);
    }
}

TEST_F(KeychainTest, WhatTheFileBecameDecidesWhatIsKeptAndWhatIsSetAside)
{
    // As the earlier writer wrote it: the same records without an end mark.
    const std::string earlierForm = "tavo-keychain 2\n"
                                    "item VGF2bw== VGF2b1VzZXJBY2NvdW50 dG9rZW4tMQ== "
                                    "7ffb1e4291efca8a67478f06fb6e4b8087ae3b53286784fe320daaa3353e06c0\n"
                                    "item dGF2by1kZXZpY2UtaWRlbnRpZmllcg== aW5zdGFsbC1pZA== SUQtMQ== "
                                    "dd70970e420b89c9047a2ff68957e5d1e5e8f4f8af798e2248b9eb04972bdbb2\n";
    ASSERT_EQ(keychain().add("Tavo", "TavoUserAccount", "token-1"), platform::kKeychainSuccess);
    ASSERT_EQ(keychain().add("tavo-device-identifier", "install-id", "ID-1"), platform::kKeychainSuccess);
    restart();
    const std::string whole = readText(file());
    // Returns the text up to and including the line break after the first occurrence of the given
    // words. Words that do not occur give an empty text, since npos + 1 wraps to 0.
    auto cutAfter = [&](std::string_view what) { return whole.substr(0, whole.find('\n', whole.find(what)) + 1); };

    enum class Is { Absent, Text, Directory };
    struct Case {
        const char* name;
        Is is;
        std::string text;
        // Whether the item is expected to be readable after loading; the next field says the same
        // for the install identifier.
        bool token;
        bool installId;
        const char* logged; // The first line logged, or nullptr for none.
    };
    // An absent file is a normal first run, while an empty one is damage. The cut after the
    // install id keeps both records and loses just what follows them, so both items are read
    // although a damaged part is logged. The earlier form is no damage: nothing is logged or set
    // aside.
    const Case cases[] = {
        { "absent: a first run", Is::Absent, "", false, false, nullptr },
        { "intact", Is::Text, whole, true, true, nullptr },
        { "earlier form", Is::Text, earlierForm, true, true, nullptr },
        { "cut to nothing", Is::Text, "", false, false, "1 damaged part(s)" },
        { "cut after the header", Is::Text, cutAfter("tavo-keychain"), false, false, "1 damaged part(s)" },
        { "cut after the token", Is::Text, cutAfter("item "), true, false, "1 damaged part(s)" },
        { "cut after the install id", Is::Text, cutAfter("aW5zdGFsbC1pZA=="), true, true, "1 damaged part(s)" },
        { "a directory", Is::Directory, "", false, false, "is a directory" },
    };
    const auto aside = dataDir() / "keychain.json.damaged-20260101-000000";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dataDir());
        std::filesystem::create_directories(dataDir());
        if (c.is == Is::Text)
            std::ofstream(file(), std::ios::binary) << c.text;
        if (c.is == Is::Directory) {
            std::filesystem::create_directories(file());
            // A file inside makes the directory non-empty, so that its contents can be seen to
            // move along when it is set aside.
            std::ofstream(file() / "inside") << "x";
        }
        restart();
        auto before = loggedLines().size();

        // The first access after the restart; what is logged from here on comes from loading the
        // file.
        EXPECT_EQ(keychain().copy("Tavo", "TavoUserAccount").data, c.token ? std::optional<std::string>("token-1") : std::nullopt);
        EXPECT_EQ(keychain().copy("tavo-device-identifier", "install-id").data,
            c.installId ? std::optional<std::string>("ID-1") : std::nullopt);
        auto lines = loggedLines();
        if (c.logged) {
            ASSERT_GT(lines.size(), before);
            EXPECT_NE(lines[before].find(c.logged), std::string::npos) << lines[before];
            // The message has to name the file concerned, not just the kind of damage.
            EXPECT_NE(lines[before].find(file().string()), std::string::npos) << lines[before];
            if (c.is == Is::Directory)
                EXPECT_EQ(readText(aside / "inside"), "x");
            else
                EXPECT_EQ(readText(aside), c.text);
        } else {
            EXPECT_EQ(lines.size(), before);
            EXPECT_FALSE(std::filesystem::exists(aside));
        }

        // The keychain is usable, and what it writes reads back whole in the current form.
        EXPECT_EQ(keychain().add("svc", "new", "v"), platform::kKeychainSuccess);
        EXPECT_TRUE(readText(file()).starts_with("tavo-keychain 3\n"));
        EXPECT_EQ(modeOf(file()), 0600u);
        restart();
        before = loggedLines().size();
        EXPECT_EQ(keychain().copy("svc", "new").data, "v");
        // Adding an item must not drop those that were recovered when the file was loaded.
        EXPECT_EQ(keychain().copy("Tavo", "TavoUserAccount").data, c.token ? std::optional<std::string>("token-1") : std::nullopt);
        EXPECT_EQ(loggedLines().size(), before);
    }
}

TEST_F(KeychainTest, EarlierFileFormIsReadOnceAndKept)
{
    // Written before this test first uses the keychain, as the file is read at that point.
    std::ofstream(file()) << R"({"items": [{"service": "Tavo", "account": "TavoUserAccount", "data": "dG9rZW4="}]})";
    EXPECT_EQ(keychain().copy("Tavo", "TavoUserAccount").data, "token");
    // A mere copy has run so far, so it is loading that rewrites the file in the current form and
    // sets its mode.
    EXPECT_TRUE(readText(file()).starts_with("tavo-keychain 3\n"));
    EXPECT_EQ(modeOf(file()), 0600u);
    restart();
    // This time the item comes from the rewritten file, which shows that the conversion kept it.
    EXPECT_EQ(keychain().copy("Tavo", "TavoUserAccount").data, "token");
    EXPECT_EQ(keychain().store(), Keychain::Store::File);
}

TEST_F(KeychainTest, FailedWriteLeavesTheKeychainAsItWas)
{
    ASSERT_EQ(keychain().add("svc", "token", "kept"), platform::kKeychainSuccess);
    std::filesystem::remove(file());
    // Creates a non-empty directory in the place of the file. The keychain is loaded already, so
    // it does not set the directory aside as it would at a start.
    std::filesystem::create_directories(file() / "occupied"); // The rename onto it fails.
    EXPECT_EQ(keychain().update("svc", "token", "lost"), platform::kKeychainIOError);
    EXPECT_EQ(keychain().add("svc", "other", "lost"), platform::kKeychainIOError);
    // A change that could not be written must not show in memory either: the old value stays and
    // the new item does not appear. No restart comes before this, since the file with the item is
    // gone.
    EXPECT_EQ(keychain().copy("svc", "token").data, "kept");
    EXPECT_EQ(keychain().copy("svc", "other").status, platform::kKeychainItemNotFound);
}

TEST_F(KeychainTest, ThreadsAddingItemsLoseNothing)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The loop variable is captured by value, because it changes while the threads run.
        // Nothing in this test has used the keychain before, so the threads may also compete to
        // create the shared instance.
        threads.emplace_back([t] {
            for (int k = 0; k < 10; ++k)
                EXPECT_EQ(Keychain::shared().add("svc", std::to_string(t) + "-" + std::to_string(k), "v"), platform::kKeychainSuccess);
        });
    }
    // All threads have to be finished before restart() destroys the instance they use.
    for (auto& thread : threads)
        thread.join();
    restart();
    // The 40 accounts, "0-0" to "3-9", are distinct, so each add has to succeed. Reading them
    // after a restart checks the file: a write based on an outdated set of items would have
    // dropped some.
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(keychain().copy("svc", std::to_string(t) + "-" + std::to_string(k)).status, platform::kKeychainSuccess);
}
