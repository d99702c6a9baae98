/*
 * Reads support categories, problems and components from JSON through JSONAdapter and checks what
 * is kept, replaced or rejected. Localized texts come from an object that must hold exactly one
 * entry, whatever its key. An unknown type rejects the model that carries it, but a parent merely
 * drops such a child from its list and still reads. A problem's components arrive as a flat list
 * and are exposed inside one section.
 */
#include "rider/Models/Support/RQSupportCategory.h"
#include "rider/Models/Support/RQSupportComponent.h"
#include "rider/Models/Support/RQSupportComponentSection.h"
#include "rider/Models/Support/RQSupportProblem.h"

#include "platform/foundation/Json.h"
#include "platform/model/JSONAdapter.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQSupportCategory;
using rider::RQSupportCategoryType;
using rider::RQSupportComponent;
using rider::RQSupportComponentType;
using rider::RQSupportProblem;
using rider::RQSupportProblemType;

// Flattens the adapter's result to a pointer that is null when the JSON was rejected, so that
// tests can treat rejection as one more expected outcome.
template <class M> std::shared_ptr<M> readSupport(const Json& json)
{
    auto model = platform::JSONAdapter::modelOfClass<M>(json);
    return model ? *model : nullptr;
}

using RQSupportModelsTest = PlatformTest;

