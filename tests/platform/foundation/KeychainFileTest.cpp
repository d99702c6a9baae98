#include "support/PlatformTest.h"

#include "platform/foundation/KeychainFile.h"

#include <string>
#include <vector>

using namespace tavo::test;
using platform::KeychainItems;
using platform::parseKeychainFile;
using platform::serializeKeychainFile;

namespace {

class KeychainFileTest : public PlatformTest {
protected:
    // Three items, one with bytes that are no text, and where each record lies in the file.
    void SetUp() override
    {
        PlatformTest::SetUp();
        m_items = {
            { { "Tavo", "TavoUserAccount" }, "tok-3f9a" },
            { { "Tavo", "b1c2" }, std::string("\x00\xff\n", 3) },
            { { "tavo-device-identifier", "install-id" }, "0C2C8A5E-6A1B-4F6C-9B0E-3D2A1F5E7C3B" },
        };
        m_text = serializeKeychainFile(m_items);
        for (std::size_t start = m_text.find("item "); start != std::string::npos; start = m_text.find("item ", start + 1))
            m_recordSpans.emplace_back(start, m_text.find('\n', start));
        ASSERT_EQ(m_recordSpans.size(), m_items.size());
    }

    // Every item read back is one of the originals, unchanged, and every item whose record lies
    // wholly outside [damageFrom, damageTo) is read back.
    void expectOnlyTheDamagedItemsLost(const KeychainItems& read, std::size_t damageFrom, std::size_t damageTo)
    {
        for (const auto& [key, secret] : read) {
            auto original = m_items.find(key);
            ASSERT_NE(original, m_items.end()) << "an item appeared: " << key.first << "/" << key.second;
            EXPECT_EQ(secret, original->second) << "a secret changed: " << key.first << "/" << key.second;
        }
        std::size_t index = 0;
        for (const auto& [key, secret] : m_items) {
            auto [start, end] = m_recordSpans[index++];
            bool touched = start < damageTo && damageFrom < end; // The line break after it is not.
            if (!touched) {
                EXPECT_TRUE(read.contains(key)) << "an intact item was lost: " << key.first << "/" << key.second;
            }
        }
    }

    KeychainItems m_items;
    std::string m_text;
    std::vector<std::pair<std::size_t, std::size_t>> m_recordSpans; // [mark, line break)
};

TEST_F(KeychainFileTest, ReadsBackWhatItWrites)
{
    auto contents = parseKeychainFile(m_text);
    EXPECT_EQ(contents.items, m_items);
    EXPECT_EQ(contents.damagedParts, 0u);
    EXPECT_FALSE(contents.earlierForm);
    EXPECT_TRUE(m_text.starts_with("tavo-keychain 2\n"));
    EXPECT_EQ(parseKeychainFile(serializeKeychainFile({})).items, KeychainItems {});
    EXPECT_EQ(parseKeychainFile("").damagedParts, 0u);
}

TEST_F(KeychainFileTest, EveryTruncationKeepsTheWholeRecordsBeforeIt)
{
    for (std::size_t length = 0; length < m_text.size(); ++length) {
        SCOPED_TRACE(length);
        auto contents = parseKeychainFile(std::string_view(m_text).substr(0, length));
        expectOnlyTheDamagedItemsLost(contents.items, length, m_text.size());
        // Cut between records (or before anything) nothing is damaged; anywhere else it shows.
        bool atABoundary = length == 0 || m_text[length - 1] == '\n'
            || (length < m_text.size() && m_text[length] == '\n' && length > 16);
        EXPECT_EQ(contents.damagedParts == 0, atABoundary);
    }
}

TEST_F(KeychainFileTest, EveryBitFlipIsDetectedAndCostsAtMostItsOwnItem)
{
    for (std::size_t position = 0; position < m_text.size(); ++position) {
        for (int bit = 0; bit < 8; ++bit) {
            SCOPED_TRACE(testing::Message() << "byte " << position << " bit " << bit);
            std::string damaged = m_text;
            damaged[position] = static_cast<char>(damaged[position] ^ (1 << bit));
            auto contents = parseKeychainFile(damaged);
            expectOnlyTheDamagedItemsLost(contents.items, position, position + 1);
            EXPECT_GE(contents.damagedParts, 1u);
        }
    }
}

TEST_F(KeychainFileTest, ReadsTheEarlierFormWhole)
{
    struct Case {
        const char* name;
        const char* text;
        KeychainItems items;
        std::size_t damagedParts;
    };
    const Case cases[] = {
        { "two items", R"({"items": [{"service": "Tavo", "account": "TavoUserAccount", "data": "dG9rZW4="},
                                    {"service": "s", "account": "a", "data": ""}]})",
            { { { "Tavo", "TavoUserAccount" }, "token" }, { { "s", "a" }, "" } }, 0 },
        { "no items", R"( {"items": []})", {}, 0 },
        { "items not a list", R"({"items": {}})", {}, 1 },
        { "an item without data", R"({"items": [{"service": "s", "account": "a"}]})", {}, 1 },
        { "data that is no Base64", R"({"items": [{"service": "s", "account": "a", "data": "!!"}]})", {}, 1 },
        { "an item twice", R"({"items": [{"service": "s", "account": "a", "data": "eA=="}, {"service": "s", "account": "a", "data": "eQ=="}]})", {}, 1 },
        { "cut short", R"({"items": [{"service": "s", "acc)", {}, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto contents = parseKeychainFile(c.text);
        EXPECT_EQ(contents.items, c.items);
        EXPECT_EQ(contents.damagedParts, c.damagedParts);
        EXPECT_EQ(contents.earlierForm, c.damagedParts == 0);
    }
}

TEST_F(KeychainFileTest, ASecondRecordForAnItemIsDamageAndTheFirstStays)
{
    auto first = serializeKeychainFile({ { { "s", "a" }, "first" } });
    auto second = serializeKeychainFile({ { { "s", "a" }, "second" } });
    auto contents = parseKeychainFile(first + second.substr(second.find("item ")));
    EXPECT_EQ(contents.items, (KeychainItems { { { "s", "a" }, "first" } }));
    EXPECT_EQ(contents.damagedParts, 1u);
}

} // namespace
