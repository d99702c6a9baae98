// Where the state-machine request screen's in-app messages and message buttons differ from the
// classic screen's: the machine's Confirming state hides the messages button, a product callout
// selects in the product picker only, the end of a dismissal leaves the map button alone, and the
// map button follows its messages without waiting for the picker and fits the screen's width.

#include "rider/Request/RQNewRequestViewController.h"

#include "platform/ui/View.h"

namespace rider {

bool RQNewRequestViewController::isConfirmingForMessagesButton() const
{
    return state() == kStateConfirming;
}

void RQNewRequestViewController::selectProductOfMessage(std::int64_t productId)
{
    if (const auto& picker = m_views.vehicleSelectionView)
        picker->setSelectedVehicleViewId(static_cast<std::int32_t>(productId));
}

void RQNewRequestViewController::updateMessageMapViewButton()
{
    const auto& button = m_views.messageMapViewButton;
    if (!button)
        return;
    const auto choice = messageMapViewButtonChoice();
    if (!choice.updatesButton)
        return;
    m_state.messageMapViewButtonHidden = choice.hidden;
    if (choice.hidden) {
        // The button goes away and the screen stays in the state it is in. Full screen is the
        // machine's state, which the rider's map gestures enter: entering it here would take the
        // title bar and the product picker from a rider who only chose another product.
        layoutForMessageMapViewButton(std::nullopt);
        return;
    }
    // A button that comes or changes carries its message afresh, and the whole screen shows again.
    button->setMobileMessageID(choice.id);
    button->setText(choice.text);
    layoutForMessageMapViewButton(false);
}

void RQNewRequestViewController::updateMessageMapViewButtonWidthWithAnimation(bool)
{
    const auto& button = m_views.messageMapViewButton;
    if (!button || !m_views.topContainerView)
        return;
    const auto view = button->view();
    auto frame = view->frame();
    frame.size.width = m_views.topContainerView->frame().width();
    view->setFrame(frame);
    view->setNeedsDisplay();
}

} // namespace rider
