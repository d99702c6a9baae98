#pragma once

// A problem of the support service, fetched by a leaf category's id: its name and the form the
// rider fills in, as component sections. Read from the whole answer of the problem details request
// by the JSON adapter. Main thread only.
//
//   auto problem = platform::JSONAdapter::modelOfClass<RQSupportProblem>(answer);
//   for (const auto& section : (*problem)->componentSections())
//       for (const auto& component : section->components()) ...
//
// A problem whose "type" is a text of no known kind does not read.

#include "rider/Models/RQModel.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ValueTransformer;
} // namespace platform

namespace rider {

class RQSupportComponentSection;

enum class RQSupportProblemType : std::int64_t {
    Issue = 0, // "issue" and "form"
    FAQ = 1, // "faq", and null
    SelfService = 2, // "self_service"
};

class RQSupportProblem final : public platform::ModelBase<RQSupportProblem, RQModel> {
public:
    using Sections = std::vector<std::shared_ptr<RQSupportComponentSection>>;

    RQSupportProblem();
    ~RQSupportProblem() override;

    static const platform::ModelClass& staticModelClass();

    // "problemId" from "id", "problemDescription" from "description", "name" from "labels",
    // "componentSections" from "components".
    static const std::map<std::string, std::string>& JSONKeyPathsByPropertyKey();
    // As the category's: the one entry's text, "" for any other object or null.
    static std::shared_ptr<platform::ValueTransformer> nameJSONTransformer();
    // The table of RQSupportProblemType; null 1; a text outside the table rejects the problem.
    static std::shared_ptr<platform::ValueTransformer> typeJSONTransformer();
    // A non-empty list gives one section without a title holding every element that reads as a
    // component, in order (possibly none); an empty list no section.
    static std::shared_ptr<platform::ValueTransformer> componentSectionsJSONTransformer();

    const std::optional<std::string>& name() const { return m_name; }
    const std::optional<std::string>& problemDescription() const { return m_problemDescription; }
    // What a ticket carries as "problem_id".
    const std::optional<std::string>& problemId() const { return m_problemId; }
    const Sections& componentSections() const { return m_componentSections; }
    RQSupportProblemType type() const { return static_cast<RQSupportProblemType>(m_type); }

private:
    std::optional<std::string> m_name;
    std::optional<std::string> m_problemDescription;
    std::optional<std::string> m_problemId;
    Sections m_componentSections;
    std::int64_t m_type { 0 };
};

} // namespace rider
