/*
 * Lays out a labelled multi-line text cell whose look is chosen by a number. setUp() builds the
 * text view and the four buttons once. After that, setInputStyle() only repaints borders and
 * background, switches the accessory view on or off and asks for new constraints, and
 * updateConstraints() later reads m_inputStyle to place the parts. Editing notifications from the
 * text view drive the border colour, with m_isInErrorState deciding whether the end of an edit may
 * repaint it.
 */
#include "rider/UI/RQInputCollectionViewCell.h"

#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQPlaceholderTextView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace rider {

namespace {

constexpr platform::LayoutPriority kHighPriority = 750;
// Lower than everything else that places the text view: in the card styles the button row below
// it takes its room from the text view's height.
constexpr platform::LayoutPriority kTextViewBottomPriority = 250;

} // namespace

std::shared_ptr<RQInputCollectionViewCell> RQInputCollectionViewCell::create(const platform::Rect& frame)
{
    return make<RQInputCollectionViewCell>(frame);
}

// The observer tokens end the observations with the cell.
RQInputCollectionViewCell::~RQInputCollectionViewCell() = default;

// These heights have to fit the fixed sizes in updateConstraints(). Style 2 spends 60 on the row
// and 10 below it, so 125 of 195 remain for label and text view in a container as tall as the
// cell; style 1 spends 44 and 10, which leaves 111 of 165.
double RQInputCollectionViewCell::cellHeightWithInputStyle(int inputStyle)
{
    switch (inputStyle) {
    case 1:
        return 165;
    case 2:
        return 195;
    default:
        return 110;
    }
}

void RQInputCollectionViewCell::setUp()
{
    RQCollectionViewCell::setUp();
    setStyle(4);
    setBackgroundColor(RQColor::clearColor());

    const auto& label = textLabel();
    label->setTextColor(RQColor::tavoBlack60());
    label->setFont(RQFont::narrowNews12());
    // Same colour in both states, so highlighting the cell does not change the label.
    label->setHighlightedTextColor(label->textColor());
    topSeparatorView()->setBackgroundColor(RQColor::clearColor());
    bottomSeparatorView()->setBackgroundColor(RQColor::clearColor());

    m_textView = RQPlaceholderTextView::create();
    m_textView->setFont(RQFont::news12());
    m_textView->setReturnKeyType(platform::ReturnKeyType::Done);
    // Read, changed and written back, so the bottom and right insets keep the text view's own
    // values.
    platform::EdgeInsets inset = m_textView->textContainerInset();
    inset.top = 15;
    inset.left = 10;
    m_textView->setTextContainerInset(inset);
    // updateConstraints() places the text view; constraints derived from its frame would conflict
    // with those.
    m_textView->setTranslatesAutoresizingMaskIntoConstraints(false);
    containerView()->addSubview(m_textView);
    // The text view was just added on top, so the accessory view has to be raised again to stay
    // above it.
    containerView()->bringSubviewToFront(*accessoryView());

    // Passing m_textView as the sender limits both observations to this cell's own text view, so
    // it must exist before they are registered.
    auto& center = platform::NotificationCenter::defaultCenter();
    m_beginEditingObserver
        = center.addObserver(platform::kTextViewTextDidBeginEditingNotification, m_textView,
            platform::weakBlock(this, [](RQInputCollectionViewCell& self, const platform::Notification&) {
                self.textInputDidBeginEditing();
            }));
    m_endEditingObserver = center.addObserver(platform::kTextViewTextDidEndEditingNotification, m_textView,
        platform::weakBlock(this, [](RQInputCollectionViewCell& self, const platform::Notification&) {
            self.textInputDidEndEditing();
        }));

    for (std::size_t i = 0; i < m_optionalButtons.size(); ++i) {
        auto button = RQButton::buttonWithStyle(17);
        button->imageView()->setContentMode(platform::ContentMode::ScaleAspectFill);
        // The tag equals the position in m_optionalButtons, so a tap handler can tell the four
        // apart.
        button->setTag(static_cast<int>(i));
        button->layer()->setCornerRadius(2);
        button->setClipsToBounds(true);
        button->setHidden(true);
        button->setTranslatesAutoresizingMaskIntoConstraints(false);
        accessoryView()->addSubview(button);
        m_optionalButtons[i] = std::move(button);
    }
    // Comes last because it paints the text view created above.
    setInputStyle(0);
}

void RQInputCollectionViewCell::textInputDidBeginEditing()
{
    // Has to run before the blue is set: it paints the border grey itself and would otherwise
    // overwrite it.
    setErrorState(false);
    m_textView->layer()->setBorderColor(RQColor::tavoAccentBlue100());
}

