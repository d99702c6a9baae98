#include "rider/Request/RQAddressCell.h"

#include "rider/Models/RQLocation.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace rider {

std::shared_ptr<RQAddressCell> RQAddressCell::create(const platform::Rect& frame)
{
    auto cell = std::make_shared<RQAddressCell>(Passkey {}, frame);
    cell->buildParts();
    return cell;
}

RQAddressCell::RQAddressCell(Passkey, const platform::Rect& frame)
    : platform::Control(frame)
{
}

RQAddressCell::~RQAddressCell() = default;

void RQAddressCell::buildParts()
{
    m_promptLabel = platform::Label::create();
    m_addressLabel = platform::Label::create();
    m_accessoryButton = platform::Button::create();
    addSubview(m_promptLabel);
    addSubview(m_addressLabel);
    addSubview(m_accessoryButton);
}

void RQAddressCell::setType(int type) { m_type = type; }
void RQAddressCell::setMode(int mode, bool) { m_mode = mode; }
void RQAddressCell::setDisplayStyle(int style, bool) { m_displayStyle = style; }
void RQAddressCell::setLocation(std::shared_ptr<RQLocation> location) { m_location = std::move(location); }
void RQAddressCell::setIsLoading(bool loading, bool) { m_isLoading = loading; }
void RQAddressCell::setDisplayLocationSearchPrompt(bool display) { m_displayLocationSearchPrompt = display; }
void RQAddressCell::setOverrideDefaultPrompt(std::optional<std::string> prompt) { m_overrideDefaultPrompt = std::move(prompt); }
std::string RQAddressCell::defaultDestinationPrompt() const { return {}; }
platform::Color RQAddressCell::defaultLabelColorForCurrentState() const { return platform::Color::black(); }
void RQAddressCell::setLabelColor(const platform::Color&) { }
void RQAddressCell::setLabelText(const std::string&) { }
void RQAddressCell::shakeLabel() { }
void RQAddressCell::setBackgroundHidden(bool) { }
std::string RQAddressCell::addressText() const { return {}; }
void RQAddressCell::setHighlighted(bool highlighted) { platform::Control::setHighlighted(highlighted); }
platform::Size RQAddressCell::intrinsicContentSize() const { return { platform::kNoIntrinsicMetric, kHeight }; }
std::string RQAddressCell::accessibilityValue() const { return addressText(); }
void RQAddressCell::updateAddress(bool) { }
void RQAddressCell::observeValueForDependentKey(platform::Model&, std::string_view, platform::PropertyChange) { }

} // namespace rider
