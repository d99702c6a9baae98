#pragma once

// One row of a support problem's form: what the service says of it (its kind, texts, whether it
// is required) and the value the rider gives it, which the ticket then carries under `formId`.
// Read from one element of a problem's "components" by the JSON adapter. Main thread only.
//
//   component->setInputObject(std::string("The driver took a longer route"));
//   component->optionalInputObjects().push_back(photo);
//
// A component whose "type" is a text of no known kind, whose flags are null, or whose label set
// has a null "enable_photo_upload" does not read: it is left out of its problem's form.

#include "rider/Models/RQModel.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {
class Image;
class ValueTransformer;
} // namespace platform

namespace rider {

enum class RQSupportComponentType : std::int64_t {
    Header = 0, // "header": heading text
    Body = 1, // "body": paragraph text
    TextInput = 2, // "textinput", and null: one-line text field
    TextArea = 3, // "textarea": longer text, with optional photos
    MultipleChoice = 4, // "multipleChoice": ticked and unticked by tapping
    Dropdown = 5, // "dropdown"
    Toggle = 6, // "toggle": a switch
    Date = 7, // "date"
    Currency = 8, // "currency": an amount
    Phone = 13, // "phone"
    Photo = 14, // "photo": a photo button
    Link = 15, // "link": opens an address
};

// A component's value: a JSON text, number or flag (the service's default value, or what the rider
// typed or ticked), a date, or a picture.
using RQSupportInputObject
    = std::variant<platform::Json, std::chrono::system_clock::time_point, std::shared_ptr<platform::Image>>;

class RQSupportComponent final : public platform::ModelBase<RQSupportComponent, RQModel> {
public:
    using Images = std::vector<std::shared_ptr<platform::Image>>;

    RQSupportComponent();
    ~RQSupportComponent() override;

    static const platform::ModelClass& staticModelClass();

    // "componentId" from "id", "isHidden" from "is_hidden", "isRequired" from "is_required",
    // "isHalfWidth" from "is_half_width", "formId" from "form_key_id", "formKey" from "form_key",
    // "type" from "type", "labels" from "localized_content".
    static const std::map<std::string, std::string>& JSONKeyPathsByPropertyKey();
    // The table of RQSupportComponentType; null 2; a text outside the table rejects the component.
    static std::shared_ptr<platform::ValueTransformer> typeJSONTransformer();
    // The one entry's value of an object with exactly one entry, whatever its key, is the label
    // set; any other count gives none. A label set with a null "enable_photo_upload" rejects the
    // component.
    static std::shared_ptr<platform::ValueTransformer> labelsJSONTransformer();

    // Fills the texts, default value and photo flag from a label set (none: nothing is set):
    // title from a non-empty "text", else from "label"; "placeholder"; "url"; "default_value"
    // when present (null leaves no value); "enable_photo_upload". The set itself is not kept.
    void setLabels(std::optional<platform::Json> labelSet);

    const std::optional<std::string>& componentId() const { return m_componentId; }
    const std::optional<std::string>& name() const { return m_name; }
    // The key of the value in a ticket's "components" and "image_tokens".
    const std::optional<std::string>& formId() const { return m_formId; }
    // Names the uploads' files, which are not sent.
    const std::optional<std::string>& formKey() const { return m_formKey; }
    const std::optional<std::string>& title() const { return m_title; }
    const std::optional<std::string>& placeholderTitle() const { return m_placeholderTitle; }
    const std::optional<std::string>& faqURLString() const { return m_faqURLString; }
    bool isRequired() const { return m_isRequired; }
    bool isHidden() const { return m_isHidden; }
    bool isHalfWidth() const { return m_isHalfWidth; }
    bool hasOptionalPhoto() const { return m_hasOptionalPhoto; }
    RQSupportComponentType type() const { return static_cast<RQSupportComponentType>(m_type); }

    const std::optional<RQSupportInputObject>& inputObject() const { return m_inputObject; }
    void setInputObject(std::optional<RQSupportInputObject>);
    // The photos the rider added to this component; the form adds and removes them.
    Images& optionalInputObjects() { return m_optionalInputObjects; }
    const Images& optionalInputObjects() const { return m_optionalInputObjects; }

private:
    std::optional<std::string> m_componentId;
    std::optional<std::string> m_name;
    std::optional<std::string> m_formId;
    std::optional<std::string> m_formKey;
    std::optional<std::string> m_title;
    std::optional<std::string> m_placeholderTitle;
    std::optional<std::string> m_faqURLString;
    bool m_isRequired { false };
    bool m_isHidden { false };
    bool m_isHalfWidth { false };
    bool m_hasOptionalPhoto { false };
    std::int64_t m_type { 0 };
    // Never holds a value: reading "labels" gives nothing.
    std::optional<platform::Json> m_labels;
    std::optional<RQSupportInputObject> m_inputObject;
    Images m_optionalInputObjects;
};

} // namespace rider
