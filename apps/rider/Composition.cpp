#include "Composition.h"

#include "platform/addressbook/EdsAddressBook.h"
#include "platform/bluetooth/BlueZCentral.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/location/Location.h"
#include "platform/ui/PaymentAuthorizationViewController.h"
#include "rider/Account/RQVerifyMobileViewController.h"
#include "rider/Analytics/RQAnalyticsEventComponentsRider.h"
#include "rider/Analytics/RQInstallAnalytics.h"
#include "rider/Analytics/RQInstallNetworkMonitoring.h"
#include "rider/App/RQCloudKitUtility.h"
#include "rider/App/RQGeocoderSeam.h"
#include "rider/App/RQModalPlaceholderViewController.h"
#include "rider/App/RQNetworkConnectionErrorDialogView.h"
#include "rider/App/RQNotificationServices.h"
#include "rider/App/RQNewAccountMenuViewController.h"
#include "rider/App/RQGuestScreens.h"
#include "rider/App/RQRequestScreenMessageViews.h"
#include "rider/App/RQFareEstimateScreens.h"
#include "rider/App/RQPaymentScreens.h"
#include "rider/App/RQPromotionScreens.h"
#include "rider/App/RQFareSplitScreens.h"
#include "rider/App/RQShareScreens.h"
#include "rider/App/RQLegalScreens.h"
#include "rider/App/RQMessageShareScreens.h"
#include "rider/App/RQPushNotificationModalViewController.h"
#include "rider/App/RQPushNotificationScreens.h"
#include "rider/App/RQRequestScreenTripViews.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQProximityServiceRiderSeam.h"
#include "rider/Accessories/RQProximityServiceRider.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/App/RQShowNetworkErrorAlert.h"
#include "rider/App/RQTripHistoryScreens.h"
#include "rider/App/RQEmployeeSettingsScreens.h"
#include "rider/App/RQSupportScreens.h"
#include "rider/App/RQUserDefaultsRider.h"
#include "rider/App/RQWindow.h"
#include "rider/Developer/RQDeveloper.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/DeveloperScreens/RQDeveloperFakeViewsSeam.h"
#include "rider/DeveloperScreens/RQEmployeeUpgradeCheck.h"
#include "rider/App/RQForceUpgradeViewController.h"
#include "rider/DeveloperScreens/RQEmployeeUpgradeModalView.h"
#include "rider/FareSplit/RQFareSplitMapConfirmModalView.h"
#include "rider/Location/RQGeocoder.h"
#include "rider/Location/RQGoogleGeocodeService.h"
#include "rider/Map/RQRealTimeAnnotation.h"
#include "rider/Models/Messages/RQMessages.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQReverseGeocode.h"
#include "rider/Networking/RQFakePingController.h"
#include "rider/Request/RQConfirmScreenSeam.h"
#include "rider/Request/RQConfirmViewController.h"
#include "rider/Request/RQProductViewConfigurer.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/Request/RQSurgeScreenSeam.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Map/RQMapKitRouting.h"
#include "rider/Map/RQMapTiles.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTypeValidationReporter.h"
#include "rider/Networking/RQAnonymousRequestClient.h"
#include "rider/Networking/RQApiResponseError.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQSupportServer.h"
#include "rider/Messages/RQHttpServiceClient.h"
#include "rider/Networking/RQPingControllerRider.h"
#include "rider/Networking/RQRealTimeAnnotationSeam.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Networking/RQWalletBalanceRequest.h"
#include "rider/Payment/RQApplePayUtilities.h"
#include "rider/Payment/RQPaymentScreensSeam.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/Promotions/RQTripBalanceViewController.h"
#include "rider/FareSplit/RQFareSplitMapDrawerView.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQKeyboardVisibilityProviderSeam.h"
#include "rider/App/RQAccountMenuScreensSeam.h"
#include "rider/Support/RQOldSupportViewController.h"
#include "platform/web/PayPalConsent.h"

