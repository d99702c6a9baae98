/*
 * Connects the promotion screens to the seams of the screens that open them, and lends them the
 * main window for loading signs and messages. A code accepted in the modal entry travels through a
 * PromoCodeAnswerRelay: the entry calls its delegate, the relay calls the function it was built
 * with, and that function passes the code to the confirm step, the add-money prompt or the
 * sign-up's callback. The functions hold the confirm step and the payment presenters weakly, so an
 * open entry does not keep them alive.
 */
#include "rider/App/RQPromotionScreens.h"

#include "rider/App/RQAccountMenuScreensSeam.h"
#include "rider/App/RQRequestScreenTripViews.h"
#include "rider/App/RQWindow.h"
#include "rider/Payment/RQAddMoneyPromptViewController.h"
#include "rider/Payment/RQPaymentScreensSeam.h"
#include "rider/Promotions/RQModalPromoCodeViewController.h"
#include "rider/Promotions/RQPromoCodeAlertController.h"
#include "rider/Promotions/RQPromoCodeViewController.h"
#include "rider/Promotions/RQPromotionsWindowSeam.h"
#include "rider/Promotions/RQShareYourRideDestinationFlowViewController.h"
#include "rider/Request/RQConfirmScreenSeam.h"
#include "rider/Request/RQConfirmViewController.h"
#include "rider/Request/RQRequestScreenSeam.h"

