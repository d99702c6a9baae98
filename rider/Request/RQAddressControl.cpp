#include "rider/Request/RQAddressControl.h"

#include "rider/Models/RQLocation.h"
#include "rider/UI/RQFont.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace rider {

namespace {

constexpr double kButtonWidth = 44;
constexpr double kSideInset = 16;

} // namespace

std::shared_ptr<RQAddressControl> RQAddressControl::create(const platform::Rect& frame)
{
    auto control = std::make_shared<RQAddressControl>(Passkey {}, frame);
    control->buildParts();
    return control;
}

RQAddressControl::RQAddressControl(Passkey, const platform::Rect& frame)
    : platform::Control(frame)
{
}

RQAddressControl::~RQAddressControl() = default;

void RQAddressControl::buildParts()
{
    setBackgroundColor(platform::Color::white());
    // The kit's type table, as everywhere: its faces carry the brand and its language fallbacks.
    m_addressLabel = platform::Label::create();
    m_addressLabel->setUserInteractionEnabled(false);
    m_addressLabel->setFont(RQFont::book16());
    addSubview(m_addressLabel);
    m_accessoryButton = platform::Button::create();
    m_accessoryButton->setTitle("+");
    m_accessoryButton->titleLabel()->setFont(RQFont::book22());
    addSubview(m_accessoryButton);
    m_cancelButton = platform::Button::create();
    m_cancelButton->setTitle("\u00D7");
    m_cancelButton->titleLabel()->setFont(RQFont::book22());
    addSubview(m_cancelButton);
    updateContent();
}

void RQAddressControl::setLocation(std::shared_ptr<RQLocation> location, bool)
{
    if (location == m_location)
        return;
    m_locationObservation.reset();
    m_location = std::move(location);
    if (m_location)
        m_locationObservation = m_location->addPropertyObserver(*this);
    updateContent();
    sendActionsForControlEvents(platform::ControlEvent::ValueChanged);
}

void RQAddressControl::observeValueForDependentKey(platform::Model&, std::string_view key, platform::PropertyChange)
{
    if (key != "displayName")
        return;
    updateContent();
    sendActionsForControlEvents(platform::ControlEvent::ValueChanged);
}

void RQAddressControl::setEntryType(int type)
{
    m_entryType = type;
    updateContent();
}

void RQAddressControl::setEntryRequired(bool required)
{
    m_entryRequired = required;
    updateContent();
}

void RQAddressControl::setHideAccessoryButton(bool hide)
{
    m_hideAccessoryButton = hide;
    setNeedsLayout();
}

void RQAddressControl::setDisplayType(int type)
{
    m_displayType = type;
    updateContent();
}

void RQAddressControl::setDisplayState(int state, bool)
{
    m_displayState = state;
}

void RQAddressControl::setBackgroundHidden(bool hidden)
{
    m_backgroundHidden = hidden;
    setBackgroundColor(hidden ? platform::Color::clear() : platform::Color::white());
}

void RQAddressControl::setAddressPlaceholderText(std::optional<std::string> text)
{
    m_addressPlaceholderText = std::move(text);
    updateContent();
}

void RQAddressControl::updateContent()
{
    std::optional<std::string> name = m_location ? m_location->displayName() : std::nullopt;
    const bool placeholder = !name || name->empty();
    std::string text = placeholder ? m_addressPlaceholderText.value_or("") : *name;
    if (placeholder && m_entryRequired)
        text += " *";
    m_addressLabel->setText(text);
    m_addressLabel->setTextColor(placeholder ? platform::Color::rgb(0.6, 0.6, 0.6) : platform::Color::black());
    setNeedsLayout();
}

platform::Size RQAddressControl::intrinsicContentSize() const
{
    return { platform::kNoIntrinsicMetric, kRowHeight };
}

void RQAddressControl::layoutSubviews()
{
    platform::Control::layoutSubviews();
    const auto size = bounds().size;
    const bool showsCancel = m_entryType == 1 && m_location;
    m_cancelButton->setHidden(!showsCancel);
    m_accessoryButton->setHidden(m_hideAccessoryButton);
    double right = size.width;
    if (!m_hideAccessoryButton) {
        right -= kButtonWidth;
        m_accessoryButton->setFrame({ right, 0, kButtonWidth, size.height });
    }
    if (showsCancel) {
        right -= kButtonWidth;
        m_cancelButton->setFrame({ right, 0, kButtonWidth, size.height });
    }
    m_addressLabel->setFrame({ kSideInset, 0, std::max(0.0, right - kSideInset), size.height });
}

} // namespace rider
