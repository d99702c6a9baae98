/*
 * Checks when a destination tutorial is offered in contexts 0, 1 and 2, and what a dismissal
 * records. The fixture points the settings seam and the experiments hook at its own members, so a
 * dismissal writes into the map that the next shouldShowInContext call reads and the test
 * inspects. Context 0 is ended by a boolean and context 1 by a count stored under its number,
 * while context 2 depends on the treatment group. The developer's setting overrides these answers
 * but leaves the counting alone.
 */
#include "rider/Request/RQDestinationTutorialView.h"

#include "rider/Developer/RQDeveloper.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQExperiment.h"
#include "rider/UI/RQUserDefaultsRiderSeam.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/UITest.h"

#include <gtest/gtest.h>

#include <map>

namespace tavo::test {
namespace {

using rider::RQDestinationTutorialView;

// The rider's own settings in a map, and the rider's experiments.
class RQDestinationTutorialViewTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        auto& seam = rider::RQUserDefaultsRiderSeam::shared();
        // A key that was not written gives nullopt, which stays distinct from a stored false or
        // zero.
        seam.objectForKey = [this](const std::string& key) -> std::optional<platform::Json> {
            auto found = settings.find(key);
            return found == settings.end() ? std::nullopt : std::optional<platform::Json>(found->second);
        };
        seam.setObjectForKey = [this](const platform::Json& value, const std::string& key) { settings[key] = value; };
        seam.synchronize = [this] { ++synchronizations; };
        // The member is read at the call, so an experiment set after SetUp counts from the next
        // query on. Until then the answer is nullopt.
        rider::RQApplicationHooks::shared().activeExperiments = [this] { return experiments; };
    }

    void highlightExperiment(std::int64_t group)
    {
        auto experiment = std::make_shared<rider::RQExperiment>();
        experiment->setTreatmentGroup(group);
        // The whole map is replaced, so a second call switches the group.
        experiments = std::map<std::string, std::shared_ptr<rider::RQExperiment>> { { "destination_not_set_highlight", experiment } };
    }
    void dismissIn(unsigned context)
    {
        auto tutorial = RQDestinationTutorialView::create(0);
        // The context is set before dismiss() because the record is filed under it: context 1 adds
        // to key "1".
        tutorial->setContext(context);
        window().addSubview(tutorial);
        tutorial->dismiss();
    }

    std::map<std::string, platform::Json> settings;
    int synchronizations = 0;
    std::optional<std::map<std::string, std::shared_ptr<rider::RQExperiment>>> experiments;
};

TEST_F(RQDestinationTutorialViewTest, TheDefaultStyleShowsTheDestinationTexts)
{
    auto tutorial = RQDestinationTutorialView::create(0);
    EXPECT_EQ(tutorial->headerLabel()->text(), "ADD A DESTINATION");
    EXPECT_FALSE(tutorial->bodyLabel()->text().empty());
    EXPECT_TRUE(tutorial->imageView()->image());
}

// One dismissal in the confirmation context ends that context's offers; the default context has
// its own flag; the dispatching highlight follows the experiment alone.
TEST_F(RQDestinationTutorialViewTest, EachContextCountsItsOwnDismissals)
{
    EXPECT_TRUE(RQDestinationTutorialView::shouldShowInContext(0));
    EXPECT_TRUE(RQDestinationTutorialView::shouldShowInContext(1));
    EXPECT_FALSE(RQDestinationTutorialView::shouldShowInContext(2));

    dismissIn(1);
    EXPECT_FALSE(RQDestinationTutorialView::shouldShowInContext(1));
    EXPECT_TRUE(RQDestinationTutorialView::shouldShowInContext(0));
    EXPECT_EQ(settings.at("seen-destination-tutorial-hash"), (platform::Json { { "1", 1 } }));

    dismissIn(0);
    EXPECT_FALSE(RQDestinationTutorialView::shouldShowInContext(0));
    EXPECT_EQ(settings.at("seen-destination-tutorial"), platform::Json(true));
    EXPECT_EQ(settings.at("seen-destination-tutorial-hash"), (platform::Json { { "1", 1 } })) << "the default leaves the counts";

    highlightExperiment(1);
    dismissIn(2);
    dismissIn(2);
    EXPECT_EQ(settings.at("seen-destination-tutorial-hash"), (platform::Json { { "1", 1 }, { "2", 2 } }));
    EXPECT_TRUE(RQDestinationTutorialView::shouldShowInContext(2)) << "however often seen";
    highlightExperiment(0);
    EXPECT_FALSE(RQDestinationTutorialView::shouldShowInContext(2));
    // One synchronize per dismissIn call: contexts 1, 0, 2 and 2 make four. The queries in between
    // add none.
    EXPECT_EQ(synchronizations, 4);
}

TEST_F(RQDestinationTutorialViewTest, TheDevelopersSettingShowsItEverywhereAndStillCounts)
{
    rider::RQDeveloper::hooks().signedInRiderIsAdmin = [] { return true; };
    rider::RQDeveloperRider::sharedInstance()->setAlwaysShowDestinationTutorial(true);
    // Without the setting these dismissals would end the offers in contexts 0 and 1, and context 2
    // would be off for lack of an experiment.
    dismissIn(1);
    dismissIn(0);
    for (unsigned context : { 0U, 1U, 2U })
        EXPECT_TRUE(RQDestinationTutorialView::shouldShowInContext(context)) << context;
    EXPECT_EQ(settings.at("seen-destination-tutorial-hash"), (platform::Json { { "1", 1 } }));
}

// A tap outside the hole dismisses it, and that dismissal counts too.
TEST_F(RQDestinationTutorialViewTest, ATapAwayCountsAsADismissal)
{
    auto tutorial = RQDestinationTutorialView::create(0);
    // Context 1 turns false after a single dismissal, so the last check shows whether the tap was
    // counted.
    tutorial->setContext(1);
    window().addSubview(tutorial);
    // The frame and layout come before the touch, so that the point (20, 20) falls on a view
    // already in place.
    tutorial->setFrame(window().bounds());
    tutorial->layoutIfNeeded();
    down({ 20, 20 });
    up({ 20, 20 });
    clock().advance(1s);
    EXPECT_FALSE(RQDestinationTutorialView::shouldShowInContext(1));
}

} // namespace
} // namespace tavo::test