namespace tavo::app {

namespace {

// The value given for this run, kept for later runs; else the kept one. None when neither.
std::optional<std::string> keptSetting(const std::optional<std::string>& given, const char* key)
{
    auto& defaults = platform::UserDefaults::standard();
    if (given) {
        defaults.setString(*given, key);
        return given;
    }
    return defaults.stringForKey(key);
}

void composeMap(const CompositionOptions& options)
{
    if (auto tiles = keptSetting(options.tilesURLTemplate, kMapTilesURLTemplateKey))
        rider::RQMapTiles::setURLTemplate(*tiles);
    else
        rider::RQMapTiles::setURLTemplate(options.fallbackTilesURLTemplate, options.fallbackTilesAttribution);
    rider::RQMapKitRouting::setServiceURL(keptSetting(options.routingURL, kRoutingServiceURLKey).value_or(options.fallbackRoutingURL));
    // The vehicles on the map run behind real time by the delay the service sets with each ping.
    rider::RQRealTimeAnnotationSeam::shared().setFixedRealTimeDelayInMs = &rider::RQRealTimeAnnotation::setFixedRealTimeDelayInMs;
}

// Addresses: a pin dropped or set from outside asks the configured reverse geocoder; the search and
// the address services ask the web geocoding service, at the given place or the production one.
void composeGeocoding(const CompositionOptions& options)
{
    rider::RQGeocoderSeam::shared().reverseGeocode
        = [](platform::Coordinate2D coordinate, rider::RQGeocoderSeam::Answer answer) {
              rider::RQGeocoder::geocoder()->reverseGeocodeLocation(platform::Location(coordinate),
                  [answer = std::move(answer)](std::shared_ptr<rider::RQReverseGeocode> geocode) { answer(geocode); });
          };
    if (options.geocodingURL.empty())
        return;
    auto url = platform::Url::parse(options.geocodingURL);
    if (!url || url->host().empty()) {
        platform::log("tavo-rider: the web geocoding service's URL " + options.geocodingURL + " names no host");
        return;
    }
    rider::RQGoogleGeocodeService::setServiceScheme(url->scheme());
    rider::RQGoogleGeocodeService::setServiceHost(url->port() ? url->host() + ":" + std::to_string(*url->port()) : url->host());
}

// The support service that the trip history and the support screens read from.
void composeSupport(const CompositionOptions& options)
{
    rider::RQSupportServer::setSupportBaseURL(
        options.supportBaseURL.empty() ? std::string(rider::kRQSupportServerDefaultBaseURL) : options.supportBaseURL);
    // The campaign site that message pages' petitions are signed at.
    rider::RQHttpServiceClient::setCampaignBaseURL(options.campaignBaseURL);
}

// The detail screens of payment profiles and what they reach of the application: the main
// window's loading panel and flashes, the network error alert and the panel container.
void composePaymentProfileScreens()
{
    auto& screens = rider::RQPaymentWindowSeam::shared();
    screens.showLoading = [](const std::string& text) {
        if (auto window = rider::RQWindow::mainAppWindow())
            window->showLoadingWithText(text);
    };
    screens.hideLoading = [] {
        if (auto window = rider::RQWindow::mainAppWindow())
            window->hideLoading();
    };
    screens.flashMessage = [](const std::string& text, int style) {
        if (auto window = rider::RQWindow::mainAppWindow())
            window->flashMessage(text, style);
    };
    screens.flashMessageForDuration = [](const std::string& text, int style, platform::Duration duration, bool tapToDismiss) {
        if (auto window = rider::RQWindow::mainAppWindow())
            window->flashMessage(text, style, 0, duration, tapToDismiss, nullptr);
    };
    screens.showNetworkErrorAlert = [] { rider::RQShowNetworkErrorAlert(std::nullopt); };
    screens.hideForegroundViewControllerCompletely = [](bool animated) {
        const auto root = rider::RQRootContainerViewControllerRider::sharedInstance();
        if (auto panel = root ? root->panelNavigationViewController() : nullptr)
            panel->hideForegroundViewControllerCompletely(animated);
    };
    screens.showForegroundViewControllerPartially = [](bool animated) {
        const auto root = rider::RQRootContainerViewControllerRider::sharedInstance();
        if (auto panel = root ? root->panelNavigationViewController() : nullptr)
            panel->showForegroundViewControllerPartially(animated);
    };
    // The wallet payment of a ride: the desktop's payment sheet with the product's rates.
    rider::RQRequestScreenSeam::shared().makePaymentSheet
        = [](std::weak_ptr<platform::PaymentAuthorizationViewControllerDelegate> delegate,
              const std::shared_ptr<rider::RQVehicleViewRider>& product) {
              const auto request = rider::RQApplePayUtilities::paymentRequestWithCity(
                  rider::RQSharedCityRider(), product, rider::RQSharedRider());
              return std::static_pointer_cast<platform::ViewController>(
                  rider::RQApplePayUtilities::paymentControllerWithRequest(request, std::move(delegate)));
          };
}

// The payment models' reach into the device and the network, and the payment screens'.
void composePayments()
{
    rider::RQInstallWalletBalanceRequest();
    // The desktop's payment sheet pays with the sandbox's test card; the configuration's
    // "enableApplePay" still decides whether riders are offered it.
    rider::RQApplePayPaymentProfile::paymentSheetAvailability() = [](const std::vector<std::string>& networks) {
        return platform::PaymentAuthorizationViewController::canMakePaymentsUsingNetworks(networks);
    };
    composePaymentProfileScreens();
}

// The surge screens flash on, and wait for, the main window's loading panel.
void composeSurgeScreens()
{
    auto& surge = rider::RQSurgeScreenSeam::shared();
    surge.mainWindowShowsLoading = [] {
        const auto window = rider::RQWindow::mainAppWindow();
        return window && window->loadingView();
    };
    surge.flashMessage = [](const std::string& text, int style, float offsetY,
                             std::optional<platform::Duration> duration, bool tapToDismiss) {
        const auto window = rider::RQWindow::mainAppWindow();
        if (!window)
            return;
        if (duration)
            window->flashMessage(text, style, offsetY, *duration, tapToDismiss, nullptr);
        else
            window->flashMessage(text, style);
    };
}

// The add-card screens: the account menu they may return to, and the payment provider's consent page, which the dispatch service serves here.
void composeAddPaymentScreens()
{
    // The loading panel and flashes are filled with the profile screens' (composePayments).
    auto& window = rider::RQPaymentWindowSeam::shared();
    window.isAccountMenuScreen = [](const platform::ViewController& screen) {
        return dynamic_cast<const rider::RQNewAccountMenuViewController*>(&screen) != nullptr;
    };
    platform::PayPalConsentViewController::setConsentPageURLProvider([]() -> std::string {
        auto url = rider::RQBaseURL::sharedInstance()->urlForPath("paypal/consent");
        return url ? *url : std::string();
    });
}

// The search for the driver's device while the rider waits runs on the desktop's BlueZ; a machine
// without an adapter (or without BlueZ) reports "unsupported" and the search waits, silently.
void composeProximity()
{
    platform::BluetoothCentral::setFactory(platform::BlueZCentral::factory());
    auto& proximity = rider::RQProximityServiceRiderSeam::shared();
    proximity.supportsProximity = [] { return rider::RQProximityService::supportsProximity(); };
    proximity.create = []() -> std::shared_ptr<rider::RQProximityService> { return rider::RQProximityServiceRider::create(); };
}

} // namespace

void composeRiderApplication(const CompositionOptions& options)
{
    if (options.dispatchBaseURL)
        rider::RQBaseURL::setBuildBaseURL(*options.dispatchBaseURL);
    composeMap(options);
    composeGeocoding(options);
    composeSupport(options);
    composePayments();
    // The contact pickers read the desktop's address book (evolution-data-server).
    platform::AddressBook::setFactory(platform::EdsAddressBook::factory());
    composeProximity();

    // Before anything parses an answer: the shared models make the rider's products and surges.
    rider::RQInstallRiderApplicationHooks();
    auto& hooks = rider::RQApplicationHooks::shared();
    hooks.currentLocation = [] { return rider::RQUserLocation::sharedInstance()->location(); };
    // A guest riding without an account is known by the cloud account's record name.
    hooks.cloudAccountIdentifier = [] { return rider::RQCloudKitUtility::sharedInstance()->cloudKitID(); };
    rider::RQAnonymousRequestClient::install();
    rider::RQAppConfig::setSharedInstanceProvider([] { return rider::RQSharedAppConfigRider(); });

    // The developer settings apply to admin riders only. The flag is remembered from the last run,
    // so a chosen test server is used from the first message on, not after the first answer.
    auto& developer = rider::RQDeveloper::hooks();
    developer.signedInRiderIsAdmin = [] { return rider::RQSharedRider()->isAdmin(); };
    developer.cityVehicleViewOrder = []() -> std::optional<platform::Json> {
        const auto& order = rider::RQSharedCityRider()->vehicleViewOrder();
        if (!order)
            return std::nullopt;
        return platform::Json(*order);
    };

    // The server's error texts come up in the kit's alert, which sits above the networking code.
    rider::RQAlertControllerHooks::shared().showAlert
        = [](const std::string& title, const std::string& message, std::int32_t style) {
              rider::RQAlertController::alertControllerWithTitle(title, message, static_cast<std::uint32_t>(style))->show();
          };

    rider::RQInstallServiceRider();
    // The employee fake ping answers from canned files while its setting is on.
    rider::RQPingControllerRider::setFakePingControllerFactory(
        [] { return std::make_shared<rider::RQFakePingController>(); });
    // An employee's test list of in-app messages replaces the ping's.
    rider::RQMessages::hooks().messagingTestJSONURL
        = [] { return rider::RQDeveloperRider::sharedInstance()->messagingTestJSONURL(); };
    rider::RQLocalization::hooks().setLocaleFileMD5
        = [](const std::string& md5) { rider::RQServiceRider::sharedInstance()->setLocaleFileMD5(md5); };
    // Assembled now, so that the first message already names the table in use.
    rider::RQLocalization::sharedInstance();
    rider::RQTypeValidationReporter::shared().setLogUploader(rider::RQServiceTypeValidationLogUploader());

    // The kit's per-rider settings are the signed-in rider's dictionary in the user defaults.
    rider::RQInstallUserDefaultsRiderSeam();
    // No keyboard is up before the application's delegate launches; it then reports its own.
    rider::RQKeyboardVisibilityProviderSeam::shared().keyboardVisible = [] { return false; };
    // Analytics packets carry the rider block; the network monitoring uploads through a data-event
    // queue and keeps its lines in an analytics log.
    rider::RQAnalyticsEventComponentsRider::load();
    rider::RQInstallNetworkMonitoring();

    // The rider's analytics behind the networking code's and the kit's analytics seams.
    rider::RQInstallAnalytics();
    // Push state, ride reminders and the cloud account behind the ping controller's seams.
    rider::RQInstallNotificationServices();
    // The ping controller's connection error dialog is the window's real one.
    rider::RQInstallNetworkConnectionErrorView();

    // Log outs from the networking code and push payloads' deep links reach the root container.
    rider::RQInstallRootContainerSeam();

    // The request screen hides the window's loading view when dispatching ends.
    rider::RQRequestScreenSeam::shared().hideLoading = [] {
        if (auto window = rider::RQWindow::mainAppWindow())
            window->hideLoading();
    };
    // The confirm step, and the stand-ins of the screens it opens that are not built yet.
    rider::RQRequestScreenSeam::shared().makeConfirmViewController = [] { return rider::RQConfirmViewController::create(); };
    rider::RQConfirmScreenSeam::shared().makePlaceholderViewController
        = [](const std::string& className, std::weak_ptr<rider::RQModalViewControllerDelegate> modalDelegate) {
              auto placeholder = rider::RQModalPlaceholderViewController::create(className);
              placeholder->setModalDelegate(std::move(modalDelegate));
              return std::static_pointer_cast<platform::ViewController>(placeholder);
          };
    // The confirm step's fare estimate: the destination search and the fare quote in one screen.
    rider::RQInstallFareEstimateScreens();
    // The screens the ride request opens stand in, by name, until their classes exist; with no
    // delegate, their close button dismisses them.
    rider::RQRequestScreenSeam::shared().makeLaterScreen = [](const std::string& className) {
        // The drawer's invite-another row opens the same invitation as the trip actions.
        if (const auto& invite = rider::RQTripActionsScreensSeam::shared().makeFareSplitAddModalViewController;
            invite && className == "RQFareSplitAddModalViewController")
            return invite.function()();
        return std::static_pointer_cast<platform::ViewController>(rider::RQModalPlaceholderViewController::create(className));
    };
    // The mobile verification: the code entry, or the reply-by-SMS view for a rider who must opt
    // in to text messages.
    rider::RQRequestScreenSeam::shared().makeVerifyMobileViewController = [](bool hasToOptInSmsNotifications) {
        auto verify = rider::RQVerifyMobileViewController::create();
        verify->setHasToOptInSmsNotifications(hasToOptInSmsNotifications);
        return std::static_pointer_cast<rider::RQModalViewController>(verify);
    };
    // The push notification explanation, the request screen's first pending modal.
    rider::RQRequestScreenSeam::shared().makePushNotificationModalViewController = [] {
        return std::static_pointer_cast<rider::RQModalViewController>(std::make_shared<rider::RQPushNotificationModalViewController>());
    };
    // Under the product-view experiment the request screen shows the product panel, with the
    // screen as the panel's delegate.
    rider::RQRequestScreenSeam::shared().makeProductViewConfigurer = [](const std::shared_ptr<platform::ViewController>& screen) {
        auto panel = rider::RQProductViewConfigurer::create(screen, 1);
        panel->setDelegate(std::dynamic_pointer_cast<rider::RQProductViewConfigurerDelegate>(screen));
        return std::static_pointer_cast<rider::RQRequestScreenProductPanel>(panel);
    };
    // The driver card, the trip actions panel, the pool trip status and the status sounds.
    rider::RQInstallRequestScreenTripViews();
    // The message button on the map, and the stand-in card of an in-app message.
    rider::RQInstallRequestScreenMessageViews();
    // The trip history of the account menu opens the application's details screen.
    rider::RQInstallTripHistoryScreens();
    // The guest's sign-in-required screen, contact form and no-account prompt.
    rider::RQInstallGuestScreens();
    // The payment picker of the confirm step, and the payment menu's stand-ins.
    rider::RQInstallPaymentScreens();
    // The trip actions' fare split invitation.
    rider::RQInstallFareSplitScreens();
    // The push explanation after sign-up, the walkthrough to turn alerts back on, and what the
    // desktop lets notifications show.
    rider::RQInstallPushNotificationScreens();
    // The promotion code screens, a guest's promotion code alert and the share flow's destination step.
    rider::RQInstallPromotionScreens();
    // The fare split drawer over the map, once the driver has arrived.
    rider::RQRequestScreenSeam::shared().makeFareSplitMapDrawerView = [](const platform::Rect& frame) {
        return std::shared_ptr<rider::RQRequestScreenFareSplitDrawer>(rider::RQFareSplitMapDrawerView::initWithFrame(frame));
    };
    composeSurgeScreens();
    composeAddPaymentScreens();
    // The payment menu's free-rides summary opens the list of the rider's trip balances.
    rider::RQPaymentScreensSeam::shared().makeTripBalanceViewController = [] {
        return std::static_pointer_cast<platform::ViewController>(rider::RQTripBalanceViewController::create());
    };
    // The answer of a rider invited to split a fare, over the request screen's map.
    rider::RQInstallFareSplitMapConfirmModalView();
    // The share controller, the share screen and the invitation screens.
    rider::RQInstallShareScreens();
    // The share and fare split links of message pages and of the in-app browser.
    rider::RQInstallMessageShareScreens();
    // The older paged help, which the account menu opens while the new support screens are off.
    rider::RQAccountMenuScreensSeam::shared().makeOldSupportViewController
        = [] { return std::static_pointer_cast<platform::ViewController>(rider::RQOldSupportViewController::create()); };
    // The employee settings behind the About screen's employee row.
    rider::RQInstallEmployeeSettingsScreens();
    // The legal list and pages, from the service's web site.
    rider::RQInstallLegalScreens(options.webSiteBaseURL);
    // The account menu's help row, and the road from a past trip to its support screen.
    rider::RQInstallSupportScreens();
    // An admin rider's build check after the first processed ping of each foreground stay, and
    // its dialog over the request screen.
    rider::RQInstallEmployeeUpgradeCheck();
    rider::RQInstallEmployeeUpgradeModalView();
    // The employee fake views show the force upgrade screen with no answer behind it.
    rider::RQDeveloperFakeViewsSeam::shared().makeForceUpgradeViewController = [] {
        return std::static_pointer_cast<platform::ViewController>(std::make_shared<rider::RQForceUpgradeViewController>());
    };
}

const std::vector<WaitingSeam>& seamsWaitingForLaterClasses()
{
    // Each line goes when its class lands and fills the seam here.
    static const std::vector<WaitingSeam> waiting {
    };
    return waiting;
}

} // namespace tavo::app
