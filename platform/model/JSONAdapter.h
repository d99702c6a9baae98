#pragma once

// Builds models from JSON dictionaries and JSON dictionaries from models, as each model class
// declares (ModelClassBuilder: JSONKeyPath and JSONTransformer):
//   - every property is read from its key path: the one its class (or a base) maps it to, else
//     its own name; a property mapped to none is left out; dots reach into nested dictionaries;
//   - the value found goes through the property's transformer when there is one (properties that
//     hold models have one by default), and is set by name;
//   - a key path that is absent leaves the property as it is; JSON null sets none.
//
//   auto balance = platform::JSONAdapter::modelOfClass<RQSampleBalance>(json);
//   if (!balance) {
//       log("Error instantiating [RQSampleBalance] model: [" + balance.error().localizedDescription + "]");
//       return;
//   }
//   platform::Json body = platform::JSONAdapter::JSONDictionaryFromModel(**balance);

#include "platform/foundation/Forward.h"
#include "platform/foundation/Result.h"
#include "platform/model/Forward.h"

#include <memory>

namespace platform {

// The domain of the adapter's errors, and its codes.
inline constexpr const char* kModelJSONAdapterErrorDomain = "ModelJSONAdapterErrorDomain";
enum ModelJSONAdapterErrorCode : long {
    kModelJSONAdapterErrorNotADictionary = 1,
    kModelJSONAdapterErrorAbstractClass = 2,
    kModelJSONAdapterErrorInvalidValue = 3,
};

class JSONAdapter {
public:
    // A new model of `cls` read from `dictionary` (never nullptr), or an error of the adapter's
    // domain when `dictionary` is no JSON dictionary, the class cannot be made by itself, or a
    // value cannot be held by its property (a text where a number belongs, none for a number or
    // a flag).
    static Result<std::shared_ptr<Model>> modelOfClass(const ModelClass& cls, const Json& dictionary);
    template <class M> static Result<std::shared_ptr<M>> modelOfClass(const Json& dictionary)
    {
        auto model = modelOfClass(M::staticModelClass(), dictionary);
        if (!model)
            return model.error();
        return std::static_pointer_cast<M>(*std::move(model));
    }

    // The JSON dictionary of a model, from its dictionary of values (dictionaryValue, which classes
    // may override): each entry under its key path (an entry that is no property of the class goes
    // out under its own name), through the reverse of its transformer when that has one. None is
    // written as JSON null.
    static Json JSONDictionaryFromModel(const Model& model);
};

} // namespace platform
