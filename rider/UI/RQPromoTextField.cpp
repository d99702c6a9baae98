/*
 * Joins a label and an inset text field into one view and relays what happens in the input.
 * Construction only styles the two parts; create() then runs install(), which puts them on screen,
 * makes this view the input's delegate and starts listening for its edits. Edits and the return
 * key leave as notifications with this view as sender, while focus changes and the error flag both
 * end in updateTextFieldColors(), where the colours are chosen.
 */
#include "rider/UI/RQPromoTextField.h"

#include "platform/graphics/AttributedString.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQInsetTextField.h"

namespace rider {

namespace {

constexpr double kSpinnerExtraWidth = 10;

} // namespace

std::shared_ptr<RQPromoTextField> RQPromoTextField::create(const platform::Rect& frame)
{
    // install() takes weak pointers to the field, which exist only once a shared pointer owns it,
    // so it cannot run from the constructor.
    auto field = std::make_shared<RQPromoTextField>(frame);
    field->install();
    return field;
}

RQPromoTextField::RQPromoTextField(const platform::Rect& frame)
    : View(frame)
    , m_label(platform::Label::create())
    , m_textField(std::make_shared<RQInsetTextField>())
{
    m_label->setFont(RQFont::minorText());
    m_textField->setBackgroundColor(platform::Color::white());
    m_textField->setFont(RQFont::h5());
    m_textField->setTextColor(RQColor::tavoBlack80());
    // One device pixel at any scale: on a 2x screen the border is 0.5 points wide.
    m_textField->layer()->setBorderWidth(1 / platform::Screen::main().scale());
    m_textField->layer()->setCornerRadius(2);
    m_textField->setContentInset({ 0, 15, 0, 15 });
    m_textField->setClearButtonMode(platform::TextFieldViewMode::Always);
    m_textField->setAutocapitalizationType(platform::TextAutocapitalizationType::None);
    m_textField->setAutocorrectionType(platform::TextAutocorrectionType::No);
    m_textField->setReturnKeyType(platform::ReturnKeyType::Done);
    // Typing is masked from the start; a caller that wants a readable code has to call
    // setSecureTextEntry(false).
    m_textField->setSecureTextEntry(true);
    m_textField->setEnablesReturnKeyAutomatically(true);
    m_textField->setRightViewMode(platform::TextFieldViewMode::Always);
    // The error flag already has its false initializer here, so the field starts in its normal
    // colours.
    updateTextFieldColors();
}

RQPromoTextField::~RQPromoTextField() = default;

void RQPromoTextField::install()
{
    // A repeated call does nothing, so the subviews, the delegate and the observer are set up
    // once.
    if (m_installed)
        return;
    m_installed = true;
    addSubview(m_label);
    addSubview(m_textField);
    m_textField->setDelegate(weakAs<RQPromoTextField>());
    // Every edit of the input is the field's own news.
    m_textChangeObservation = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kTextFieldTextDidChangeNotification, m_textField,
        [weak = weakAs<RQPromoTextField>()](const platform::Notification&) {
            // The weak pointer keeps the registration from owning the field; an edit that arrives
            // after the field is gone posts nothing.
            if (auto self = weak.lock())
                platform::NotificationCenter::defaultCenter().post(kRQPromoTextFieldTextDidChangeNotification, self);
        });
}

std::string RQPromoTextField::title() const
{
    return m_label->text();
}

