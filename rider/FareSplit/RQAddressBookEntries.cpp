/*
 * Loads contacts into a by-number and a by-letter index, then answers lookups and searches from
 * them. A load asks for access, builds both indexes aside in the access callback, and swaps them
 * in on the main queue before the caller's block runs. Both indexes share the same entry objects,
 * and lookups read only what the last successful load installed. The cache of display forms fills
 * on demand and is emptied by each successful load.
 */
#include "rider/FareSplit/RQAddressBookEntries.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"

#include <unordered_set>

namespace rider {

std::shared_ptr<RQAddressBookEntries> RQAddressBookEntries::create()
{
    return std::make_shared<RQAddressBookEntries>();
}

void RQAddressBookEntries::updateWithSuccess(Block success, Block failure)
{
    fetchContactsWithSuccess(std::move(success), std::move(failure));
}

// Touches no members, so it can run off the main thread while the old indexes are still being
// read. People come in name order, which decides who owns a shared number: if Ann and Bob both
// list 5550100, Ann claims it. With one entry per number, Bob's entry for it is dropped; with one
// per contact, he stays listed if another of his numbers is free.
RQAddressBookEntries::Indexes RQAddressBookEntries::buildIndexes(platform::AddressBook& book, bool breakUp)
{
    RQAddressBookNameContext context { book.compositeNameFormat(), book.sortOrdering(), RQAddressBookEntry::collationSectionTitles() };
    Indexes indexes;
    for (const auto& person : book.copyPeopleSortedByName()) {
        for (auto& entry : RQAddressBookEntry::addressBookEntriesForRecord(person, breakUp, context)) {
            bool claimed = false;
            for (const auto& record : entry->phoneNumbers()) {
                auto number = record.value(kRQAddressBookEntryPhoneNumberUnformattedKey, std::string());
                if (indexes.positionOfNumber.count(number))
                    continue;
                // The position is the vector's size before the append, so this must come first:
                // the first number gets 0, the next 1. It also copies the number before the next
                // line moves it away.
                indexes.positionOfNumber.emplace(number, indexes.byNumber.size());
                indexes.byNumber.emplace_back(std::move(number), entry);
                claimed = true;
            }
            // A contact without numbers, or whose numbers earlier contacts own, is nobody to invite.
            if (claimed)
                indexes.byLetter[entry->nameIndexLetter()].push_back(entry);
        }
    }
    return indexes;
}

void RQAddressBookEntries::fetchContactsWithSuccess(Block success, Block failure)
{
    auto book = platform::AddressBook::create();
    // Copied now, so changing the setting during a load affects only the next one, and the
    // callback needn't read the member from another thread.
    const bool breakUp = m_breakUpContactsByPhoneNumber;
    // Keeps the store alive until the load has answered, even if its owner lets go meanwhile.
    auto self = std::static_pointer_cast<RQAddressBookEntries>(shared_from_this());
    // The handle stays alive in the answer until the people are copied.
    book->requestAccess([self, book, breakUp, success = std::move(success), failure = std::move(failure)](bool granted) mutable {
        if (!granted) {
            platform::dispatchAsyncMain([failure = std::move(failure)] {
                if (failure)
                    failure();
            });
            return;
        }
        auto indexes = std::make_shared<Indexes>(buildIndexes(*book, breakUp));
        platform::dispatchAsyncMain([self, indexes, success = std::move(success)] {
            // Replaced in one step on the main queue, so readers there see the old indexes or the
            // new, never a half-built mix.
            self->m_indexes = std::move(*indexes);
            self->m_formattedPhoneNumberByUnformattedPhoneNumber.clear();
            if (success)
                success();
        });
    });
}

// A letter gets a list only when an entry is filed under it, so one without entries answers
// nullopt, not an empty vector. The list is a copy that a later load won't change.
std::optional<std::vector<std::shared_ptr<RQAddressBookEntry>>> RQAddressBookEntries::addressBookEntriesForLetter(
    const std::string& letter) const
{
    auto found = m_indexes.byLetter.find(letter);
    if (found == m_indexes.byLetter.end())
        return std::nullopt;
    return found->second;
}

bool RQAddressBookEntries::containsAddressBookEntryForHeaderLetter(const std::string& letter) const
{
    auto found = m_indexes.byLetter.find(letter);
    return found != m_indexes.byLetter.end() && !found->second.empty();
}

// Matches the whole number exactly as stored, digits and "+" only: "4155550100" does not find
// "+14155550100".
std::shared_ptr<RQAddressBookEntry> RQAddressBookEntries::addressBookEntryForUnformattedPhoneNumber(const std::string& digits) const
{
    auto found = m_indexes.positionOfNumber.find(digits);
    return found == m_indexes.positionOfNumber.end() ? nullptr : m_indexes.byNumber[found->second].second;
}

std::vector<std::shared_ptr<RQAddressBookEntry>> RQAddressBookEntries::addressBookEntries() const
{
    std::vector<std::shared_ptr<RQAddressBookEntry>> entries;
    entries.reserve(m_indexes.byNumber.size());
    for (const auto& [number, entry] : m_indexes.byNumber)
        entries.push_back(entry);
    return entries;
}

std::string RQAddressBookEntries::formattedPhoneNumberForAddressBookEntry(const RQAddressBookEntry& entry)
{
    const auto number = entry.firstUnformattedPhoneNumber();
    auto cached = m_formattedPhoneNumberByUnformattedPhoneNumber.find(number);
    if (cached != m_formattedPhoneNumberByUnformattedPhoneNumber.end())
        return cached->second;
    auto formatted = RQAddressBookEntry::formattedPhoneNumber(number);
    m_formattedPhoneNumberByUnformattedPhoneNumber.emplace(number, formatted);
    return formatted;
}

// An empty search text is contained in every name, so it lists all the entries. Numbers match on
// any part: "5501" finds "+14155550100". The display forms are stripped back to digits before
// comparing, since stored numbers hold no spaces or brackets.
std::vector<std::shared_ptr<RQAddressBookEntry>> RQAddressBookEntries::addressBookEntriesForSearchText(
    const std::string& searchText, const std::optional<std::string>& potentialPhoneNumber)
{
    auto digitsOnly = [](const std::string& text) { return RQAddressBookEntry::unformattedPhoneNumber(text); };
    std::string displayDigits;
    std::string nationalDigits;
    if (potentialPhoneNumber) {
        displayDigits = digitsOnly(RQAddressBookEntry::formattedPhoneNumber(*potentialPhoneNumber));
        nationalDigits = digitsOnly(RQAddressBookEntry::formattedPhoneNumber(*potentialPhoneNumber, true));
    }
    const auto locale = platform::Locale::current();
    const auto needle = locale.lowercaseString(searchText);
    std::vector<std::shared_ptr<RQAddressBookEntry>> results;
    std::unordered_set<const RQAddressBookEntry*> listed;
    auto append = [&](const std::shared_ptr<RQAddressBookEntry>& entry) {
        // A contact matching by name and by number is one result.
        if (listed.insert(entry.get()).second)
            results.push_back(entry);
    };
    for (const auto& [number, entry] : m_indexes.byNumber) {
        if (locale.lowercaseString(entry->fullName()).find(needle) != std::string::npos)
            append(entry);
        // The display digits are tested for emptiness because an empty string would be found in
        // every number.
        if (potentialPhoneNumber
            && (number.find(*potentialPhoneNumber) != std::string::npos
                || (!displayDigits.empty() && number.find(displayDigits) != std::string::npos)
                || (!nationalDigits.empty() && number.find(nationalDigits) != std::string::npos)))
            append(entry);
    }
    return results;
}

} // namespace rider
