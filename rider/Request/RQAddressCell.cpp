/*
 * Draws one address row whose look is chosen by three numbers: type picks pickup or destination,
 * mode picks which parts are visible and how the text is placed, and display style picks the font
 * and line count. Changes that affect the text end in updateAddress, which recomputes it from the
 * current state and goes on only if the text or font differs from the stored one. An animated
 * change fades the label out and reads the stored text when that fade completes, so the stored
 * text, not the label, is the newest state.
 */
#include "rider/Request/RQAddressCell.h"

#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQExperiment.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace rider {

namespace {

constexpr double kIconCenterX = 20;
constexpr double kDotSize = 9;
constexpr double kTextLeft = 40;
constexpr double kTextRightInset = 12;
constexpr double kAccessorySize = 39;
constexpr double kCaptionTop = 10;
constexpr double kCaptionHeight = 11;
constexpr double kCaptionGap = 2;
constexpr double kAddressLineHeight = 18;
constexpr auto kTextFade = std::chrono::milliseconds(200);
constexpr auto kTextFadeInDelay = std::chrono::milliseconds(100);
constexpr auto kConnectorFade = std::chrono::seconds(1);

// Modes 1 and 4 show the search icon, and modes 2 and 3 the dot, which has the same centre, so no
// mode shows both.
bool showsSearchIcon(int mode) { return mode == 1 || mode == 4; }
bool showsDot(int mode) { return mode == 2 || mode == 3; }

// The treatment group of the rider's experiment `name`, none outside it.
std::optional<std::int64_t> treatmentGroup(const std::string& name)
{
    const auto& active = RQApplicationHooks::shared().activeExperiments;
    const auto experiments = active ? active() : std::nullopt;
    if (!experiments)
        return std::nullopt;
    const auto found = experiments->find(name);
    return found != experiments->end() && found->second ? found->second->treatmentGroup() : std::nullopt;
}

} // namespace

std::shared_ptr<RQAddressCell> RQAddressCell::create(const platform::Rect& frame)
{
    auto cell = std::make_shared<RQAddressCell>(Passkey {}, frame);
    // Runs after make_shared because updateAddress writes the label through weak_from_this, which
    // is still empty inside the constructor and would leave the label untouched.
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
    setBackgroundColor(platform::Color::white());
    setIsAccessibilityElement(true);
    setAccessibilityTraits(platform::AccessibilityTrait::Button);

    m_selectedBackgroundView = platform::View::create();
    m_selectedBackgroundView->setBackgroundColor(RQColor::tavoGrey20());
    m_selectedBackgroundView->setUserInteractionEnabled(false);

    m_searchImageView = platform::ImageView::create(platform::Image::named("search_icon"));
    m_searchImageView->setUserInteractionEnabled(false);
    addSubview(m_searchImageView);

    m_dot = platform::View::create({ 0, 0, kDotSize, kDotSize });
    m_dot->layer()->setCornerRadius(kDotSize / 2);
    m_dot->layer()->setBorderWidth(1.5);
    m_dot->setAlpha(0);
    m_dot->setUserInteractionEnabled(false);
    addSubview(m_dot);

    m_dotConnector = platform::View::create();
    m_dotConnector->setAlpha(0);
    m_dotConnector->setUserInteractionEnabled(false);
    addSubview(m_dotConnector);

    m_promptLabel = platform::Label::create();
    m_promptLabel->setFont(RQFont::narrowMedium9());
    // The cell is a single accessibility element and carries the caption as its own label, so the
    // visible caption is hidden to avoid reading it twice.
    m_promptLabel->setAccessibilityElementsHidden(true);
    m_promptLabel->setBackgroundColor(platform::Color::clear());
    m_promptLabel->setTextAlignment(platform::TextAlignment::Center);
    m_promptLabel->setUserInteractionEnabled(false);
    addSubview(m_promptLabel);

    m_addressLabel = platform::Label::create();
    m_addressLabel->setFont(RQFont::narrowNewsWithFontSize(14));
    m_addressLabel->setBackgroundColor(platform::Color::clear());
    m_addressLabel->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    m_addressLabel->setTextColor(RQColor::tavoBlack80());
    m_addressLabel->setUserInteractionEnabled(false);
    m_addressLabel->setText(localized("pin_location"));
    addSubview(m_addressLabel);
    // Records what the label really shows, so that the first updateAddress compares against it and
    // not against empty values.
    m_addressTextForDisplay = m_addressLabel->text();
    m_addressFontForDisplay = m_addressLabel->font();

    m_accessoryButton = platform::Button::create({ 0, 0, kAccessorySize, kAccessorySize });
    m_accessoryButton->setAlpha(0);
    addSubview(m_accessoryButton);

    updateAddress(false);
}

