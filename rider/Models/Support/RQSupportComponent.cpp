/*
 * Turns one element of a support problem's form into a component. The class table maps plain keys
 * straight to properties and the type text to a number. The label set takes two steps: its
 * transformer unwraps the single entry, then setLabels spreads the contents over the title,
 * placeholder, address, photo flag and input object. The rider's later input replaces that same
 * input object.
 */
#include "rider/Models/Support/RQSupportComponent.h"

#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/PropertyValue.h"
#include "platform/model/ValueTransformer.h"
#include "rider/Models/Support/RQSupportModelReading.h"

namespace rider {

namespace {

// A missing key and a value of another kind both give nullopt; a number is not turned into text.
std::optional<std::string> supportLabelText(const platform::Json& labelSet, const char* key)
{
    const platform::Json* value = platform::jsonFind(labelSet, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

} // namespace

RQSupportComponent::RQSupportComponent() = default;
RQSupportComponent::~RQSupportComponent() = default;

const platform::ModelClass& RQSupportComponent::staticModelClass()
{
    static const auto cls = [] {
        auto builder = classBuilder("RQSupportComponent");
        // "labels" is registered with setLabels as its setter, which is how a read label set
        // reaches the derived properties. m_labels itself is not written there.
        builder.property("componentId", &RQSupportComponent::m_componentId)
            .property("name", &RQSupportComponent::m_name)
            .property("formId", &RQSupportComponent::m_formId)
            .property("formKey", &RQSupportComponent::m_formKey)
            .property("title", &RQSupportComponent::m_title)
            .property("placeholderTitle", &RQSupportComponent::m_placeholderTitle)
            .property("faqURLString", &RQSupportComponent::m_faqURLString)
            .property("isRequired", &RQSupportComponent::m_isRequired)
            .property("isHidden", &RQSupportComponent::m_isHidden)
            .property("isHalfWidth", &RQSupportComponent::m_isHalfWidth)
            .property("hasOptionalPhoto", &RQSupportComponent::m_hasOptionalPhoto)
            .property("type", &RQSupportComponent::m_type)
            .property("labels", &RQSupportComponent::m_labels, &RQSupportComponent::setLabels);
        for (const auto& [property, keyPath] : JSONKeyPathsByPropertyKey())
            builder.JSONKeyPath(property, keyPath);
        // Derived from the label set only.
        for (const char* derived : { "title", "placeholderTitle", "faqURLString", "hasOptionalPhoto" })
            builder.JSONKeyPath(derived, std::nullopt);
        builder.JSONTransformer("type", typeJSONTransformer())
            .JSONTransformer("labels", labelsJSONTransformer());
        return builder.build();
    }();
    return *cls;
}

const std::map<std::string, std::string>& RQSupportComponent::JSONKeyPathsByPropertyKey()
{
    static const std::map<std::string, std::string> keys {
        { "componentId", "id" },
        { "isHidden", "is_hidden" },
        { "isRequired", "is_required" },
        { "isHalfWidth", "is_half_width" },
        { "formId", "form_key_id" },
        { "formKey", "form_key" },
        { "type", "type" },
        { "labels", "localized_content" },
    };
    return keys;
}

std::shared_ptr<platform::ValueTransformer> RQSupportComponent::typeJSONTransformer()
{
    // type() casts the stored number without a check, so the numbers must match
    // RQSupportComponentType, including the jump from 8 to 13.
    static const auto transformer = RQSupportTypeTransformer(
        {
            { "header", 0 },
            { "body", 1 },
            { "textinput", 2 },
            { "textarea", 3 },
            { "multipleChoice", 4 },
            { "dropdown", 5 },
            { "toggle", 6 },
            { "date", 7 },
            { "currency", 8 },
            { "phone", 13 },
            { "photo", 14 },
            { "link", 15 },
        },
        2);
    return transformer;
}

std::shared_ptr<platform::ValueTransformer> RQSupportComponent::labelsJSONTransformer()
{
    static const auto transformer
        = platform::ValueTransformer::withForwardBlock([](const platform::PropertyValue& value) {
              const platform::Json* content = value.json();
              // The size test comes before begin() is dereferenced, which an empty object would
              // not allow. With two entries nothing here could choose between them, so the result
              // is an empty value and the component goes without labels.
              if (!content || !content->is_object() || content->size() != 1 || !content->begin()->is_object())
                  return platform::PropertyValue();
              const platform::Json& labelSet = *content->begin();
              // Only an explicit null rejects the component. A label set without the key passes,
              // and setLabels then reads the flag as false.
              if (const platform::Json* photo = platform::jsonFind(labelSet, "enable_photo_upload");
                  photo && photo->is_null())
                  return RQSupportRejectedValue();
              return platform::PropertyValue(labelSet);
          });
    return transformer;
}

void RQSupportComponent::setLabels(std::optional<platform::Json> labelSet)
{
    if (!labelSet || !labelSet->is_object())
        return;
    // An empty "text" counts as missing: { "text": "", "label": "Fare" } gives the title "Fare".
    // Without a "label" text the title ends as nullopt, not as "".
    auto title = supportLabelText(*labelSet, "text");
    if (!title || title->empty())
        title = supportLabelText(*labelSet, "label");
    setProperty(m_title, std::move(title));
    // A missing text is stored as nullopt, so a second label set replaces the texts of the first
    // and does not merge with them.
    setProperty(m_placeholderTitle, supportLabelText(*labelSet, "placeholder"));
    setProperty(m_faqURLString, supportLabelText(*labelSet, "url"));
    // Unlike the texts, an absent or null default leaves the input object as it was, so applying
    // labels again keeps a value already entered unless the new set brings its own default.
    if (const platform::Json* value = platform::jsonFind(*labelSet, "default_value");
        value && !value->is_null())
        m_inputObject = RQSupportInputObject(*value);
    const platform::Json* photo = platform::jsonFind(*labelSet, "enable_photo_upload");
    setProperty(m_hasOptionalPhoto, photo && platform::jsonBool(*photo).value_or(false));
}

void RQSupportComponent::setInputObject(std::optional<RQSupportInputObject> v)
{
    // Assigned directly, without setProperty, because the input object is not in the property
    // table.
    m_inputObject = std::move(v);
}

} // namespace rider
