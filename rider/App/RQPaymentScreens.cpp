/*
 * Fills shared seam objects with factory functions, so that the request, confirm and payment
 * screens can open one another without naming the concrete classes. Each factory creates a screen,
 * hands it its input and delegates, and returns it as a plain view controller; showing it is left
 * to the caller. The seams hold these factories only after RQInstallPaymentScreens has run, and a
 * second run just replaces them. RQOpenPaymentMenu stands apart from the seams: it pushes the
 * payment menu itself and then asks the enclosing panel to move the request screen away.
 */
#include "rider/App/RQPaymentScreens.h"

#include "rider/App/RQBackButtonPlaceholderViewController.h"
#include "rider/App/RQModalPlaceholderViewController.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRequestScreenTripViews.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Payment/RQAddWalletViewController.h"
#include "rider/Payment/RQModalAddWalletViewController.h"
#include "rider/Payment/RQExpenseMemoModalViewController.h"
#include "rider/Payment/RQAmexMROptInViewController.h"
#include "rider/Payment/RQPaymentProfileViewController.h"
#include "rider/Payment/RQPaymentScreensSeam.h"
#include "rider/Payment/RQPaymentViewController.h"
#include "rider/Payment/RQSelectCreditCardModalViewController.h"
#include "rider/Payment/RQTripPaymentViewController.h"
#include "rider/Request/RQConfirmScreenSeam.h"
#include "rider/Request/RQConfirmViewController.h"
#include "rider/Request/RQRequestScreenSeam.h"

#include "platform/ui/NavigationController.h"

