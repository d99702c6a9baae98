#include "rider/App/RQProfileScreens.h"

#include "rider/App/RQBackButtonPlaceholderViewController.h"
#include "rider/App/RQTripHistoryScreens.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"

#include "platform/ui/NavigationController.h"

namespace rider {

namespace {

// Until the profile screen exists: a labelled stand-in whose one working row, the trip history,
// leads where the profile's will.
class RQProfilePlaceholderViewController final : public RQBackButtonPlaceholderViewController {
public:
    RQProfilePlaceholderViewController()
        : RQBackButtonPlaceholderViewController("Profile")
    {
    }

    void viewDidLoad() override
    {
        // The base loads first, so the button is added above what the base puts in the view.
        RQBackButtonPlaceholderViewController::viewDidLoad();
        m_tripHistoryButton = RQButton::buttonWithStyle(35);
        m_tripHistoryButton->setTitle(localizedCapitals("trip_history"), platform::ControlState::Normal);
        m_tripHistoryButton->setAccessibilityIdentifier("profile.tripHistory");
        // The handler receives this screen as `self`, so the trip history opens from here.
        m_tripHistoryButton->addTarget(
            this, [](RQProfilePlaceholderViewController& self, platform::Control&) { RQOpenTripHistory(self); },
            platform::ControlEvent::TouchUpInside);
        view()->addSubview(m_tripHistoryButton);
    }
    void viewWillLayoutSubviews() override
    {
        RQBackButtonPlaceholderViewController::viewWillLayoutSubviews();
        const auto bounds = view()->bounds();
        // Centred across, with its top 60 points below the middle to clear the name shown there.
        // In a view of 320 by 568 that gives x 80 and y 344.
        m_tripHistoryButton->setFrame(platform::Rect((bounds.width() - 160) / 2, bounds.height() / 2 + 60, 160, 30));
    }

private:
    std::shared_ptr<RQButton> m_tripHistoryButton;
};

} // namespace

void RQOpenProfileScreen(platform::ViewController& from)
{
    if (auto navigation = from.navigationController())
        navigation->pushViewController(std::make_shared<RQProfilePlaceholderViewController>(), platform::Animated::Yes);
}

} // namespace rider
