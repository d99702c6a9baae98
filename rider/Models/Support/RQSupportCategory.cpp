/*
 * Describes to the JSON adapter how a node of the support tree is read: the class table pairs
 * properties with keys and attaches the transformers that convert the labels, type and children.
 * Children are converted through the same table, so one read descends the whole tree.
 */
#include "rider/Models/Support/RQSupportCategory.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/PropertyValue.h"
#include "platform/model/ValueTransformer.h"
#include "rider/Models/Support/RQSupportModelReading.h"

namespace rider {

RQSupportCategory::RQSupportCategory() = default;
RQSupportCategory::~RQSupportCategory() = default;

const platform::ModelClass& RQSupportCategory::staticModelClass()
{
    static const auto cls = [] {
        auto builder = classBuilder("RQSupportCategory");
        builder.property("name", &RQSupportCategory::m_name)
            .property("categoryId", &RQSupportCategory::m_categoryId)
            .property("type", &RQSupportCategory::m_type)
            .property("children", &RQSupportCategory::m_children);
        for (const auto& [property, keyPath] : JSONKeyPathsByPropertyKey())
            builder.JSONKeyPath(property, keyPath);
        builder.JSONTransformer("name", nameJSONTransformer())
            .JSONTransformer("type", typeJSONTransformer())
            .JSONTransformer("children", childrenJSONTransformer());
        return builder.build();
    }();
    return *cls;
}

const std::map<std::string, std::string>& RQSupportCategory::JSONKeyPathsByPropertyKey()
{
    static const std::map<std::string, std::string> keys { { "categoryId", "id" }, { "name", "labels" } };
    return keys;
}

std::shared_ptr<platform::ValueTransformer> RQSupportCategory::nameJSONTransformer()
{
    return RQSupportNameTransformer();
}

std::shared_ptr<platform::ValueTransformer> RQSupportCategory::typeJSONTransformer()
{
    // type() casts the stored number to the enum without a check, so these numbers must stay equal
    // to those of RQSupportCategoryType. "issue" and "form" both give 3 and cannot be told apart
    // afterwards.
    static const auto transformer = RQSupportTypeTransformer(
        {
            { "category", 0 },
            { "faq", 1 },
            { "self_service", 2 },
            { "issue", 3 },
            { "form", 3 },
        },
        0);
    return transformer;
}

std::shared_ptr<platform::ValueTransformer> RQSupportCategory::childrenJSONTransformer()
{
    // Reads each child through this class's own table, which is complete by the time a child is
    // read.
    static const auto transformer
        = platform::ValueTransformer::withForwardBlock([](const platform::PropertyValue& value) {
              const platform::Json* json = value.json();
              // Gives an empty list, not a rejected value, so a wrong "children" does not cost the
              // category itself.
              if (!json || !json->is_array())
                  return platform::PropertyValue(platform::ModelList {});
              // Created when the first list is read, not along with the outer transformer:
              // staticModelClass() calls this method while its own static is still being
              // initialized, and entering it again at that point would be undefined behavior.
              static const auto elements = platform::ValueTransformer::arrayToModels(staticModelClass());
              return elements->transformedValue(value);
          });
    return transformer;
}

} // namespace rider
