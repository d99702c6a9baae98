/*
 * Fills the slots through which the request screen and the confirm step open guest screens they do
 * not build themselves. Apart from the set-password slot, which shows its alert directly, each
 * slot makes a new screen on every call, passes on the caller's arguments and returns a plain
 * platform::ViewController. Delegates arrive as weak pointers, so a screen does not keep its
 * caller alive. The no-account prompt answers through RQConfirmNoAccountAnswers, which the prompt
 * itself owns.
 */
#include "rider/App/RQGuestScreens.h"

#include "rider/Account/RQSetPasswordAlert.h"
#include "rider/App/RQAddContactInfoViewController.h"
#include "rider/App/RQNoAccountViewController.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQSignInRequiredViewController.h"
#include "rider/Request/RQConfirmScreenSeam.h"
#include "rider/Request/RQConfirmViewController.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/UI/RQNavigationController.h"

namespace rider {

namespace {

// The confirm step hears the prompt's result through its own operation; this go-between lives
// as long as the prompt and holds the confirm step weakly.
class RQConfirmNoAccountAnswers final : public RQNoAccountViewControllerDelegate {
public:
    explicit RQConfirmNoAccountAnswers(std::weak_ptr<RQConfirmViewController> confirm)
        : m_confirm(std::move(confirm))
    {
    }
    void noAccountViewControllerDidFinishWithResult(platform::ViewController& prompt, int result) override
    {
        // If the confirm step has already gone, lock() returns null and the result is dropped.
        if (auto confirm = m_confirm.lock())
            confirm->noAccountViewControllerDidFinishWithResult(prompt, result);
    }

private:
    std::weak_ptr<RQConfirmViewController> m_confirm;
};

} // namespace

void RQInstallGuestScreens()
{
    auto& request = RQRequestScreenSeam::shared();
    request.makeSignInRequiredViewController = [](const std::string& knownAccountIdentifier, unsigned conflictType,
                                                   std::weak_ptr<RQSignInRequiredViewControllerDelegate> delegate) {
        auto screen = std::make_shared<RQSignInRequiredViewController>(knownAccountIdentifier, conflictType);
        screen->setDelegate(std::move(delegate));
        // The caller gets the navigation controller, not the screen inside it, so the delegate is
        // set above while the screen's own type is still at hand.
        auto navigation = RQNavigationController::create(screen, RQNavigationController::kBackgroundNone);
        navigation->setNavigationBarHidden(true);
        return std::static_pointer_cast<platform::ViewController>(navigation);
    };
    request.makeAddContactInfoViewController = [](const std::string& name, const std::string& email,
                                                   const std::string& phoneNumber,
                                                   std::weak_ptr<RQAddContactInfoViewControllerDelegate> delegate) {
        auto form = std::make_shared<RQAddContactInfoViewController>(name, email, phoneNumber);
        form->setDelegate(std::move(delegate));
        return std::static_pointer_cast<platform::ViewController>(form);
    };
    RQNoAccountScreenSeam::shared().showSetPasswordAlertController = [](std::function<void(bool stored)> completion) {
        showSetPasswordAlertController(std::move(completion));
    };
    RQConfirmScreenSeam::shared().makeNoAccountViewController
        = [](int style, bool partiallyRegistered, RQConfirmScreenSeam::Answers answers) {
              auto prompt = std::make_shared<RQNoAccountViewController>(style, partiallyRegistered);
              prompt->setTitleBarHidden(false);
              // This is the only strong reference to the go-between, so the prompt has to own it;
              // held weakly, it would be destroyed at the end of this statement and no answer
              // would reach the confirm step.
              prompt->setOwnedDelegate(std::make_shared<RQConfirmNoAccountAnswers>(std::move(answers)));
              return std::static_pointer_cast<platform::ViewController>(prompt);
          };
}

} // namespace rider
