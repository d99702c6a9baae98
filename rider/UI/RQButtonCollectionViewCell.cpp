/*
 * Builds and lays out a list row with a full-width kit button and a small label above it. setUp()
 * makes the button, and updateConstraints() places it, the label's text deciding the vertical
 * pins.
 */
#include "rider/UI/RQButtonCollectionViewCell.h"

#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/ui/Label.h"

namespace rider {

std::shared_ptr<RQButtonCollectionViewCell> RQButtonCollectionViewCell::create(const platform::Rect& frame)
{
    return make<RQButtonCollectionViewCell>(frame);
}

double RQButtonCollectionViewCell::cellHeight()
{
    // With the kit height of 42 this gives 52.
    return RQButton::height() + 10;
}

void RQButtonCollectionViewCell::setUp()
{
    RQCollectionViewCell::setUp();
    setStyle(4);
    m_button = RQButton::buttonWithStyle(3);
    m_button->setClipsToBounds(true);
    m_button->setTranslatesAutoresizingMaskIntoConstraints(false);
    containerView()->addSubview(m_button);
    textLabel()->setTextColor(RQColor::tavoBlack60());
    textLabel()->setFont(RQFont::narrowNews12());
    // Reads the text colour back, so it must follow setTextColor(); the label then keeps its
    // colour while highlighted.
    textLabel()->setHighlightedTextColor(textLabel()->textColor());
}

void RQButtonCollectionViewCell::updateConstraints()
{
    RQCollectionViewCell::updateConstraints();
    using A = platform::LayoutAttribute;
    const auto& container = containerView();
    std::shared_ptr<platform::View> text = textLabel();
    std::shared_ptr<platform::View> button = m_button;
    removeLayoutConstraintsOf({ text });
    Constraints c {
        pin(text, A::Top, container, A::Top),
        pin(text, A::Left, container, A::Left),
        pin(text, A::Right, container, A::Right),
        pin(button, A::Left, container, A::Left),
        pin(button, A::Right, container, A::Right),
    };
    // In a container 52 high, an empty label leaves the button from 5 to 47, its full 42. With
    // text it runs from 5 below the label to the bottom edge.
    if (!textLabel()->text().empty()) {
        c.push_back(pin(button, A::Top, text, A::Bottom, 5));
        c.push_back(pin(button, A::Bottom, container, A::Bottom));
    } else {
        c.push_back(pin(button, A::Top, container, A::Top, 5));
        c.push_back(pin(button, A::Bottom, container, A::Bottom, -5));
    }
    addLayoutConstraints(c);
}

} // namespace rider
