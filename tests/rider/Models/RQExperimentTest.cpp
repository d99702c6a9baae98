/*
 * Checks how an experiment reads its treatment group from JSON and how RQExperimentHelper answers
 * yes-or-no questions from the rider's experiments. The helper gets the experiments through the
 * activeExperiments hook, which the fixture points at its own optional map; join() fills that map.
 * Two questions take further input: the product view also looks at a developer setting, and the
 * account menu footer at the country of the shared city. The tests therefore arrange hook,
 * provider and city first and then call the helper's static functions.
 */
#include "rider/Models/RQExperiment.h"

#include "platform/foundation/Json.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Models/RQExperimentHelper.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQExperiment;
using rider::RQExperimentHelper;

// Answers the product view question with one fixed value; std::nullopt plays a developer who has
// set nothing, which is not the same input as false.
class ProductViewOverride final : public rider::RQModelDeveloperOverrides {
public:
    explicit ProductViewOverride(std::optional<bool> enabled)
        : m_enabled(enabled)
    {
    }
    std::optional<bool> enableNewProductView() const override { return m_enabled; }

private:
    std::optional<bool> m_enabled;
};

class RQExperimentTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The provider is shared by the whole process, and setting one returns the one before.
        // Installing none here keeps an earlier setting out of the tests; TearDown() puts the
        // saved one back.
        m_previousOverrides = rider::RQSetDeveloperOverridesProvider(nullptr);
        // Reads the member at each call, so a later join() or reset() shows at the next question
        // without installing the hook again.
        rider::RQApplicationHooks::shared().activeExperiments = [this] { return experiments; };
    }
    void TearDown() override
    {
        rider::RQSetDeveloperOverridesProvider(std::move(m_previousOverrides));
        PlatformTest::TearDown();
    }

    // Goes through the same update call that a ping uses, so a test can only get a group that the
    // JSON reading produces.
    static std::shared_ptr<RQExperiment> parsed(const char* text)
    {
        auto experiment = std::make_shared<RQExperiment>();
        const Json json = Json::parse(text);
        experiment->updateWithPingResponse(&json);
        return experiment;
    }

    // The rider takes part in `name` in `group`.
    void join(const std::string& name, std::int64_t group)
    {
        // No map at all and a map without the asked name are different states, so the map is
        // created only at the first join. Joining the same name again replaces the group, which
        // lets a test move from control to treatment.
        if (!experiments)
            experiments.emplace();
        (*experiments)[name] = parsed(("{\"treatment_group_serial\": " + std::to_string(group) + "}").c_str());
    }

    static void setProductViewSetting(std::optional<bool> enabled)
    {
        // The value is captured by copy, since the provider is called long after this function has
        // returned.
        rider::RQSetDeveloperOverridesProvider(
            [enabled] { return std::make_shared<const ProductViewOverride>(enabled); });
    }

    static void inCountry(const char* iso2)
    {
        // The code is pasted into the JSON text as it is, so it must hold nothing that needs
        // escaping.
        const Json city = Json::parse(std::string(R"({"countryIso2": ")") + iso2 + "\"}");
        rider::RQSharedCityRider()->updateWithPingResponse(&city);
    }

    std::optional<rider::RQActiveExperiments> experiments;

private:
    rider::RQDeveloperOverridesProvider m_previousOverrides;
};

