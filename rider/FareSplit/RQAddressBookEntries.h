#pragma once

// The address book as the contact pickers list it: loaded from the platform's address book into
// an index by unformatted phone number (each number belongs to the first contact, in the system's
// sort order, that has it) and an index by letter, with a cache of display forms. Empty until the
// first successful load; each load replaces both indexes. Main thread only; the load reads the
// address book on the back-end's thread and installs its result on the main queue.
//
//   auto store = RQAddressBookEntries::create();
//   store->updateWithSuccess([=] { table->reloadData(); }, [=] { showNoAccessNotice(); });
//   store->addressBookEntriesForSearchText("an", std::nullopt);

#include "rider/FareSplit/RQAddressBookEntry.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace rider {

class RQAddressBookEntries final : public platform::Object {
public:
    using Block = std::function<void()>;

    static std::shared_ptr<RQAddressBookEntries> create();
    RQAddressBookEntries() = default;

    // One entry per phone number (the default), or one per contact with all its numbers.
    bool breakUpContactsByPhoneNumber() const { return m_breakUpContactsByPhoneNumber; }
    void setBreakUpContactsByPhoneNumber(bool breakUp) { m_breakUpContactsByPhoneNumber = breakUp; }

    // Loads the address book; exactly one of the blocks runs, later, on the main queue. Without
    // access only `failure` runs and the indexes stay as they were.
    void updateWithSuccess(Block success, Block failure);

    // The entries filed under `letter`, in sort order; nullptr-free, empty for none.
    std::optional<std::vector<std::shared_ptr<RQAddressBookEntry>>> addressBookEntriesForLetter(const std::string& letter) const;
    bool containsAddressBookEntryForHeaderLetter(const std::string& letter) const;
    std::shared_ptr<RQAddressBookEntry> addressBookEntryForUnformattedPhoneNumber(const std::string& digits) const;
    // Every value of the by-number index: an entry once per number it owns.
    std::vector<std::shared_ptr<RQAddressBookEntry>> addressBookEntries() const;
    // The display form of the entry's first number, cached per number for the load.
    std::string formattedPhoneNumberForAddressBookEntry(const RQAddressBookEntry&);
    // Entries whose full name contains `searchText` (ignoring case), and, with a potential number,
    // entries whose number contains it or its display forms' digits. Each entry is listed once,
    // in the by-number index's order.
    std::vector<std::shared_ptr<RQAddressBookEntry>> addressBookEntriesForSearchText(
        const std::string& searchText, const std::optional<std::string>& potentialPhoneNumber);

private:
    struct Indexes {
        std::vector<std::pair<std::string, std::shared_ptr<RQAddressBookEntry>>> byNumber; // In claiming order.
        std::unordered_map<std::string, std::size_t> positionOfNumber;
        std::map<std::string, std::vector<std::shared_ptr<RQAddressBookEntry>>> byLetter;
    };
    static Indexes buildIndexes(platform::AddressBook&, bool breakUpContactsByPhoneNumber);
    void fetchContactsWithSuccess(Block success, Block failure);

    bool m_breakUpContactsByPhoneNumber { true };
    Indexes m_indexes;
    std::unordered_map<std::string, std::string> m_formattedPhoneNumberByUnformattedPhoneNumber;
};

} // namespace rider
