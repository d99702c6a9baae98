#pragma once

// A product's tagline: a one-line text shown under the product choice ("title", where spans in
// double asterisks are shown bold) with an optional detail on its right, parsed from the product's
// "tagline". The product makes a new one on every parse. Announces its changes with
// "vehicle-view-tagline-prop-changed-notif" (the tagline as sender), listing the changed property
// names under "vehicle-view-tagline-prop-changed-key". Main thread only.

#include "rider/Models/RQModel.h"

#include <optional>
#include <string>

namespace rider {

inline constexpr const char* kVehicleViewTaglinePropChangedNotification = "vehicle-view-tagline-prop-changed-notif";
inline constexpr const char* kVehicleViewTaglinePropChangedKey = "vehicle-view-tagline-prop-changed-key";

class RQVehicleViewTagline final : public platform::ModelBase<RQVehicleViewTagline, RQModel> {
public:
    RQVehicleViewTagline();
    ~RQVehicleViewTagline() override;

    static const platform::ModelClass& staticModelClass();

    // "title" and "detail", each only when it is a text, else none.
    void updateWithPingResponse(const platform::Json* tagline) override;

    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string>);
    const std::optional<std::string>& detail() const { return m_detail; }
    void setDetail(std::optional<std::string>);

private:
    std::optional<std::string> m_title;
    std::optional<std::string> m_detail;
};

} // namespace rider
