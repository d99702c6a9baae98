#pragma once

// One what-went-wrong choice the service offers for rating a trip, parsed from an element of the
// trip's "feedbackTypes", in the service's order. Opens no update level and announces nothing: a
// change shows as a change of the trip's feedback types. Main thread only.

#include "rider/Models/RQModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQImage;

class RQFeedbackType final : public platform::ModelBase<RQFeedbackType, RQModel> {
public:
    using Images = std::vector<std::shared_ptr<RQImage>>;

    RQFeedbackType();
    ~RQFeedbackType() override;

    static const platform::ModelClass& staticModelClass();

    // "id" (number), "description" (text, "" when absent) and "images" (one new picture per
    // dictionary; none for a missing or empty list).
    void updateWithPingResponse(const platform::Json* feedbackType) override;

    const std::optional<std::int64_t>& identifier() const { return m_identifier; }
    void setIdentifier(std::optional<std::int64_t>);
    const std::string& feedbackDescription() const { return m_feedbackDescription; }
    void setFeedbackDescription(std::string);
    const std::optional<Images>& images() const { return m_images; }
    void setImages(std::optional<Images>);

private:
    std::optional<std::int64_t> m_identifier;
    std::string m_feedbackDescription;
    std::optional<Images> m_images;
};

} // namespace rider