// Sets everything that depends on the kind of row. Type 0 is the pickup and 1 the destination; any
// other value empties the caption, clears the connector's colour and removes the accessory image.
void RQAddressCell::setType(int type)
{
    m_type = type;
    const bool pickup = type == 0;
    const bool destination = type == 1;
    const std::string caption = pickup ? localized("pickup_location") : destination ? localized("dropoff_location_title") : "";
    m_promptLabel->setText(platform::Locale::current().uppercaseString(caption));
    setAccessibilityLabel(caption);
    const auto colour = pickup ? RQColor::greenColor() : destination ? RQColor::redColor() : platform::Color::clear();
    m_promptLabel->setTextColor(colour);
    m_dotConnector->setBackgroundColor(colour);
    // A filled green dot for the pickup, a red ring for the destination; any other type leaves it.
    if (pickup || destination) {
        m_dot->setBackgroundColor(pickup ? colour : platform::Color::clear());
        m_dot->layer()->setBorderColor(pickup ? platform::Color::clear() : colour);
    }
    setNeedsLayout();
    const char* accessory = pickup ? "add_destination_button" : destination ? "delete_destination_button" : nullptr;
    m_accessoryButton->setImage(accessory ? platform::Image::named(accessory) : nullptr);
    updateAddress(false);
}

void RQAddressCell::setMode(int mode, bool animated)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // Settles earlier pending layout before the block, so that only the moves caused by the new
    // mode are animated.
    layoutIfNeeded();
    rider::animate(animated, [this, mode] {
        if (mode >= 1 && mode <= 4) {
            m_searchImageView->setAlpha(showsSearchIcon(mode) ? 1 : 0);
            m_dot->setAlpha(showsDot(mode) ? 1 : 0);
            m_promptLabel->setAlpha(mode == 1 ? 1 : 0);
            // Mode 2 shows the accessory for any type, mode 3 only when the type is not 0, so the
            // pickup's add button is hidden there. The type is read at this point, so it has to be
            // set before the mode.
            const bool accessory = mode == 2 || (mode == 3 && m_type != 0);
            m_accessoryButton->setAlpha(accessory ? 1 : 0);
        }
        setNeedsLayout();
        layoutIfNeeded();
    });
    // Replaces any colour given through setLabelColor, but only on a real change of mode.
    m_addressLabel->setTextColor(defaultLabelColorForCurrentState());
    // Only presentation 3 joins the two rows' dots.
    rider::animate(animated, kConnectorFade, [this, mode] { m_dotConnector->setAlpha(mode == 3 ? 1 : 0); });
    updateAddress(animated);
}

void RQAddressCell::setDisplayStyle(int style, bool animated)
{
    m_displayStyle = style;
    updateAddress(animated);
}

void RQAddressCell::setLocation(std::shared_ptr<RQLocation> location)
{
    // Compares pointers, so setting the same object again does nothing; a new name inside it
    // arrives through the observer instead.
    if (location == m_location)
        return;
    m_locationObservation.reset();
    m_location = std::move(location);
    if (m_location)
        m_locationObservation = m_location->addPropertyObserver(*this);
    updateAddress(true);
}

void RQAddressCell::observeValueForDependentKey(platform::Model&, std::string_view key, platform::PropertyChange)
{
    if (key == "displayName")
        updateAddress(true);
}

void RQAddressCell::setIsLoading(bool loading, bool animated)
{
    m_isLoading = loading;
    updateAddress(animated);
}

void RQAddressCell::setDisplayLocationSearchPrompt(bool display)
{
    m_displayLocationSearchPrompt = display;
    updateAddress(false);
}

void RQAddressCell::setOverrideDefaultPrompt(std::optional<std::string> prompt)
{
    if (prompt == m_overrideDefaultPrompt)
        return;
    m_overrideDefaultPrompt = std::move(prompt);
    updateAddress(false);
}

