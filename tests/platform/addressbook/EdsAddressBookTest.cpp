/*
 * Checks the desktop address book reader against real evolution-data-server contacts, and its
 * refusal on a bus that has no such service. The two suites need different session buses, so each
 * runs in its own session, picked by the filter the program's entry sets. Contacts are written
 * through libebook and read back through a new handle once access is granted. They stay in the
 * session's address book from test to test: the first test expects exactly its own four people, so
 * it has to run before the one that adds a fifth.
 */
#include "platform/addressbook/EdsAddressBook.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <libebook/libebook.h>

#include <chrono>
#include <cstdio>
#include <future>

namespace {

using namespace std::chrono_literals;
using platform::AddressBookPerson;
using platform::EdsAddressBook;

// Adds people to the session's own address book the way any other program would, through libebook.
void addContactsToTheDesktop(std::initializer_list<const char*> vcards)
{
    GError* error = nullptr;
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
    ASSERT_TRUE(registry) << error->message;
    ESource* source = e_source_registry_ref_builtin_address_book(registry);
    ASSERT_TRUE(source);
    // The time-out of -1, as libebook defines it, means not waiting for the backend to reach its
    // data store.
    EClient* client = e_book_client_connect_sync(source, static_cast<guint32>(-1), nullptr, &error);
    ASSERT_TRUE(client) << error->message;
    for (const char* vcard : vcards) {
        EContact* contact = e_contact_new_from_vcard(vcard);
        EXPECT_TRUE(e_book_client_add_contact_sync(E_BOOK_CLIENT(client), contact, E_BOOK_OPERATION_FLAG_NONE, nullptr, nullptr, &error))
            << (error ? error->message : "");
        // Frees the error and sets it back to null, as GLib wants it before the next contact's
        // call; otherwise one failure would spoil those after it.
        g_clear_error(&error);
        g_object_unref(contact);
    }
    g_object_unref(client);
    g_object_unref(source);
    g_object_unref(registry);
}

// Asks for access as the pickers do and waits, bounded, for the one answer.
std::optional<bool> requestAccess(const std::shared_ptr<platform::AddressBook>& book)
{
    // The callback shares ownership of the promise, so an answer that comes after the wait has run
    // out still finds it alive. A second answer would throw, since a promise takes one value.
    auto answered = std::make_shared<std::promise<bool>>();
    auto answer = answered->get_future();
    book->requestAccess([answered](bool granted) { answered->set_value(granted); });
    // No answer is kept apart from a refusal: an empty optional equals neither true nor false, so
    // a time-out fails the tests that expect either.
    if (answer.wait_for(60s) != std::future_status::ready)
        return std::nullopt;
    return answer.get();
}

class EdsAddressBookTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::Locale::setCurrentForTesting("en_US");
        platform::setDiagnosticSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    }
    void TearDown() override
    {
        platform::setDiagnosticSink({});
        platform::Locale::setCurrentForTesting(std::nullopt);
    }
};

TEST_F(EdsAddressBookTest, ReadsThePeopleOfTheDesktopsAddressBookSortedWithTheirLabelledNumbers)
{
    addContactsToTheDesktop({
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lopez;Ana;;;\r\nFN:Ana Lopez\r\n"
        "TEL;TYPE=CELL:+1 415-555-0101\r\nTEL;TYPE=HOME,VOICE:(415) 555-0102\r\nEND:VCARD",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;Zoe;;;\r\nFN:Zoe\r\nTEL;TYPE=WORK,FAX:415 555 0103\r\nEND:VCARD",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Baker;;;;\r\nFN:Baker\r\nTEL:4155550104\r\nEND:VCARD",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Acme Taxis\r\nORG:Acme Taxis\r\nTEL;TYPE=WORK:4155550105\r\nEND:VCARD",
    });

    auto book = EdsAddressBook::factory()();
    ASSERT_EQ(requestAccess(book), true);
    const auto people = book->copyPeopleSortedByName();
    // The order follows the whole name, first name first: "Ana Lopez", "Baker", "Zoe". By last
    // name Baker would come before Lopez, and by first name alone Baker, who has none, would come
    // before Ana.
    const std::vector<AddressBookPerson> expected {
        { "", "", { { "4155550105", "work" } } }, // An organisation: no first or last name.
        { "Ana", "Lopez", { { "+1 415-555-0101", "mobile" }, { "(415) 555-0102", "home" } } },
        { "", "Baker", { { "4155550104", std::nullopt } } },
        { "Zoe", "", { { "415 555 0103", "work fax" } } },
    };
    EXPECT_EQ(people, expected);
    EXPECT_EQ(book->compositeNameFormat(), platform::AddressBookNameOrder::FirstNameFirst);
}

TEST_F(EdsAddressBookTest, ANewHandleSeesContactsAddedSinceTheLastOne)
{
    auto first = EdsAddressBook::factory()();
    ASSERT_EQ(requestAccess(first), true);
    // Counted rather than assumed, because contacts of earlier tests remain: 4 then 5 after the
    // test above, 0 then 1 when run alone.
    const auto before = first->copyPeopleSortedByName().size();
    addContactsToTheDesktop({ "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Young;Yan;;;\r\nTEL;TYPE=CELL:4155550110\r\nEND:VCARD" });
    auto second = EdsAddressBook::factory()();
    ASSERT_EQ(requestAccess(second), true);
    EXPECT_EQ(second->copyPeopleSortedByName().size(), before + 1);
}

class EdsAddressBookWithoutServiceTest : public testing::Test { };

TEST_F(EdsAddressBookWithoutServiceTest, ABusWithoutTheServiceRefusesAccessPromptly)
{
    const auto started = std::chrono::steady_clock::now();
    // The 20 seconds allowed below leave slack over this 5-second limit, yet stay under the bus's
    // 25.
    auto book = EdsAddressBook::factory(5s)();
    EXPECT_EQ(requestAccess(book), false);
    EXPECT_TRUE(book->copyPeopleSortedByName().empty());
    // Bounded by the connection time-out, not by the bus's own 25-second call time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
}

} // namespace
