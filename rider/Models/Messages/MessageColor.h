#pragma once

// The colours of messages and their modules: how a model property holding a colour compares and
// converts (as {"red", "green", "blue", "alpha"}), and how a colour object of the messages JSON is
// read. Included only by the messages' sources.

#include "platform/foundation/Json.h"
#include "platform/graphics/Color.h"
#include "platform/model/ValueTraits.h"

#include <optional>
#include <string_view>

namespace platform {

template <> struct ValueTraits<Color> : detail::JsonTraitsBase<Color> {
    static bool equal(const Color& a, const Color& b) { return a == b; }
    static std::size_t hash(const Color& v) { return detail::jsonHash(toJson(v)); }
    static PropertyValue toValue(const Color& v) { return toJson(v); }
    static bool fromValue(const PropertyValue& value, Color& out)
    {
        const Json* json = value.json();
        if (!json || !json->is_object())
            return false;
        auto component = [json](const char* key) { return jsonDouble(json->value(key, Json(0))).value_or(0); };
        out = Color::rgb(component("red"), component("green"), component("blue"), component("alpha"));
        return true;
    }
    static Json toJson(const Color& v) { return { { "red", v.r }, { "green", v.g }, { "blue", v.b }, { "alpha", v.a } }; }
};

} // namespace platform

namespace rider {

// The colour under `key`: its components used as they are (0 to 1), a missing or mistyped one
// counting as 0; `fallback` when the key is missing or its value is no object.
platform::Color messageColor(
    const platform::Json* dictionary, std::string_view key, std::string_view callerClass, const platform::Color& fallback);

} // namespace rider