void RQPromoTextField::setTitle(std::string title)
{
    m_label->setText(std::move(title));
    // The label's height feeds both intrinsicContentSize() and layoutSubviews(), so a new title
    // has to refresh the reported size as well as the frames.
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

std::string RQPromoTextField::text() const
{
    return m_textField->text();
}

void RQPromoTextField::setText(std::string text)
{
    m_textField->setText(std::move(text));
}

void RQPromoTextField::setPlaceholder(const std::string& placeholder)
{
    platform::TextAttributes attributes;
    attributes.font = RQFont::h5();
    attributes.color = RQColor::tavoBlack40();
    m_textField->setAttributedPlaceholder(platform::AttributedString(placeholder, attributes));
}

bool RQPromoTextField::isEditable() const
{
    return m_textField->isEnabled();
}

void RQPromoTextField::setEditable(bool editable)
{
    m_textField->setEnabled(editable);
}

bool RQPromoTextField::isSecureTextEntry() const
{
    return m_textField->isSecureTextEntry();
}

void RQPromoTextField::setSecureTextEntry(bool secure)
{
    m_textField->setSecureTextEntry(secure);
}

void RQPromoTextField::setInErrorState(bool inErrorState)
{
    m_inErrorState = inErrorState;
    updateTextFieldColors();
}

bool RQPromoTextField::isAnimating() const
{
    // The container doubles as the animation flag: startAnimating() fills it and stopAnimating()
    // clears it, so no separate state can drift from it.
    return m_spinnerContainer != nullptr;
}

void RQPromoTextField::startAnimating()
{
    auto spinner = platform::ActivityIndicatorView::create(platform::ActivityIndicatorView::Style::Gray);
    spinner->startAnimating();
    const auto size = spinner->frame().size;
    // The container is wider than the spinner by the extra width, so a spinner 20 points wide gets
    // a container of 30. A second start replaces the earlier container.
    m_spinnerContainer = platform::View::create({ 0, 0, size.width + kSpinnerExtraWidth, size.height });
    m_spinnerContainer->addSubview(spinner);
    m_textField->setRightView(m_spinnerContainer);
}

void RQPromoTextField::stopAnimating()
{
    m_spinnerContainer.reset();
    m_textField->setRightView(nullptr);
}

bool RQPromoTextField::becomeFirstResponder()
{
    return m_textField->becomeFirstResponder();
}

bool RQPromoTextField::resignFirstResponder()
{
    m_textField->resignFirstResponder();
    // The input gives up focus first, but the result is the base view's answer, not the input's.
    return View::resignFirstResponder();
}

platform::Size RQPromoTextField::intrinsicContentSize() const
{
    // Must add up to the same height that layoutSubviews() fills: a label 14 points high gives 14
    // + 5 + 45 = 64. The width is left to the host.
    return { platform::kNoIntrinsicMetric, m_label->intrinsicContentSize().height + kInputGap + kInputHeight };
}

void RQPromoTextField::layoutSubviews()
{
    View::layoutSubviews();
    const double width = bounds().width();
    const double labelHeight = m_label->intrinsicContentSize().height;
    m_label->setFrame({ 0, 0, width, labelHeight });
    // With a label 14 points high the input starts at 19 and ends at 64.
    m_textField->setFrame({ 0, labelHeight + kInputGap, width, kInputHeight });
}

void RQPromoTextField::textFieldDidBeginEditing(platform::TextField&)
{
    updateTextFieldColors();
}

void RQPromoTextField::textFieldDidEndEditing(platform::TextField&)
{
    updateTextFieldColors();
}

bool RQPromoTextField::textFieldShouldReturn(platform::TextField&)
{
    auto protector = shared_from_this(); // An observer may close the alert that holds us.
    // Focus is given up before the notification goes out, so observers run after the input was
    // told to stop editing.
    m_textField->resignFirstResponder();
    platform::NotificationCenter::defaultCenter().post(kRQPromoTextFieldDidPressReturnKeyNotification, protector);
    return true;
}

void RQPromoTextField::updateTextFieldColors()
{
    // The error look wins over the editing look: while the flag is set, gaining or losing focus
    // leaves both label and border red. Clearing it through setInErrorState() comes back here and
    // picks blue or grey by whether the input is being edited.
    if (m_inErrorState) {
        m_label->setTextColor(RQColor::redColor());
        m_textField->layer()->setBorderColor(RQColor::redColor());
        return;
    }
    m_label->setTextColor(RQColor::tavoBlack60());
    m_textField->layer()->setBorderColor(m_textField->isEditing() ? RQColor::tavoAccentBlue100() : RQColor::tavoGrey120());
}

} // namespace rider
