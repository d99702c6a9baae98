#pragma once

// One node of a support tree: a plain category whose children are further categories, or a leaf
// that leads to a problem, fetched by the leaf's id (RQSupportProblem). Read from one element of a
// tree answer's "trees", or of a category's "children", by the JSON adapter. Main thread only.
//
//   auto category = platform::JSONAdapter::modelOfClass<RQSupportCategory>(element);
//   if (category && (*category)->type() != RQSupportCategoryType::Category)
//       server->requestProblemDetailsWithProblemId(*(*category)->categoryId(), ...);
//
// A category whose "type" is a text of no known kind does not read: it is left out of its
// parent's children.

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

enum class RQSupportCategoryType : std::int64_t {
    Category = 0, // "category", and null: its children are categories
    FAQ = 1, // "faq"
    SelfService = 2, // "self_service"
    Issue = 3, // "issue" and "form": a form to fill in
};

class RQSupportCategory final : public platform::ModelBase<RQSupportCategory, RQModel> {
public:
    using Children = std::vector<std::shared_ptr<RQSupportCategory>>;

    RQSupportCategory();
    ~RQSupportCategory() override;

    static const platform::ModelClass& staticModelClass();

    // "categoryId" from "id", "name" from "labels".
    static const std::map<std::string, std::string>& JSONKeyPathsByPropertyKey();
    // The one entry's text of an object with exactly one entry; "" for any other object or null.
    static std::shared_ptr<platform::ValueTransformer> nameJSONTransformer();
    // The table of RQSupportCategoryType; null 0; a text outside the table rejects the category.
    static std::shared_ptr<platform::ValueTransformer> typeJSONTransformer();
    // Each element that reads as a category, in order; the others are dropped. Anything but a
    // list gives no children.
    static std::shared_ptr<platform::ValueTransformer> childrenJSONTransformer();

    // Display name; none when the node had no "labels".
    const std::optional<std::string>& name() const { return m_name; }
    const std::optional<std::string>& categoryId() const { return m_categoryId; }
    RQSupportCategoryType type() const { return static_cast<RQSupportCategoryType>(m_type); }
    const Children& children() const { return m_children; }

private:
    std::optional<std::string> m_name;
    std::optional<std::string> m_categoryId;
    std::int64_t m_type { 0 };
    Children m_children;
};

} // namespace rider
