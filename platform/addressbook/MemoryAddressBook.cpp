/*
 * Answers address book requests from a shared Contents; each handle remembers its own access
 * answer and gives out people only once access is granted.
 */
#include "platform/addressbook/MemoryAddressBook.h"

#include <utility>

namespace platform {

MemoryAddressBook::MemoryAddressBook(std::shared_ptr<Contents> contents)
    : m_contents(std::move(contents))
{
}

AddressBook::Factory MemoryAddressBook::factory(std::shared_ptr<Contents> contents)
{
    return [contents = std::move(contents)] { return std::make_shared<MemoryAddressBook>(contents); };
}

void MemoryAddressBook::requestAccess(AccessCompletion completion)
{
    // The answer is copied into the handle, so a later change of accessGranted reaches it only at
    // its next request.
    ++m_contents->accessRequests;
    m_granted = m_contents->accessGranted;
    completion(m_granted);
}

std::vector<AddressBookPerson> MemoryAddressBook::copyPeopleSortedByName()
{
    // Empty too for a handle that has not asked yet.
    if (!m_granted)
        return {};
    return sortedAddressBookPeople(m_contents->people, m_contents->sortOrdering);
}

AddressBookNameOrder MemoryAddressBook::sortOrdering() const
{
    return m_contents->sortOrdering;
}

AddressBookNameOrder MemoryAddressBook::compositeNameFormat() const
{
    return m_contents->compositeNameFormat;
}

} // namespace platform
