#pragma once

// The desktop's address book, as the invitation pickers read it: ask for access (the system may
// ask the user once; later requests answer at once), then copy every person, sorted by name in
// the system's order, with first and last name and phone numbers whose labels the system has
// already put in the user's words ("mobile", "home"). The system also says whether full names put
// the first name first. Each load makes a fresh handle with AddressBook::create(): the
// application's back-end (evolution-data-server in the program), or one a test installed.
//
//   auto book = platform::AddressBook::create();
//   book->requestAccess([book](bool granted) {      // any thread: the back-end's own
//       if (granted)
//           use(book->copyPeopleSortedByName());    // on that same thread
//   });
//
// A back-end answers access exactly once per request, within a bounded time: a desktop without an
// address book service answers "refused", never not at all.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One phone number of a person, as written in the address book.
struct AddressBookPhoneNumber {
    std::string number;
    // The label in the user's words; nullopt when the number has none.
    std::optional<std::string> localizedLabel;

    bool operator==(const AddressBookPhoneNumber&) const = default;
};

// A person of the address book. Empty names are absent names.
struct AddressBookPerson {
    std::string firstName;
    std::string lastName;
    std::vector<AddressBookPhoneNumber> phoneNumbers;

    bool operator==(const AddressBookPerson&) const = default;
};

enum class AddressBookNameOrder { FirstNameFirst, LastNameFirst };

class AddressBook {
public:
    using AccessCompletion = std::function<void(bool granted)>;
    using Factory = std::function<std::shared_ptr<AddressBook>()>;

    virtual ~AddressBook();

    // Asks for access; `completion` runs exactly once, on a thread of the back-end's choosing
    // (possibly before this returns).
    virtual void requestAccess(AccessCompletion completion) = 0;
    // Every person, sorted by the system's sort ordering; empty without access. Called on the
    // thread that answered the access request.
    virtual std::vector<AddressBookPerson> copyPeopleSortedByName() = 0;
    // Which name the system sorts people by.
    virtual AddressBookNameOrder sortOrdering() const = 0;
    // Whether a full name puts the first name first.
    virtual AddressBookNameOrder compositeNameFormat() const = 0;

    // A new handle from the application's back-end: the one the factory makes, or, without one,
    // an address book that refuses access (a desktop without contacts).
    static std::shared_ptr<AddressBook> create();
    // nullptr brings the refusing back-end back. Main thread only.
    static void setFactory(Factory);

protected:
    AddressBook() = default;
};

// `people` in the order of `order`, compared by the current locale's collation (first name then
// last name, or the other way round); the back-ends sort with it.
std::vector<AddressBookPerson> sortedAddressBookPeople(std::vector<AddressBookPerson> people, AddressBookNameOrder order);

// The label words the back-ends give the standard kinds of numbers.
std::string localizedAddressBookPhoneLabel(std::string_view kind);

} // namespace platform