void RQInputCollectionViewCell::textInputDidEndEditing()
{
    // The red border stays until the rider edits again.
    if (m_isInErrorState) {
        return;
    }
    m_textView->layer()->setBorderColor(RQColor::tavoBlack40());
}

void RQInputCollectionViewCell::setErrorState(bool error)
{
    m_isInErrorState = error;
    const auto& label = textLabel();
    if (error) {
        m_textView->layer()->setBorderColor(RQColor::redColor());
        label->setTextColor(RQColor::redColor());
    } else {
        m_textView->layer()->setBorderColor(RQColor::tavoBlack40());
        label->setTextColor(RQColor::tavoBlack80());
    }
    // Copied again on each change, or a highlighted label would still show the colour of the
    // previous state.
    label->setHighlightedTextColor(label->textColor());
}

// A style other than 0, 1 or 2 ends up with no border at all, and keeps the background and
// accessory visibility of the style before it.
void RQInputCollectionViewCell::setInputStyle(int inputStyle)
{
    m_inputStyle = inputStyle;
    containerView()->layer()->setBorderWidth(0);
    m_textView->layer()->setBorderWidth(0);
    std::shared_ptr<platform::View> bordered;
    switch (inputStyle) {
    case 0:
        bordered = m_textView;
        setBackgroundColor(RQColor::clearColor());
        accessoryView()->setHidden(true);
        break;
    case 1:
    case 2:
        bordered = containerView();
        setBackgroundColor(RQColor::whiteColor());
        accessoryView()->setHidden(false);
        break;
    default:
        break;
    }
    if (bordered) {
        auto backing = bordered->layer();
        backing->setBorderWidth(platform::Screen::main().hairlineWidth());
        // The colour starts from grey whatever was shown before, while m_isInErrorState keeps its
        // value.
        backing->setBorderColor(RQColor::tavoBlack40());
        backing->setCornerRadius(2);
    }
    setNeedsUpdateConstraints();
}

// The base class goes first, and the label's existing constraints are then taken out before the
// new set is added, so that two placements of the label do not compete.
void RQInputCollectionViewCell::updateConstraints()
{
    RQCollectionViewCell::updateConstraints();
    using A = platform::LayoutAttribute;
    const auto& container = containerView();
    std::shared_ptr<platform::View> label = textLabel();
    std::shared_ptr<platform::View> text = m_textView;
    const auto& accessory = accessoryView();
    removeLayoutConstraintsOf({ label });

    // Without label text the text view sits directly under the label's bottom edge. The text is
    // read during this pass, so a label set later affects the gap only when constraints are
    // updated again.
    double labelGap = textLabel()->text().empty() ? 0 : 5;
    Constraints c {
        pin(label, A::Top, container, A::Top),
        pin(label, A::Left, container, A::Left),
        pin(label, A::Right, container, A::Right),
        withPriority(pin(text, A::Top, label, A::Bottom, labelGap), kHighPriority),
        pin(text, A::Left, container, A::Left),
        pin(text, A::Right, container, A::Right),
        withPriority(pin(text, A::Bottom, container, A::Bottom), kTextViewBottomPriority),
    };
    if (m_inputStyle != 0) {
        removeLayoutConstraintsOf({ accessory });
        bool row = m_inputStyle == 2;
        double side = row ? 60 : 44;
        c.push_back(pin(accessory, A::Left, container, A::Left));
        c.push_back(pin(accessory, A::Right, container, A::Right));
        c.push_back(pin(accessory, A::Bottom, container, A::Bottom, -10));
        // Ties the text view's bottom to the row's top and so overrides its weak pin to the
        // container: the text view ends 54 above the container's bottom in style 1 and 70 above it
        // in style 2.
        c.push_back(pin(accessory, A::Top, text, A::Bottom));
        // The row is as tall as its buttons, which the text view yields to.
        c.push_back(pin(accessory, A::Height, side));
        const auto& inAccessory = accessory->subviews();
        for (std::size_t i = 0; i < m_optionalButtons.size(); ++i) {
            std::shared_ptr<platform::View> button = m_optionalButtons[i];
            // A form row empties the accessory view for its own chevron.
            if (std::find(inAccessory.begin(), inAccessory.end(), button) == inAccessory.end()) {
                continue;
            }
            c.push_back(pin(button, A::Bottom, accessory, A::Bottom));
            // In the row the buttons start at 15, 80, 145 and 210, which leaves 5 between
            // neighbours 60 wide. In the single-button layout all of them share the same place at
            // 5, so more than one visible button would overlap.
            c.push_back(pin(button, A::Left, accessory, A::Left, row ? 15 + 65 * static_cast<double>(i) : 5));
            c.push_back(pin(button, A::Width, side));
            c.push_back(pin(button, A::Height, side));
        }
    }
    addLayoutConstraints(c);
}

} // namespace rider
