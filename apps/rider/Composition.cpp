#include "Composition.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "rider/Analytics/RQAnalyticsEventComponentsRider.h"
#include "rider/Analytics/RQInstallAnalytics.h"
#include "rider/Analytics/RQInstallNetworkMonitoring.h"
#include "rider/App/RQNetworkConnectionErrorDialogView.h"
#include "rider/App/RQNotificationServices.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/App/RQUserDefaultsRider.h"
#include "rider/Developer/RQDeveloper.h"
#include "rider/Networking/RQFakePingController.h"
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
#include "rider/Networking/RQPingControllerRider.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/UI/RQAlertController.h"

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
}

} // namespace

void composeRiderApplication(const CompositionOptions& options)
{
    if (options.dispatchBaseURL)
        rider::RQBaseURL::setBuildBaseURL(*options.dispatchBaseURL);
    composeMap(options);

    // Before anything parses an answer: the shared models make the rider's products and surges.
    rider::RQInstallRiderApplicationHooks();
    auto& hooks = rider::RQApplicationHooks::shared();
    hooks.currentLocation = [] { return rider::RQUserLocation::sharedInstance()->location(); };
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
    rider::RQLocalization::hooks().setLocaleFileMD5
        = [](const std::string& md5) { rider::RQServiceRider::sharedInstance()->setLocaleFileMD5(md5); };
    // Assembled now, so that the first message already names the table in use.
    rider::RQLocalization::sharedInstance();
    rider::RQTypeValidationReporter::shared().setLogUploader(rider::RQServiceTypeValidationLogUploader());

    // The kit's per-rider settings are the signed-in rider's dictionary in the user defaults.
    rider::RQInstallUserDefaultsRiderSeam();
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
}

} // namespace tavo::app
