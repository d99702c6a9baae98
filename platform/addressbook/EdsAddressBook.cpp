/*
 * Turns the desktop's contacts into AddressBookPerson values, using a reader from a library loaded
 * at run time. requestAccess queues the read on one worker shared by the handles; readPeople
 * translates the contacts and their phone labels, and the handle keeps the result. The completion
 * then hears whether there is a result, and copyPeopleSortedByName sorts a copy of it, so it
 * returns nobody until a read has succeeded.
 */
#include "platform/addressbook/EdsAddressBook.h"

#include "platform/addressbook/EdsContacts/EdsContacts.h"
#include "platform/foundation/DynamicLibrary.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OperationQueue.h"

namespace platform {

namespace {

// The reader of the desktop's contacts, opened at the first read from any thread; null (logged
// once, with the reason) when it cannot be: the address book is then unavailable.
const EdsContacts* edsContacts()
{
    // The static is initialised once even when several threads arrive together. A null result is
    // kept too, so a failed load is not tried again while the process runs.
    static const EdsContacts* const contacts = [] {
        const EdsContacts* (*entry)() = nullptr;
        DynamicLibrary library(TAVO_EDS_CONTACTS_LIBRARY);
        library.bind(entry, kEdsContactsSymbol);
        const EdsContacts* table = library.ok() && entry ? entry() : nullptr;
        if (!table)
            log("addressbook: the desktop's address book cannot be opened: " + library.error());
        return table;
    }();
    return contacts;
}

// The label of a number, from the TYPE parameters of its TEL attribute: the first kind that names
// a use.
std::optional<std::string> edsAddressBookPhoneLabel(const std::vector<std::string>& types)
{
    bool fax = false;
    std::optional<std::string> kind;
    for (const auto& value : types) {
        if (value == "FAX")
            fax = true;
        else if (!kind && (value == "CELL" || value == "HOME" || value == "WORK" || value == "PAGER" || value == "CAR"
                     || value == "X-EVOLUTION-MAIN" || value == "PREF" || value == "VOICE" || value == "OTHER"))
            kind = value == "X-EVOLUTION-MAIN" ? "MAIN" : value;
    }
    // FAX may come before or after the use, so the two are combined only after the loop: HOME then
    // FAX, or FAX then HOME, both give "home fax". An empty `kind` equals neither string and gives
    // plain "fax".
    if (fax)
        return localizedAddressBookPhoneLabel(kind == "HOME" ? "HOME_FAX" : kind == "WORK" ? "WORK_FAX" : "FAX");
    if (!kind || *kind == "PREF" || *kind == "VOICE")
        return std::nullopt;
    return localizedAddressBookPhoneLabel(*kind);
}

OperationQueue& edsAddressBookQueue()
{
    // One operation at a time: requests from different handles wait for each other here.
    static auto queue = [] {
        auto made = OperationQueue::create("addressbook");
        made->setMaxConcurrentOperationCount(1);
        return made;
    }();
    return *queue;
}

} // namespace

EdsAddressBook::EdsAddressBook(std::chrono::seconds connectionTimeout)
    : m_connectionTimeout(connectionTimeout)
{
}

EdsAddressBook::~EdsAddressBook() = default;

AddressBook::Factory EdsAddressBook::factory(std::chrono::seconds connectionTimeout)
{
    return [connectionTimeout] { return std::make_shared<EdsAddressBook>(connectionTimeout); };
}

std::optional<std::vector<AddressBookPerson>> EdsAddressBook::readPeople(std::chrono::seconds timeout)
{
    const auto* reader = edsContacts();
    if (!reader)
        return std::nullopt;
    std::string error;
    auto contacts = reader->read(timeout, error);
    if (!error.empty())
        logDiagnostic("addressbook: the desktop's address book cannot be read: " + error);
    if (!contacts)
        return std::nullopt;
    std::vector<AddressBookPerson> people;
    people.reserve(contacts->size());
    for (const auto& contact : *contacts) {
        AddressBookPerson person;
        person.firstName = contact.firstName;
        person.lastName = contact.lastName;
        for (const auto& phone : contact.phones)
            person.phoneNumbers.push_back({ phone.number, edsAddressBookPhoneLabel(phone.types) });
        people.push_back(std::move(person));
    }
    return people;
}

void EdsAddressBook::requestAccess(AccessCompletion completion)
{
    // The captured `self` keeps the handle alive until the completion has run; shared_from_this
    // needs a handle already owned by a shared_ptr, as factory() makes it. m_people is set first
    // because the completion may call copyPeopleSortedByName at once.
    edsAddressBookQueue().addOperation([self = shared_from_this(), completion = std::move(completion)] {
        self->m_people = readPeople(self->m_connectionTimeout);
        completion(self->m_people.has_value());
    });
}

std::vector<AddressBookPerson> EdsAddressBook::copyPeopleSortedByName()
{
    if (!m_people)
        return {};
    return sortedAddressBookPeople(*m_people, sortOrdering());
}

} // namespace platform
