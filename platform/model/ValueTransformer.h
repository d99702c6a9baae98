#pragma once

// Conversions between a property's JSON form and its value, used by the JSON adapter (per property,
// "<key>JSONTransformer") and by parsers that read a text through a class's transformer.
//
//   auto status = platform::ValueTransformer::valueMapping({ { "Looking", 1 }, { "OnTrip", 4 }, { nullptr, 0
//   } }); status->transformedValue("OnTrip");         // 4 status->transformedValue({});               //
//   absent: looked up under null, 0 status->transformedValue("Flying");         // not in the table: none
//   status->reverseTransformedValue(4);         // "OnTrip"
//
// Transformers keep no state once made and may be shared.

#include "platform/foundation/Forward.h"
#include "platform/foundation/Object.h"
#include "platform/model/Forward.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

class ValueTransformer : public Object {
public:
    using Block = std::function<PropertyValue(const PropertyValue&)>;

    // One way, JSON to value, through `forward`.
    static std::shared_ptr<ValueTransformer> withForwardBlock(Block forward);
    // Both ways.
    static std::shared_ptr<ValueTransformer> reversible(Block forward, Block reverse);
    // JSON values to property values through a table: forward looks the value up (none is looked
    // up under JSON null; a value not in the table gives none); reverse gives the JSON value of the
    // first entry whose property value equals the value (none when there is no such entry).
    static std::shared_ptr<ValueTransformer> valueMapping(std::vector<std::pair<Json, PropertyValue>> table);
    // A JSON dictionary to a model of `cls` through the JSON adapter, and back. Anything else, or a
    // dictionary the adapter cannot read, gives none.
    static std::shared_ptr<ValueTransformer> dictionaryToModel(const ModelClass& cls);
    // A JSON array of dictionaries to a list of models of `cls`, and back. Elements that are no
    // dictionary or cannot be read are left out; anything but an array gives none.
    static std::shared_ptr<ValueTransformer> arrayToModels(const ModelClass& cls);
    // A JSON dictionary of dictionaries to a dictionary of models of `cls` by the same keys, and back;
    // entries that cannot be read are left out.
    static std::shared_ptr<ValueTransformer> dictionaryToModels(const ModelClass& cls);

    virtual PropertyValue transformedValue(const PropertyValue& value) const = 0;
    virtual bool allowsReverseTransformation() const { return false; }
    // None for a one-way transformer.
    virtual PropertyValue reverseTransformedValue(const PropertyValue& value) const;
};

} // namespace platform
