#pragma once

// The fixture of the developer store's tests: who is signed in (an admin or not), a recorder in
// place of the application's exit, and a restart of the program on the same data directory.

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "support/PlatformTest.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace tavo::test {

class DeveloperTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        auto& hooks = rider::RQDeveloper::hooks();
        hooks.signedInRiderIsAdmin = [this] { return admin; };
        // The store ends the process through the application, which tells us instead.
        hooks.exitApplication = nullptr;
        platform::Application::shared().setExitHandlerForTesting([this](int status) { exits.push_back(status); });
    }

    static std::shared_ptr<rider::RQDeveloperRider> developer() { return rider::RQSharedDeveloperRider(); }
    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

    // What the user defaults file holds on disk now.
    platform::Json defaultsOnDisk() const
    {
        std::ifstream file(dataDir() / "UserDefaults.json");
        std::stringstream text;
        text << file.rdbuf();
        return platform::parseJson(text.str()).valueOr(platform::Json::object());
    }

    // A new start of the program: the store and the settings it read are dropped.
    static void restart()
    {
        rider::RQDeveloperRider::destroySharedInstance();
        platform::SharedInstances::destroy<platform::UserDefaults>();
    }

    bool admin { true };
    std::vector<int> exits; // Statuses the store ended the process with.
};

} // namespace tavo::test
