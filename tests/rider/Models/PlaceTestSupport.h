#pragma once

// The fixture of the place tests (locations, addresses, reverse geocodes): a configuration of the
// application that the test can feed, and the type validation reports made during the test.

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/RQAppConfig.h"
#include "support/PlatformTest.h"
#include "support/TypeValidationReports.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavo::test {

// The application's configuration, as far as places read it.
class PlaceAppConfig final : public platform::ModelBase<PlaceAppConfig, rider::RQAppConfig> {
public:
    static const platform::ModelClass& staticModelClass()
    {
        static const auto cls = classBuilder("PlaceAppConfig").build();
        return *cls;
    }
};

class PlaceTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        m_config = std::make_shared<PlaceAppConfig>(); // Reads the user defaults of this test.
        rider::RQAppConfig::setSharedInstanceProvider([config = m_config] { return config; });
        recordTypeValidationReports(m_reports);
    }

    // Parses `appConfig` as the ping's "appConfig".
    void configure(const char* appConfig)
    {
        auto parsed = json(appConfig);
        m_config->updateWithPingResponse(&parsed);
    }

    static platform::Json json(const char* text) { return platform::parseJson(text).value(); }

    // A new model of class M parsed from `text`, with the parse's further arguments.
    template <class M, class... Flags> static std::shared_ptr<M> parsedAs(const char* text, Flags... flags)
    {
        auto model = std::make_shared<M>();
        auto response = json(text);
        model->updateWithPingResponse(&response, flags...);
        return model;
    }

    // The type validation reports made so far, each once; read and forgotten.
    std::vector<std::string> takeReports() { return std::exchange(m_reports, {}); }

private:
    std::shared_ptr<PlaceAppConfig> m_config;
    std::vector<std::string> m_reports;
};

} // namespace tavo::test
