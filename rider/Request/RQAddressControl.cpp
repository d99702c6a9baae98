/*
 * Runs one address field: it chooses the text, colours, decorations and label constraints from the
 * entry type, display type, display state and place. Setters store their value and then pass
 * through a few shared steps: updateAddressText picks the text, updateAccessoryButton shows or
 * hides the button, and updateConstraints later swaps the label's constraints. The text last
 * chosen, m_displayedText, ties these together, since the placeholder test, the label colour and
 * the button depend on it, and during a fade it runs ahead of what the label shows. A field must
 * come from create, which builds the parts once the object has a shared owner.
 */
#include "rider/Request/RQAddressControl.h"

#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQExperimentHelper.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQStylizedView.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Screen.h"

namespace rider {

using platform::LayoutAttribute;
using platform::LayoutConstraint;
using platform::LayoutRelation;

namespace {

constexpr double kFieldSearchImageX = 12;
constexpr double kFieldDotSize = 9;
// The dot, 9 wide and centred at 20, covers 15.5 to 24.5, which leaves 15.5 points before the
// address at 40.
constexpr double kFieldDotCenterX = 20;
constexpr double kFieldDotBorderWidth = 1.5;
constexpr double kFieldTextLeading = 40;
constexpr double kFieldTextInset = 12;
constexpr double kFieldPromptTop = 9;
constexpr double kFieldPromptGap = 2;
constexpr double kFieldAccessorySize = 44;
// Small enough to vanish, not zero: a zero scale could not be inverted to animate back.
constexpr double kFieldHiddenScale = 0.001;
constexpr auto kFieldTextFadeIn = std::chrono::milliseconds(200);
constexpr auto kFieldTextFadeInDelay = std::chrono::milliseconds(100);

// Whether the place's address is in the rider's language: one without a language is taken as
// being in it.
bool isInRidersLanguage(const RQLocation& location)
{
    return !location.language() || *location.language() == RQPreferredLanguageCode();
}

// Compares with the present state first, so callers can ask for the same arrangement on every pass
// without installing or removing a constraint twice.
void setInstalled(const std::shared_ptr<LayoutConstraint>& constraint, bool installed)
{
    if (installed == constraint->isActive())
        return;
    if (installed)
        rq_install(constraint);
    else
        rq_uninstall(constraint);
}

} // namespace

// Works in two steps because buildParts calls shared_from_this, which fails inside a constructor,
// before a shared pointer owns the object.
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

// The order matters: parts first, then constraints, then setEntryType, which writes to the dot,
// connector, labels and button and switches the two connector constraints, so all of them must
// exist by then.
void RQAddressControl::buildParts()
{
    auto self = std::static_pointer_cast<platform::View>(shared_from_this());
    setBackgroundColor(backgroundColorForControlState());
    // The field is presented to assistive technology as one button: setEntryType gives it the
    // title as its label, and the text on show is its value.
    setIsAccessibilityElement(true);
    setAccessibilityTraits(platform::AccessibilityTrait::Button);

    // Placed by frame (see layoutSubviews), shrunk from its top edge when the dot takes its place.
    m_searchImageView = platform::ImageView::create(platform::Image::named("search_icon"));
    m_searchImageView->setUserInteractionEnabled(false);
    // The anchor in the middle of the top edge is also the point that layoutSubviews positions, so
    // the two must change together.
    m_searchImageView->layer()->setAnchorPoint({ 0.5, 0 });
    addSubview(m_searchImageView);

    m_dotView = RQStylizedView::create({ 0, 0, kFieldDotSize, kFieldDotSize });
    m_dotView->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_dotView->setUserInteractionEnabled(false);
    m_dotView->setCornerRadius(m_dotView->bounds().width() / 2);
    m_dotView->setBorderWidth(kFieldDotBorderWidth);
    addSubview(m_dotView);

    m_dotConnector = platform::View::create();
    m_dotConnector->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_dotConnector->setUserInteractionEnabled(false);
    m_dotConnector->setAlpha(0);
    addSubview(m_dotConnector);

    m_promptLabel = platform::Label::create();
    m_promptLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_promptLabel->setFont(RQFont::narrowMedium9());
    m_promptLabel->setTextAlignment(platform::TextAlignment::Center);
    m_promptLabel->setIsAccessibilityElement(false);
    m_promptLabel->setUserInteractionEnabled(false);
    addSubview(m_promptLabel);

    m_addressLabel = platform::Label::create();
    m_addressLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_addressLabel->setFont(RQFont::narrowNewsWithFontSize(14));
    m_addressLabel->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    m_addressLabel->setUserInteractionEnabled(false);
    addSubview(m_addressLabel);

    m_accessoryButton = platform::Button::create({ 0, 0, kFieldAccessorySize, kFieldAccessorySize });
    m_accessoryButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_accessoryButton->setAlpha(0);
    addSubview(m_accessoryButton);

    const auto& dot = m_dotView;
    const auto& connector = m_dotConnector;
    const auto& label = m_addressLabel;
    const auto& accessory = m_accessoryButton;
    // A hairline of one device pixel.
    m_dotConnectorWidthConstraint = pin(connector, LayoutAttribute::Width, 1 / platform::Screen::main().scale());
    // The connector is half the field's height less half the dot: 25 - 4.5 = 20.5 in a field 50
    // high. The dot covers 20.5 to 29.5 there, so a connector held to the top or bottom edge just
    // meets it.
    rq_installConstraints({
        pin(dot, LayoutAttribute::CenterX, self, LayoutAttribute::Left, kFieldDotCenterX),
        pin(dot, self, LayoutAttribute::CenterY),
        pin(dot, LayoutAttribute::Width, kFieldDotSize),
        pin(dot, LayoutAttribute::Height, kFieldDotSize),
        m_dotConnectorWidthConstraint,
        pin(connector, dot, LayoutAttribute::CenterX),
        // From the dot's edge to the field's edge.
        LayoutConstraint::create(connector, LayoutAttribute::Height, LayoutRelation::Equal, self, LayoutAttribute::Height, 0.5, -kFieldDotSize / 2),
        pin(m_promptLabel, LayoutAttribute::Top, self, LayoutAttribute::Top, kFieldPromptTop),
        pin(m_promptLabel, LayoutAttribute::Left, self, LayoutAttribute::Left, kFieldTextLeading),
        pin(m_promptLabel, LayoutAttribute::Right, self, LayoutAttribute::Right, -kFieldTextLeading),
        pin(accessory, LayoutAttribute::Right, self, LayoutAttribute::Right),
        pin(accessory, self, LayoutAttribute::CenterY),
        pin(accessory, LayoutAttribute::Width, kFieldAccessorySize),
        pin(accessory, LayoutAttribute::Height, kFieldAccessorySize),
    });
    // The pickup's connector runs down from its dot, the destination's up to it.
    m_connectorToBottom = pin(connector, self, LayoutAttribute::Bottom);
    // Both are merely created here, and setEntryType chooses between them. Together they would
    // stretch the connector over the whole field, against its fixed height.
    m_connectorToTop = pin(connector, self, LayoutAttribute::Top);

    // The address label's alternatives, installed by display type in updateConstraints.
    m_noAccessoryTrailing = pin(label, LayoutAttribute::Right, self, LayoutAttribute::Right, -kFieldTextInset);
    // In a field 300 wide the address ends at 256 beside the 44 point button, and at 288 without
    // it.
    m_accessoryTrailing = pin(label, LayoutAttribute::Right, accessory, LayoutAttribute::Left);
    m_verticalCenter = pin(label, self, LayoutAttribute::CenterY);
    m_notCenteredTop = pin(label, LayoutAttribute::Top, m_promptLabel, LayoutAttribute::Bottom, kFieldPromptGap);
    m_horizontalCenter = pin(label, self, LayoutAttribute::CenterX);
    m_leadingAnchor = pin(label, LayoutAttribute::Left, self, LayoutAttribute::Left, kFieldTextLeading);
    // Keeps a centred address inside the field.
    m_leadingInset = rq_install(
        LayoutConstraint::create(label, LayoutAttribute::Left, LayoutRelation::GreaterThanOrEqual, self, LayoutAttribute::Left, 1, kFieldTextInset));
    // Display type 0 starts with this set. updateConstraints swaps the alternatives for types 1 to
    // 4 alone, so a field put back to 0 keeps the arrangement it had.
    rq_installConstraints({ m_verticalCenter, m_leadingAnchor, m_noAccessoryTrailing });

    setEntryType(0);
    // Replaces the text setEntryType has just chosen with the default placeholder. It is written
    // straight to the label and the accessibility value, and holds until the next
    // updateAddressText chooses again.
    m_displayedText = defaultAddressPlaceholderText();
    m_addressLabel->setText(m_displayedText);
    setAccessibilityValue(m_displayedText);
    m_addressLabel->setTextColor(addressLabelTextColor());
    setNeedsUpdateConstraints();
}

void RQAddressControl::setEntryType(int type)
{
    m_entryType = type;
    const bool pickup = type == 0;
    const auto title = localized(pickup ? "pickup_location" : "dropoff_location_title");
    const auto colour = pickup ? RQColor::greenColor() : RQColor::redColor();
    // A filled green dot for the pickup, a red ring for the destination.
    m_dotView->setBackgroundColor(pickup ? colour : platform::Color::clear());
    m_dotView->setBorderColor(pickup ? platform::Color::clear() : colour);
    setInstalled(m_connectorToTop, !pickup);
    setInstalled(m_connectorToBottom, pickup);

    updateAddressText(false);
    // Set here as well because updateAddressText returns before colouring when the text has not
    // changed.
    m_addressLabel->setTextColor(addressLabelTextColor());
    setAccessibilityLabel(title);
    m_promptLabel->setText(platform::Locale::current().uppercaseString(title));
    m_promptLabel->setTextColor(colour);
    m_dotConnector->setBackgroundColor(colour);
    m_accessoryButton->setImage(platform::Image::named(pickup ? "add_destination_button" : "delete_destination_button"));
    // The default placeholder follows the entry type, so whether the button shows can change even
    // if the text did not.
    updateAccessoryButton();
}

// Types 1 and 4 show the search picture, with the title above the address in type 1. Types 2 and 3
// show the dot, with the connector in type 3. Type 0 leaves the picture, dot and title as they
// were and hides the connector. The type is stored first because the colour, the button and the
// constraints are worked out from it.
void RQAddressControl::setDisplayType(int type)
{
    m_displayType = type;
    m_addressLabel->setTextColor(addressLabelTextColor());
    m_dotConnector->setAlpha(type == 3 ? 1 : 0);
    if (type == 1 || type == 4) {
        m_searchImageView->layer()->setTransform(platform::AffineTransform::identity());
        m_dotView->setAlpha(0);
        m_promptLabel->setAlpha(type == 1 ? 1 : 0);
    } else if (type == 2 || type == 3) {
        m_searchImageView->layer()->setTransform(platform::AffineTransform::scale(kFieldHiddenScale, kFieldHiddenScale));
        m_dotView->setAlpha(1);
        m_promptLabel->setAlpha(0);
    }
    updateAccessoryButton();
    setNeedsUpdateConstraints();
    setNeedsLayout();
}

void RQAddressControl::setDisplayState(int state, bool animated)
{
    m_displayState = state;
    // Needed when the state changes but the text does not: an empty destination field of display
    // type 4 going from state 0 to 2 keeps its placeholder and just turns red.
    m_addressLabel->setTextColor(addressLabelTextColor());
    updateAddressText(animated);
    if (state == 2 && animated)
        shakeLabel();
}

void RQAddressControl::setBackgroundHidden(bool hidden)
{
    m_backgroundHidden = hidden;
    setBackgroundColor(backgroundColorForControlState());
}

// Changes the wording of an empty destination field when the owner has set no placeholder, as the
// owner's text goes before the default.
void RQAddressControl::setEntryRequired(bool required)
{
    m_entryRequired = required;
    updateAddressText(false);
}

void RQAddressControl::setHideAccessoryButton(bool hide)
{
    m_hideAccessoryButton = hide;
    updateAccessoryButton();
}

// Tests whether the owner's text is present, not whether it has content: an empty string counts as
// a placeholder, and nullopt brings the default back.
std::string RQAddressControl::addressPlaceholderText() const
{
    return m_addressPlaceholderText ? *m_addressPlaceholderText : defaultAddressPlaceholderText();
}

void RQAddressControl::setAddressPlaceholderText(std::optional<std::string> text)
{
    m_addressPlaceholderText = std::move(text);
    // A destination field without a place shows the placeholder: the new one, at once.
    updateAddressText(false);
    // The button depends on comparing the shown text with the placeholder, so a new placeholder
    // can change the answer while the text stays the same.
    updateAccessoryButton();
}

// The required wording goes before the experiment, which is then not asked at all. Group 1 gets
// the second prompt, and any other result the first.
std::string RQAddressControl::defaultAddressPlaceholderText() const
{
    if (m_entryType != 1)
        return localized("pin_location");
    if (m_entryRequired)
        return localized("destination_required");
    return localized(RQExperimentHelper::getTreatmentGroupForExperiment("destination_prompt_copy") == 1
            ? "destination_prompt-2"
            : "destination_prompt-1");
}

// Setting the same place again keeps its observation but still reads the name afresh and sends
// ValueChanged, as does setting null. A ValueChanged listener that always called setLocation in
// turn would therefore loop without end.
void RQAddressControl::setLocation(std::shared_ptr<RQLocation> location, bool animated)
{
    if (location != m_location) {
        // The observation goes before the pointer is replaced, while m_location still holds the
        // old place.
        m_locationObservation.reset();
        m_location = std::move(location);
        if (m_location)
            m_locationObservation = m_location->addPropertyObserver(*this);
    }
    m_addressText = m_location ? m_location->displayName() : std::nullopt;
    updateAddressText(animated);
    sendActionsForControlEvents(platform::ControlEvent::ValueChanged);
}

// Takes over a new name of the current place with a fade. ValueChanged is sent even when the shown
// text stays the same, for instance while the loading text covers the name.
void RQAddressControl::observeValueForDependentKey(platform::Model&, std::string_view key, platform::PropertyChange)
{
    if (key != "displayName")
        return;
    m_addressText = m_location ? m_location->displayName() : std::nullopt;
    updateAddressText(true);
    sendActionsForControlEvents(platform::ControlEvent::ValueChanged);
}

// Compares texts, not states. An empty pickup field shows the go_to_pin text rather than its
// placeholder, so it normally counts as not showing one, while an address that happens to equal
// the placeholder does count.
bool RQAddressControl::showsPlaceholderText() const
{
    return m_displayedText == addressPlaceholderText();
}

// The muted colour, or red in state 2, is for a placeholder in display type 4. Everything else
// takes the darker colour, whatever the state.
platform::Color RQAddressControl::addressLabelTextColor() const
{
    if (m_displayType == 4 && showsPlaceholderText())
        return m_displayState == 2 ? RQColor::redColor() : RQColor::tavoBlack60();
    return RQColor::tavoBlack80();
}

// The first match wins: loading, then a place in another language, then a name that is not empty,
// then the prompt. For a rider in English, a place marked French shows the pin_location text
// instead of its name, unless the configuration turns this off.
void RQAddressControl::updateAddressText(bool animated)
{
    std::string text;
    if (m_displayState == 1)
        text = localized("loading_ellipsis");
    else if (!RQSharedAppConfigRider()->disableAddressLocalization() && m_location && !isInRidersLanguage(*m_location))
        text = localized("pin_location");
    else if (m_addressText && !m_addressText->empty())
        text = *m_addressText;
    else
        text = m_entryType == 0 ? localized("go_to_pin") : addressPlaceholderText();
    // Unchanged text starts no new fade, and a fade already heading for this text runs on
    // undisturbed, even if this call is not animated.
    if (text == m_displayedText)
        return;
    // Stored before the label changes, so the button, the accessibility value and the placeholder
    // test follow the new text while the old one is still fading out.
    m_displayedText = text;
    setAccessibilityValue(text);
    updateAccessoryButton();

    // Two fades can overlap and end in either order: each ends on the newest text, never on the
    // one it started with. The completions hold the control weakly: it may be gone by then.
    const auto apply = [weak = weak_from_this()] {
        auto self = std::static_pointer_cast<RQAddressControl>(weak.lock());
        if (!self)
            return;
        self->m_addressLabel->setText(self->m_displayedText);
        self->m_addressLabel->setTextColor(self->addressLabelTextColor());
    };
    if (!animated || shouldSkipAnimations()) {
        apply();
        // An earlier fade may have left the label transparent.
        m_addressLabel->setAlpha(1);
        return;
    }
    auto label = m_addressLabel;
    // Fades out, swaps the text while it cannot be seen, then fades in. The completion ignores its
    // flag, so a fade that was cut short still ends with the text set and the label brought back.
    rider::animate(true, defaultAnimationSpeed(), [label] { label->setAlpha(0); },
        [weakLabel = std::weak_ptr(label), apply](bool) {
            apply();
            if (auto label = weakLabel.lock())
                rider::animate(true, kFieldTextFadeIn, kFieldTextFadeInDelay, {}, [label] { label->setAlpha(1); });
        });
}

// Of display types 0 to 4, this leaves 2 and 3, and there the field must also be enabled, showing
// something other than its placeholder, and not told to hide the button.
bool RQAddressControl::shouldShowAccessoryButton() const
{
    return isEnabled() && !showsPlaceholderText() && !m_hideAccessoryButton && m_displayType != 0 && m_displayType != 1
        && m_displayType != 4;
}

// Alpha alone would leave the address its old width, so the constraints are asked for again to
// give up or take back the button's 44 points. Call this after changing anything
// shouldShowAccessoryButton reads.
void RQAddressControl::updateAccessoryButton()
{
    m_accessoryButton->setAlpha(shouldShowAccessoryButton() ? 1 : 0);
    setNeedsUpdateConstraints();
}

// Type 1 centres the address under the title; types 2 to 4 start it at 40, centred vertically.
// Going from 1 to 2 removes the top and horizontal centre constraints, then adds the vertical
// centre and leading ones.
void RQAddressControl::updateConstraints()
{
    if (m_displayType >= 1 && m_displayType <= 4) {
        const bool centred = m_displayType == 1;
        // Uninstall before install, so that no two alternatives ever hold at once.
        setInstalled(centred ? m_verticalCenter : m_notCenteredTop, false);
        setInstalled(centred ? m_leadingAnchor : m_horizontalCenter, false);
        setInstalled(centred ? m_notCenteredTop : m_verticalCenter, true);
        setInstalled(centred ? m_horizontalCenter : m_leadingAnchor, true);
        const bool accessory = shouldShowAccessoryButton();
        setInstalled(accessory ? m_noAccessoryTrailing : m_accessoryTrailing, false);
        setInstalled(accessory ? m_accessoryTrailing : m_noAccessoryTrailing, true);
        // In type 1 a field 300 wide has its label centred at 150 with the right edge at 288, so
        // the label covers 12 to 288 and the alignment is what centres the text in it.
        m_addressLabel->setTextAlignment(centred ? platform::TextAlignment::Center : platform::TextAlignment::Left);
    }
    platform::Control::updateConstraints();
}

void RQAddressControl::shakeLabel()
{
    shake(*m_addressLabel);
}

// A hidden background stays clear even while the field is pressed.
platform::Color RQAddressControl::backgroundColorForControlState() const
{
    if (m_backgroundHidden)
        return platform::Color::clear();
    return isHighlighted() ? RQColor::tavoGrey20() : platform::Color::white();
}

void RQAddressControl::setEnabled(bool enabled)
{
    // The base class goes first, because updateAccessoryButton reads isEnabled.
    platform::Control::setEnabled(enabled);
    setBackgroundColor(backgroundColorForControlState());
    m_accessoryButton->setHidden(!enabled);
    updateAccessoryButton();
}

void RQAddressControl::setHighlighted(bool highlighted)
{
    // The base class goes first, because the background colour is chosen from isHighlighted.
    platform::Control::setHighlighted(highlighted);
    setBackgroundColor(backgroundColorForControlState());
    m_searchImageView->setHighlighted(highlighted);
    m_promptLabel->setHighlighted(highlighted);
    m_addressLabel->setHighlighted(highlighted);
}

// Gives a fixed height of 50 and no width of its own, so the width must come from the owner's
// layout.
platform::Size RQAddressControl::intrinsicContentSize() const
{
    return { platform::kNoIntrinsicMetric, kRowHeight };
}

void RQAddressControl::layoutSubviews()
{
    platform::Control::layoutSubviews();
    const auto& image = m_searchImageView->image();
    // Without a picture the size is zero and the image view is given empty bounds.
    const auto size = image ? image->size() : platform::Size {};
    // The frame of the untransformed picture: bounds and position, which a transform leaves be.
    auto& layer = *m_searchImageView->layer();
    layer.setBounds({ 0, 0, size.width, size.height });
    // Position means the anchor, the middle of the top edge. A picture 16 by 16 in a field 50 high
    // goes to (20, 17) and covers 12 to 28 across and 17 to 33 down, centred where the dot is.
    layer.setPosition({ kFieldSearchImageX + size.width / 2, (bounds().height() - size.height) / 2 });
}

} // namespace rider
