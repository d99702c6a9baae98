/*
 * Turns an address book person, a typed number or a recent fare splitter into entries with names,
 * an index letter and phone records, and turns an entry into the JSON of an account invitation.
 * Each phone record is a small JSON object built in one place, so the later readers find the same
 * keys whatever the source. Numbers from the address book are stripped to digits and "+" on the
 * way in; the other two sources' numbers are stored as they are passed.
 */
#include "rider/FareSplit/RQAddressBookEntry.h"

#include "rider/UI/RQPhoneNumberFormatter.h"

#include "platform/foundation/IndexedCollation.h"
#include "platform/foundation/Locale.h"

#include <algorithm>

namespace rider {

namespace {

// The first character (code point) of UTF-8 text.
std::string_view addressBookEntryFirstCharacter(std::string_view text)
{
    if (text.empty())
        return text;
    const auto lead = static_cast<unsigned char>(text[0]);
    // The lead byte tells how many bytes the character takes: "É" starts with 0xC3, and 0xC3 >> 5
    // is 6, so 2. A byte that can't lead counts as 1, and the min below keeps a cut-off character
    // within the text.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    return text.substr(0, std::min(length, text.size()));
}

// Makes an empty name absent, so the code below tests for a missing name in one way.
std::optional<std::string> addressBookEntryName(const std::string& name)
{
    return name.empty() ? std::nullopt : std::optional<std::string>(name);
}

} // namespace

std::vector<std::string> RQAddressBookEntry::collationSectionTitles()
{
    std::vector<std::string> titles;
    for (auto& section : platform::IndexedCollation::sections(platform::Locale::current(), {})) {
        // The index's catch-all buckets are all "#" here, at the end.
        if (section.title == "…" || section.title == "#")
            continue;
        titles.push_back(std::move(section.title));
    }
    titles.push_back("#");
    return titles;
}

// Someone with neither name gives no entries. Two numbers give two entries of one record each when
// broken up, otherwise one entry with both records. Without numbers the first way gives nothing
// and the second an entry with an empty list.
std::vector<std::shared_ptr<RQAddressBookEntry>> RQAddressBookEntry::addressBookEntriesForRecord(
    const platform::AddressBookPerson& person, bool breakUpContactsByPhoneNumber, const RQAddressBookNameContext& context)
{
    const auto firstName = addressBookEntryName(person.firstName);
    const auto lastName = addressBookEntryName(person.lastName);
    if (!firstName && !lastName)
        return {};

    std::string fullName;
    if (firstName && lastName) {
        // Ada Lovelace becomes "Ada Lovelace" or "Lovelace, Ada".
        fullName = context.compositeNameFormat == platform::AddressBookNameOrder::FirstNameFirst
            ? *firstName + " " + *lastName
            : *lastName + ", " + *firstName;
    } else {
        fullName = firstName ? *firstName : *lastName;
    }

    // The letter follows the sort order, not the display order, so that sections agree with the
    // sorted list: sorted by last name, Ada Lovelace files under "L" even when shown first name
    // first. With only one name, that name is used.
    const std::string& letterSource = firstName && lastName && context.sortOrdering == platform::AddressBookNameOrder::LastNameFirst
        ? *lastName
        : firstName ? *firstName : *lastName;
    std::string letter = platform::Locale::current().uppercaseString(addressBookEntryFirstCharacter(letterSource));
    const auto& titles = context.sectionTitles;
    // An initial that is no section title, such as the "4" of "4Ever", goes to the catch-all.
    if (std::find(titles.begin(), titles.end(), letter) == titles.end())
        letter = "#";

    auto makeEntry = [&](std::vector<platform::Json> records, std::optional<std::string> pictureURL) {
        auto entry = std::make_shared<RQAddressBookEntry>();
        entry->m_fullName = fullName;
        entry->m_firstName = firstName;
        entry->m_lastName = lastName;
        entry->m_nameIndexLetter = letter;
        entry->m_pictureURL = std::move(pictureURL);
        entry->m_phoneNumbers = std::move(records);
        return entry;
    };

    std::vector<std::shared_ptr<RQAddressBookEntry>> entries;
    std::vector<platform::Json> records;
    // A lone number needs no label to tell it from others, so its display type is blank, while its
    // type still keeps the label.
    const bool single = person.phoneNumbers.size() == 1;
    for (const auto& number : person.phoneNumbers) {
        auto record = phoneNumberRecord(number.localizedLabel, single ? std::string() : number.localizedLabel.value_or(""),
            unformattedPhoneNumber(number.number));
        if (breakUpContactsByPhoneNumber)
            entries.push_back(makeEntry({ record }, std::nullopt));
        else
            records.push_back(std::move(record));
    }
    if (!breakUpContactsByPhoneNumber)
        entries.push_back(makeEntry(std::move(records), std::string()));
    return entries;
}

// The entry has no name. Its type is present but empty, unlike that of an unlabelled address book
// number, which has no type key.
std::shared_ptr<RQAddressBookEntry> RQAddressBookEntry::entryForTypedNumber(std::string digits)
{
    auto entry = std::make_shared<RQAddressBookEntry>();
    entry->m_pictureURL = std::string();
    entry->m_phoneNumbers = { phoneNumberRecord(std::string(), std::string(), std::move(digits)) };
    return entry;
}

// Only the full name is filled in, so an invitation made from this entry carries empty first and
// last names.
std::shared_ptr<RQAddressBookEntry> RQAddressBookEntry::entryForRecentFareSplitter(
    std::string name, std::string pictureURL, std::string mobileDigits)
{
    auto entry = std::make_shared<RQAddressBookEntry>();
    entry->m_fullName = std::move(name);
    entry->m_pictureURL = std::move(pictureURL);
    entry->m_phoneNumbers = { phoneNumberRecord(std::string(), std::string(), std::move(mobileDigits)) };
    return entry;
}

std::string RQAddressBookEntry::formattedPhoneNumber(std::string_view number, bool forceNationalNumberFormat)
{
    return RQPhoneNumberFormatter::formattedPhoneNumber(number, forceNationalNumberFormat);
}

// "+1 (415) 555-0100" becomes "+14155550100". Only ASCII digits count, so digits of other scripts
// are dropped.
std::string RQAddressBookEntry::unformattedPhoneNumber(std::string_view number)
{
    std::string digits;
    for (char c : number) {
        if ((c >= '0' && c <= '9') || c == '+')
            digits.push_back(c);
    }
    return digits;
}

platform::Json RQAddressBookEntry::phoneNumberRecord(
    std::optional<std::string> type, std::string displayType, std::string unformatted)
{
    auto record = platform::Json::object();
    if (type)
        record[kRQAddressBookEntryPhoneNumberTypeKey] = std::move(*type);
    record[kRQAddressBookEntryPhoneNumberDisplayTypeKey] = std::move(displayType);
    record[kRQAddressBookEntryPhoneNumberUnformattedKey] = std::move(unformatted);
    return record;
}

// Answers an empty string when there are no records, or when the first has no text under the
// number key.
std::string RQAddressBookEntry::firstUnformattedPhoneNumber() const
{
    if (m_phoneNumbers.empty())
        return {};
    const auto& record = m_phoneNumbers.front();
    auto found = record.find(kRQAddressBookEntryPhoneNumberUnformattedKey);
    return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Sends every number of the entry, in record order. The device's country, or an empty string if
// unknown, is handed over with the digits to get each number's region code.
platform::Json RQAddressBookEntry::apiDictionaryForAccountInvitation() const
{
    const auto country = platform::Locale::current().countryCode().value_or("");
    auto phones = platform::Json::array();
    for (const auto& record : m_phoneNumbers) {
        const auto digits = record.value(kRQAddressBookEntryPhoneNumberUnformattedKey, std::string());
        platform::Json phone { { "digits", digits },
            { "countryISO2", RQPhoneNumberFormatter::regionCodeForNumber(digits, country) } };
        auto type = record.find(kRQAddressBookEntryPhoneNumberTypeKey);
        // A record without a type sends no "type" key at all, rather than an empty one.
        if (type != record.end())
            phone["type"] = *type;
        phones.push_back(std::move(phone));
    }
    return { { "firstName", m_firstName.value_or("") }, { "lastName", m_lastName.value_or("") }, { "phone", std::move(phones) } };
}

} // namespace rider
