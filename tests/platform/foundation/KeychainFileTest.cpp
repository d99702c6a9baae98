/*
 * Checks the text form that keychain items are stored in, by serializing items to a string and
 * parsing that string whole, cut short, spliced or with single bits flipped. The fixture
 * serializes three items and notes where their records lie; the damage tests hand the range they
 * damaged to a shared helper, which works out from those positions which items must survive. Two
 * earlier forms, one of records without an end mark and one of JSON, are parsed from literal
 * texts. What counts in the results is the items, the number of damaged parts and the flag for an
 * earlier form.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/KeychainFile.h"

#include <string>
#include <vector>

using namespace tavo::test;
using platform::KeychainItems;
using platform::parseKeychainFile;
using platform::serializeKeychainFile;

namespace {

// Holds the undamaged original: the items, their serialized text and the place of each record in
// it. Tests damage a copy or a view of m_text, because changing m_text itself would put the spans
// out of step.
class KeychainFileTest : public PlatformTest {
protected:
    // Three items, one with bytes that are no text, and where each record lies in the file.
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The length 3 is given because the secret starts with a zero byte; taken as a C string it
        // would come out empty. Two items share a service, so the account has to take part in the
        // key.
        m_items = {
            { { "Tavo", "TavoUserAccount" }, "tok-3f9a" },
            { { "Tavo", "b1c2" }, std::string("\x00\xff\n", 3) },
            { { "tavo-device-identifier", "install-id" }, "0C2C8A5E-6A1B-4F6C-9B0E-3D2A1F5E7C3B" },
        };
        m_text = serializeKeychainFile(m_items);
        // Base64 has no spaces, so "item " cannot turn up inside an encoded field and each hit is
        // the start of a record.
        for (std::size_t start = m_text.find("item "); start != std::string::npos; start = m_text.find("item ", start + 1))
            m_recordSpans.emplace_back(start, m_text.find('\n', start));
        // The helper below indexes the spans by an item's position in the map. A fatal failure
        // here keeps the test body from running with too few of them.
        ASSERT_EQ(m_recordSpans.size(), m_items.size());
    }

    // Every item read back is one of the originals, unchanged, and every item whose record lies
    // wholly outside [damageFrom, damageTo) is read back.
    void expectOnlyTheDamagedItemsLost(const KeychainItems& read, std::size_t damageFrom, std::size_t damageTo)
    {
        // Catches items that were invented, renamed or altered. A damaged item may still be read
        // back, as long as its secret is unchanged.
        for (const auto& [key, secret] : read) {
            auto original = m_items.find(key);
            ASSERT_NE(original, m_items.end()) << "an item appeared: " << key.first << "/" << key.second;
            EXPECT_EQ(secret, original->second) << "a secret changed: " << key.first << "/" << key.second;
        }
        // Relies on the serializer writing records in the map's own order, so that the n-th item
        // belongs to the n-th span.
        std::size_t index = 0;
        for (const auto& [key, secret] : m_items) {
            auto [start, end] = m_recordSpans[index++];
            // Overlap of two half-open ranges. For a record at [16, 90), damage to [89, 90)
            // touches it, while damage to [90, 91) hits its line break: 90 < 90 is false, so the
            // item must still be read.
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
    EXPECT_TRUE(m_text.starts_with("tavo-keychain 3\n"));
    // No items is a valid state with a text of its own, and must not be taken for a file that lost
    // its contents.
    auto empty = parseKeychainFile(serializeKeychainFile({}));
    EXPECT_EQ(empty.items, KeychainItems {});
    EXPECT_EQ(empty.damagedParts, 0u);
}

TEST_F(KeychainFileTest, EveryTruncationShowsAndKeepsTheWholeRecordsBeforeIt)
{
    for (std::size_t length = 0; length < m_text.size(); ++length) {
        SCOPED_TRACE(length);
        auto contents = parseKeychainFile(std::string_view(m_text).substr(0, length));
        // The damage runs from the cut to the end, so a record is expected back once the cut is at
        // or past its end, even if its line break is gone.
        expectOnlyTheDamagedItemsLost(contents.items, length, m_text.size());
        // Only the loss of the last line break costs nothing; a cut between records, right after
        // the header or to nothing shows as much as one inside a record.
        EXPECT_EQ(contents.damagedParts, length == m_text.size() - 1 ? 0u : 1u);
        EXPECT_FALSE(contents.earlierForm);
    }
}

TEST_F(KeychainFileTest, WholeRecordsMissingFromBetweenOthersShow)
{
    auto [start, end] = m_recordSpans[1];
    // Taking end + 1 removes the line break too, so the remaining lines are all intact. The gap
    // has to show although no single record is wrong.
    std::string spliced = m_text.substr(0, start) + m_text.substr(end + 1);
    auto contents = parseKeychainFile(spliced);
    EXPECT_EQ(contents.items.size(), m_items.size() - 1);
    EXPECT_EQ(contents.damagedParts, 1u);
}

TEST_F(KeychainFileTest, ReadsTheRecordsOfTheFormWithoutEndMark)
{
    // As the earlier writer wrote it: the same records, no end mark.
    const std::string earlier = "tavo-keychain 2\n"
                                "item VGF2bw== VGF2b1VzZXJBY2NvdW50 dG9rZW4tMQ== "
                                "7ffb1e4291efca8a67478f06fb6e4b8087ae3b53286784fe320daaa3353e06c0\n"
                                "item dGF2by1kZXZpY2UtaWRlbnRpZmllcg== aW5zdGFsbC1pZA== SUQtMQ== "
                                "dd70970e420b89c9047a2ff68957e5d1e5e8f4f8af798e2248b9eb04972bdbb2\n";
    const KeychainItems items { { { "Tavo", "TavoUserAccount" }, "token-1" }, { { "tavo-device-identifier", "install-id" }, "ID-1" } };
    struct Case {
        const char* name;
        std::string text;
        KeychainItems items;
        std::size_t damagedParts;
    };
    const std::string current = serializeKeychainFile(items);
    // The header with its line break is 16 characters long, so a search from 20 passes over the
    // first record and finds the second. Cutting 10 characters off the end removes the line break
    // and the last 9 digits of the second record's hash. The last row puts the earlier header on
    // the current text, end mark included.
    const Case cases[] = {
        { "whole", earlier, items, 0 },
        // That form cannot tell a cut between records; one inside a record shows.
        { "cut between records", earlier.substr(0, earlier.find("item ", 20)), { *items.begin() }, 0 },
        { "cut inside a record", earlier.substr(0, earlier.size() - 10), { *items.begin() }, 1 },
        // An end mark under that header: the header is what was damaged.
        { "with an end mark", "tavo-keychain 2" + current.substr(current.find('\n')), items, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto contents = parseKeychainFile(c.text);
        EXPECT_EQ(contents.items, c.items);
        EXPECT_EQ(contents.damagedParts, c.damagedParts);
        EXPECT_TRUE(contents.earlierForm); // Written anew in the current form.
    }
}

TEST_F(KeychainFileTest, NoTextAtAllIsAFileCutToNothing)
{
    for (const char* text : { "", "\n", " \n\t" }) {
        SCOPED_TRACE(testing::Message() << '"' << text << '"');
        auto contents = parseKeychainFile(text);
        EXPECT_EQ(contents.items, KeychainItems {});
        EXPECT_EQ(contents.damagedParts, 1u);
    }
}

TEST_F(KeychainFileTest, EveryBitFlipIsDetectedAndCostsAtMostItsOwnItem)
{
    for (std::size_t position = 0; position < m_text.size(); ++position) {
        for (int bit = 0; bit < 8; ++bit) {
            SCOPED_TRACE(testing::Message() << "byte " << position << " bit " << bit);
            std::string damaged = m_text;
            // Exclusive or with a one-bit mask changes the byte whatever it held, so no round
            // parses the undamaged text.
            damaged[position] = static_cast<char>(damaged[position] ^ (1 << bit));
            auto contents = parseKeychainFile(damaged);
            // One byte lies in at most one span; a flip in the header, in a line break or after
            // the last record must therefore cost no item.
            expectOnlyTheDamagedItemsLost(contents.items, position, position + 1);
            // The number of parts a flip breaks is left open; it just must not pass as undamaged.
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
    // The JSON form is read whole or not at all: one bad entry leaves no items and counts as one
    // damaged part. An item given twice also voids the list, unlike in the record form, where the
    // first one stays.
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
        // The flag is set just for JSON that was read without damage, including an empty list.
        EXPECT_EQ(contents.earlierForm, c.damagedParts == 0);
    }
}

TEST_F(KeychainFileTest, ASecondRecordForAnItemIsDamageAndTheFirstStays)
{
    auto first = serializeKeychainFile({ { { "s", "a" }, "first" } });
    auto second = serializeKeychainFile({ { { "s", "a" }, "second" } });
    // The second text is added without its header, so its record follows a complete first text.
    auto contents = parseKeychainFile(first + second.substr(second.find("item ")));
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(contents.items, (KeychainItems { { { "s", "a" }, "first" } }));
    EXPECT_EQ(contents.damagedParts, 1u);
}

} // namespace