TEST_F(RQExperimentTest, ReadsTheTreatmentGroup)
{
    struct Case {
        const char* json;
        std::optional<std::int64_t> group;
        bool control;
    };
    // Only a JSON number sets the group. A missing key, null, a list and even the text "2" give 0,
    // and 0 is the control group.
    const Case cases[] = {
        { R"({"treatment_group_serial": 2})", 2, false },
        { R"({"treatment_group_serial": 0})", 0, true },
        { "{}", 0, true },
        { R"({"treatment_group_serial": null})", 0, true },
        { R"({"treatment_group_serial": "2"})", 0, true },
        { R"({"treatment_group_serial": [2]})", 0, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto experiment = parsed(c.json);
        EXPECT_EQ(experiment->treatmentGroup(), c.group);
        EXPECT_EQ(experiment->isInControlGroup(), c.control);
    }
    // A null response clears the group to none instead of 0, so 2 becomes std::nullopt; having no
    // group still counts as control.
    auto cleared = parsed(R"({"treatment_group_serial": 2})");
    cleared->updateWithPingResponse(nullptr);
    EXPECT_EQ(cleared->treatmentGroup(), std::nullopt);
    EXPECT_TRUE(cleared->isInControlGroup());
}

TEST_F(RQExperimentTest, TreatmentGroupOfTheRidersExperiment)
{
    // Zero is the answer for no experiments, for the control group and for an unknown name alike,
    // so a caller can't tell these apart by the number.
    EXPECT_EQ(RQExperimentHelper::getTreatmentGroupForExperiment("product_view"), 0u) << "no experiments yet";
    join("product_view", 3);
    join("surge_information_copy", 0);
    EXPECT_EQ(RQExperimentHelper::getTreatmentGroupForExperiment("product_view"), 3u);
    EXPECT_EQ(RQExperimentHelper::getTreatmentGroupForExperiment("surge_information_copy"), 0u);
    EXPECT_EQ(RQExperimentHelper::getTreatmentGroupForExperiment("unknown"), 0u);
}

TEST_F(RQExperimentTest, EachQuestionFollowsItsExperiment)
{
    struct Case {
        const char* experiment;
        bool (*question)();
    };
    // The names are lookup keys and must match letter for letter, odd spelling included.
    const Case cases[] = {
        { "surge_information_copy", &RQExperimentHelper::useNewSurgeCopy },
        { "destination_notify_destionation_not_set_v2", &RQExperimentHelper::shouldNotifyDestinationEntry },
        { "destination_notify_eta_v2", &RQExperimentHelper::shouldNotifyDetinationETA },
        { "destination_not_set_highlight", &RQExperimentHelper::highlightDestinationInputWhenEmptyAndDispatching },
        { "product_view", &RQExperimentHelper::useProductView },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.experiment);
        // Drops what the case before joined, so each question starts from no experiments and then
        // passes through a foreign experiment, group 0 and group 1.
        experiments.reset();
        EXPECT_FALSE(c.question()) << "without experiments";
        join("some_other_experiment", 1);
        EXPECT_FALSE(c.question()) << "in treatment of another experiment";
        join(c.experiment, 0);
        EXPECT_FALSE(c.question()) << "in the control group";
        join(c.experiment, 1);
        EXPECT_TRUE(c.question()) << "in a treatment group";
    }
    // An empty hook is a state the helper has to check for, because calling an empty std::function
    // throws.
    rider::RQApplicationHooks::shared().activeExperiments = nullptr;
    EXPECT_FALSE(RQExperimentHelper::useNewSurgeCopy()) << "without a rider";
}

TEST_F(RQExperimentTest, ProductViewFallsBackToTheDeveloperSetting)
{
    struct Case {
        std::optional<std::int64_t> group;
        std::optional<bool> setting;
        bool expected;
    };
    // A treatment group wins over the setting: group 2 with false is still true. In group 0 or
    // without the experiment the setting decides, and with neither the answer is false.
    const Case cases[] = {
        { 2, false, true },
        { 2, std::nullopt, true },
        { 0, true, true },
        { 0, false, false },
        { std::nullopt, true, true },
        { std::nullopt, false, false },
        { std::nullopt, std::nullopt, false },
    };
    for (const auto& c : cases) {
        // The fallbacks serve the trace only: no group prints as -1, and an unset setting prints
        // like false.
        SCOPED_TRACE(testing::Message() << "group " << c.group.value_or(-1) << ", setting " << c.setting.value_or(false));
        experiments.reset();
        if (c.group)
            join("product_view", *c.group);
        setProductViewSetting(c.setting);
        EXPECT_EQ(RQExperimentHelper::useProductView(), c.expected);
    }
}

TEST_F(RQExperimentTest, AccountMenuFooterOnlyInTreatmentInTheUnitedStates)
{
    // Lower case is accepted for the country. It is set first so that the next two refusals can
    // only come from the experiment.
    inCountry("us");
    EXPECT_FALSE(RQExperimentHelper::shouldShowAccountMenuFooter()) << "without the experiment";
    join("rider_growth_share_menu_button", 0);
    EXPECT_FALSE(RQExperimentHelper::shouldShowAccountMenuFooter()) << "in the control group";
    join("rider_growth_share_menu_button", 1);
    EXPECT_TRUE(RQExperimentHelper::shouldShowAccountMenuFooter());
    // The rider is still in group 1 here, so the country alone turns the footer off; an empty code
    // does so too.
    for (const char* country : { "CA", "GB", "" }) {
        SCOPED_TRACE(country);
        inCountry(country);
        EXPECT_FALSE(RQExperimentHelper::shouldShowAccountMenuFooter());
    }
}

TEST_F(RQExperimentTest, NewShareScreenIsNeverUsed)
{
    EXPECT_FALSE(RQExperimentHelper::shouldShowNewShareViewController());
    // Being in a treatment group changes nothing for this question.
    join("share_view", 1);
    EXPECT_FALSE(RQExperimentHelper::shouldShowNewShareViewController());
}

} // namespace
} // namespace tavo::test
