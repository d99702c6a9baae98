#pragma once

// Feeds a whole ping answer to the rider's models the way the ping controller does: the
// application's classes installed as the rider application installs them, then every part of the
// answer into its model in the main loop's order inside one bulk update, so that no screen hears
// of a change while the answer is half parsed. Header-only and free of the test framework, so that
// the benchmarks share it with the tests.
//
//   tavo::test::installRiderPingModels();
//   tavo::test::applyPingAnswer(platform::parseJson(text).value());

#include "platform/foundation/Json.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/Messages/RQMessages.h"
#include "rider/Models/RQModel.h"
#include "rider/Networking/RQPingControllerRider.h"
#include "rider/Networking/RQRealTimeAnnotationSeam.h"

// The benchmarks give the fixtures' folder on their command line; the tests read it from the
// generated header.
#ifndef TAVO_FIXTURES_DIR
#include "support/SourceDir.h"
#endif

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tavo::test {

// The rider's products, surges, city, trip and signed-in rider, and the rider's configuration as
// the shared one. No anonymous request client: the configuration asks the server nothing.
inline void installRiderPingModels()
{
    rider::RQInstallRiderApplicationHooks();
    rider::RQAppConfig::setSharedInstanceProvider([] { return rider::RQSharedAppConfigRider(); });
    // No employee test list of messages, and no map to take the vehicles' delay.
    rider::RQMessages::hooks().messagingTestJSONURL = [] { return std::optional<std::string>(); };
    rider::RQRealTimeAnnotationSeam::shared().setFixedRealTimeDelayInMs = [](std::int64_t) {};
}

// The parses, in order, without opening a bulk update (the caller holds one open): the ping
// controller's own feeding.
inline void feedPingAnswerModels(const platform::Json& answer)
{
    rider::RQPingControllerRider::feedPingResponseModels(answer);
}

// The parses in one bulk update: the models announce their changes when it closes.
inline void applyPingAnswer(const platform::Json& answer)
{
    rider::RQModel::beginBulkUpdates();
    feedPingAnswerModels(answer);
    rider::RQModel::endBulkUpdates();
}

// The bytes of a recorded answer under tests/fixtures (TAVO_FIXTURES_DIR); throws when unreadable.
inline std::string readFixture(const std::filesystem::path& fixturesDirectory, const std::string& name)
{
    std::ifstream file(fixturesDirectory / name, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read the fixture " + name);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

} // namespace tavo::test
