#pragma once

// The display texts of a product's tagline: the title upper-cased with its "**" spans in the bold
// font and colour, and the detail upper-cased. Main thread only.

#include "platform/foundation/Object.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <memory>
#include <string>

namespace rider {

class RQVehicleViewTagline;

class RQVehicleTaglineViewModel : public platform::Object {
public:
    static std::shared_ptr<RQVehicleTaglineViewModel> create(std::shared_ptr<RQVehicleViewTagline>,
        platform::Font titleRegularFont, platform::Color titleRegularColor, platform::Font titleBoldFont,
        platform::Color titleBoldColor);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQVehicleTaglineViewModel(Passkey, std::shared_ptr<RQVehicleViewTagline>, platform::Font titleRegularFont,
        platform::Color titleRegularColor, platform::Font titleBoldFont, platform::Color titleBoldColor);
    ~RQVehicleTaglineViewModel() override;

    const platform::Font& titleRegularFont() const { return m_titleRegularFont; }
    const platform::Font& titleBoldFont() const { return m_titleBoldFont; }
    const platform::Color& titleRegularColor() const { return m_titleRegularColor; }
    const platform::Color& titleBoldColor() const { return m_titleBoldColor; }
    const std::shared_ptr<RQVehicleViewTagline>& tagline() const { return m_tagline; }

    // Follow the tagline's "title" and "detail" (empty without a tagline or a text).
    platform::AttributedString titleAttributedText() const;
    std::string detailText() const;

private:
    platform::Font m_titleRegularFont;
    platform::Font m_titleBoldFont;
    platform::Color m_titleRegularColor;
    platform::Color m_titleBoldColor;
    std::shared_ptr<RQVehicleViewTagline> m_tagline;
};

} // namespace rider
