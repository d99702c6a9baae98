/*
 * Turns address book persons into fare split entries and checks the names, index letters, labels
 * and digits that come out. The fixture fixes the locale and builds one name context; most tests
 * pass a person and that context to addressBookEntriesForRecord, whose flag chooses between an
 * entry per number and an entry per contact. The remaining tests build entries from a typed number
 * or a recent splitter, or format a number directly. The locale has to be set before the context
 * is built and before any number is formatted, because the expected texts are those of en_US.
 */
#include "rider/FareSplit/RQAddressBookEntry.h"

#include "support/PlatformTest.h"

#include "platform/foundation/Locale.h"

namespace tavo::test {
namespace {

using platform::AddressBookNameOrder;
using platform::AddressBookPerson;
using rider::RQAddressBookEntry;
using rider::RQAddressBookNameContext;

// The test locale is set through a static call and so outlives a single test. TearDown resets it
// before the base class finishes, so a later test starts without the override.
class RQAddressBookEntryTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        platform::Locale::setCurrentForTesting("en_US");
        context.sectionTitles = RQAddressBookEntry::collationSectionTitles();
    }
    void TearDown() override
    {
        platform::Locale::setCurrentForTesting(std::nullopt);
        PlatformTest::TearDown();
    }
    // Digits of one number record of an entry. Record 0 is enough for per-number entries; a
    // per-contact entry needs the index of the number wanted.
    static std::string unformatted(const RQAddressBookEntry& entry, std::size_t record = 0)
    {
        return entry.phoneNumbers().at(record).at(rider::kRQAddressBookEntryPhoneNumberUnformattedKey);
    }
    // Only the section titles are filled in by SetUp. The name and sort orders keep their defaults
    // unless a test sets them.
    RQAddressBookNameContext context;
};

TEST_F(RQAddressBookEntryTest, TheIndexTitlesAreTheLettersThenHash)
{
    const auto& titles = context.sectionTitles;
    // Asserted before the element reads below, which need a filled list: letters at 0 to 25 and
    // the hash at 26.
    ASSERT_EQ(titles.size(), 27u);
    EXPECT_EQ(titles.front(), "A");
    EXPECT_EQ(titles[25], "Z");
    EXPECT_EQ(titles.back(), "#");
}

TEST_F(RQAddressBookEntryTest, AFirstNameWithTwoLabelledNumbersGivesOneEntryPerNumber)
{
    // The empty last name is deliberate: the entries must report it as no value, not as an empty
    // string.
    const AddressBookPerson maya { "maya", "", { { "+1 (415) 555-0101", "mobile" }, { "415 555 0102", "home" } } };
    const auto entries = RQAddressBookEntry::addressBookEntriesForRecord(maya, true, context);
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& entry : entries) {
        EXPECT_EQ(entry->fullName(), "maya");
        EXPECT_EQ(entry->firstName(), "maya");
        EXPECT_EQ(entry->lastName(), std::nullopt);
        EXPECT_EQ(entry->nameIndexLetter(), "M");
        // No value here, but an empty string in per-contact mode, so the two modes can be told
        // apart by this getter.
        EXPECT_EQ(entry->pictureURL(), std::nullopt);
        ASSERT_EQ(entry->phoneNumbers().size(), 1u);
    }
    // Spaces, brackets and dashes go and a leading plus stays. No country code is added: "415 555
    // 0102" remains ten digits.
    EXPECT_EQ(unformatted(*entries[0]), "+14155550101");
    EXPECT_EQ(unformatted(*entries[1]), "4155550102");
    EXPECT_EQ(entries[0]->phoneNumbers()[0].at(rider::kRQAddressBookEntryPhoneNumberTypeKey), "mobile");
    // The display label repeats the stored label because maya has two numbers to tell apart.
    EXPECT_EQ(entries[0]->phoneNumbers()[0].at(rider::kRQAddressBookEntryPhoneNumberDisplayTypeKey), "mobile");
    EXPECT_EQ(entries[1]->phoneNumbers()[0].at(rider::kRQAddressBookEntryPhoneNumberDisplayTypeKey), "home");

    // With one number the label stays but is not shown.
    const AddressBookPerson single { "maya", "", { { "+1 (415) 555-0101", "mobile" } } };
    const auto one = RQAddressBookEntry::addressBookEntriesForRecord(single, true, context);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->phoneNumbers()[0].at(rider::kRQAddressBookEntryPhoneNumberTypeKey), "mobile");
    EXPECT_EQ(one[0]->phoneNumbers()[0].at(rider::kRQAddressBookEntryPhoneNumberDisplayTypeKey), "");

    // An unlabelled number has no label key at all.
    const AddressBookPerson bare { "maya", "", { { "4155550101", std::nullopt }, { "4155550102", std::nullopt } } };
    const auto records = RQAddressBookEntry::addressBookEntriesForRecord(bare, true, context);
    // A missing key differs from an empty label: entries for typed numbers and recent splitters do
    // have this key, with an empty string.
    EXPECT_FALSE(records[0]->phoneNumbers()[0].contains(rider::kRQAddressBookEntryPhoneNumberTypeKey));
}

