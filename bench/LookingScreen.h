#pragma once

// The request screen while the rider looks for a ride, in the application composed as the program
// composes it (window, root container, panel and request screen), drawn by a host's renderer, for
// the benchmarks of that screen. The answers come from the sandbox's dispatch service without the
// network, and the clock is the manual one, so the vehicles move as the benchmark says. The
// answers' pictures come from a sandbox on loopback when asked for, fetched once before the timing
// starts, as a running program keeps them.
//
// One screen with pictures per program: the shared instances of the application outlive a
// composition, and a screen composed after one that loaded pictures shows no vehicles.

#include "BenchSupport.h"

#include "Composition.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/location/Location.h"
#include "platform/location/LocationSource.h"
#include "platform/net/HttpRequestOperation.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/App/RQWindow.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Request/RQPickupCalloutView.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/UI/RQEtaSpinnerView.h"
#include "rider/UI/RQSpinnerView.h"
#include "sandbox/DispatchService.h"
#include "sandbox/Sandbox.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavo::bench {


constexpr const char* kToken = "bench-rider";
constexpr platform::Coordinate2D kDevice { 37.7749, -122.4194 };
constexpr auto kFrame = std::chrono::microseconds(16667);
constexpr auto kPingInterval = std::chrono::seconds(4);

class LookingScreen {
public:
    enum class Pictures { Served, Unreachable };
    // `vehicles` cars of the default product near the rider; `answers` consecutive pings.
    LookingScreen(int vehicles, int answers, Pictures pictures = Pictures::Unreachable)
        : m_clock(platform::Clock::useManualForTesting())
    {
        platform::Screen::main().setSize(platform::Screen::kSize375x667);
        platform::Screen::main().setScale(2);
        // Nothing is sent: the answers are handed to the ping controller as they would arrive.
        tavo::app::composeRiderApplication({ .dispatchBaseURL = "http://127.0.0.1:9" });
        auto& device = platform::LocationSource::shared();
        device.setAnswerToAuthorizationRequest(platform::AuthorizationStatus::AuthorizedWhenInUse);
        device.pushLocation(platform::Location(kDevice));
        // The device's position is known, as after the splash screen: no hint to turn it on.
        rider::RQUserLocation::sharedInstance()->start();
        platform::RunLoop::main().runPending();
        if (!rider::RQUserLocation::sharedInstance()->location())
            throw std::runtime_error("the device's position did not arrive");
        // The answers' pictures come from a sandbox on loopback, as in the program, so that they are
        // fetched once and kept, not asked for again after every answer.
        if (pictures == Pictures::Served) {
            m_pictures.start();
            m_service.setBaseUrl(m_pictures.baseUrl());
        }
        m_service.seedRider(kToken);
        m_service.setNearby(8, vehicles, 3);
        rider::RQSharedRider()->setToken(kToken);
        for (int i = 0; i < answers; ++i)
            m_answers.push_back(answerAt(std::chrono::duration_cast<std::chrono::milliseconds>(kPingInterval * i)));

        m_container = rider::RQSharedRootContainerRider();
        m_window = rider::RQWindow::create();
        m_window->setRootViewController(m_container);
        m_window->makeKeyAndVisible();
        m_container->setMainAppWindow(m_window);
        // The first answer brings the panel with the request screen; what it sets going ends.
        apply(0);
        waitForPictures();
        settle();
        // Pictures asked for on the way arrive, and what they set going ends too.
        waitForPictures();
        settle();
        if (!m_container->panelNavigationViewController())
            throw std::runtime_error("the first answer did not bring the request screen");
    }

    const std::vector<std::string>& answers() const { return m_answers; }
    platform::Renderer& renderer() { return m_renderer; }

    // The pickup callout's turning ring (or tracer): the one animation the looking screen keeps.
    rider::RQSpinnerView& calloutSpinner()
    {
        auto panel = m_container->panelNavigationViewController();
        auto screen = std::dynamic_pointer_cast<rider::RQRequestViewController>(panel->requestViewController());
        if (!screen || !screen->pickupCalloutView())
            throw std::runtime_error("no pickup callout on the request screen");
        return *screen->pickupCalloutView()->etaSpinnerView()->spinnerView();
    }

