/*
 * Embeds the contact picker, inside a navigation controller with its bar hidden, as a child
 * filling this modal. The picker reports through two callbacks set up before it is made:
 * cancelling asks for the modal to be closed, completing passes the picked friends to the
 * delegate. The button title and colour are read once, in viewDidLoad(), so they have to be set
 * before the view loads.
 */
#include "rider/Promotions/RQShareAddressBookModalViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQNavigationController.h"

#include "platform/ui/View.h"

namespace rider {

std::shared_ptr<RQShareAddressBookModalViewController> RQShareAddressBookModalViewController::create()
{
    return std::make_shared<RQShareAddressBookModalViewController>();
}

RQShareAddressBookModalViewController::RQShareAddressBookModalViewController() = default;

void RQShareAddressBookModalViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    setTitleBarHidden(true);
    RQShareControllerSeam::PickerOptions options;
    options.title = localized("fare_split_address_book_access_contacts");
    options.rightButtonTitle = m_rightButtonTitle.value_or(localized("next"));
    options.rightButtonTitleColor = m_rightButtonTitleColor;
    // Both callbacks hold the modal weakly: the modal owns the picker through its navigation
    // controller, so strong captures could form a cycle.
    options.cancelled = [weak = weakAs<RQShareAddressBookModalViewController>()] {
        if (auto self = weak.lock())
            self->closeModalViewController();
    };
    options.completed = [weak = weakAs<RQShareAddressBookModalViewController>()](const RQShareControllerSeam::PickedFriends& picked) {
        if (auto self = weak.lock())
            self->pickerCompleted(picked);
    };
    auto picker = RQShareControllerSeam::shared().makeAddressBookSelectionViewController(std::move(options));
    // Without a picker there is nothing to embed, and m_navigation stays null.
    if (!picker)
        return;
    auto navigation = RQNavigationController::create(picker, 0);
    navigation->setNavigationBarHidden(true);
    navigation->view()->setFrame(view()->bounds());
    addChildViewController(navigation);
    view()->addSubview(navigation->view());
    m_navigation = std::move(navigation);
}

void RQShareAddressBookModalViewController::pickerCompleted(const RQShareControllerSeam::PickedFriends& picked)
{
    // The delegate may dismiss this modal during the call and drop its last owner.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->shareAddressBookModalViewControllerDidCompleteWithSelectedFriends(*this, picked);
}

} // namespace rider
