#include "rider/Payment/RQTripPaymentViewController.h"

#include "CardListTestSupport.h"
#include "PaymentScreensFixture.h"

#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Payment/RQExpenseMemoModalViewController.h"
#include "rider/Payment/RQPaymentProfileViewController.h"
#include "rider/UI/RQFlatButton.h"
#include "rider/UI/RQInsetTextField.h"
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/RQSwitch.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQTripPaymentViewController;

// The request screen under the trip payment screen: dismisses it when it closes.
class TripPaymentOpener final : public rider::RQModalViewControllerDelegate {
public:
    explicit TripPaymentOpener(std::vector<std::string>& events)
        : m_events(events)
    {
    }
    void didCloseModalViewController(rider::RQModalViewController& screen) override
    {
        m_events.push_back("screen closed");
        if (auto presenter = screen.presentingViewController())
            presenter->dismissViewControllerAnimated(platform::Animated::No);
    }

private:
    std::vector<std::string>& m_events;
};

class RQTripPaymentViewControllerTest : public PaymentScreensFixture {
protected:
    void SetUp() override
    {
        PaymentScreensFixture::SetUp();
        rider::RQUserLocation::sharedInstance()->setFakeLocation(platform::Location({ 40.5, -74.25 }));
        refreshRider();
        addSecondCard();
        // The driver is on the way: the rider is on a trip.
        ASSERT_TRUE(sandbox.advanceTo(kPaymentRiderToken, sandbox::RideState::Accepted));
        refreshRider();
        ASSERT_TRUE(rider::RQSharedRider()->isOnTrip());
    }

    std::shared_ptr<RQTripPaymentViewController> open(std::shared_ptr<rider::RQVehicleViewRider> product = nullptr)
    {
        auto screen = RQTripPaymentViewController::create();
        screen->setVehicleView(std::move(product));
        screen->setModalDelegate(opener);
        present(screen);
        return screen;
    }
    // The row of `profile` chosen as a rider's tap would: asked, then told.
    void choose(RQTripPaymentViewController& screen, const std::shared_ptr<rider::RQPaymentProfile>& profile)
    {
        auto& list = *screen.cardListView();
        const auto& profiles = list.paymentProfiles();
        auto found = std::find(profiles.begin(), profiles.end(), profile);
        if (found == profiles.end())
            found = std::find_if(profiles.begin(), profiles.end(), [&](const auto& p) { return p->uuid() && p->uuid() == profile->uuid(); });
        ASSERT_NE(found, profiles.end()) << profile->uuid().value_or("?");
        ASSERT_TRUE(tapRow(*list.tableView(), platform::IndexPath::forItem(static_cast<int>(found - profiles.begin()), 0)));
        settle();
    }
    void tapView(const platform::View& view)
    {
        EXPECT_TRUE(tavo::test::tap(view));
        settle();
    }
    // A finger on the switch.
    void tapSwitch(rider::RQSwitch& toggle)
    {
        tapView(toggle);
    }
    // The trip messages the sandbox received since `from`, in order: type and body.
    std::vector<std::pair<std::string, platform::Json>> tripMessages(std::size_t from = 0) const
    {
        std::vector<std::pair<std::string, platform::Json>> found;
        const auto all = sandbox.messages();
        for (std::size_t i = from; i < all.size(); ++i) {
            const auto& type = all[i].messageType;
            if (type == "SelectPaymentProfile" || type == "SetUseCredits" || type == "AddExpenseInfo")
                found.emplace_back(type, platform::Json::parse(all[i].body, nullptr, false));
        }
        return found;
    }
    static std::vector<std::string> typesOf(const std::vector<std::pair<std::string, platform::Json>>& messages)
    {
        std::vector<std::string> types;
        for (const auto& [type, body] : messages)
            types.push_back(type);
        return types;
    }
    // A few seconds on the clock, with time for answers on their way to arrive.
    void letTheServiceAnswer()
    {
        for (int second = 0; second < 3; ++second) {
            runUntil([] { return false; }, std::chrono::milliseconds(100));
            clock().advance(std::chrono::seconds(1));
        }
        runPending();
    }
    bool waitForTripMessages(std::size_t count, std::size_t from = 0)
    {
        return runUntilAdvancing([&] { return tripMessages(from).size() >= count; });
    }
    // The rider links the expense service at the service; the models hear it with the next ping.
    void linkExpenseService()
    {
        ASSERT_TRUE(sandbox.setExpenseServiceLinked(kPaymentRiderToken, true));
        refreshRider();
        ASSERT_TRUE(rider::RQSharedRider()->isLinkedToConcur());
    }
    static std::shared_ptr<rider::RQPaymentInfo> tripChoice() { return rider::RQTripRider::sharedInstance()->paymentInfo(); }
    std::shared_ptr<rider::RQPaymentProfile> profileWithUUID(const std::string& uuid) const
    {
        return rider::RQSharedRider()->paymentProfileForUUID(uuid);
    }

