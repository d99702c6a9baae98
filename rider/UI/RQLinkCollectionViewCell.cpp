/*
 * Keeps at most one button in the row's container. setUp() builds the default button and passes it
 * to setLinkButton(), which swaps the views and requests a constraint update; updateConstraints()
 * then pins the current button's edges to the container.
 */
#include "rider/UI/RQLinkCollectionViewCell.h"

#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"

#include "platform/ui/Label.h"

namespace rider {

std::shared_ptr<RQLinkCollectionViewCell> RQLinkCollectionViewCell::create(const platform::Rect& frame)
{
    return make<RQLinkCollectionViewCell>(frame);
}

void RQLinkCollectionViewCell::setUp()
{
    RQCollectionViewCell::setUp();
    containerView()->setBackgroundColor(RQColor::clearColor());
    setBackgroundColor(RQColor::clearColor());
    contentView()->setBackgroundColor(RQColor::clearColor());
    auto button = RQButton::buttonWithStyle(7);
    button->titleLabel()->setFont(button->titleLabel()->font().withSize(16));
    button->setContentHorizontalAlignment(platform::ContentHorizontalAlignment::Left);
    setLinkButton(std::move(button));
}

void RQLinkCollectionViewCell::setLinkButton(std::shared_ptr<RQButton> button)
{
    // Setting the button already in place would otherwise remove it and add it again for nothing.
    if (button == m_linkButton) {
        return;
    }
    // A null button is accepted: the old one leaves and the row stays empty.
    if (m_linkButton) {
        m_linkButton->removeFromSuperview();
    }
    m_linkButton = std::move(button);
    if (m_linkButton) {
        // Constraints derived from the button's own frame would conflict with the pinned edges.
        m_linkButton->setTranslatesAutoresizingMaskIntoConstraints(false);
        containerView()->addSubview(m_linkButton);
    }
    setNeedsUpdateConstraints();
}

void RQLinkCollectionViewCell::updateConstraints()
{
    RQCollectionViewCell::updateConstraints();
    if (!m_linkButton) {
        return;
    }
    std::shared_ptr<platform::View> button = m_linkButton;
    addLayoutConstraints(pinEdges(button, containerView()));
}

} // namespace rider
