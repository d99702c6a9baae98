#pragma once

// One friend a rider can invite: an address-book contact, or one phone number of it, with its
// names, index letter and phone-number records; also a typed number or a recent fare splitter in
// the same shape. Entries are made once and then only read (the picker may rename a recent
// splitter after the address book's contact of the same number). Main thread only.
//
//   auto entries = RQAddressBookEntry::addressBookEntriesForRecord(person, true, context);
//   entries[0]->phoneNumbers()[0][kRQAddressBookEntryPhoneNumberUnformattedKey];   // "+14155550101"
//   entry->apiDictionaryForAccountInvitation();   // {"firstName", "lastName", "phone": [...]}

#include "platform/addressbook/AddressBook.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rider {

// The keys of a phone-number record.
inline constexpr const char* kRQAddressBookEntryPhoneNumberTypeKey = "fare-split-address-book-entry-phone-number-type";
inline constexpr const char* kRQAddressBookEntryPhoneNumberDisplayTypeKey = "fare-split-address-book-entry-phone-number-display-type";
inline constexpr const char* kRQAddressBookEntryPhoneNumberUnformattedKey = "fare-split-address-book-entry-phone-number-unformatted";

// What the system says about names, read once per load.
struct RQAddressBookNameContext {
    platform::AddressBookNameOrder compositeNameFormat { platform::AddressBookNameOrder::FirstNameFirst };
    platform::AddressBookNameOrder sortOrdering { platform::AddressBookNameOrder::FirstNameFirst };
    // The section titles of the current locale's index, "#" last.
    std::vector<std::string> sectionTitles;
};

class RQAddressBookEntry final : public platform::Object {
public:
    RQAddressBookEntry() = default;

    // The entries of one address-book person: one per number (`breakUpContactsByPhoneNumber`) or
    // one with all its numbers; none when the person has neither first nor last name.
    static std::vector<std::shared_ptr<RQAddressBookEntry>> addressBookEntriesForRecord(
        const platform::AddressBookPerson&, bool breakUpContactsByPhoneNumber, const RQAddressBookNameContext&);
    // A number the rider typed, and a recent fare splitter: one record without labels.
    static std::shared_ptr<RQAddressBookEntry> entryForTypedNumber(std::string digits);
    static std::shared_ptr<RQAddressBookEntry> entryForRecentFareSplitter(
        std::string name, std::string pictureURL, std::string mobileDigits);

    // A number as shown: national when it belongs to the device's country (or forced), else
    // international.
    static std::string formattedPhoneNumber(std::string_view number, bool forceNationalNumberFormat = false);
    // `number` with every character but the digits and "+" removed.
    static std::string unformattedPhoneNumber(std::string_view number);
    static platform::Json phoneNumberRecord(
        std::optional<std::string> type, std::string displayType, std::string unformatted);
    // The current locale's index titles, "#" last: the letters an entry may be filed under.
    static std::vector<std::string> collationSectionTitles();

    // {"firstName", "lastName", "phone": [{"digits", "countryISO2", "type"}]}.
    platform::Json apiDictionaryForAccountInvitation() const;

    const std::string& fullName() const { return m_fullName; }
    void setFullName(std::string name) { m_fullName = std::move(name); }
    const std::optional<std::string>& firstName() const { return m_firstName; }
    void setFirstName(std::optional<std::string> name) { m_firstName = std::move(name); }
    const std::optional<std::string>& lastName() const { return m_lastName; }
    void setLastName(std::optional<std::string> name) { m_lastName = std::move(name); }
    const std::string& nameIndexLetter() const { return m_nameIndexLetter; }
    void setNameIndexLetter(std::string letter) { m_nameIndexLetter = std::move(letter); }
    const std::optional<std::string>& pictureURL() const { return m_pictureURL; }
    void setPictureURL(std::optional<std::string> url) { m_pictureURL = std::move(url); }
    // Phone-number records (JSON objects with the keys above), in address-book order.
    const std::vector<platform::Json>& phoneNumbers() const { return m_phoneNumbers; }
    void setPhoneNumbers(std::vector<platform::Json> records) { m_phoneNumbers = std::move(records); }

    // The unformatted number of the first record; empty without one.
    std::string firstUnformattedPhoneNumber() const;

private:
    std::string m_fullName;
    std::optional<std::string> m_firstName;
    std::optional<std::string> m_lastName;
    std::string m_nameIndexLetter;
    std::optional<std::string> m_pictureURL;
    std::vector<platform::Json> m_phoneNumbers;
};

} // namespace rider
