#pragma once

// The desktop's contacts as evolution-data-server keeps them, read through libebook in a library of
// its own that EdsAddressBook opens at its first read: libebook and the libraries under it
// (libphonenumber and protocol buffers, libsoup, NSS, SQLite, some 28 in all) cost about 5 MB of
// resident memory once loaded, and only the screens that pick contacts need them. The library
// hands out one table of functions. Any thread.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct EdsContactPhone {
    std::string number;
    std::vector<std::string> types; // The TYPE parameters of its TEL attribute, in capitals.
};

struct EdsContact {
    std::string firstName;
    std::string lastName;
    std::vector<EdsContactPhone> phones;
};

struct EdsContacts {
    // The contacts of the default address book (unsorted), read within `timeout`; nullopt when the
    // service cannot be reached, with libebook's reason in `error` where it gave one.
    std::optional<std::vector<EdsContact>> (*read)(std::chrono::seconds timeout, std::string& error);
};

// The name of the library's one exported function, `const EdsContacts* (void)`.
inline constexpr const char* kEdsContactsSymbol = "tavo_eds_contacts";

} // namespace platform
