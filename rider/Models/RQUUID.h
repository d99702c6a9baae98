#pragma once

// The install identifier of this device: a random UUID made on first use, whose last two
// hexadecimal digits are a check byte over the rest, kept in the keychain and read once per
// process. Requests carry it as "tavoId". Thread-safe.
//
//   if (auto id = RQUUID::UUID()) ids["tavoId"] = *id;   // none when the keychain failed

#include <optional>
#include <string>
#include <string_view>

namespace rider {

// The keychain item that holds the install identifier as UTF-8 text.
inline constexpr const char* kInstallIdentifierKeychainService = "tavo-device-identifier";
inline constexpr const char* kInstallIdentifierKeychainAccount = "install-id";

class RQUUID final {
public:
    RQUUID() = delete;

    // The install identifier, worked out once per process: the stored one (made and stored when
    // there is none), with the one-digit check byte of older versions repaired. None for the whole
    // process when the keychain could not be read or written.
    static std::optional<std::string> UUID();
    // A new identifier: a random upper-case UUID whose last two digits are replaced by the check
    // byte of the text.
    static std::string generateUUID();
};

// The check byte of an identifier text as two upper-case hexadecimal digits: the bytes written as
// hexadecimal pairs before the text's last two characters (dashes stepped over), weighted 1, 3,
// 1, 3 ... and summed modulo 256. A text of two bytes or fewer gives "00"; a character that is
// not a hexadecimal digit counts as 0.
std::string RQUUIDCheckByte(std::string_view text);

} // namespace rider
