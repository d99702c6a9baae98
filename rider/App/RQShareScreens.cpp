/*
 * Fills the factory slots through which the request screen, the account menu and the share
 * controller open sharing screens without naming their classes. Each slot gets a lambda that
 * builds the concrete object and returns it as a base type, except the deeplink one, which
 * forwards to the social network's singleton. The contact picker needs an adapter: it embeds the
 * fare split's picker as a child, acts as its delegate, and turns the chosen entries into plain
 * data for the caller's callbacks. The slots must be filled before a screen asks for them.
 */
#include "rider/App/RQShareScreens.h"

#include "rider/Account/RQFacebookZero.h"
#include "rider/App/RQAccountMenuScreensSeam.h"
#include "rider/FareSplit/RQAddressBookEntry.h"
#include "rider/FareSplit/RQAddressBookSelectionViewController.h"
#include "rider/Promotions/RQShareController.h"
#include "rider/Promotions/RQShareControllerSeam.h"
#include "rider/Promotions/RQShareViewController.h"
#include "rider/Request/RQRequestScreenSeam.h"

namespace rider {

namespace {

// The fare split's contact picker inside a plain screen that answers it: the friends it hands over
// become their invitation records and their numbers.
class ShareContactPicker final : public platform::ViewController, public RQAddressBookSelectionViewDelegate {
public:
    // Two-step construction: the picker's delegate is a weak pointer to this screen, and that can
    // be formed once a shared_ptr owns the screen, so not inside the constructor. The screen owns
    // the picker while the picker refers back weakly, which avoids an ownership cycle.
    static std::shared_ptr<ShareContactPicker> create(RQShareControllerSeam::PickerOptions options)
    {
        auto screen = std::make_shared<ShareContactPicker>(std::move(options));
        screen->m_picker = RQAddressBookSelectionViewController::create();
        screen->m_picker->setTitle(screen->m_options.title);
        screen->m_picker->setRightButtonTitle(screen->m_options.rightButtonTitle);
        screen->m_picker->setRightButtonTitleColor(screen->m_options.rightButtonTitleColor);
        screen->m_picker->setDelegate(std::weak_ptr<RQAddressBookSelectionViewDelegate>(screen));
        return screen;
    }
    explicit ShareContactPicker(RQShareControllerSeam::PickerOptions options)
        : m_options(std::move(options))
    {
    }

    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        // The picker fills the screen from the start, and the flexible mask keeps it filling when
        // the bounds change later.
        m_picker->view()->setFrame(view()->bounds());
        m_picker->view()->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
        addChildViewController(m_picker);
        view()->addSubview(m_picker->view());
    }
    void addressBookSelectionViewDidCancel(RQAddressBookSelectionViewController&) override
    {
        if (m_options.cancelled)
            m_options.cancelled();
    }
    void addressBookSelectionViewDidCompleteWithSelectedAddressBookEntries(
        RQAddressBookSelectionViewController&, const std::vector<std::shared_ptr<RQAddressBookEntry>>& entries) override
    {
        RQShareControllerSeam::PickedFriends picked;
        // The two lists are not parallel: a friend with two numbers adds one invitation record and
        // two mobile numbers, and a friend without numbers still adds the record. Phone records
        // whose unformatted number is absent or not a string are skipped.
        for (const auto& entry : entries) {
            picked.invitationContacts.push_back(entry->apiDictionaryForAccountInvitation());
            for (const auto& record : entry->phoneNumbers()) {
                if (const auto number = record.find(kRQAddressBookEntryPhoneNumberUnformattedKey); number != record.end() && number->is_string())
                    picked.mobileNumbers.push_back(number->get<std::string>());
            }
        }
        // The callback may dismiss this screen and drop its last outside reference. The local
        // reference keeps the screen, and the callback stored in it, alive until the call returns.
        auto protector = shared_from_this();
        if (m_options.completed)
            m_options.completed(picked);
    }

private:
    RQShareControllerSeam::PickerOptions m_options;
    std::shared_ptr<RQAddressBookSelectionViewController> m_picker;
};

} // namespace

void RQInstallShareScreens()
{
    RQRequestScreenSeam::shared().makeShareController = [](const std::shared_ptr<platform::ViewController>& screen) {
        // The presenting screen is set before the controller leaves the factory, so the caller
        // receives it ready to present.
        auto controller = RQShareController::create();
        controller->setPresentingViewController(screen);
        return std::static_pointer_cast<platform::Object>(controller);
    };
    RQAccountMenuScreensSeam::shared().makeShareViewController
        = [] { return std::static_pointer_cast<platform::ViewController>(RQShareViewController::create()); };
    RQShareControllerSeam::shared().facebookShareDeeplink
        = [](const std::string& url, const std::string& title, const std::string& description) {
              return RQFacebookZero::sharedInstance()->shareDeeplinkWithURL(url, title, description);
          };
    RQShareControllerSeam::shared().makeAddressBookSelectionViewController = [](RQShareControllerSeam::PickerOptions options) {
        return std::static_pointer_cast<platform::ViewController>(ShareContactPicker::create(std::move(options)));
    };
}

} // namespace rider
