/*
 * Checks the store that reads an address book and answers by letter, by number and by search text.
 * Each test loads the same six people, with changes where it needs them, through load(), which
 * runs the main queue until the store has reported back, and then queries the store. One rule
 * shapes most expected results: a number shared by two contacts belongs to the one sorted first.
 * Options and sort order are set before loading because they decide how the indexes are built.
 */
#include "rider/FareSplit/RQAddressBookEntries.h"

#include "support/PlatformTest.h"

#include "platform/addressbook/MemoryAddressBook.h"
#include "platform/foundation/Locale.h"

#include <algorithm>

namespace tavo::test {
namespace {

using platform::AddressBookNameOrder;
using rider::RQAddressBookEntries;
using rider::RQAddressBookEntry;

class RQAddressBookEntriesTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        platform::Locale::setCurrentForTesting("en_US");
        // Listed out of order so that sorting shows. Of the seven numbers, one is a repeat and one
        // belongs to a person without a name, which leaves Zoe's one, Ana's two and 4 Seasons'
        // one: four in all. Hence the counts of 4 below.
        contents->people = {
            { "Zoe", "Adams", { { "+1 (415) 555-0103", "mobile" } } },
            { "Ana", "Lopez", { { "+1 415-555-0101", "mobile" }, { "(415) 555-0102", "home" } } },
            { "Banana", "Split", { { "4155550102", "work" } } }, // Ana's home number again.
            { "Carl", "", {} },
            { "", "", { { "4155550109", "mobile" } } },
            { "4 Seasons", "", { { "+442079460018", "work" } } },
        };
        platform::AddressBook::setFactory(platform::MemoryAddressBook::factory(contents));
    }
    void TearDown() override
    {
        platform::AddressBook::setFactory(nullptr);
        platform::Locale::setCurrentForTesting(std::nullopt);
        PlatformTest::TearDown();
    }
    // Loads and says which block ran.
    std::string load(RQAddressBookEntries& store)
    {
        // Appending, not assigning, reveals a block that runs twice or both blocks running, as in
        // "successfailure". The blocks write to this local by reference, so the queue has to be
        // run before the function returns.
        std::string ran;
        store.updateWithSuccess([&] { ran += "success"; }, [&] { ran += "failure"; });
        EXPECT_EQ(ran, "") << "the blocks run on the main queue, later";
        runPending();
        return ran;
    }
    // Joins the full name with the first number only, so a contact that holds several numbers
    // still gives one string.
    static std::vector<std::string> names(const std::vector<std::shared_ptr<RQAddressBookEntry>>& entries)
    {
        std::vector<std::string> out;
        for (const auto& entry : entries)
            out.push_back(entry->fullName() + " " + entry->firstUnformattedPhoneNumber());
        return out;
    }
    std::shared_ptr<platform::MemoryAddressBook::Contents> contents = std::make_shared<platform::MemoryAddressBook::Contents>();
};

TEST_F(RQAddressBookEntriesTest, IndexesEveryNumberOnceByLetterInSortOrder)
{
    auto store = RQAddressBookEntries::create();
    ASSERT_EQ(load(*store), "success");
    // Punctuation is dropped but a leading plus stays: "+1 415-555-0101" becomes "+14155550101",
    // while "(415) 555-0102" gets no country code added.
    EXPECT_EQ(names(*store->addressBookEntriesForLetter("A")), (std::vector<std::string> { "Ana Lopez +14155550101", "Ana Lopez 4155550102" }));
    EXPECT_EQ(names(*store->addressBookEntriesForLetter("Z")), (std::vector<std::string> { "Zoe Adams +14155550103" }));
    EXPECT_EQ(names(*store->addressBookEntriesForLetter("#")), (std::vector<std::string> { "4 Seasons +442079460018" }));
    // Banana's only number is Ana's, sorted first: Banana is gone from every index. Carl has no
    // number and the nameless person is skipped.
    EXPECT_FALSE(store->containsAddressBookEntryForHeaderLetter("B"));
    // A letter without entries gives no list at all, not an empty one, so test the result before
    // dereferencing it.
    EXPECT_FALSE(store->addressBookEntriesForLetter("B"));
    EXPECT_FALSE(store->containsAddressBookEntryForHeaderLetter("C"));
    EXPECT_EQ(store->addressBookEntryForUnformattedPhoneNumber("4155550102")->fullName(), "Ana Lopez");
    EXPECT_EQ(store->addressBookEntryForUnformattedPhoneNumber("4155550109"), nullptr);
    EXPECT_EQ(store->addressBookEntries().size(), 4u);
    EXPECT_EQ(store->formattedPhoneNumberForAddressBookEntry(*store->addressBookEntryForUnformattedPhoneNumber("+442079460018")),
        "+44 20 7946 0018");
}

