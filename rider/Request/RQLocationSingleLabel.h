#pragma once

// One read-only line of a trip's place: the place's nickname over its short address (or the
// address alone, or a stand-in text when the place has neither), with a coloured route line down
// its left and a separator along its bottom. New texts cross-fade; the first never does. An
// address too long for the line fades out under a white gradient at its right end. Main thread
// only.
//
//   auto pickup = rider::RQLocationSingleLabel::create({ 0, 0, 320, 48 }, 0);
//   pickup->setLineColor(0, 0.8117647, 0.3176471);
//   pickup->updateLocation(location, false, true);

#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class GradientLayer;
class Label;
} // namespace platform

namespace rider {

class RQLocation;

class RQLocationSingleLabel : public platform::View {
public:
    static constexpr int kTypePickup = 0;
    static constexpr int kTypeDestination = 1;

    static constexpr double height() { return 48; }

    // `type` is kTypePickup or kTypeDestination (any other number reads as a destination).
    static std::shared_ptr<RQLocationSingleLabel> create(const platform::Rect& frame, int type);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQLocationSingleLabel(Passkey, const platform::Rect& frame, int type);
    ~RQLocationSingleLabel() override;

    // Shows `location`; the lowest label of a stack draws its separator across the whole width.
    void updateLocation(const std::shared_ptr<RQLocation>& location, bool isLowestField, bool animated);

    int labelType() const { return m_labelType; }
    const std::shared_ptr<RQLocation>& location() const { return m_location; }
    const std::optional<std::string>& nicknameString() const { return m_nicknameString; }
    const std::optional<std::string>& addressString() const { return m_addressString; }
    bool hasUpdated() const { return m_hasUpdated; }
    bool isLowestButton() const { return m_isLowestButton; }

    // The route line's colour, each part 0 to 1.
    double lineRed() const { return m_lineRed; }
    void setLineRed(double v);
    double lineGreen() const { return m_lineGreen; }
    void setLineGreen(double v);
    double lineBlue() const { return m_lineBlue; }
    void setLineBlue(double v);
    void setLineColor(double red, double green, double blue);

    const std::shared_ptr<platform::View>& containerView() const { return m_containerView; }
    const std::shared_ptr<platform::Label>& nicknameLabel() const { return m_nicknameLabel; }
    const std::shared_ptr<platform::Label>& addressLabel() const { return m_addressLabel; }
    const std::shared_ptr<platform::GradientLayer>& addressTextFadeLayer() const { return m_addressTextFadeLayer; }

    void draw(platform::Context&, const platform::Rect&) override;

private:
    void buildParts();
    void showTexts(bool animated);

    int m_labelType { 0 };
    std::shared_ptr<RQLocation> m_location;
    std::optional<std::string> m_nicknameString;
    std::optional<std::string> m_addressString;
    bool m_hasUpdated { false };
    bool m_isLowestButton { false };
    double m_lineRed { 0 };
    double m_lineGreen { 0 };
    double m_lineBlue { 0 };
    std::shared_ptr<platform::View> m_containerView;
    std::shared_ptr<platform::Label> m_nicknameLabel;
    std::shared_ptr<platform::Label> m_addressLabel;
    std::shared_ptr<platform::GradientLayer> m_addressTextFadeLayer;
};

} // namespace rider