// A required destination wins over the override, and the override over the experiment. Only
// treatment group 1 gets the second wording; no group or another number gets the first.
std::string RQAddressCell::defaultDestinationPrompt() const
{
    if (m_destinationRequired)
        return localized("destination_required");
    if (m_overrideDefaultPrompt)
        return *m_overrideDefaultPrompt;
    return localized(treatmentGroup("destination_prompt_copy") == 1 ? "destination_prompt-2" : "destination_prompt-1");
}

platform::Color RQAddressCell::defaultLabelColorForCurrentState() const
{
    return m_mode == 4 ? RQColor::tavoBlack60() : RQColor::tavoBlack80();
}

void RQAddressCell::setLabelColor(const platform::Color& colour)
{
    m_addressLabel->setTextColor(colour);
}

void RQAddressCell::setLabelText(const std::string& text)
{
    // Written straight to the label without changing the stored text. An update that arrives at
    // the same stored text and font therefore leaves this text in place, and the next one that
    // differs replaces it.
    m_addressLabel->setText(text);
}

void RQAddressCell::shakeLabel()
{
    shake(*m_addressLabel);
}

void RQAddressCell::setBackgroundHidden(bool hidden)
{
    setBackgroundColor(hidden ? platform::Color::clear() : platform::Color::white());
}

// The order of the checks is the priority: loading, a place in another language, a non-empty name,
// then a prompt. With no place, type 0 gives one of the two pickup prompts, while type 1 gives the
// default destination prompt in mode 4 and an empty string in mode 2.
std::string RQAddressCell::addressText() const
{
    if (m_isLoading)
        return localized("loading_ellipsis");
    // A place not yet named in the rider's language shows as the pin until it is.
    if (m_location && !RQSharedAppConfigRider()->disableAddressLocalization() && m_location->language()
        && *m_location->language() != RQPreferredLanguageCode())
        return localized("pin_location");
    if (m_location) {
        if (auto name = m_location->displayName(); name && !name->empty())
            return *name;
    }
    if (m_type == 0)
        return localized(m_displayLocationSearchPrompt ? "search_for_location" : "go_to_pin");
    if (m_type == 1 && m_mode == 4)
        return defaultDestinationPrompt();
    return {};
}

platform::Font RQAddressCell::fontToUseForText(const std::string& text) const
{
    const auto regular = RQFont::narrowNewsWithFontSize(14);
    if (m_displayStyle != 1)
        return regular;
    // A text that needs more than one line at 14 points gets the small font, in up to three lines.
    const double width = m_addressLabel->bounds().width();
    // A width of 0, as before the first layout, gives nothing to wrap against and keeps the
    // regular font. At 240 wide, a text that wraps to two lines measures taller than one line
    // height and is set at 10 points.
    if (width > 0 && platform::TextLayout::measure(text, regular, width).height > regular.lineHeight())
        return RQFont::narrowNewsWithFontSize(10);
    return regular;
}

void RQAddressCell::updateAddress(bool animated)
{
    const std::string text = addressText();
    const auto font = fontToUseForText(text);
    // The comparison is with the text last requested, not the one on screen, so repeating a
    // request during a fade does not start another.
    if (text == m_addressTextForDisplay && font == m_addressFontForDisplay)
        return;
    m_addressTextForDisplay = text;
    m_addressFontForDisplay = font;
    m_addressLinesForDisplay = m_displayStyle == 0 ? 1 : 3;
    // The fade's completion can run after the cell is gone, so it holds the cell weakly. Two fades can overlap
    // and finish in either order: each shows the newest text, never the one it started with.
    const auto apply = [weak = weak_from_this()] {
        auto self = std::static_pointer_cast<RQAddressCell>(weak.lock());
        if (!self)
            return;
        self->m_addressLabel->setText(self->m_addressTextForDisplay);
        self->m_addressLabel->setFont(self->m_addressFontForDisplay);
        self->m_addressLabel->setNumberOfLines(self->m_addressLinesForDisplay);
        self->setNeedsLayout();
    };
    if (!animated || shouldSkipAnimations()) {
        apply();
        return;
    }
    // The old text fades out, the new one in.
    // The fade lives on the label's layer: a strong label in its completion would keep both alive for good.
    auto label = m_addressLabel;
    // The text is swapped while the label is transparent: 200 ms out, a wait of 100 ms, 200 ms in.
    // The completion ignores its flag, so an interrupted fade still applies the text and brings
    // the label back.
    rider::animate(true, kTextFade, [label] { label->setAlpha(0); }, [weakLabel = std::weak_ptr(label), apply](bool) {
        apply();
        if (auto label = weakLabel.lock())
            rider::animate(true, kTextFade, kTextFadeInDelay, {}, [label] { label->setAlpha(1); });
    });
}

