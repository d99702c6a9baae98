/*
 * Opens screens of the application on demand from a list, feeding them sample trips, wallets and
 * answers where they need data. didSelectRow passes the row to openRow, which builds the screen,
 * makes this controller its delegate where it reports closing, and hands it to presentDemo. The
 * delegate callbacks lead back to dismissDemo, which also brings the foreground panel back. The
 * requesting demo is different: it is a view laid over this screen, held in m_dispatchProgressView
 * and removed by a timed fade after a cancel. Only one presented demo is open at a time.
 */
#include "rider/DeveloperScreens/RQDeveloperFakeViewsViewController.h"

#include "rider/Account/RQVerifyMobileViewController.h"
#include "rider/DeveloperScreens/RQDeveloperFakeViewsSeam.h"
#include "rider/DeveloperScreens/RQFakeGiveFreeRidesBannerViewController.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQVehicle.h"
#include "rider/Models/Trip/RQFeedbackType.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Payment/RQAddMoneyPromptViewController.h"
#include "rider/Payment/RQArrearsAnswer.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/Trip/RQReceiptViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQModalViewController.h"
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/RQPanelNavigation.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableViewCell.h"

#include <chrono>
#include <ctime>

namespace rider {

namespace {

// 21 October 2015, 16:29 on the device's clock.
constexpr std::int64_t kFakeViewsSampleTripDate = 1445444940;

// The position in this list becomes the feedback type's id in sampleTrip, so reordering changes
// the ids: "Arrival Time" is 0 and "Other" is 5.
constexpr std::array<const char*, 6> kFakeViewsFeedbackDescriptions {
    "Arrival Time", "Professionalism", "Driving", "Trip Route", "Car Quality", "Other",
};

std::string fakeViewsUpper(const std::string& text)
{
    return platform::Locale::current().uppercaseString(text);
}

// A sample picture at the dispatch service's address, where the sandbox serves its pictures.
std::string fakeViewsSampleAddress(const std::string& path)
{
    auto url = RQBaseURL::sharedInstance()->urlForPath(path);
    return url ? *url : std::string();
}

// The wallet the add-money prompt is about: the rider's first wallet that can take money, else a
// sample one that lives only on this screen.
std::shared_ptr<RQPaymentProfile> fakeViewsSampleWallet()
{
    if (const auto& profiles = RQSharedRider()->paymentProfiles()) {
        for (const auto& profile : *profiles) {
            if (profile && profile->typeRemoteIdentifier() == "Paytm")
                return profile;
        }
    }
    return RQPaymentProfile::paymentProfileFromJSONDictionary(
        platform::Json { { "cardType", "Paytm" }, { "uuid", "fake-views-wallet" }, { "accountName", "9876543210" } });
}

// The device's current offset from GMT, daylight saving time included.
long fakeViewsSecondsFromGMT()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    // tm_gmtoff counts seconds east of GMT, so two hours ahead is 7200. When localtime_r fails it
    // returns null and the offset is taken as 0.
    return localtime_r(&now, &local) ? local.tm_gmtoff : 0;
}

} // namespace

RQDeveloperFakeViewsViewController::RQDeveloperFakeViewsViewController() = default;

RQDeveloperFakeViewsViewController::~RQDeveloperFakeViewsViewController()
{
    // The timer and the table can both exist when this screen goes away. The fade is cancelled and
    // the table loses its source and delegate, so neither calls back here. Both members can be
    // empty: no demo was cancelled, or the view was not loaded.
    if (m_pendingFadeOut)
        m_pendingFadeOut->cancel();
    if (m_tableView) {
        m_tableView->setDataSource({});
        m_tableView->setDelegate({});
    }
}

