#pragma once

// The native actions that a message page asks for through its links: "native://ACTION?a=1&b=2",
// several chained with "&&" ("native://set_location?...&&native://cancel_button_tap"). Parts of
// another scheme are no actions. Names and values are percent-decoded after the link is split, so
// a value holding "&", "=" or "&&" travels percent-encoded.
//
//   for (const auto& action : RQMessageLinks::nativeActionsInURL(url))
//       if (action.name == "cancel_button_tap") ...

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rider {

struct RQMessageNativeAction {
    // The link's host: "cancel_button_tap", "set_location", ...
    std::string name;
    // The query's items, decoded; an item without "=" or that does not decode is left out.
    std::map<std::string, std::string> parameters;

    std::optional<std::string> text(const std::string& key) const;
    // A decimal number; 0 when missing, unreadable or not finite.
    double number(const std::string& key) const;
    // The whole-number part of a decimal number; 0 when missing or unreadable.
    std::int64_t integer(const std::string& key) const;
    // "false", "no" and "0" (any case) read false, any other value true; `fallback` when missing.
    bool truth(const std::string& key, bool fallback) const;
};

class RQMessageLinks {
public:
    // The native actions of `url`, in the order they are written.
    static std::vector<RQMessageNativeAction> nativeActionsInURL(std::string_view url);
};

} // namespace rider
