#pragma once

// What the tests of the fare split invitation screens share: the client talking to an in-process
// sandbox over real loopback HTTP, signed in as Ann, who is on a trip; Bob and Cat are riders the
// sandbox knows by their numbers. Every answer that carries the rider's ping is applied to the
// models as the ping controller applies it. A phone-sized window shows the screens.

#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQPingResponseDelegate.h"
#include "rider/Networking/RQServiceRider.h"
#include "sandbox/DispatchService.h"
#include "sandbox/Sandbox.h"
#include "sandbox/SandboxMobileConfirmation.h"
#include "support/PingAnswerModels.h"
#include "support/PlatformTest.h"
#include "support/Taps.h"
#include "support/ViewTexts.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {

inline constexpr const char* kSplitAnn = "split-ann";
inline constexpr const char* kSplitBob = "split-bob";
inline constexpr const char* kSplitCat = "split-cat";
inline constexpr const char* kSplitAnnNumber = "+14155550101";
inline constexpr const char* kSplitBobNumber = "+14155550102";
inline constexpr const char* kSplitCatNumber = "+14155550103";

class FareSplitAnswersApplied final : public rider::RQPingResponseDelegate {
public:
    void handlePingResponse(const std::shared_ptr<const platform::Json>& response) override
    {
        if (response && response->is_object() && response->contains("client"))
            applyPingAnswer(*response);
    }
};

class FareSplitScreensFixture : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        installRiderPingModels();
        sandbox.start();
        seedRiders();
        rider::RQBaseURL::sharedInstance()->setBaseURL(sandbox.baseUrl());
        server = rider::RQDispatchServer::create();
        server->setDelaySuspendForPingSource([] { return false; });
        server->setDelegate(answers);
        rider::RQServiceRider::sharedInstance()->setDispatchServer(server);
        rider::RQSharedRider()->setToken(kSplitAnn);
        rider::RQUserLocation::sharedInstance()->setFakeLocation(platform::Location({ 37.7749, -122.4194 }));
        refreshRider();
        window = platform::Window::create(platform::Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        clock().advance(std::chrono::seconds(2));
        runPending();
        window.reset();
        rider::RQServiceRider::sharedInstance()->setDispatchServer(nullptr);
        server.reset();
        sandbox.stop();
        PlatformTest::TearDown();
    }

    // Ann, Bob and Cat with their numbers; Ann on a trip.
    void seedRiders()
    {
        const struct {
            const char* token;
            const char* number;
            const char* name;
        } riders[] = { { kSplitAnn, kSplitAnnNumber, "Ann" }, { kSplitBob, kSplitBobNumber, "Bob" }, { kSplitCat, kSplitCatNumber, "Cat" } };
        for (const auto& r : riders) {
            ASSERT_TRUE(sandbox.seedRider(r.token));
            sandbox::MobileSetting setting;
            setting.number = r.number;
            setting.countryIso2 = "US";
            ASSERT_TRUE(sandbox.mobileConfirmation().set(r.token, setting));
            ASSERT_TRUE(sandbox.service().changeRider(r.token, [&](sandbox::Rider& rider) { rider.firstName = r.name; }));
        }
        ASSERT_TRUE(sandbox.advanceTo(kSplitAnn, sandbox::RideState::OnTrip));
    }
    // A sandbox as new (riders seeded, no split) and the models told so.
    void restart()
    {
        sandbox.reset();
        seedRiders();
        refreshRider();
    }

    // A ping of the signed-in rider, answered and applied. A ping of the cycle still travelling
    // refuses it, and that one's answer may have been written before the sandbox's last change
    // (a trip without its product, half way through a reset): the ping is asked again until one
    // sent now is answered.
    void refreshRider()
    {
        for (int attempt = 0; attempt < 30; ++attempt) {
            auto answered = std::make_shared<std::optional<bool>>();
            rider::RQServiceRider::sharedInstance()->pingWithLocation(std::nullopt, kSplitAnn, {},
                [answered](const rider::RQDispatchResponse&) { *answered = true; },
                [answered](const rider::RQDispatchResponse&) { *answered = false; });
            ASSERT_TRUE(runUntilAdvancing([&] { return answered->has_value(); }));
            if (**answered)
                return;
        }
        FAIL() << "no ping of the rider was answered";
    }
    // Another rider's message straight to the sandbox, as that rider's phone would send it.
    platform::Json sendAs(const std::string& token, platform::Json message)
    {
        message["token"] = token;
        return sandbox.service().handle(message.dump(), token);
    }

    // Animations and timers run out; the window is laid out.
    void settle()
    {
        runPending();
        clock().advance(std::chrono::seconds(1));
        runPending();
        platform::Window::layoutVisibleWindows();
    }
    // Waits for `done`, letting the manual clock run a second at a time for the dispatch server's
    // retries and timeouts.
    bool runUntilAdvancing(const std::function<bool()>& done)
    {
        for (int second = 0; second < 300; ++second) {
            if (runUntil(done, std::chrono::milliseconds(50)))
                return true;
            clock().advance(std::chrono::seconds(1));
        }
        return done();
    }
    // The bodies of the messages of `type` the sandbox received, in order.
    std::vector<platform::Json> received(const std::string& type) const
    {
        std::vector<platform::Json> bodies;
        for (const auto& message : sandbox.messages()) {
            if (message.messageType == type)
                bodies.push_back(platform::Json::parse(message.body, nullptr, false));
        }
        return bodies;
    }

    sandbox::Sandbox sandbox;
    std::shared_ptr<rider::RQDispatchServer> server;
    std::shared_ptr<FareSplitAnswersApplied> answers = std::make_shared<FareSplitAnswersApplied>();
    std::shared_ptr<platform::Window> window;
};

} // namespace tavo::test
