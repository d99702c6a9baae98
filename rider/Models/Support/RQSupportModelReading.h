#pragma once

// What the support models share in reading the service's JSON: the display name of a "labels"
// object, the type tables, and the value that makes the adapter reject an object.

#include "platform/model/Forward.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class ValueTransformer;
} // namespace platform

namespace rider {

// The one entry's text of an object with exactly one entry (whatever its key); "" for any other
// object, for null and for an entry that is no text.
std::shared_ptr<platform::ValueTransformer> RQSupportNameTransformer();
// A JSON text looked up in `table`; null gives `nullValue`; any other value rejects the object.
std::shared_ptr<platform::ValueTransformer> RQSupportTypeTransformer(
    std::vector<std::pair<std::string_view, std::int64_t>> table, std::int64_t nullValue);
// A value that no number, flag or JSON property can hold: the adapter rejects the object it reads.
platform::PropertyValue RQSupportRejectedValue();

} // namespace rider