void RQAddressCell::setHighlighted(bool highlighted)
{
    platform::Control::setHighlighted(highlighted);
    if (highlighted) {
        // Layout does not size this view while it is detached, so it gets its frame here; index 0
        // puts it behind the other parts.
        m_selectedBackgroundView->setFrame(bounds());
        insertSubview(m_selectedBackgroundView, 0);
    } else {
        m_selectedBackgroundView->removeFromSuperview();
    }
    m_searchImageView->setHighlighted(highlighted);
    m_promptLabel->setHighlighted(highlighted);
    m_addressLabel->setHighlighted(highlighted);
}

platform::Size RQAddressCell::intrinsicContentSize() const
{
    return { platform::kNoIntrinsicMetric, kHeight };
}

std::string RQAddressCell::accessibilityValue() const
{
    // Computed afresh, so a screen reader gets the new address even while the old one is still
    // fading out. A text given through setLabelText is not taken into account.
    return addressText();
}

void RQAddressCell::layoutSubviews()
{
    platform::Control::layoutSubviews();
    const auto size = bounds().size;
    const double middle = size.height / 2;
    if (m_selectedBackgroundView->superview())
        m_selectedBackgroundView->setFrame(bounds());
    const auto iconSize = m_searchImageView->image() ? m_searchImageView->image()->size() : platform::Size {};
    m_searchImageView->setFrame({ kIconCenterX - iconSize.width / 2, middle - iconSize.height / 2, iconSize.width, iconSize.height });
    m_dot->setFrame({ kIconCenterX - kDotSize / 2, middle - kDotSize / 2, kDotSize, kDotSize });
    m_accessoryButton->setFrame({ size.width - kAccessorySize, middle - kAccessorySize / 2, kAccessorySize, kAccessorySize });
    // One pixel wide, from the dot down to the bottom (pickup) or from the top down to the dot
    // (destination); on the dot for any other type.
    const double pixel = 1 / platform::Screen::main().scale();
    const double connectorX = kIconCenterX - pixel / 2;
    // In a cell 50 high the dot spans 20.5 to 29.5, so the pickup line runs from 29.5 to 50 and
    // the destination line from 0 to 20.5. With the pickup row directly above the destination row,
    // the two meet as one line.
    if (m_type == 0)
        m_dotConnector->setFrame({ connectorX, middle + kDotSize / 2, pixel, size.height - middle - kDotSize / 2 });
    else if (m_type == 1)
        m_dotConnector->setFrame({ connectorX, 0, pixel, middle - kDotSize / 2 });
    else
        m_dotConnector->setFrame({ connectorX, middle, pixel, 0 });
    m_promptLabel->setFrame({ kTextLeft, kCaptionTop, std::max(0.0, size.width - kTextLeft - kTextRightInset), kCaptionHeight });

    const int lines = m_displayStyle == 0 ? 1 : 3;
    // Three lines need 54 points, so in a cell 50 high the label is cut to the full 50; one line
    // needs 18 and starts at 16.
    const double addressHeight = kAddressLineHeight * lines;
    // Under the caption the label gets the height of one line whatever the style: it starts at 10
    // + 11 + 2 = 23 and ends at 41.
    if (m_mode == 1) {
        m_addressLabel->setTextAlignment(platform::TextAlignment::Center);
        m_addressLabel->setFrame({ kTextLeft, kCaptionTop + kCaptionHeight + kCaptionGap,
            std::max(0.0, size.width - kTextLeft - kTextRightInset), kAddressLineHeight });
    } else {
        m_addressLabel->setTextAlignment(platform::TextAlignment::Left);
        // Modes 2 to 4 keep the accessory's 39 points free even when it is transparent, so a cell
        // 320 wide leaves the text 241 points; any other mode keeps only the inset of 12 and
        // leaves 268.
        const double right = m_mode == 4 || m_mode == 2 || m_mode == 3 ? size.width - kAccessorySize : size.width - kTextRightInset;
        m_addressLabel->setFrame({ kTextLeft, middle - std::min(addressHeight, size.height) / 2, std::max(0.0, right - kTextLeft),
            std::min(addressHeight, size.height) });
    }
}

} // namespace rider