namespace rider {

namespace {

// Hands an accepted code to a presenter that answers in its own terms; the modal keeps it.
class PromoCodeAnswerRelay final : public RQModalPromoCodeViewControllerDelegate {
public:
    using Answer = std::function<void(RQModalPromoCodeViewController&, const std::string& code, const std::string& value,
        const std::string& inviterFirstName, const std::optional<std::string>& inviterPictureURL)>;
    explicit PromoCodeAnswerRelay(Answer answer)
        : m_answer(std::move(answer))
    {
    }
    void modalPromoCodeViewControllerDidSubmitPromoCode(RQModalPromoCodeViewController& modal, const std::string& code,
        const std::string& value, const std::string& inviterFirstName, const std::optional<std::string>& inviterPictureURL) override
    {
        m_answer(modal, code, value, inviterFirstName, inviterPictureURL);
    }

private:
    // Must not be empty, because calling an empty std::function throws. The answers built below
    // are all lambdas, so they meet this.
    Answer m_answer;
};

void relayPromoCodeAnswer(RQModalPromoCodeViewController& modal, PromoCodeAnswerRelay::Answer answer)
{
    // Nothing else owns the relay, so a weakly held delegate would be gone as soon as this
    // returns. An answer must not capture a shared pointer to the modal: modal, relay and answer
    // would then keep one another alive. That is why the modal comes to it as an argument.
    modal.setDelegateKeptAlive(std::make_shared<PromoCodeAnswerRelay>(std::move(answer)));
}

// The payment screens' presenters: the confirm step (through its payment picker) and the add-money
// prompt each close what they opened; any other presenter (the trip payment screen) only has the
// promotion screen go.
void answerPaymentPresenter(const std::weak_ptr<platform::Object>& presenter, RQModalPromoCodeViewController& modal, const std::string& code)
{
    // The lock also keeps the presenter alive while it answers. For a presenter that has gone the
    // pointer is null, both casts below fail, and the entry is simply dismissed.
    auto object = presenter.lock();
    if (auto confirm = std::dynamic_pointer_cast<RQConfirmViewController>(object)) {
        confirm->modalPromoCodeViewControllerDidSubmitPromoCode(modal, code);
        return;
    }
    if (auto prompt = std::dynamic_pointer_cast<RQAddMoneyPromptViewController>(object)) {
        // The prompt learns only that a code was accepted; it gets neither the code nor the entry.
        prompt->modalPromoCodeViewControllerDidSubmitPromoCode();
        return;
    }
    if (auto below = modal.presentingViewController())
        below->dismissViewControllerAnimated(platform::Animated::Yes);
}

// Each function looks up the main window when it is called, not when it is installed. Installing
// may therefore come before the window exists, and a call made without a window does nothing.
void installPromotionsWindow()
{
    auto& window = RQPromotionsWindowSeam::shared();
    window.showLoading = [](const std::string& text) {
        if (auto main = RQWindow::mainAppWindow())
            main->showLoadingWithText(text);
    };
    window.hideLoading = [] {
        if (auto main = RQWindow::mainAppWindow())
            main->hideLoading();
    };
    window.flashMessage = [](const std::string& text, int style) {
        if (auto main = RQWindow::mainAppWindow())
            main->flashMessage(text, style);
    };
    window.flashMessageForDuration
        = [](const std::string& text, int style, platform::Duration duration, bool tapToDismiss, std::function<void()> dismissed) {
              // Without a main window no message appears and `dismissed` is not called.
              if (auto main = RQWindow::mainAppWindow())
                  main->flashMessage(text, style, 0, duration, tapToDismiss, std::move(dismissed));
          };
}

} // namespace

// The caller presents the returned entry and needs no delegate of its own, since the callback
// lives in the relay that the entry keeps.
std::shared_ptr<RQModalViewController> RQMakeSignUpPromoCodeViewController(RQPromoCodeSubmitted submitted)
{
    auto modal = RQModalPromoCodeViewController::create(0);
    relayPromoCodeAnswer(*modal, [submitted = std::move(submitted)](RQModalPromoCodeViewController& entry, const std::string& code,
                                     const std::string& value, const std::string& inviter, const std::optional<std::string>& picture) {
        // The callback runs while the entry is still presented, and the dismissal follows. An
        // empty callback is skipped, yet the entry is dismissed all the same.
        if (submitted)
            submitted(code, value, inviter, picture);
        if (auto below = entry.presentingViewController())
            below->dismissViewControllerAnimated(platform::Animated::Yes);
    });
    return modal;
}

void RQInstallPromotionScreens()
{
    installPromotionsWindow();
    RQAccountMenuScreensSeam::shared().makePromoCodeViewController
        = [] { return std::static_pointer_cast<platform::ViewController>(RQPromoCodeViewController::create()); };
    // The two references have separate jobs: `modalDelegate` serves the entry as a modal screen,
    // while `presenter` is the one told of an accepted code.
    RQPaymentScreensSeam::shared().makeModalPromoCodeViewController
        = [](int mode, RQPaymentScreensSeam::ModalDelegate modalDelegate, std::weak_ptr<platform::Object> presenter) {
              auto modal = RQModalPromoCodeViewController::create(mode);
              modal->setModalDelegate(std::move(modalDelegate));
              // Only the code is passed on; its value and the inviter's name and picture are
              // dropped for these presenters.
              relayPromoCodeAnswer(*modal, [presenter](RQModalPromoCodeViewController& entry, const std::string& code, const std::string&,
                                               const std::string&, const std::optional<std::string>&) {
                  answerPaymentPresenter(presenter, entry, code);
              });
              return std::static_pointer_cast<platform::ViewController>(modal);
          };
    RQConfirmScreenSeam::shared().makeModalPromoCodeViewController = [](int mode, RQConfirmScreenSeam::Answers answers) {
        auto modal = RQModalPromoCodeViewController::create(mode);
        if (auto confirm = answers.lock())
            modal->setModalDelegate(std::static_pointer_cast<RQModalViewControllerDelegate>(confirm));
        // The confirm step is locked again when the answer comes, because it may have gone since
        // the entry was made; the answer then does nothing.
        relayPromoCodeAnswer(*modal, [answers](RQModalPromoCodeViewController& entry, const std::string& code, const std::string&,
                                         const std::string&, const std::optional<std::string>&) {
            if (auto confirm = answers.lock())
                confirm->modalPromoCodeViewControllerDidSubmitPromoCode(entry, code);
        });
        return std::static_pointer_cast<platform::ViewController>(modal);
    };
    RQConfirmScreenSeam::shared().displayPromoAlertWithTripRequestInfo = [](const std::shared_ptr<RQTripRequestInfo>& request) {
        RQPromoCodeAlertController::displayPromoAlertControllerWithTripRequestInfo(request);
    };
    RQTripActionsScreensSeam::shared().makeShareYourRideDestinationFlowViewController
        = [](const RQRequestScreenTripActionsHost::ShareDestinationSearch& search,
              std::weak_ptr<RQShareYourRideDestinationFlowViewControllerDelegate> delegate,
              std::weak_ptr<RQModalViewControllerDelegate> modalDelegate) {
              auto flow = RQShareYourRideDestinationFlowViewController::create(
                  search.locationSearch, search.token, search.pickupLocation, search.vehicleViewId);
              flow->setDelegate(std::move(delegate));
              flow->setModalDelegate(std::move(modalDelegate));
              // The trip's state goes to the destination screen inside the flow, which must exist
              // as soon as the flow has been created.
              flow->destinationViewController()->setTripStatus(search.tripState);
              return std::static_pointer_cast<platform::ViewController>(flow);
          };
    RQRequestScreenSeam::shared().isShareYourRideDestinationFlow = [](const platform::ViewController& modal) {
        // Tests the dynamic type, so a class derived from the flow counts too, and the request
        // screen can ask without knowing the class.
        return dynamic_cast<const RQShareYourRideDestinationFlowViewController*>(&modal) != nullptr;
    };
}

} // namespace rider
