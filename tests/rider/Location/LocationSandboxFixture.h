#pragma once

// A test against the sandbox's place endpoints over real loopback HTTP: the sandbox runs and is
// the dispatch base URL, and the place requests it received can be read back.

#include "rider/Networking/RQBaseURL.h"
#include "sandbox/Sandbox.h"
#include "support/PlatformTest.h"

#include <string>
#include <vector>

namespace tavo::test {

class LocationSandboxFixture : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        sandbox.start();
        rider::RQBaseURL::sharedInstance()->setBaseURL(sandbox.baseUrl());
    }
    void TearDown() override
    {
        sandbox.stop();
        rider::RQBaseURL::destroySharedInstance();
        PlatformTest::TearDown();
    }

    // Waits until the sandbox has received `count` place requests in all.
    bool waitForRequests(std::size_t count) { return sandbox.waitForPlaceRequests(count); }
    std::vector<sandbox::PlaceRequest> requests() const { return sandbox.placeRequests(); }

    static sandbox::Fault fault(sandbox::FaultKind kind)
    {
        sandbox::Fault fault;
        fault.kind = kind;
        return fault;
    }

    sandbox::Sandbox sandbox;
};

} // namespace tavo::test
