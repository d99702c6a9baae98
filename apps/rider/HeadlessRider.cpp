#include "HeadlessRider.h"

#include "platform/foundation/Json.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Networking/RQRootContainerSeam.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Request/RQTripRequestInfo.h"

#include <sstream>

namespace tavo::app {

namespace {

std::string statusText(std::int32_t status)
{
    return rider::RQRiderStatusString(status).value_or(std::to_string(status));
}

std::string stringEntry(const platform::Json& object, const char* key, std::string fallback)
{
    const auto* value = platform::jsonFind(object, key);
    return value && value->is_string() ? value->get<std::string>() : fallback;
}

std::string firstWord(const std::string& line, std::string* rest)
{
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (rest) {
        std::getline(words >> std::ws, *rest);
    }
    return word;
}

} // namespace

std::shared_ptr<HeadlessRider> HeadlessRider::create(std::FILE* output, std::function<void()> onQuit)
{
    return std::shared_ptr<HeadlessRider>(new HeadlessRider(output, std::move(onQuit)));
}

HeadlessRider::HeadlessRider(std::FILE* output, std::function<void()> onQuit)
    : m_output(output)
    , m_onQuit(std::move(onQuit))
{
}

HeadlessRider::~HeadlessRider()
{
    rider::RQRootContainerSeam::shared().logoutWithReason = nullptr;
}

void HeadlessRider::write(const std::string& line)
{
    std::fprintf(m_output, "%s\n", line.c_str());
    std::fflush(m_output);
}

void HeadlessRider::start()
{
    // Stands in for the root container's log out until the screens exist.
    rider::RQRootContainerSeam::shared().logoutWithReason = [weak = weakAs<HeadlessRider>()](rider::RQSignOutReason reason) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_pingController->logoutWithReason(reason);
        self->write("signed out (" + rider::RQSignOutReasonAnalyticsName(reason).value_or("unknown") + ")");
    };
    m_pingController = rider::RQPingControllerRider::create();
    m_pingController->setDelegate(weakAs<HeadlessRider>());
    rider::RQUserLocation::sharedInstance()->start();
    if (m_pingController->performLocationServicesCheck())
        m_pingController->locationServicesCheckPassed();
}

void HeadlessRider::pingControllerProcessedPingResponse(rider::RQPingControllerRider&,
    const std::shared_ptr<const platform::Json>&, bool statusChanged, std::int32_t oldStatus)
{
    auto status = rider::RQSharedRider()->status();
    if (!m_reportedFirstStatus) {
        m_reportedFirstStatus = true;
        write("status " + statusText(status));
    } else if (statusChanged) {
        write("state change from " + statusText(oldStatus) + " to " + statusText(status));
    }
}

void HeadlessRider::perform(const std::string& commandLine)
{
    std::string rest;
    auto command = firstWord(commandLine, &rest);
    if (command.empty())
        return;
    if (command == "request")
        requestRide();
    else if (command == "cancel")
        cancelRide();
    else if (command == "rate")
        rateTrip(rest);
    else if (command == "status")
        write("status " + statusText(rider::RQSharedRider()->status()));
    else if (command == "quit") {
        if (m_onQuit)
            m_onQuit();
    } else
        write("unknown command \"" + command + "\" (request, cancel, rate N, status, quit)");
}

rider::RQDispatchBlock HeadlessRider::answered(std::string messageType)
{
    return [weak = weakAs<HeadlessRider>(), messageType](const rider::RQDispatchResponse& response) {
        auto self = weak.lock();
        if (!self)
            return;
        std::string answer = "OK";
        if (response.json)
            answer = stringEntry(*response.json, "messageType", "OK");
        if (answer == "Error" && response.json)
            answer += " " + stringEntry(*response.json, "description", "");
        self->write("answered " + messageType + ": " + answer);
    };
}

rider::RQDispatchBlock HeadlessRider::failed(std::string messageType)
{
    return [weak = weakAs<HeadlessRider>(), messageType](const rider::RQDispatchResponse& response) {
        if (auto self = weak.lock())
            self->write("failed " + messageType + ": "
                + (response.error ? response.error->localizedDescription : "status " + std::to_string(response.statusCode)));
    };
}

void HeadlessRider::requestRide()
{
    auto signedIn = rider::RQSharedRider();
    auto here = rider::RQUserLocation::sharedInstance()->location();
    if (!here) {
        write("no location yet");
        return;
    }
    auto request = std::make_shared<rider::RQTripRequestInfo>();
    request->setPickupLocation(rider::RQLocation::create(here->coordinate(), std::string("manual")));
    request->setVehicleViewID(rider::RQSharedCityRider()->defaultVehicleViewID());
    auto payment = std::make_shared<rider::RQPaymentInfo>();
    payment->setPaymentProfile(signedIn->selectedPaymentProfile());
    request->setPaymentInfo(payment);
    write("sent Pickup");
    rider::RQServiceRider::sharedInstance()->requestTavoWithTripRequestInfo(*request, true, here, signedIn->token(),
        {}, answered("Pickup"), failed("Pickup"));
}

void HeadlessRider::cancelRide()
{
    auto signedIn = rider::RQSharedRider();
    write("sent PickupCanceledClient");
    rider::RQServiceRider::sharedInstance()->cancelTavoRequestWithLocation(
        rider::RQUserLocation::sharedInstance()->location(), std::nullopt, signedIn->token(), {},
        answered("PickupCanceledClient"), failed("PickupCanceledClient"));
}

void HeadlessRider::rateTrip(const std::string& stars)
{
    auto signedIn = rider::RQSharedRider();
    const auto& trip = signedIn->tripPendingRating();
    int rating = std::atoi(stars.c_str());
    if (!trip || !trip->tripId() || rating < 1 || rating > 5) {
        write(trip ? "rate takes 1 to 5 stars" : "no trip to rate");
        return;
    }
    std::optional<platform::Json> pickup;
    if (const auto& location = trip->pickupLocation())
        pickup = location->pingFormattedLocation();
    write("sent RatingDriver");
    rider::RQServiceRider::sharedInstance()->submitTripFeedback(rider::RQUserLocation::sharedInstance()->location(),
        *trip->tripId(), pickup, rating, false, std::nullopt, std::nullopt, signedIn->token(), {},
        answered("RatingDriver"), failed("RatingDriver"));
}

} // namespace tavo::app
