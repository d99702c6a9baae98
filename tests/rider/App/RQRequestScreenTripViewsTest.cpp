#include "rider/App/RQRequestScreenTripViews.h"

#include "rider/Models/RQTripRider.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/Trip/RQDriverView.h"
#include "rider/Trip/RQPersonStatusSoundEffectController.h"
#include "rider/Trip/RQTripActionsView.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQAlertView.h"
#include "rider/UI/RQButton.h"
#include "support/PingAnswerModels.h"
#include "support/PlatformTest.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/ui/Control.h"
#include "platform/ui/Window.h"
#include "support/SourceDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::test {
namespace {

TEST(RQDialableNumberTest, KeepsOnlyTheDigitsAndALeadingPlus)
{
    struct Case {
        const char* number;
        const char* dialable;
    };
    const Case cases[] = {
        { "+49 30 56832201", "+493056832201" },
        { " +1 (555) 010-0199", "+15550100199" },
        { "030/568 322-01", "03056832201" },
        { "555 0199 ext. 12", "555019912" },
        { "1+2", "12" },
        { "+", "" },
        { "call me", "" },
        { "", "" },
        { "+1;rm -rf /&x=2", "+12" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(rider::RQDialableNumber(c.number), c.dialable);
    }
}

class RQRequestScreenTripViewsTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        installRiderPingModels();
        rider::RQInstallRequestScreenTripViews();
        window = platform::Window::create();
        window->makeKeyAndVisible();
        auto& seam = rider::RQRequestScreenSeam::shared();
        card = seam.makeDriverView(platform::Rect(0, 591, 375, 0));
        actions = seam.makeTripActionsView(window->bounds());
        ASSERT_TRUE(card && actions);
        window->addSubview(card->view());
        window->addSubview(actions->view());
        actions->setDriverView(card);
        panel = std::dynamic_pointer_cast<rider::RQTripActionsView>(actions->view());
        driverCard = std::dynamic_pointer_cast<rider::RQDriverView>(card->view());
        ASSERT_TRUE(panel && driverCard);
    }
    void TearDown() override
    {
        for (const auto& alert : std::vector(rider::RQAlertController::activeAlertControllers().begin(),
                 rider::RQAlertController::activeAlertControllers().end()))
            alert->dismiss();
        PlatformTest::TearDown();
    }
    static void ride(const std::function<void(platform::Json&)>& change = {})
    {
        auto answer = platform::parseJson(readFixture(TAVO_FIXTURES_DIR, "pings/waiting-accepted.json")).value();
        if (change)
            change(answer);
        applyPingAnswer(answer);
    }
    void openContact()
    {
        driverCard->tripActionsButton()->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
        clock().advance(1s);
        panel->contactDriverButtonView()->button()->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
        clock().advance(1s);
    }

    std::shared_ptr<platform::Window> window;
    std::shared_ptr<rider::RQRequestScreenDriverCard> card;
    std::shared_ptr<rider::RQRequestScreenTripActions> actions;
    std::shared_ptr<rider::RQTripActionsView> panel;
    std::shared_ptr<rider::RQDriverView> driverCard;
};

TEST_F(RQRequestScreenTripViewsTest, TheCardsButtonOpensThePanelAndCallingOrMessagingOpensTheDriversNumber)
{
    ride();
    openContact();
    EXPECT_FALSE(panel->isHidden());
    panel->contactDriverDetailViewCallButton()->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
    clock().advance(1s);
    EXPECT_TRUE(panel->isHidden()) << "the panel closes after handing the rider over";

    openContact();
    panel->contactDriverDetailViewMessageButton()->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
    clock().advance(1s);
    EXPECT_EQ(platform::Application::shared().openedURLsForTesting(),
        (std::vector<std::string> { "tel:+493056832201", "sms:+493056832201" }));
}

TEST_F(RQRequestScreenTripViewsTest, ADriverWithoutANumberGetsTheNotSupportedAlert)
{
    ride([](platform::Json& answer) {
        answer["trip"]["driver"].erase("mobile");
        answer["trip"]["driver"].erase("mobileDigits");
    });
    openContact();
    panel->contactDriverDetailViewCallButton()->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
    EXPECT_TRUE(platform::Application::shared().openedURLsForTesting().empty());
    EXPECT_EQ(rider::RQAlertController::activeAlertControllers().size(), 1U);
    EXPECT_FALSE(panel->isHidden());
}

TEST_F(RQRequestScreenTripViewsTest, AStillCopyOfTheCardShowsTheTripsDriverWhereTheCardIsAndTakesNoTouches)
{
    ride();
    card->updateWithDriver(rider::RQTripRider::sharedInstance()->driver(), rider::RQTripRider::sharedInstance()->vehicle(), false, false);
    auto copy = std::dynamic_pointer_cast<rider::RQDriverView>(card->makeStillCopy());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, driverCard);
    EXPECT_EQ(copy->frame(), driverCard->frame());
    EXPECT_EQ(copy->nameLabel()->text(), driverCard->nameLabel()->text());
    EXPECT_FALSE(copy->nameLabel()->text().empty());
    EXPECT_FALSE(copy->isUserInteractionEnabled());
    EXPECT_EQ(card->tripActionsButton(), driverCard->tripActionsButton());
}

TEST_F(RQRequestScreenTripViewsTest, TheScreensSoundSeamsStartAndStopTheStatusSound)
{
    auto& seam = rider::RQRequestScreenSeam::shared();
    seam.startPersonStatusSoundEffects();
    EXPECT_TRUE(rider::RQPersonStatusSoundEffectController::sharedInstance()->isTracking());
    seam.stopPersonStatusSoundEffects();
    EXPECT_FALSE(rider::RQPersonStatusSoundEffectController::sharedInstance()->isTracking());
}

} // namespace
} // namespace tavo::test