TEST_F(RQSupportModelsTest, CategoryNamesFollowTheOneEntryRule)
{
    struct Case {
        std::optional<Json> labels; // none: no "labels" key
        std::optional<std::string> name;
    };
    // The key of the single entry does not matter. Two entries, no entry or a null give an empty
    // name, while a missing "labels" key leaves the name unset; the optional keeps these two
    // outcomes apart.
    const Case cases[] = {
        { Json { { "en", "Trips" } }, "Trips" },
        { Json { { "whatever", "Trips" } }, "Trips" },
        { Json { { "en", "Trips" }, { "fr", "Courses" } }, "" },
        { Json::object(), "" },
        { Json(nullptr), "" },
        { std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        Json json { { "id", "c1" } };
        // A row holding Json(nullptr) is an engaged optional, so it writes an explicit null; only
        // the nullopt row leaves the key out.
        if (c.labels)
            json["labels"] = *c.labels;
        auto category = readSupport<RQSupportCategory>(json);
        ASSERT_TRUE(category) << json.dump();
        EXPECT_EQ(category->name(), c.name) << json.dump();
        EXPECT_EQ(category->categoryId(), "c1");
    }
}

// The expected values are raw enum numbers, so renumbering an enum fails here even if the names
// stay the same.
TEST_F(RQSupportModelsTest, TypeTablesOfEachClass)
{
    struct Case {
        std::optional<Json> type; // none: no "type" key
        std::optional<std::int64_t> category, problem, component; // none: rejected
    };
    // One word can mean different things to the three classes: "faq" is 1 for a category and a
    // problem but is rejected by a component. "issue" and "form" are two spellings of one type.
    // Null and a missing key are separate inputs: null gives 0, 1 and 2, a missing key gives 0 for
    // all three, and a number is rejected.
    const Case cases[] = {
        { Json("category"), 0, std::nullopt, std::nullopt },
        { Json("faq"), 1, 1, std::nullopt },
        { Json("self_service"), 2, 2, std::nullopt },
        { Json("issue"), 3, 0, std::nullopt },
        { Json("form"), 3, 0, std::nullopt },
        { Json("multipleChoice"), std::nullopt, std::nullopt, 4 },
        { Json("phone"), std::nullopt, std::nullopt, 13 },
        { Json("link"), std::nullopt, std::nullopt, 15 },
        { Json(nullptr), 0, 1, 2 },
        { std::nullopt, 0, 0, 0 },
        { Json("wizard"), std::nullopt, std::nullopt, std::nullopt },
        { Json(3), std::nullopt, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        Json json { { "id", "x" } };
        if (c.type)
            json["type"] = *c.type;
        // All three classes read the same JSON, so a type accepted by the wrong class shows up as
        // clearly as one that is refused.
        auto category = readSupport<RQSupportCategory>(json);
        auto problem = readSupport<RQSupportProblem>(json);
        auto component = readSupport<RQSupportComponent>(json);
        // Rejection becomes nullopt rather than a number, because 0 is a real type: "category"
        // reads as 0.
        EXPECT_EQ(category ? std::optional(static_cast<std::int64_t>(category->type())) : std::nullopt, c.category)
            << json.dump();
        EXPECT_EQ(problem ? std::optional(static_cast<std::int64_t>(problem->type())) : std::nullopt, c.problem)
            << json.dump();
        EXPECT_EQ(component ? std::optional(static_cast<std::int64_t>(component->type())) : std::nullopt, c.component)
            << json.dump();
    }
}

TEST_F(RQSupportModelsTest, ChildrenThatDoNotReadAreDropped)
{
    // Of the four children, "bad" has an unknown type and the third is a plain string, so "a" and
    // "b" remain, in their original order. The child inside "b" shows that reading goes down more
    // than one level.
    auto category = readSupport<RQSupportCategory>(Json::parse(R"({"id": "root", "type": "category", "children": [
        {"id": "a", "type": "form", "labels": {"en": "A"}},
        {"id": "bad", "type": "wizard"},
        "not a category",
        {"id": "b", "type": "category", "children": [{"id": "b1", "type": "faq"}]}]})"));
    ASSERT_TRUE(category);
    // Stops the test here if the count is wrong, as the indexing below would run past the end.
    ASSERT_EQ(category->children().size(), 2u);
    EXPECT_EQ(category->children()[0]->categoryId(), "a");
    EXPECT_EQ(category->children()[0]->type(), RQSupportCategoryType::Issue);
    EXPECT_EQ(category->children()[1]->children().at(0)->type(), RQSupportCategoryType::FAQ);
    // Anything but a list gives no children, and the category still reads.
    auto leaf = readSupport<RQSupportCategory>(Json::parse(R"({"id": "leaf", "children": null})"));
    ASSERT_TRUE(leaf);
    EXPECT_TRUE(leaf->children().empty());
}

TEST_F(RQSupportModelsTest, ProblemComponentsFormOneSectionWhenThereAreAny)
{
    // "c2" is dropped for its unknown type and "c3" for a null where a flag is needed. That leaves
    // "c1" at index 0 and "c4" at index 1.
    auto problem = readSupport<RQSupportProblem>(Json::parse(R"({"id": "p1", "description": "Fare", "type": "form",
        "labels": {"en": "Wrong fare"}, "components": [
            {"id": "c1", "type": "textinput", "form_key_id": "fk1"},
            {"id": "c2", "type": "hologram"},
            {"id": "c3", "type": "toggle", "is_required": null},
            {"id": "c4", "type": "date", "is_required": true, "is_half_width": true}]})"));
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->problemId(), "p1");
    EXPECT_EQ(problem->problemDescription(), "Fare");
    EXPECT_EQ(problem->name(), "Wrong fare");
    EXPECT_EQ(problem->type(), RQSupportProblemType::Issue);
    ASSERT_EQ(problem->componentSections().size(), 1u);
    const auto& section = *problem->componentSections()[0];
    // The JSON list carries no heading, so the section made for it has no title.
    EXPECT_FALSE(section.title());
    ASSERT_EQ(section.components().size(), 2u);
    EXPECT_EQ(section.components()[0]->formId(), "fk1");
    EXPECT_EQ(section.components()[1]->componentId(), "c4");
    EXPECT_TRUE(section.components()[1]->isRequired());
    EXPECT_TRUE(section.components()[1]->isHalfWidth());
    EXPECT_EQ(section.components()[1]->type(), RQSupportComponentType::Date);

    auto empty = readSupport<RQSupportProblem>(Json::parse(R"({"id": "p2", "components": []})"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->componentSections().empty());
    // The section depends on the list in the JSON having elements, not on any of them surviving:
    // an empty list gives no section, but a list whose one element is rejected gives a section
    // without components. Code that shows sections must therefore cope with an empty one.
    auto allBad = readSupport<RQSupportProblem>(Json::parse(R"({"id": "p3", "components": [{"type": "x"}]})"));
    ASSERT_TRUE(allBad);
    ASSERT_EQ(allBad->componentSections().size(), 1u);
    EXPECT_TRUE(allBad->componentSections()[0]->components().empty());
}

TEST_F(RQSupportModelsTest, LabelSetFillsTheTextsDefaultValueAndPhotoFlag)
{
    struct Case {
        Json content;
        std::optional<std::string> title, placeholder, url;
        std::optional<Json> value;
        bool photo;
    };
    // "text" wins over "label", and "label" steps in when "text" is empty or null; with neither
    // usable there is no title. A default value of false is a value and is kept, while a null
    // default counts as none.
    const Case cases[] = {
        { Json::parse(R"({"en": {"text": "Title", "label": "Label", "placeholder": "Type here",
            "url": "https://help", "default_value": "preset", "enable_photo_upload": true}})"),
            "Title", "Type here", "https://help", Json("preset"), true },
        { Json::parse(R"({"any": {"text": "", "label": "Label"}})"), "Label", std::nullopt, std::nullopt, std::nullopt,
            false },
        { Json::parse(R"({"en": {"text": null, "label": "Label", "default_value": false}})"), "Label", std::nullopt,
            std::nullopt, Json(false), false },
        { Json::parse(R"({"en": {"text": ""}})"), std::nullopt, std::nullopt, std::nullopt, std::nullopt, false },
        { Json::parse(R"({"en": {"default_value": null}})"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            false },
        // Two entries: nothing of either is taken.
        { Json::parse(R"({"en": {"text": "A", "default_value": 1}, "fr": {"text": "B"}})"), std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, false },
    };
    for (const auto& c : cases) {
        Json json { { "id", "c1" }, { "type", "textarea" }, { "localized_content", c.content } };
        auto component = readSupport<RQSupportComponent>(json);
        ASSERT_TRUE(component) << json.dump();
        EXPECT_EQ(component->title(), c.title) << json.dump();
        EXPECT_EQ(component->placeholderTitle(), c.placeholder) << json.dump();
        EXPECT_EQ(component->faqURLString(), c.url) << json.dump();
        std::optional<Json> value;
        // The input is held as a variant. std::get throws if it holds another alternative than
        // Json, so this line also checks how a default value from the service is stored.
        if (component->inputObject())
            value = std::get<Json>(*component->inputObject());
        EXPECT_EQ(value, c.value) << json.dump();
        EXPECT_EQ(component->hasOptionalPhoto(), c.photo) << json.dump();
        // The default value fills the main input only; the optional inputs start out empty.
        EXPECT_TRUE(component->optionalInputObjects().empty());
    }
    // A null photo flag rejects the component.
    EXPECT_FALSE(readSupport<RQSupportComponent>(
        Json::parse(R"({"id": "c1", "localized_content": {"en": {"enable_photo_upload": null}}})")));
}

} // namespace
} // namespace tavo::test
