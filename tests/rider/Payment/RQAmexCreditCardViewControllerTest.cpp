// The Amex card's screen: the rewards section by the card's eligibility and enrolment, around edit
// mode, the use-points switch and the enrol button against the sandbox, and the terms link.

#include "rider/Payment/RQAmexCreditCardViewController.h"

#include "AmexScreensFixture.h"

#include "rider/Models/Payment/RQCreditCardPaymentProfile.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQSwitch.h"
#include "support/Snapshots.h"

#include "platform/foundation/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQAmexCreditCardViewController;

// Pushes an Amex card's screen and compares the parts of its rewards section that show, as a list
// of names from shown(). Cards parsed here exist only in the test, so tests that need the service
// to accept a change start from addAmexCard(). Those tests read two records: events for the loader
// and the flash, rewardUpdates() for what was sent. rewardInfo is spliced into the text as it
// stands, so it must be a complete JSON value, and a profile that is not a credit card comes back
// as null.
std::shared_ptr<rider::RQCreditCardPaymentProfile> amexCardWithRewards(const std::string& rewardInfo)
{
    return std::dynamic_pointer_cast<rider::RQCreditCardPaymentProfile>(rider::RQPaymentProfile::paymentProfileFromJSONDictionary(
        platform::Json::parse(R"({"uuid": "amex-screen", "cardType": "American Express", "cardNumber": "0005",
            "cardExpirationEpoch": 2048544000000, "billingZip": "94103", "billingCountryIso2": "US", "useCase": "personal",
            "rewardInfo": )" + rewardInfo + "}")));
}

class RQAmexCreditCardViewControllerTest : public AmexScreensFixture {
protected:
    // The card's screen pushed, the card being the rider's.
    std::shared_ptr<RQAmexCreditCardViewController> showCard(const std::shared_ptr<rider::RQCreditCardPaymentProfile>& card)
    {
        // Replaces the rider's whole list, so in a loop the card of the previous round does not
        // linger.
        rider::RQSharedRider()->setPaymentProfiles(rider::RQRider::PaymentProfiles { card });
        return showRidersCard(card);
    }
    // Leaves the rider's list alone, for a card that is already in it. A profile that is not a
    // credit card would reach create() as null.
    std::shared_ptr<RQAmexCreditCardViewController> showRidersCard(const std::shared_ptr<rider::RQPaymentProfile>& card)
    {
        auto screen = RQAmexCreditCardViewController::create(std::dynamic_pointer_cast<rider::RQCreditCardPaymentProfile>(card));
        push(screen);
        return screen;
    }
    // The parts of the section that show, by name.
    static std::vector<std::string> shown(const RQAmexCreditCardViewController& screen)
    {
        std::vector<std::string> names;
        // A part counts only when it is not hidden and its alpha is above 0, so one faded out but
        // not hidden is left out too. Just the view's own values are read, not those of the views
        // around it.
        auto add = [&](const platform::View& view, const char* name) {
            if (!view.isHidden() && view.alpha() > 0)
                names.push_back(name);
        };
        // The order of these calls fixes the order of the expected lists. An enrolled card
        // eligible for both gives logo, description, switch, terms, whatever the layout on screen.
        add(*screen.rewardsLogoImageView(), "logo");
        add(*screen.rewardsDescription(), "description");
        add(*screen.enrollButton(), "enrol");
        add(*screen.enableToggleContainer(), "switch");
        add(*screen.rewardsTerms(), "terms");
        return names;
    }
};

TEST_F(RQAmexCreditCardViewControllerTest, TheSectionFollowsEligibilityAndEnrolment)
{
    // Eligibility "N" shows nothing. "E" can earn points but not use them, so even when enrolled
    // it gets no switch. "BE" gets the switch once enrolled, on or off by "enabled". An "enrolled"
    // of null or false gives the enrol button instead.
    struct Case {
        const char* rewardInfo;
        std::vector<std::string> parts;
        const char* description;
        bool switchOn;
    } cases[] = {
        { R"({"eligibleFor": "N", "enrolled": null, "enabled": false})", {}, "", false },
        { R"({"eligibleFor": "E", "enrolled": true, "enabled": false})", { "logo", "description", "terms" },
            "This Card is enrolled to earn 2x points on eligible Tavo rides.", false },
        { R"({"eligibleFor": "BE", "enrolled": true, "enabled": true})", { "logo", "description", "switch", "terms" },
            "This Card is enrolled to earn 2x points or use points on eligible Tavo rides.", true },
        { R"({"eligibleFor": "BE", "enrolled": true, "enabled": false})", { "logo", "description", "switch", "terms" },
            "This Card is enrolled to earn 2x points or use points on eligible Tavo rides.", false },
        { R"({"eligibleFor": "BE", "enrolled": null, "enabled": false})", { "logo", "description", "enrol", "terms" },
            "Earn 2x Membership Rewards® points or use points when you ride with Tavo.", false },
        { R"({"eligibleFor": "E", "enrolled": false, "enabled": false})", { "logo", "description", "enrol", "terms" },
            "Earn 2x Membership Rewards® points when you ride with Tavo.", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rewardInfo);
        auto screen = showCard(amexCardWithRewards(c.rewardInfo));
        EXPECT_EQ(shown(*screen), c.parts);
        EXPECT_EQ(screen->rewardsDescription()->text(), c.description);
        // The switch is compared only where its row shows; in the other rows of the table switchOn
        // has no effect.
        if (!screen->enableToggleContainer()->isHidden()) {
            EXPECT_EQ(screen->enableToggleContainer()->pointsSwitch()->isOn(), c.switchOn);
        }
    }
}

TEST_F(RQAmexCreditCardViewControllerTest, EditModeFadesTheSectionOutAndBack)
{
    auto screen = showCard(amexCardWithRewards(R"({"eligibleFor": "BE", "enrolled": true, "enabled": true})"));
    screen->setEditing(true);
    settle();
    EXPECT_TRUE(shown(*screen).empty());
    EXPECT_TRUE(screen->rewardsLogoImageView()->isHidden());
    // The fade ends by hiding the view and setting its alpha back to 1, so hiding is what keeps it
    // off screen and a later unhide shows it at full strength.
    EXPECT_EQ(screen->rewardsLogoImageView()->alpha(), 1) << "hidden at full opacity after the fade";
    screen->setEditing(false);
    settle();
    EXPECT_EQ(shown(*screen), (std::vector<std::string> { "logo", "description", "switch", "terms" }));

    // A card outside the programme shows the plain card screen after edit mode too.
    auto plain = showCard(amexCardWithRewards(R"({"eligibleFor": "N", "enrolled": null, "enabled": false})"));
    // Leaving edit mode must bring back only what the eligibility allows. Code that simply unhid
    // each part would pass the check above and fail here.
    plain->setEditing(true);
    settle();
    plain->setEditing(false);
    settle();
    EXPECT_TRUE(shown(*plain).empty());
}

TEST_F(RQAmexCreditCardViewControllerTest, EnrollingHidesTheButtonOnceTheServiceHoldsTheCardEnrolled)
{
    // The card is added through the sandbox, so the service knows its id and the enrolment can
    // succeed.
    auto card = addAmexCard();
    ASSERT_TRUE(card);
    auto screen = showRidersCard(card);
    ASSERT_EQ(shown(*screen), (std::vector<std::string> { "logo", "description", "enrol", "terms" }));
    // Drops what adding the card and showing it recorded, so the count of three below starts at
    // the tap.
    events.clear();

    tapView(*screen->enrollButton());
    ASSERT_TRUE(runUntilAdvancing([&] { return events.size() >= 3; }));
    settle();
    EXPECT_EQ(events, (std::vector<std::string> { "loading ENROLLING…", "hide loading", "flash CARD ENDING IN 0005 ENROLLED! 1 for 2000 ms" }));
    // Enrolling sends "enroll" without "enable", which is why the switch that replaces the button
    // starts in the off position.
    EXPECT_EQ(rewardUpdates().back(), (platform::Json { { "type", "amex_reward" }, { "enroll", true }, { "id", *card->uuid() } }));
    EXPECT_EQ(shown(*screen), (std::vector<std::string> { "logo", "description", "switch", "terms" }));
    EXPECT_FALSE(screen->enableToggleContainer()->pointsSwitch()->isOn());
}

TEST_F(RQAmexCreditCardViewControllerTest, ThePointsSwitchShowsWhatTheServiceNowHolds)
{
    auto card = addAmexCard();
    ASSERT_TRUE(card);
    auto screen = showRidersCard(card);
    // The switch is hidden until the card is enrolled, so the test enrols first and waits for the
    // switch's row to appear.
    tapView(*screen->enrollButton());
    ASSERT_TRUE(runUntilAdvancing([&] { return !screen->enableToggleContainer()->isHidden(); }));
    settle();
    events.clear();

    auto& pointsSwitch = *screen->enableToggleContainer()->pointsSwitch();
    tapView(pointsSwitch);
    // Two events are enough here: a points change that succeeds shows and hides the loader without
    // a flash.
    ASSERT_TRUE(runUntilAdvancing([&] { return events.size() >= 2; }));
    settle();
    EXPECT_EQ(events, (std::vector<std::string> { "loading Loading", "hide loading" }));
    EXPECT_EQ(rewardUpdates().back(), (platform::Json { { "type", "amex_reward" }, { "enable", true }, { "id", *card->uuid() } }));
    // The rider's own profile must hold the change as well; the switch alone would look right from
    // the tap.
    EXPECT_TRUE(riderProfile(*card->uuid())->rewardsProfile()->enabled());
    EXPECT_TRUE(pointsSwitch.isOn());
}

TEST_F(RQAmexCreditCardViewControllerTest, ALostPointsChangeSaysErrorAndLeavesTheSwitchWhereTheRiderPutIt)
{
    auto screen = showCard(amexCardWithRewards(R"({"eligibleFor": "BE", "enrolled": true, "enabled": false})"));
    // The change never reaches the service.
    sandbox::Fault refuse;
    refuse.kind = sandbox::FaultKind::Refuse;
    refuse.times = 0;
    // The fault has to be in place before the tap that sends the update. With it, a card the
    // sandbox does not know will do.
    sandbox.failNext("PaymentRewardUpdate", refuse);
    events.clear();
    auto& pointsSwitch = *screen->enableToggleContainer()->pointsSwitch();
    tapView(pointsSwitch);
    ASSERT_TRUE(runUntilAdvancing([&] { return events.size() >= 3; }));
    EXPECT_EQ(events, (std::vector<std::string> { "loading Loading", "hide loading", "flash ERROR 2" }));
    // The tap moved the switch from off to on, and the failure does not move it back.
    EXPECT_TRUE(pointsSwitch.isOn());
}

// Keeps each reported state in order, so a test sees both how often the delegate was told and with
// which value.
class PointsToggleRecorder final : public rider::RQUseAmexMRPointsToggleViewDelegate {
public:
    std::vector<bool> toggles;
    void useAmexMRPointsToggleViewDidTogglePointsOn(rider::RQUseAmexMRPointsToggleView&, bool on) override { toggles.push_back(on); }
};

// The row on its own: its caption and texts, and the rider's changes told with the new state;
// the state the screen sets is not told.
TEST_F(RQAmexCreditCardViewControllerTest, ThePointsRowTellsTheRidersChangesOnly)
{
    auto row = rider::RQUseAmexMRPointsToggleView::create({ 10, 200, 355, 45 });
    auto recorder = std::make_shared<PointsToggleRecorder>();
    row->setDelegate(recorder);
    window->addSubview(row);
    settle();
    EXPECT_EQ(row->descriptionLabel()->text(), "SHOW “USE POINTS” OPTION");
    // Sets the starting state from code, which must not reach the delegate. It also makes the two
    // taps predictable: on, then off.
    row->pointsSwitch()->setOn(false);
    EXPECT_TRUE(recorder->toggles.empty());
    tapView(*row->pointsSwitch());
    tapView(*row->pointsSwitch());
    EXPECT_EQ(recorder->toggles, (std::vector<bool> { true, false }));
}

TEST_F(RQAmexCreditCardViewControllerTest, TheTermsOpenOverHttps)
{
    auto screen = showCard(amexCardWithRewards(R"({"eligibleFor": "BE", "enrolled": null, "enabled": false})"));
    tapView(*screen->rewardsTerms());
    // The application's list of opened addresses is compared as a whole, so a second opening would
    // fail as well.
    EXPECT_EQ(platform::Application::shared().openedURLsForTesting(),
        std::vector<std::string> { "https://tavo.example/rewards/terms" });
}

TEST_F(RQAmexCreditCardViewControllerTest, LooksRight)
{
    for (const auto size : kPictureSizes) {
        SCOPED_TRACE(size.width);
        useScreen(size);
        // The screen is pushed after useScreen, so it is laid out for the size being pictured, and
        // the second card's screen covers the first.
        showCard(amexCardWithRewards(R"({"eligibleFor": "BE", "enrolled": null, "enabled": false})"));
        expectWindowLooksLike("amex_card_not_enrolled");
        showCard(amexCardWithRewards(R"({"eligibleFor": "BE", "enrolled": true, "enabled": true})"));
        expectWindowLooksLike("amex_card_enrolled");
    }
}

} // namespace
} // namespace tavo::test