    // The answer as the ping controller receives it: parsed, then applied.
    void apply(std::size_t index)
    {
        auto answer = platform::parseJson(m_answers[index % m_answers.size()]);
        if (!answer)
            throw std::runtime_error("an answer does not parse");
        m_container->pingController()->handlePingResponse(std::make_shared<const platform::Json>(std::move(*answer)));
        platform::RunLoop::main().runPending();
    }
    // One host frame, `kFrame` later; every 4 s on the clock the next ping's answer arrives first,
    // as in the program, so that the vehicles keep moving.
    platform::Renderer::Frame frame()
    {
        m_clock.advance(kFrame);
        if (m_pinging && m_clock.now() >= m_nextPing) {
            m_nextPing = m_clock.now() + kPingInterval;
            auto answer = platform::parseJson(answerAt(std::chrono::milliseconds(0)));
            m_container->pingController()->handlePingResponse(std::make_shared<const platform::Json>(std::move(*answer)));
        }
        platform::RunLoop::main().runPending();
        return m_renderer.renderFrame();
    }
    // From now on frame() takes a ping every 4 s.
    void startPinging()
    {
        m_pinging = true;
        m_nextPing = m_clock.now();
    }
    // Until nothing moves any more.
    void settle()
    {
        for (int i = 0; i < 120; ++i) {
            m_clock.advance(std::chrono::seconds(1));
            platform::RunLoop::main().runPending();
            m_renderer.renderFrame();
        }
    }

private:
    // Until every picture asked for has arrived; the transfers run on the network's own threads.
    void waitForPictures()
    {
        for (int i = 0; i < 500; ++i) {
            platform::RunLoop::main().runPending();
            if (platform::HttpRequestOperation::unansweredCount() == 0
                && platform::ImageLoader::shared()->loadsInFlight() == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        platform::RunLoop::main().runPending();
    }

    // The service's answer to a ping `ahead` of the clock's now.
    std::string answerAt(std::chrono::milliseconds ahead)
    {
        const auto epoch = static_cast<std::int64_t>(m_clock.secondsSince1970() * 1000) + ahead.count();
        const platform::Json message { { "messageType", "PingClient" }, { "token", kToken }, { "latitude", kDevice.latitude },
            { "longitude", kDevice.longitude }, { "epoch", epoch } };
        return m_service.handle(message.dump(), kToken).dump();
    }

    tavo::bench::TemporaryDataDirectory m_dataDirectory;
    platform::ManualClock& m_clock;
    tavo::sandbox::Sandbox m_pictures;
    tavo::sandbox::DispatchService m_service;
    std::vector<std::string> m_answers;
    std::shared_ptr<rider::RQRootContainerViewControllerRider> m_container;
    std::shared_ptr<rider::RQWindow> m_window;
    platform::Renderer m_renderer;
    bool m_pinging { false };
    platform::TimePoint m_nextPing {};
};

// Frames drawn, and the share of the screen's pixels they redrew.
struct FrameCount {
    std::size_t frames { 0 };
    std::size_t drawn { 0 };
    std::size_t full { 0 };
    double pixels { 0 };

    void add(const platform::Renderer& renderer, const platform::Renderer::Frame& frame)
    {
        ++frames;
        if (!frame.drawn)
            return;
        ++drawn;
        full += frame.full ? 1 : 0;
        for (const auto& r : frame.damage)
            pixels += r.width() * r.height() / (static_cast<double>(renderer.pixelWidth()) * renderer.pixelHeight());
    }
    void report(benchmark::State& state) const
    {
        state.counters["frames_drawn"] = static_cast<double>(drawn);
        state.counters["drawn_share"] = frames ? static_cast<double>(drawn) / static_cast<double>(frames) : 0;
        state.counters["damaged_share"] = drawn ? pixels / static_cast<double>(drawn) : 0;
    }
};

} // namespace tavo::bench