TEST_F(RQAddressBookEntryTest, PerContactModeGivesOneEntryWithEveryNumber)
{
    const AddressBookPerson maya { "Maya", "Ortiz", { { "4155550101", "mobile" }, { "4155550102", "home" } } };
    const auto entries = RQAddressBookEntry::addressBookEntriesForRecord(maya, false, context);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->pictureURL(), "");
    ASSERT_EQ(entries[0]->phoneNumbers().size(), 2u);
    EXPECT_EQ(unformatted(*entries[0], 1), "4155550102");

    // Without numbers the modes part ways. Per contact, the person still gives one entry with an
    // empty number list; per number, there is nothing to build an entry from.
    const AddressBookPerson noNumbers { "Maya", "Ortiz", {} };
    const auto empty = RQAddressBookEntry::addressBookEntriesForRecord(noNumbers, false, context);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(empty[0]->phoneNumbers().empty());
    EXPECT_TRUE(RQAddressBookEntry::addressBookEntriesForRecord(noNumbers, true, context).empty());
}

// One row of the name table. The composite order decides fullName and the sort order decides
// letter, independently: with LastNameFirst and FirstNameFirst, Maya Ortiz reads "Ortiz, Maya" but
// is filed under M.
struct NameCase {
    const char* first;
    const char* last;
    AddressBookNameOrder composite;
    AddressBookNameOrder sort;
    const char* fullName;
    const char* letter;
};

TEST_F(RQAddressBookEntryTest, NamesAndLettersFollowTheSystemsOrders)
{
    using enum AddressBookNameOrder;
    // When the name that the sort order asks for is empty, the other one supplies the letter, so
    // "ortiz" is filed under O in both orders. A first character outside A to Z, including an
    // accented one, gives the hash.
    const NameCase cases[] = {
        { "Maya", "Ortiz", FirstNameFirst, FirstNameFirst, "Maya Ortiz", "M" },
        { "Maya", "Ortiz", LastNameFirst, FirstNameFirst, "Ortiz, Maya", "M" },
        { "Maya", "Ortiz", FirstNameFirst, LastNameFirst, "Maya Ortiz", "O" },
        { "", "ortiz", FirstNameFirst, FirstNameFirst, "ortiz", "O" },
        { "", "ortiz", FirstNameFirst, LastNameFirst, "ortiz", "O" },
        { "maya", "", LastNameFirst, LastNameFirst, "maya", "M" },
        { "4 Seasons", "", FirstNameFirst, FirstNameFirst, "4 Seasons", "#" },
        { "(Taxi)", "", FirstNameFirst, FirstNameFirst, "(Taxi)", "#" },
        { "Émile", "Zola", FirstNameFirst, FirstNameFirst, "Émile Zola", "#" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "|" + c.last);
        // Both orders are overwritten on each pass, so no case inherits them from the one before.
        context.compositeNameFormat = c.composite;
        context.sortOrdering = c.sort;
        // The number "1" is there only because per-number mode gives no entry for a person without
        // numbers.
        const auto entries = RQAddressBookEntry::addressBookEntriesForRecord({ c.first, c.last, { { "1", {} } } }, true, context);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0]->fullName(), c.fullName);
        EXPECT_EQ(entries[0]->nameIndexLetter(), c.letter);
    }
}

