/*
 * Supplies the value transformers that turn the service's JSON into display names and type
 * numbers. Bad input for a name becomes empty text, while an unknown type becomes the value the
 * adapter refuses.
 */
#include "rider/Models/Support/RQSupportModelReading.h"

#include "platform/foundation/Json.h"
#include "platform/model/PropertyValue.h"
#include "platform/model/ValueTransformer.h"

#include <string>

namespace rider {

std::shared_ptr<platform::ValueTransformer> RQSupportNameTransformer()
{
    static const auto transformer
        = platform::ValueTransformer::withForwardBlock([](const platform::PropertyValue& value) {
              const platform::Json* labels = value.json();
              // The size is tested before begin() is dereferenced, because an empty object has no
              // first entry. With exactly one entry its key does not matter: {"en": "Lost item"}
              // gives "Lost item".
              if (!labels || !labels->is_object() || labels->size() != 1 || !labels->begin()->is_string())
                  return platform::PropertyValue(std::string());
              return platform::PropertyValue(labels->begin()->get<std::string>());
          });
    return transformer;
}

std::shared_ptr<platform::ValueTransformer> RQSupportTypeTransformer(
    std::vector<std::pair<std::string_view, std::int64_t>> table, std::int64_t nullValue)
{
    // The table moves into the closure, but its keys are only views: the texts behind them must
    // outlive the transformer, as string literals do.
    return platform::ValueTransformer::withForwardBlock(
        [table = std::move(table), nullValue](const platform::PropertyValue& value) {
            const platform::Json* json = value.json();
            // A value that carries no JSON counts as null.
            if (!json || json->is_null())
                return platform::PropertyValue(nullValue);
            if (json->is_string()) {
                for (const auto& [text, type] : table) {
                    if (json->get_ref<const std::string&>() == text)
                        return platform::PropertyValue(type);
                }
            }
            return RQSupportRejectedValue();
        });
}

platform::PropertyValue RQSupportRejectedValue()
{
    // No number, flag or JSON property holds a list of models: the adapter refuses it.
    return platform::PropertyValue(platform::ModelList {});
}

} // namespace rider