// Builds a new trip object on each call; only the vehicle view is shared with the city's data. The
// vehicle and feedback types are filled from JSON through updateWithPingResponse, the rest through
// setters.
std::shared_ptr<RQTripRider> RQDeveloperFakeViewsViewController::sampleTrip()
{
    auto trip = std::make_shared<RQTripRider>();
    trip->setFareString("$12");
    trip->setFareBilledToCardString("$8");
    // Taking the offset off turns a wall clock time into an instant. With an offset of 7200 the
    // value becomes 1445437740, which is 14:29 GMT and reads 16:29 on a clock two hours ahead.
    trip->setDate(RQTrip::Date(std::chrono::seconds(kFakeViewsSampleTripDate - fakeViewsSecondsFromGMT())));

    auto vehicle = std::make_shared<RQVehicle>();
    const platform::Json vehicleJson { { "make", "Lincoln" }, { "model", "Town Car" }, { "exteriorColor", "black" },
        { "pictureImages",
            platform::Json::array({ { { "width", 0 }, { "height", 0 },
                { "url", fakeViewsSampleAddress("images/vehicles/toyota-prius@2x.png") } } }) } };
    vehicle->updateWithPingResponse(&vehicleJson);
    trip->setVehicle(vehicle);

    // The city's product "1", when the city has one; the receipt shows without it otherwise.
    if (const auto& views = RQSharedCityRider()->vehicleViews()) {
        if (const auto found = views->find("1"); found != views->end())
            trip->setVehicleView(found->second);
    }

    auto driver = std::make_shared<RQDriver>();
    driver->setPictureURL(fakeViewsSampleAddress("images/people/driver.png"));
    trip->setDriver(driver);

    auto dropoff = std::make_shared<RQLocation>();
    dropoff->setLatitude(37.786269);
    dropoff->setLongitude(-122.402533);
    trip->setDropoffLocation(dropoff);

    RQTrip::FeedbackTypes feedbackTypes;
    for (std::size_t i = 0; i < kFakeViewsFeedbackDescriptions.size(); ++i) {
        auto type = std::make_shared<RQFeedbackType>();
        // The cast keeps the id a signed integer in the JSON. Pictures alternate: ids 0, 2 and 4
        // get the route picture, 1, 3 and 5 the driving one.
        const platform::Json json { { "id", static_cast<std::int64_t>(i) }, { "description", kFakeViewsFeedbackDescriptions[i] },
            { "images",
                platform::Json::array({ { { "width", 40 }, { "height", 40 },
                    { "url", fakeViewsSampleAddress(i % 2 == 0 ? "images/feedback/feedback_route.png"
                                                              : "images/feedback/feedback_driving.png") } } }) } };
        type->updateWithPingResponse(&json);
        feedbackTypes.push_back(std::move(type));
    }
    trip->setFeedbackTypes(std::move(feedbackTypes));
    return trip;
}

void RQDeveloperFakeViewsViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(platform::Color::white());
    // Every employee screen wears the same yellow frame.
    root->layer()->setBorderWidth(3);
    root->layer()->setBorderColor(RQColor::tavoEmployeeYellowColor());

    const auto& bar = titleBar();
    bar->setTitle(fakeViewsUpper("Fake Views"), false);
    bar->setDelegate(sharedAs<RQDeveloperFakeViewsViewController>());
    bar->setLeftButtonVisible(true);
    if (auto back = bar->leftButton()) {
        back->setTitle(fakeViewsUpper(RQSharedLocalizationRider()->localizationForStringKey("back")), platform::ControlState::Normal);
        back->setAccessibilityIdentifier("fakeViews.back");
    }

    m_tableView = platform::TableView::create(root->bounds(), platform::TableViewStyle::Plain);
    m_tableView->registerCellClass<platform::TableViewCell>(kCellIdentifier);
    m_tableView->setDataSource(sharedAs<RQDeveloperFakeViewsViewController>());
    m_tableView->setDelegate(sharedAs<RQDeveloperFakeViewsViewController>());
    m_tableView->setAccessibilityIdentifier("fakeViews.list");
    root->addSubview(m_tableView);
    // The list is added last and starts at the full bounds, so without this it would lie over the
    // bar until the next layout.
    root->bringSubviewToFront(*bar);
}

void RQDeveloperFakeViewsViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
    const auto bounds = view()->bounds();
    const double top = RQTitleBar::height();
    // The list starts under the title bar and leaves 44 free at the bottom. With bounds 568 high
    // and a bar of 64 it gets 460; the max keeps a very small view from giving a negative height.
    m_tableView->setFrame({ 0, top, bounds.width(), std::max(0.0, bounds.height() - top - 44) });
}

void RQDeveloperFakeViewsViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

// --- The list.

int RQDeveloperFakeViewsViewController::numberOfRowsInSection(platform::TableView&, int)
{
    return static_cast<int>(kRowTitles.size());
}

std::shared_ptr<platform::TableViewCell> RQDeveloperFakeViewsViewController::cellForRow(
    platform::TableView& table, const platform::IndexPath& path)
{
    auto cell = table.dequeueReusableCell(kCellIdentifier, path);
    const auto row = static_cast<std::size_t>(path.row());
    cell->textLabel()->setFont(RQFont::narrowNews13());
    // A row beyond the titles gets an empty text instead of reading past the array. The text is
    // set on both paths because a reused cell may still carry its former title.
    cell->textLabel()->setText(row < kRowTitles.size() ? std::string(kRowTitles[row]) : std::string());
    cell->setAccessibilityIdentifier("fakeViews.row" + std::to_string(path.row()));
    return cell;
}

