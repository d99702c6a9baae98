#include "platform/addressbook/AddressBook.h"

#include "platform/foundation/IndexedCollation.h"
#include "platform/foundation/Locale.h"

#include <mutex>
#include <utility>

namespace platform {

namespace {

// A desktop with no address book at all: every request is refused, at once.
class RefusingAddressBook final : public AddressBook {
public:
    void requestAccess(AccessCompletion completion) override { completion(false); }
    std::vector<AddressBookPerson> copyPeopleSortedByName() override { return {}; }
    AddressBookNameOrder sortOrdering() const override { return AddressBookNameOrder::FirstNameFirst; }
    AddressBookNameOrder compositeNameFormat() const override { return AddressBookNameOrder::FirstNameFirst; }
};

std::mutex s_addressBookFactoryMutex; // Guards addressBookFactory().

AddressBook::Factory& addressBookFactory()
{
    static AddressBook::Factory factory;
    return factory;
}

} // namespace

AddressBook::~AddressBook() = default;

std::shared_ptr<AddressBook> AddressBook::create()
{
    Factory factory;
    {
        std::lock_guard lock(s_addressBookFactoryMutex);
        factory = addressBookFactory();
    }
    if (factory) {
        if (auto book = factory())
            return book;
    }
    return std::make_shared<RefusingAddressBook>();
}

void AddressBook::setFactory(Factory factory)
{
    std::lock_guard lock(s_addressBookFactoryMutex);
    addressBookFactory() = std::move(factory);
}

std::vector<AddressBookPerson> sortedAddressBookPeople(std::vector<AddressBookPerson> people, AddressBookNameOrder order)
{
    std::vector<std::string> keys;
    keys.reserve(people.size());
    for (const auto& person : people) {
        const auto& first = order == AddressBookNameOrder::FirstNameFirst ? person.firstName : person.lastName;
        const auto& second = order == AddressBookNameOrder::FirstNameFirst ? person.lastName : person.firstName;
        // A person without the sorting name sorts by the other one.
        keys.push_back(first.empty() ? second : first + " " + second);
    }
    // The locale's index lists every name once, in collation order within each section and the
    // sections in the index's order: read in turn, that is the locale's sort.
    std::vector<AddressBookPerson> sorted;
    sorted.reserve(people.size());
    for (const auto& section : IndexedCollation::sections(Locale::current(), keys)) {
        for (auto position : section.members)
            sorted.push_back(std::move(people[position]));
    }
    return sorted;
}

std::string localizedAddressBookPhoneLabel(std::string_view kind)
{
    static const std::pair<std::string_view, std::string_view> kLabels[] = {
        { "CELL", "mobile" }, { "HOME", "home" }, { "WORK", "work" }, { "MAIN", "main" },
        { "HOME_FAX", "home fax" }, { "WORK_FAX", "work fax" }, { "FAX", "fax" }, { "PAGER", "pager" },
        { "CAR", "car" }, { "OTHER", "other" },
    };
    for (const auto& [key, label] : kLabels) {
        if (key == kind)
            return std::string(label);
    }
    return "other";
}

} // namespace platform
