/*
 * Derives the display texts on demand from a tagline, two fonts and two colours. Each call reads
 * the tagline again, so a changed text shows up at the next call and there is no copy to refresh.
 */
#include "rider/Request/RQVehicleTaglineViewModel.h"

#include "platform/foundation/Locale.h"
#include "rider/Models/Request/RQVehicleViewTagline.h"
#include "rider/UI/TextAdditions.h"

namespace rider {

std::shared_ptr<RQVehicleTaglineViewModel> RQVehicleTaglineViewModel::create(std::shared_ptr<RQVehicleViewTagline> tagline,
    platform::Font regularFont, platform::Color regularColor, platform::Font boldFont, platform::Color boldColor)
{
    return std::make_shared<RQVehicleTaglineViewModel>(
        Passkey {}, std::move(tagline), std::move(regularFont), regularColor, std::move(boldFont), boldColor);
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

platform::AttributedString RQVehicleTaglineViewModel::titleAttributedText() const
{
    // Upper-casing first: the "**" markers survive it, and the bold spans come out upper-cased too.
    const std::string title = m_tagline ? m_tagline->title().value_or("") : std::string();
    // The title "new **pool** fares" becomes "NEW **POOL** FARES", in which only POOL takes the
    // bold font and colour.
    return attributedStringWithBoldFont(platform::Locale::current().uppercaseString(title), m_titleBoldFont,
        m_titleBoldColor, m_titleRegularFont, m_titleRegularColor);
}

std::string RQVehicleTaglineViewModel::detailText() const
{
    // No tagline and a tagline without a detail both give an empty string, so callers need no
    // check of their own.
    const std::string detail = m_tagline ? m_tagline->detail().value_or("") : std::string();
    // Case rules differ by language (a Turkish i becomes İ), hence the locale.
    return platform::Locale::current().uppercaseString(detail);
}

} // namespace rider