void RQDeveloperFakeViewsViewController::didSelectRow(platform::TableView& table, const platform::IndexPath& path)
{
    table.deselectRow(path, platform::Animated::Yes);
    openRow(path.row());
}

// The case numbers are positions in kRowTitles, so a title added or moved there needs the same
// change here. The flag given to presentDemo says whether the foreground panel is hidden while the
// demo shows. An unknown row does nothing.
void RQDeveloperFakeViewsViewController::openRow(int row)
{
    auto self = sharedAs<RQDeveloperFakeViewsViewController>();
    switch (row) {
    case 0:
        showRequestingDemo();
        break;
    case 1: {
        auto receipt = RQReceiptViewController::create(sampleTrip());
        receipt->setModalDelegate(self);
        presentDemo(receipt, false);
        break;
    }
    case 2:
        // The force upgrade screen has no way out, as it has in the field.
        if (auto upgrade = RQDeveloperFakeViewsSeam::shared().makeForceUpgradeViewController())
            presentDemo(upgrade, false);
        break;
    case 3:
    case 4: {
        auto verify = RQVerifyMobileViewController::create();
        verify->setHasToOptInSmsNotifications(row == 4);
        verify->setModalDelegate(self);
        presentDemo(verify, true);
        break;
    }
    case 5:
        if (auto push = RQRequestScreenSeam::shared().makePushNotificationModalViewController()) {
            push->setModalDelegate(self);
            presentDemo(push, true);
        }
        break;
    case 6:
    case 7: {
        // Declared outside the test so that the JSON still exists when its address is passed to
        // create below. Row 6 leaves it empty and passes null.
        std::optional<platform::Json> answer;
        if (row == 7) {
            // The corporate case names the rider's first profile as one the ride cannot use.
            auto unavailable = platform::Json::array();
            const auto& profiles = RQSharedRider()->paymentProfiles();
            // Each step is tested before the next one uses it. With no profile, or a first one
            // without uuid, the error is still passed on, with an empty list.
            if (profiles && !profiles->empty() && profiles->front() && profiles->front()->uuid())
                unavailable.push_back({ { "id", *profiles->front()->uuid() } });
            answer = platform::Json { { "errorCode", kRQArrearsErrorCodeUnavailablePaymentProfiles }, { "errorObj", unavailable } };
        }
        auto arrears = RQArrearsViewController::create(answer ? &*answer : nullptr);
        arrears->setModalDelegate(std::static_pointer_cast<RQArrearsViewControllerDelegate>(self));
        presentDemo(arrears, true);
        break;
    }
    case 8: {
        // The prompt cannot be made without a wallet: it gets a sample one rather than failing.
        auto prompt = RQAddMoneyPromptViewController::create(fakeViewsSampleWallet());
        prompt->setModalDelegate(self);
        // The prompt becomes the root of a navigation controller, and that controller is what gets
        // presented. didCloseModalViewController therefore also accepts the root when the prompt
        // reports closing.
        auto navigation = RQNavigationController::create(prompt, RQNavigationController::kBackgroundNone);
        navigation->setNavigationBarHidden(true);
        presentDemo(navigation, false);
        break;
    }
    case 9: {
        auto topUp = RQAddMoneyViewController::create(nullptr);
        topUp->setDelegate(self);
        presentDemo(topUp, true);
        break;
    }
    case 10: {
        auto code = RQOTPVerificationViewController::create(kOTPPaymentProfileUUID);
        code->setDelegate(self);
        presentDemo(code, true);
        break;
    }
    case 11: {
        auto banner = RQFakeGiveFreeRidesBannerViewController::create();
        banner->setModalDelegate(self);
        presentDemo(banner, true);
        break;
    }
    default:
        break;
    }
}

void RQDeveloperFakeViewsViewController::presentDemo(std::shared_ptr<platform::ViewController> screen, bool hidesPanel)
{
    // With a demo already up, the new screen is dropped and the panel is left as it is.
    if (presentedViewController())
        return;
    // Noted before the pointer is moved from on the next line. The member does not keep the demo
    // alive; didCloseModalViewController locks it to see whether the demo still exists.
    m_closableDemo = screen;
    presentViewController(std::move(screen), platform::Animated::Yes);
    if (hidesPanel)
        setPanelForegroundHidden(true);
}

void RQDeveloperFakeViewsViewController::setPanelForegroundHidden(bool hidden)
{
    auto panel = RQPanelNavigation::of(*this);
    if (!panel)
        return;
    if (hidden)
        panel->hideForegroundViewControllerCompletely(true);
    else
        panel->showForegroundViewControllerPartially(true);
}

