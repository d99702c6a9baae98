#pragma once

// The label above one stop of the product slider: the stop's name, shrunk to fit, with a surge
// icon before it while the stop surges; greyed while no vehicle of the stop is near. Takes no
// touches. Main thread only.

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class ImageView;
class Label;
} // namespace platform

namespace rider {

class RQVehicleSelectionSliderLabelView : public platform::View {
public:
    static std::shared_ptr<RQVehicleSelectionSliderLabelView> create(const platform::Rect& frame, double fontSize);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQVehicleSelectionSliderLabelView(Passkey, const platform::Rect& frame, double fontSize);
    ~RQVehicleSelectionSliderLabelView() override;

    std::string text() const;
    void setText(const std::string&);
    platform::Font font() const;
    // A colour set here wins over the availability's colours.
    const std::optional<platform::Color>& textColor() const { return m_textColor; }
    void setTextColor(std::optional<platform::Color>);
    bool isAvailable() const { return m_isAvailable; }
    void setIsAvailable(bool);
    bool isSurgeIconVisible() const;
    void setSurgeIconVisible(bool);

    const std::shared_ptr<platform::ImageView>& surgeIcon() const { return m_surgeIcon; }
    const std::shared_ptr<platform::Label>& label() const { return m_label; }

    // View
    void layoutSubviews() override;

private:
    void updateColors();

    std::shared_ptr<platform::ImageView> m_surgeIcon;
    std::shared_ptr<platform::Label> m_label;
    bool m_isAvailable { true };
    std::optional<platform::Color> m_textColor;
};

} // namespace rider