TEST_F(RQAddressBookEntryTest, APersonWithoutNamesGivesNothing)
{
    // A number alone does not make an entry: with both names empty, either mode returns an empty
    // list.
    EXPECT_TRUE(RQAddressBookEntry::addressBookEntriesForRecord({ "", "", { { "4155550101", "mobile" } } }, true, context).empty());
    EXPECT_TRUE(RQAddressBookEntry::addressBookEntriesForRecord({ "", "", { { "4155550101", "mobile" } } }, false, context).empty());
}

TEST_F(RQAddressBookEntryTest, TheInvitationRecordCarriesEveryNumberWithItsRegion)
{
    const AddressBookPerson maya { "Maya", "", { { "+44 20 7946 0018", "work" }, { "(415) 555-0101", std::nullopt } } };
    const auto entry = RQAddressBookEntry::addressBookEntriesForRecord(maya, false, context).at(0);
    // The region comes from the +44 prefix for the first number; the second has no prefix and gets
    // US, in line with the fixture's locale. An empty last name is sent as an empty string, while
    // an unlabelled number leaves out "type".
    EXPECT_EQ(entry->apiDictionaryForAccountInvitation(), platform::Json::parse(R"({
        "firstName": "Maya", "lastName": "",
        "phone": [ { "digits": "+442079460018", "countryISO2": "GB", "type": "work" },
                   { "digits": "4155550101", "countryISO2": "US" } ] })"));
}

TEST_F(RQAddressBookEntryTest, TypedNumbersAndRecentSplittersHaveOneUnlabelledRecord)
{
    // With no name there is also no index letter, not even the hash that a name starting with a
    // digit would get.
    const auto typed = RQAddressBookEntry::entryForTypedNumber("+14155550101");
    EXPECT_EQ(typed->fullName(), "");
    EXPECT_EQ(typed->nameIndexLetter(), "");
    EXPECT_EQ(typed->pictureURL(), "");
    const auto recent = RQAddressBookEntry::entryForRecentFareSplitter("Sam", "https://example.com/sam.png", "4155550199");
    EXPECT_EQ(recent->fullName(), "Sam");
    EXPECT_EQ(recent->pictureURL(), "https://example.com/sam.png");
    for (const auto& entry : { typed, recent }) {
        ASSERT_EQ(entry->phoneNumbers().size(), 1u);
        EXPECT_EQ(entry->phoneNumbers()[0].at(rider::kRQAddressBookEntryPhoneNumberTypeKey), "");
        EXPECT_EQ(entry->phoneNumbers()[0].at(rider::kRQAddressBookEntryPhoneNumberDisplayTypeKey), "");
    }
    EXPECT_EQ(recent->firstUnformattedPhoneNumber(), "4155550199");
}

TEST_F(RQAddressBookEntryTest, NumbersShowNationallyAtHomeAndInternationallyAbroad)
{
    // The first two inputs differ only in the country code and must look the same, so a contact
    // reads alike however it was stored.
    EXPECT_EQ(RQAddressBookEntry::formattedPhoneNumber("+14155550101"), "(415) 555-0101");
    EXPECT_EQ(RQAddressBookEntry::formattedPhoneNumber("4155550101"), "(415) 555-0101");
    EXPECT_EQ(RQAddressBookEntry::formattedPhoneNumber("+442079460018"), "+44 20 7946 0018");
}

} // namespace
} // namespace tavo::test