void RQDeveloperFakeViewsViewController::dismissDemo()
{
    if (!presentedViewController())
        return;
    // The panel comes back from the dismissal's completion block. This also runs for demos that
    // did not hide the panel, such as the receipt.
    dismissViewControllerAnimated(platform::Animated::Yes,
        platform::weakBlock(this, [](RQDeveloperFakeViewsViewController& self) { self.setPanelForegroundHidden(false); }));
}

// --- What the demos tell this screen.

void RQDeveloperFakeViewsViewController::didCloseModalViewController(RQModalViewController& modal)
{
    // Only a demo this screen presented (or the screen at the root of its navigation) is closed
    // here; a modal of the demo's own is the demo's to close.
    const auto demo = m_closableDemo.lock();
    if (!demo || demo != presentedViewController())
        return;
    const auto* navigation = dynamic_cast<platform::NavigationController*>(demo.get());
    // Two cases count as the demo: the modal is the presented screen, or it is the first screen of
    // a presented navigation controller, as with the add-money prompt. The empty test guards
    // front().
    const bool isDemo = demo.get() == &modal
        || (navigation && !navigation->viewControllers().empty() && navigation->viewControllers().front().get() == &modal);
    if (isDemo)
        dismissDemo();
}

void RQDeveloperFakeViewsViewController::otpVerificationViewControllerDidCloseWithViewController(RQOTPVerificationViewController&)
{
    dismissDemo();
}

// Success and failure end the same way: the flag and the error are not read, and the demo closes.
void RQDeveloperFakeViewsViewController::otpVerificationViewControllerDidFinishVerficationWithSuccess(
    RQOTPVerificationViewController&, bool, const platform::Error*)
{
    dismissDemo();
}

void RQDeveloperFakeViewsViewController::addMoneyViewControllerDidCloseWithViewController(RQAddMoneyViewController&)
{
    dismissDemo();
}

void RQDeveloperFakeViewsViewController::addMoneyViewControllerDidFinishAdding(RQAddMoneyViewController&, bool, const platform::Error*)
{
    dismissDemo();
}

// --- The requesting demo.

void RQDeveloperFakeViewsViewController::showRequestingDemo()
{
    // The member stays set until the fade-out has ended, so a second tap during the cancelling
    // phase is ignored as well.
    if (m_dispatchProgressView)
        return;
    setPanelForegroundHidden(true);
    const auto& root = view();
    auto progress = RQDispatchProgressView::create(root->bounds());
    progress->setDelegate(sharedAs<RQDeveloperFakeViewsViewController>());
    progress->setRequestingText(fakeViewsUpper(kSampleRequestingText));
    // The blur behind the cancel hole is taken of this view with the profile background at its back.
    auto background = platform::ImageView::create(platform::Image::named("bg_profile"));
    background->setFrame(root->bounds());
    root->insertSubview(background, 0);
    // Must run while the background is in the view and before progress is added, otherwise the
    // blur would lack the picture or contain the overlay itself.
    progress->setBlurView(*root);
    background->removeFromSuperview();
    progress->setAlpha(0);
    root->addSubview(progress);
    m_dispatchProgressView = progress;
    platform::Animation::animate(kFadeDuration, [progress] { progress->setAlpha(1); });
}

void RQDeveloperFakeViewsViewController::dispatchProgressViewDidCancel(RQDispatchProgressView& progress)
{
    progress.setState(RQDispatchProgressView::kStateCanceling);
    // A repeated cancel during the wait restarts it instead of queuing a second fade.
    if (m_pendingFadeOut)
        m_pendingFadeOut->cancel();
    m_pendingFadeOut = platform::dispatchAfterMain(kCancelingShownFor, platform::weakBlock(this, [](RQDeveloperFakeViewsViewController& self) {
        // The copy keeps the view alive through the animation, whatever happens to the member
        // meanwhile.
        auto fading = self.m_dispatchProgressView;
        if (!fading)
            return;
        platform::Animation::animate(
            kFadeDuration, [fading] { fading->setAlpha(0); },
            platform::weakBlock(&self, [fading](RQDeveloperFakeViewsViewController& owner, bool) {
                fading->removeFromSuperview();
                // Only the view that has just faded is let go, so a late completion cannot clear a
                // newer demo's view.
                if (owner.m_dispatchProgressView == fading)
                    owner.m_dispatchProgressView.reset();
                owner.setPanelForegroundHidden(false);
            }));
    }));
}

} // namespace rider
