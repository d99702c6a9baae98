/*
 * Maps the answer of a problem request onto the model: key paths say where each field lies, and
 * three transformers reshape the name, the type and the component list. The service sends a flat
 * list of components, which is wrapped here into a single section so that the form can be walked
 * section by section. The class and the transformers are built once, on first use, and shared by
 * all problems.
 */
#include "rider/Models/Support/RQSupportProblem.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/PropertyValue.h"
#include "platform/model/ValueTransformer.h"
#include "rider/Models/Support/RQSupportComponent.h"
#include "rider/Models/Support/RQSupportComponentSection.h"
#include "rider/Models/Support/RQSupportModelReading.h"

namespace rider {

RQSupportProblem::RQSupportProblem() = default;
RQSupportProblem::~RQSupportProblem() = default;

const platform::ModelClass& RQSupportProblem::staticModelClass()
{
    static const auto cls = [] {
        auto builder = classBuilder("RQSupportProblem");
        builder.property("name", &RQSupportProblem::m_name)
            .property("problemDescription", &RQSupportProblem::m_problemDescription)
            .property("problemId", &RQSupportProblem::m_problemId)
            .property("componentSections", &RQSupportProblem::m_componentSections)
            .property("type", &RQSupportProblem::m_type);
        // The map and the property list above are tied together by the name text alone, so a
        // renamed property has to change in both, and in the transformer calls below.
        for (const auto& [property, keyPath] : JSONKeyPathsByPropertyKey())
            builder.JSONKeyPath(property, keyPath);
        builder.JSONTransformer("name", nameJSONTransformer())
            .JSONTransformer("type", typeJSONTransformer())
            .JSONTransformer("componentSections", componentSectionsJSONTransformer());
        return builder.build();
    }();
    return *cls;
}

const std::map<std::string, std::string>& RQSupportProblem::JSONKeyPathsByPropertyKey()
{
    static const std::map<std::string, std::string> keys {
        { "problemId", "id" },
        { "problemDescription", "description" },
        { "name", "labels" },
        { "componentSections", "components" },
    };
    return keys;
}

std::shared_ptr<platform::ValueTransformer> RQSupportProblem::nameJSONTransformer()
{
    return RQSupportNameTransformer();
}

std::shared_ptr<platform::ValueTransformer> RQSupportProblem::typeJSONTransformer()
{
    // The last argument is the type for null: 1, the same as "faq", and not the 0 that m_type
    // starts with. The texts are literals, which the transformer's views need.
    static const auto transformer = RQSupportTypeTransformer(
        {
            { "issue", 0 },
            { "form", 0 },
            { "faq", 1 },
            { "self_service", 2 },
        },
        1);
    return transformer;
}

std::shared_ptr<platform::ValueTransformer> RQSupportProblem::componentSectionsJSONTransformer()
{
    static const auto transformer = platform::ValueTransformer::withForwardBlock([](const platform::PropertyValue& value) {
        const platform::Json* json = value.json();
        // A missing value, null or anything else that is no list ends here too, with no section.
        if (!json || !json->is_array() || json->empty())
            return platform::PropertyValue(platform::ModelList {});
        // Made when the first non-empty list is read, so building the problem's class does not yet
        // ask for the component's class.
        static const auto elements = platform::ValueTransformer::arrayToModels(RQSupportComponent::staticModelClass());
        RQSupportComponentSection::Components components;
        // Held in a local so that the list modelList() points to is still there while the loop
        // runs.
        const platform::PropertyValue read = elements->transformedValue(value);
        if (const platform::ModelList* models = read.modelList()) {
            // The cast is unchecked. It holds because the element transformer was made for
            // RQSupportComponent's own class; changing that class means changing the cast.
            for (const auto& model : *models)
                components.push_back(std::static_pointer_cast<RQSupportComponent>(model));
        }
        auto section = std::make_shared<RQSupportComponentSection>();
        section->setComponents(std::move(components));
        return platform::PropertyValue(platform::ModelList { section });
    });
    return transformer;
}

} // namespace rider