    std::shared_ptr<TripPaymentOpener> opener = std::make_shared<TripPaymentOpener>(events);
};

// Changing the card, the credits and the expense service sends one message each, at once, in the
// order of the rider's changes, with the trip's pickup for the card and the device's place for
// the others; each answer's trip shows the change, and the screen redraws from it.
TEST_F(RQTripPaymentViewControllerTest, EachChangeGoesOutAtOnceAndComesBackWithTheTrip)
{
    ASSERT_TRUE(sandbox.setCredits(kPaymentRiderToken, 1250));
    refreshRider();
    linkExpenseService();
    auto screen = open();
    ASSERT_FALSE(screen->useCreditsToggleView()->isHidden());
    ASSERT_FALSE(screen->useExpenseServiceToggleView()->isHidden());
    EXPECT_TRUE(screen->useCreditsToggleView()->isCreditsSwitchOn()) << "the sandbox's riders use their credits";
    const auto second = profileAt(1);
    ASSERT_TRUE(second);

    choose(*screen, second);
    ASSERT_TRUE(waitForTripMessages(1));
    ASSERT_TRUE(runUntilAdvancing([&] { return tripChoice() && tripChoice()->paymentProfile() && tripChoice()->paymentProfile()->uuid() == second->uuid(); }));
    EXPECT_EQ(screen->cardListView()->selectedPaymentProfile()->uuid(), second->uuid());

    tapSwitch(*screen->useCreditsToggleView()->creditsSwitch());
    ASSERT_TRUE(waitForTripMessages(2));
    ASSERT_TRUE(runUntilAdvancing([&] { return tripChoice()->useCredits() == false; }));

    tapSwitch(*screen->useExpenseServiceToggleView()->expenseServiceSwitch());
    ASSERT_TRUE(waitForTripMessages(3));
    const std::string saved = "flash " + rider::localized("success") + " 1";
    ASSERT_TRUE(runUntilAdvancing([&] { return std::find(events.begin(), events.end(), saved) != events.end(); }));
    ASSERT_TRUE(runUntilAdvancing([&] { return tripChoice()->expenseInfo() && tripChoice()->expenseInfo()->isExpensingTrip() == true; }));
    settle();

    const auto sent = tripMessages();
    ASSERT_EQ(typesOf(sent), (std::vector<std::string> { "SelectPaymentProfile", "SetUseCredits", "AddExpenseInfo" }));
    const auto& select = sent[0].second;
    EXPECT_EQ(select.at("extraPaymentData").value("paymentProfileId", ""), second->uuid().value_or(""));
    EXPECT_EQ(select.value("paymentProfileId", ""), second->uuid().value_or(""));
    EXPECT_FALSE(select.contains("useCredits")) << "credits are not part of a profile change";
    EXPECT_NEAR(select.value("latitude", 0.0), 37.7749, 0.01) << "the trip's pickup";
    EXPECT_EQ(sent[1].second.value("useCredits", true), false);
    EXPECT_DOUBLE_EQ(sent[1].second.value("latitude", 0.0), 40.5) << "the device's place";
    const auto& expense = sent[2].second;
    EXPECT_EQ(expense.value("expenseTrip", false), true);
    EXPECT_TRUE(expense.contains("code") && expense.contains("memo"));
    EXPECT_DOUBLE_EQ(expense.value("latitude", 0.0), 40.5);
    EXPECT_EQ(std::count(events.begin(), events.end(), "flash " + rider::localized("success") + " 1"), 1) << "the expense switch "
                                                                                                         << testing::PrintToString(events);
    EXPECT_EQ(std::count(events.begin(), events.end(), "flash " + rider::localized("failure") + " 2"), 0);
    EXPECT_FALSE(screen->useCreditsToggleView()->isCreditsSwitchOn());
    EXPECT_TRUE(screen->useExpenseServiceToggleView()->isExpenseServiceSwitchOn());
}

