#pragma once

// The desktop's contacts: the default address book of evolution-data-server, read through
// libebook over the session bus. The desktop asks nobody for access: access is granted when the
// address book service answers, and refused when the session has none, when it fails, or when it
// does not answer within the connection time-out (a session bus without the service costs at
// most that wait, never a hang). People are read once per handle, on the back-end's worker thread.
//
//   platform::AddressBook::setFactory(platform::EdsAddressBook::factory());

#include "platform/addressbook/AddressBook.h"

#include <chrono>
#include <memory>

namespace platform {

class EdsAddressBook final : public AddressBook, public std::enable_shared_from_this<EdsAddressBook> {
public:
    static constexpr std::chrono::seconds kDefaultConnectionTimeout { 10 };

    explicit EdsAddressBook(std::chrono::seconds connectionTimeout = kDefaultConnectionTimeout);
    ~EdsAddressBook() override;
    static Factory factory(std::chrono::seconds connectionTimeout = kDefaultConnectionTimeout);

    // AddressBook
    void requestAccess(AccessCompletion completion) override;
    std::vector<AddressBookPerson> copyPeopleSortedByName() override;
    AddressBookNameOrder sortOrdering() const override { return AddressBookNameOrder::FirstNameFirst; }
    AddressBookNameOrder compositeNameFormat() const override { return AddressBookNameOrder::FirstNameFirst; }

    // Reads the default address book now, on the calling thread, within `timeout`: the people
    // (unsorted), or nullopt when the service cannot be reached.
    static std::optional<std::vector<AddressBookPerson>> readPeople(std::chrono::seconds timeout);

private:
    std::chrono::seconds m_connectionTimeout;
    std::optional<std::vector<AddressBookPerson>> m_people; // Read by requestAccess on the worker.
};

} // namespace platform
