#include "rider/Request/RQVehicleTaglineViewModel.h"

#include "rider/Models/Request/RQVehicleViewTagline.h"
#include "rider/UI/TextAdditions.h"

namespace rider {

std::shared_ptr<RQVehicleTaglineViewModel> RQVehicleTaglineViewModel::create(std::shared_ptr<RQVehicleViewTagline> tagline,
    platform::Font regularFont, platform::Color regularColor, platform::Font boldFont, platform::Color boldColor)
{
    return std::make_shared<RQVehicleTaglineViewModel>(Passkey {}, std::move(tagline), std::move(regularFont),
        regularColor, std::move(boldFont), boldColor);
}

RQVehicleTaglineViewModel::RQVehicleTaglineViewModel(Passkey, std::shared_ptr<RQVehicleViewTagline> tagline,
    platform::Font regularFont, platform::Color regularColor, platform::Font boldFont, platform::Color boldColor)
    : m_titleRegularFont(std::move(regularFont))
    , m_titleBoldFont(std::move(boldFont))
    , m_titleRegularColor(regularColor)
    , m_titleBoldColor(boldColor)
    , m_tagline(std::move(tagline))
{
}

RQVehicleTaglineViewModel::~RQVehicleTaglineViewModel() = default;
platform::AttributedString RQVehicleTaglineViewModel::titleAttributedText() const { return {}; }
std::string RQVehicleTaglineViewModel::detailText() const { return {}; }

} // namespace rider