// What choosing a profile does, by the profile and the trip's product.
TEST_F(RQTripPaymentViewControllerTest, ChoosingAProfileFollowsItsRules)
{
    const auto organisation = sandbox.addOrganisationProfile(kPaymentRiderToken, "Acme");
    ASSERT_TRUE(organisation);
    const auto expiredUuid = sandbox.addExpiredCard(kPaymentRiderToken);
    ASSERT_TRUE(expiredUuid);
    refreshRider();
    // The device's wallet beside the service's profiles, an expired card among them.
    const auto expired = profileWithUUID(*expiredUuid);
    ASSERT_TRUE(expired && expired->isExpired());
    const std::shared_ptr<rider::RQPaymentProfile> applePay = rider::RQApplePayPaymentProfile::sharedInstance();
    const auto serviceProfiles = *rider::RQSharedRider()->paymentProfiles();

    auto cardsOnly = std::make_shared<rider::RQVehicleViewRider>();
    cardsOnly->setPermittedPaymentMethods(std::vector<std::string> { "Delegate" });
    cardsOnly->setPermittedPaymentMethodsError(std::string("This ride is paid by your company."));
    cardsOnly->setAddPermittedPaymentMethodButtonTitle(std::string("Add company"));

    struct Case {
        const char* name;
        std::shared_ptr<rider::RQPaymentProfile> profile;
        std::shared_ptr<rider::RQVehicleViewRider> product;
        std::string alert;        // The alert's text, or "".
        std::string presented;    // What opens over the screen, or "".
        std::vector<std::string> sent;
    };
    const Case cases[] {
        { "not permitted", profileAt(1), cardsOnly, "This ride is paid by your company.", "", {} },
        { "expired", expired, nullptr, "", "card screen", {} },
        { "business, no expense details", profileWithUUID(*organisation), nullptr, "", "memo", { "SetUseCredits" } },
        { "Apple Pay", applePay, nullptr, rider::localized("change_payment_apple_pay_alert_message", { "Apple Pay" }), "", {} },
        { "plain card", profileAt(1), nullptr, "", "", { "SelectPaymentProfile" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.profile);
        // Each answer's ping brings back the service's list.
        auto profiles = serviceProfiles;
        profiles.push_back(applePay);
        rider::RQSharedRider()->setPaymentProfiles(profiles);
        auto screen = open(c.product);
        const auto before = sandbox.messages().size();
        choose(*screen, c.profile);
        if (!c.sent.empty()) {
            ASSERT_TRUE(waitForTripMessages(c.sent.size(), before));
        }
        letTheServiceAnswer();
        EXPECT_EQ(typesOf(tripMessages(before)), c.sent);
        if (c.alert.empty()) {
            EXPECT_TRUE(alerts().empty());
        } else {
            const auto shown = alerts();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_NE(std::find(shown[0].begin(), shown[0].end(), c.alert), shown[0].end());
        }
        const auto presented = screen->presentedViewController();
        if (c.presented == "memo") {
            auto memo = std::dynamic_pointer_cast<rider::RQExpenseMemoModalViewController>(presented);
            ASSERT_TRUE(memo);
            EXPECT_TRUE(memo->enableSkipping());
            EXPECT_FALSE(memo->sendExpenseInfoToDispatch());
            EXPECT_EQ(screen->newlySelectedPaymentProfile(), c.profile);
        } else if (c.presented == "card screen") {
            auto navigation = std::dynamic_pointer_cast<rider::RQNavigationController>(presented);
            ASSERT_TRUE(navigation);
            auto editor = std::dynamic_pointer_cast<rider::RQPaymentProfileViewController>(navigation->topViewController());
            ASSERT_TRUE(editor);
            EXPECT_TRUE(editor->isEditing());
            // The rider deletes the card there: its screen goes, and nothing is chosen.
            ASSERT_TRUE(tap(*editor->deleteButton()));
            tapAlertButton(rider::localized("delete_card"));
            ASSERT_TRUE(runUntilAdvancing([&] { return !screen->presentedViewController(); }));
            EXPECT_FALSE(rider::RQSharedRider()->paymentProfileForUUID(*expiredUuid));
            EXPECT_TRUE(typesOf(tripMessages(before)).empty());
        } else {
            EXPECT_FALSE(presented);
        }
        dismissAlerts();
        root->dismissViewControllerAnimated(platform::Animated::No);
        settle();
    }
}

// A profile that prefers credits off turns them off first; its selection waits until the credits
// change is answered, as a reliable request sent meanwhile would cancel it. Both changes stand.
TEST_F(RQTripPaymentViewControllerTest, CreditsGoOffBeforeABusinessProfileIsChosen)
{
    const auto organisation = sandbox.addOrganisationProfile(kPaymentRiderToken, "Acme");
    ASSERT_TRUE(organisation);
    refreshRider();
    auto screen = open();
    // Details on the trip already: no memo is needed.
    auto details = std::make_shared<rider::RQExpenseInfo>("PRJ", "Visit", false, true);
    tripChoice()->setExpenseInfo(details);
    sandbox::Fault hold;
    hold.kind = sandbox::FaultKind::Hold;
    sandbox.failNext("SetUseCredits", hold);
    const auto before = sandbox.messages().size();

    choose(*screen, profileWithUUID(*organisation));
    ASSERT_TRUE(sandbox.waitForWaiting("SetUseCredits", 1));
    letTheServiceAnswer();
    EXPECT_EQ(typesOf(tripMessages(before)), (std::vector<std::string> { "SetUseCredits" })) << "the selection waits";

    sandbox.release("SetUseCredits");
    ASSERT_TRUE(waitForTripMessages(2, before));
    ASSERT_TRUE(runUntilAdvancing([&] {
        return tripChoice() && tripChoice()->paymentProfile() && tripChoice()->paymentProfile()->uuid() == *organisation;
    }));
    const auto sent = tripMessages(before);
    ASSERT_EQ(typesOf(sent), (std::vector<std::string> { "SetUseCredits", "SelectPaymentProfile" }));
    EXPECT_EQ(sent[0].second.value("useCredits", true), false);
    EXPECT_EQ(tripChoice()->useCredits(), false) << "the credits change was not cancelled";
}

// A business profile chosen while the trip has no expense details opens the memo with skip:
// skipping sends the profile with empty details and no points choice; cancelling sends nothing.
TEST_F(RQTripPaymentViewControllerTest, TheMemoOfABusinessProfileSkipsOrCancels)
{
    const auto organisation = sandbox.addOrganisationProfile(kPaymentRiderToken, "Acme");
    ASSERT_TRUE(organisation);
    refreshRider();
    auto screen = open();

    choose(*screen, profileWithUUID(*organisation));
    auto memo = std::dynamic_pointer_cast<rider::RQExpenseMemoModalViewController>(screen->presentedViewController());
    ASSERT_TRUE(memo);
    ASSERT_TRUE(waitForTripMessages(1));
    auto before = sandbox.messages().size();
    tapView(*memo->titleBar()->leftButton());
    letTheServiceAnswer();
    EXPECT_EQ(typesOf(tripMessages(before)), (std::vector<std::string> {})) << "credits went off when the profile was chosen";
    EXPECT_FALSE(screen->newlySelectedPaymentProfile());
    EXPECT_FALSE(screen->presentedViewController());

    choose(*screen, profileWithUUID(*organisation));
    memo = std::dynamic_pointer_cast<rider::RQExpenseMemoModalViewController>(screen->presentedViewController());
    ASSERT_TRUE(memo);
    before = sandbox.messages().size();
    tapView(*memo->titleBar()->rightButton());
    ASSERT_TRUE(runUntilAdvancing([&] {
        const auto types = typesOf(tripMessages(before));
        return std::find(types.begin(), types.end(), "SelectPaymentProfile") != types.end();
    }));
    const auto sent = tripMessages(before);
    const auto select = std::find_if(sent.begin(), sent.end(), [](const auto& m) { return m.first == "SelectPaymentProfile"; });
    ASSERT_NE(select, sent.end());
    const auto& body = select->second;
    EXPECT_EQ(body.at("expenseInfo").value("code", "?"), "");
    EXPECT_EQ(body.at("expenseInfo").value("memo", "?"), "");
    EXPECT_FALSE(body.at("extraPaymentData").contains("useAmexReward"));
    EXPECT_FALSE(screen->newlySelectedPaymentProfile());
    settle();
    EXPECT_FALSE(screen->presentedViewController());
}

// The memo button opens the memo that saves the trip's details itself ("AddExpenseInfo"), without
// skip; the trip shows the saved details.
TEST_F(RQTripPaymentViewControllerTest, TheMemoButtonSavesTheTripsDetails)
{
    auto screen = open();
    tapView(*screen->expenseMemoButton());
    auto memo = std::dynamic_pointer_cast<rider::RQExpenseMemoModalViewController>(screen->presentedViewController());
    ASSERT_TRUE(memo);
    EXPECT_TRUE(memo->sendExpenseInfoToDispatch());
    EXPECT_FALSE(memo->enableSkipping());
    window->insertText("PRJ-4");
    const auto before = sandbox.messages().size();
    tapView(*memo->titleBar()->rightButton());
    ASSERT_TRUE(runUntilAdvancing([&] { return tripChoice()->expenseInfo() && tripChoice()->expenseInfo()->code() == "PRJ-4"; }));
    settle();
    EXPECT_EQ(typesOf(tripMessages(before)), (std::vector<std::string> { "AddExpenseInfo" }));
    EXPECT_FALSE(screen->presentedViewController());
}

// The expense switch on a trip without expense details keeps the rider's choice: details with an
// empty code and memo and the flag go out, and the trip shows the flag.
TEST_F(RQTripPaymentViewControllerTest, TheExpenseSwitchWithoutDetailsKeepsTheChoice)
{
    linkExpenseService();
    auto screen = open();
    ASSERT_FALSE(tripChoice() && tripChoice()->expenseInfo());
    tapSwitch(*screen->useExpenseServiceToggleView()->expenseServiceSwitch());
    ASSERT_TRUE(waitForTripMessages(1));
    const auto sent = tripMessages();
    EXPECT_EQ(sent[0].second.value("expenseTrip", false), true);
    EXPECT_EQ(sent[0].second.value("code", "?"), "");
    EXPECT_EQ(sent[0].second.value("memo", "?"), "");
    const std::string saved = "flash " + rider::localized("success") + " 1";
    ASSERT_TRUE(runUntilAdvancing([&] { return std::find(events.begin(), events.end(), saved) != events.end(); }));
    // The service kept the choice: the next ping's trip carries it.
    refreshRider();
    ASSERT_TRUE(tripChoice() && tripChoice()->expenseInfo());
    EXPECT_EQ(tripChoice()->expenseInfo()->isExpensingTrip(), true);
}

// A refused change ("Error") is a failure flash, never a success: for the expense switch, the
// card and the credits (which show the service's own words).
TEST_F(RQTripPaymentViewControllerTest, RefusedChangesFlashFailure)
{
    ASSERT_TRUE(sandbox.setCredits(kPaymentRiderToken, 1250));
    refreshRider();
    linkExpenseService();
    auto screen = open();
    const std::string failure = "flash " + rider::localized("failure") + " 2";
    struct Case {
        const char* messageType;
        std::function<void()> change;
        std::string flash;
    };
    const Case cases[] = {
        { "AddExpenseInfo", [&] { tapSwitch(*screen->useExpenseServiceToggleView()->expenseServiceSwitch()); }, failure },
        { "SelectPaymentProfile", [&] { choose(*screen, profileAt(1)); }, failure },
        { "SetUseCredits", [&] { tapSwitch(*screen->useCreditsToggleView()->creditsSwitch()); }, "flash Credits are paused. 2" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.messageType);
        sandbox::Fault fault;
        fault.kind = sandbox::FaultKind::Error;
        fault.text = "Credits are paused.";
        sandbox.failNext(c.messageType, fault);
        events.clear();
        c.change();
        ASSERT_TRUE(runUntilAdvancing([&] { return std::find(events.begin(), events.end(), c.flash) != events.end(); }));
        EXPECT_EQ(std::count(events.begin(), events.end(), "flash " + rider::localized("success") + " 1"), 0);
        EXPECT_EQ(root->presentedViewController(), screen) << "the screen stays usable";
    }
}

// Without credit in the city's currency there is no credits row, and the expense row moves up.
TEST_F(RQTripPaymentViewControllerTest, TheFooterShowsOnlyTheRowsThatApply)
{
    linkExpenseService();
    auto screen = open();
    EXPECT_TRUE(screen->useCreditsToggleView()->isHidden());
    EXPECT_DOUBLE_EQ(screen->useExpenseServiceToggleView()->frame().minY(), RQTripPaymentViewController::kFooterTop);
    EXPECT_DOUBLE_EQ(screen->promoButton()->frame().minY(), screen->useExpenseServiceToggleView()->frame().maxY() + 10);
    EXPECT_DOUBLE_EQ(screen->promoButton()->frame().minY(), screen->expenseMemoButton()->frame().minY());
    EXPECT_DOUBLE_EQ(screen->promoButton()->frame().maxX(), screen->expenseMemoButton()->frame().minX());
    EXPECT_EQ(screen->titleBar()->title(), rider::localizedCapitals("change_payment"));
}

// When the trip ends, the screen closes itself at the next change of the rider.
TEST_F(RQTripPaymentViewControllerTest, TheScreenClosesWhenTheTripEnds)
{
    auto screen = open();
    refreshRider();
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(sandbox.advanceTo(kPaymentRiderToken, sandbox::RideState::Looking));
    refreshRider();
    settle();
    EXPECT_EQ(std::count(events.begin(), events.end(), "screen closed"), 1);
    EXPECT_FALSE(root->presentedViewController());
}

// Review snapshots: the screen with neither toggle, then with the credits and the expense service.
TEST_F(RQTripPaymentViewControllerTest, Snapshots)
{
    for (const auto size : kPictureSizes) {
        SCOPED_TRACE(size.width);
        useScreen(size);
        open();
        expectWindowLooksLike("trip_payment");
        root->dismissViewControllerAnimated(platform::Animated::No);
        settle();
    }

    ASSERT_TRUE(sandbox.setCredits(kPaymentRiderToken, 1250));
    refreshRider();
    linkExpenseService();
    for (const auto size : kPictureSizes) {
        SCOPED_TRACE(size.width);
        useScreen(size);
        auto screen = open();
        ASSERT_FALSE(screen->useCreditsToggleView()->isHidden());
        expectWindowLooksLike("trip_payment_credits_expense");
        root->dismissViewControllerAnimated(platform::Animated::No);
        settle();
    }
}

} // namespace
} // namespace tavo::test