namespace rider {

namespace {

// The request screen's side of the trip payment screen: a closed screen goes.
class RQTripPaymentScreenPresenter final : public RQModalViewControllerDelegate {
public:
    // Closing and cancelling end alike, since this presenter takes no result from the screen.
    void didCloseModalViewController(RQModalViewController& screen) override { dismiss(screen); }
    void didCancelModalViewController(RQModalViewController& screen) override { dismiss(screen); }

private:
    static void dismiss(RQModalViewController& screen)
    {
        // The dismissal is asked of the presenting screen, not of the screen itself; one that
        // nothing presents is left as it is.
        if (auto presenter = screen.presentingViewController())
            presenter->dismissViewControllerAnimated(platform::Animated::Yes);
    }
};

} // namespace

void RQInstallPaymentScreens()
{
    // The trip actions panel's payment button: the trip payment screen for the trip's product.
    RQTripActionsScreensSeam::shared().makeTripPaymentViewController = [](const std::shared_ptr<RQVehicleView>& product) {
        // Holds no state: one serves every screen.
        static const auto presenter = std::make_shared<RQTripPaymentScreenPresenter>();
        auto screen = RQTripPaymentViewController::create();
        // A null product, or one that is not an RQVehicleViewRider, reaches the screen as null.
        screen->setVehicleView(std::dynamic_pointer_cast<RQVehicleViewRider>(product));
        // The static pointer above owns the presenter until the program ends, so it outlives the
        // screen however the screen holds its delegate.
        screen->setModalDelegate(presenter);
        return std::static_pointer_cast<platform::ViewController>(screen);
    };
    RQConfirmScreenSeam::shared().makeSelectCreditCardModalViewController
        = [](const RQConfirmScreenSeam::PaymentPickerInput& input, RQConfirmScreenSeam::Answers answers) {
              // The request's present choice goes in first and the delegates last, so while the
              // picker is being filled it has no delegate to report to.
              auto picker = RQSelectCreditCardModalViewController::create();
              picker->setNewConfirmationEnabled(input.newConfirmationEnabled);
              picker->setSelectedCard(input.selectedCard);
              picker->setRewardsPreference(input.rewardsPreference);
              picker->setCreditsOn(input.creditsOn);
              picker->setVehicleView(input.vehicleView);
              picker->setExpenseInfo(input.expenseInfo);
              // One confirm step plays three parts: it takes the chosen card, the closing of the
              // modal and an accepted promo code. If it has gone already, the picker is still
              // returned, but without these delegates.
              if (auto confirm = answers.lock()) {
                  picker->setDelegate(std::static_pointer_cast<RQSelectCreditCardModalViewControllerDelegate>(confirm));
                  picker->setModalDelegate(std::static_pointer_cast<RQModalViewControllerDelegate>(confirm));
                  picker->setPromoCodeDelegate(confirm);
              }
              return std::static_pointer_cast<platform::ViewController>(picker);
          };
    // An expired card chosen on the confirm step opens its editor in edit mode; the renewed or
    // deleted card goes back to the confirm step.
    RQConfirmScreenSeam::shared().makePaymentProfileViewController
        = [](const std::shared_ptr<RQPaymentProfile>& profile, RQConfirmScreenSeam::Answers answers) {
              auto editor = RQPaymentProfileViewController::paymentProfileViewControllerForProfile(profile);
              // A profile without an editor gives a null screen. The null is typed because a
              // lambda without a declared return type needs the same type from each return; a bare
              // nullptr would not compile beside the one below.
              if (!editor)
                  return std::shared_ptr<platform::ViewController>();
              // The weak reference is converted as it is, so the editor is not given ownership of
              // the confirm step.
              editor->setDelegate(std::weak_ptr<RQPaymentProfileViewControllerDelegate>(answers));
              editor->setEditing(true);
              return std::static_pointer_cast<platform::ViewController>(editor);
          };
    // The wallet screens where Paytm is offered: the menu pushes its add screen, the picker presents
    // its own with itself as the modal delegate.
    RQPaymentScreensSeam::shared().makeAddWalletViewController
        = [] { return std::static_pointer_cast<platform::ViewController>(RQAddWalletViewController::create()); };
    RQPaymentScreensSeam::shared().makeModalAddWalletViewController = [](RQPaymentScreensSeam::ModalDelegate modalDelegate) {
        auto add = RQModalAddWalletViewController::create();
        add->setModalDelegate(std::move(modalDelegate));
        return std::static_pointer_cast<platform::ViewController>(add);
    };
    // The expense memo the payment picker opens.
    RQPaymentScreensSeam::shared().makeExpenseMemoModalViewController = [](const RQPaymentScreensSeam::ExpenseMemoInput& input) {
        return std::static_pointer_cast<platform::ViewController>(RQExpenseMemoModalViewController::create(input));
    };
    // The card issuer's rewards enrolment offered after the sign-up's card step: the root of the
    // request screen's presented container, without delegate.
    RQRequestScreenSeam::shared().makeRewardsOptInViewController = [](const std::shared_ptr<RQPaymentProfile>& profile) {
        auto offer = RQAmexMROptInViewController::create(profile);
        offer->setPresentationContext(kRQAmexOptInContextAfterSignUp);
        return std::static_pointer_cast<platform::ViewController>(offer);
    };
    RQPaymentScreensSeam::shared().makePlaceholderViewController
        = [](const std::string& className, RQPaymentScreensSeam::ModalDelegate modalDelegate) {
              if (modalDelegate.expired())
                  return std::static_pointer_cast<platform::ViewController>(
                      std::make_shared<RQBackButtonPlaceholderViewController>(className));
              auto placeholder = RQModalPlaceholderViewController::create(className);
              placeholder->setModalDelegate(std::move(modalDelegate));
              return std::static_pointer_cast<platform::ViewController>(placeholder);
          };
}

void RQOpenPaymentMenu(platform::ViewController& menu)
{
    auto navigation = menu.navigationController();
    // Without a navigation controller there is nowhere to push, so the request screen is not moved
    // either.
    if (!navigation)
        return;
    navigation->pushViewController(RQPaymentViewController::create(), platform::Animated::Yes);
    // The panel is looked for among the menu's parents; outside a panel the push alone happens.
    // The panel refuses to hide the request screen while its menu is closed or moving, but the
    // payment menu has been pushed by then and stays.
    if (auto panel = RQPanelNavigationViewController::panelViewControllerOf(menu))
        panel->hideForegroundViewControllerCompletely(true);
}

} // namespace rider
