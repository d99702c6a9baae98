#pragma once

// An address book held in memory, for screen tests and the headless host: the people, the access
// answer and the system's name orders are set by the test. Every handle made by its factory
// answers from the same contents, on the calling thread.
//
//   auto contents = std::make_shared<platform::MemoryAddressBook::Contents>();
//   contents->people = { { "Ana", "Lopez", { { "+1 415 555 0101", "mobile" } } } };
//   platform::AddressBook::setFactory(platform::MemoryAddressBook::factory(contents));

#include "platform/addressbook/AddressBook.h"

#include <memory>

namespace platform {

class MemoryAddressBook final : public AddressBook {
public:
    struct Contents {
        std::vector<AddressBookPerson> people; // In any order: handles sort them.
        bool accessGranted { true };
        AddressBookNameOrder sortOrdering { AddressBookNameOrder::FirstNameFirst };
        AddressBookNameOrder compositeNameFormat { AddressBookNameOrder::FirstNameFirst };
        int accessRequests { 0 }; // How many times access was asked for.
    };

    explicit MemoryAddressBook(std::shared_ptr<Contents>);
    static Factory factory(std::shared_ptr<Contents>);

    // AddressBook
    void requestAccess(AccessCompletion completion) override;
    std::vector<AddressBookPerson> copyPeopleSortedByName() override;
    AddressBookNameOrder sortOrdering() const override;
    AddressBookNameOrder compositeNameFormat() const override;

private:
    std::shared_ptr<Contents> m_contents;
    bool m_granted { false };
};

} // namespace platform
