#include "rider/App/RQFareSplitScreens.h"

#include "rider/App/RQRequestScreenTripViews.h"
#include "rider/FareSplit/RQFareSplitAddModalViewController.h"

namespace rider {

namespace {

// The request screen's side of the invitation modal: a closed or cancelled modal goes.
class RQFareSplitModalPresenter final : public RQModalViewControllerDelegate {
public:
    void didCloseModalViewController(RQModalViewController& modal) override { dismiss(modal); }
    void didCancelModalViewController(RQModalViewController& modal) override { dismiss(modal); }

private:
    static void dismiss(RQModalViewController& modal)
    {
        if (auto presenter = modal.presentingViewController())
            presenter->dismissViewControllerAnimated(platform::Animated::Yes);
    }
};

} // namespace

void RQInstallFareSplitScreens()
{
    RQTripActionsScreensSeam::shared().makeFareSplitAddModalViewController = [] {
        // Holds no state: one serves every modal.
        static const auto presenter = std::make_shared<RQFareSplitModalPresenter>();
        auto modal = RQFareSplitAddModalViewController::create();
        modal->setModalDelegate(presenter);
        return std::static_pointer_cast<platform::ViewController>(modal);
    };
}

} // namespace rider