TEST_F(RQAddressBookEntriesTest, PerContactModeListsAContactOnceWithTheNumbersItOwns)
{
    // With last names first the letters change too: Zoe Adams moves from Z to A and Ana Lopez from
    // A to L.
    contents->sortOrdering = AddressBookNameOrder::LastNameFirst;
    auto store = RQAddressBookEntries::create();
    store->setBreakUpContactsByPhoneNumber(false);
    ASSERT_EQ(load(*store), "success");
    // By last name, Banana Split sorts after Ana Lopez and still loses the shared number.
    const auto lopez = store->addressBookEntriesForLetter("L");
    ASSERT_TRUE(lopez);
    ASSERT_EQ(lopez->size(), 1u);
    // Both numbers sit on one entry here, where the default mode makes an entry for each.
    EXPECT_EQ((*lopez)[0]->phoneNumbers().size(), 2u);
    EXPECT_EQ(names(*store->addressBookEntriesForLetter("A")), (std::vector<std::string> { "Zoe Adams +14155550103" }));
    EXPECT_FALSE(store->containsAddressBookEntryForHeaderLetter("S"));
    // An entry is listed once per number it owns.
    EXPECT_EQ(store->addressBookEntries().size(), 4u);
}

TEST_F(RQAddressBookEntriesTest, RefusedAccessRunsOnlyTheFailureAndKeepsTheIndexes)
{
    auto store = RQAddressBookEntries::create();
    ASSERT_EQ(load(*store), "success");
    contents->accessGranted = false;
    // Emptying the people makes the check meaningful: entries still found under A can only come
    // from the first load.
    contents->people.clear();
    EXPECT_EQ(load(*store), "failure");
    EXPECT_TRUE(store->containsAddressBookEntryForHeaderLetter("A"));
    // One request for each load, the refused one included.
    EXPECT_EQ(contents->accessRequests, 2);

    // Without any back-end the desktop refuses too.
    platform::AddressBook::setFactory(nullptr);
    auto fresh = RQAddressBookEntries::create();
    EXPECT_EQ(load(*fresh), "failure");
    EXPECT_TRUE(fresh->addressBookEntries().empty());
}

TEST_F(RQAddressBookEntriesTest, SearchesNamesAnywhereAndNumbersInAnyForm)
{
    auto store = RQAddressBookEntries::create();
    ASSERT_EQ(load(*store), "success");
    struct SearchCase {
        const char* text;
        // The number form of the typed text, or nothing when the text is not a number. The caller
        // supplies it next to the text; "+1 415 555 0103" goes with "+14155550103".
        std::optional<std::string> number;
        std::vector<std::string> found;
    };
    const SearchCase cases[] = {
        { "an", std::nullopt, { "Ana Lopez +14155550101", "Ana Lopez 4155550102" } },
        { "OP", std::nullopt, { "Ana Lopez +14155550101", "Ana Lopez 4155550102" } },
        { "seas", std::nullopt, { "4 Seasons +442079460018" } },
        { "xyz", std::nullopt, {} },
        // Digits inside a stored number; the typed number's display forms match too.
        { "555010", "555010", { "Zoe Adams +14155550103", "Ana Lopez +14155550101", "Ana Lopez 4155550102" } },
        { "+1 415 555 0103", "+14155550103", { "Zoe Adams +14155550103" } },
        { "(415) 555-0102", "4155550102", { "Ana Lopez 4155550102" } },
        { "4", "4", { "Zoe Adams +14155550103", "Ana Lopez +14155550101", "Ana Lopez 4155550102", "4 Seasons +442079460018" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // For "an", Banana would match by name but lost her only number to Ana, so just Ana's two
        // entries are found. For "4", 4 Seasons fits by both name and number and is still expected
        // once.
        auto found = names(store->addressBookEntriesForSearchText(c.text, c.number));
        auto expected = c.found;
        // Sorting both sides leaves the order of the results open, yet a missing or repeated entry
        // still fails the comparison.
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }
}

} // namespace
} // namespace tavo::test
