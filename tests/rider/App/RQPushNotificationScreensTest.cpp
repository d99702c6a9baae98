/*
 * Checks the push explanation in both wordings, its layout on several screen sizes, the text
 * fitting helpers, the order of events on continue, and the walkthrough for turning alerts back
 * on. Tests that need a window call useScreen() first, because it sets the screen size and then
 * builds the window. showExplanation() presents the host screen and returns the explanation inside
 * it. Continuing tells the delegate at once and asks for permission when the pending work runs, so
 * tests look at both moments.
 */
#include "rider/App/RQPushNotificationAlertReenableView.h"
#include "rider/App/RQPushNotificationModalViewController.h"
#include "rider/App/RQPushNotificationSignUpViewController.h"
#include "rider/App/RQPushNotificationView.h"
#include "rider/App/RQPushNotifications.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Networking/RQLogs.h"
#include "rider/UI/RQButton.h"

#include "platform/foundation/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using rider::RQPushNotificationView;

// Cuts the numbers to whole points, giving for example "375x667". The result goes into failure
// messages and into snapshot file names, so a change here makes the committed pictures unfindable.
std::string sizeName(const platform::Size& size)
{
    return std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height));
}

class CompletionRecorder final : public rider::RQPushNotificationViewDelegate {
public:
    // One entry per call, holding whether permission had been asked at that moment. The length
    // gives the number of calls and the values give the order of telling and asking.
    std::vector<bool> attemptedWhenTold;
    void pushNotificationViewDidComplete(RQPushNotificationView&) override
    {
        attemptedWhenTold.push_back(rider::RQPushNotifications::sharedInstance()->registrationForRemoteNotificationsAttempted());
    }
};

// The screens at a phone's size, on a window of that size.
class PushNotificationScreensTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Asking records an analytics event of the rider's.
        rider::RQInstallRiderApplicationHooks();
    }
    // Replaces the previous window on each call, so a loop over sizes starts every round with a
    // fresh one built after the size was set.
    void useScreen(const platform::Size& size)
    {
        platform::Screen::main().setSize(size);
        window = platform::Window::create();
        window->makeKeyAndVisible();
    }
    // The explanation on a screen of its own below a title bar: the new rider's after sign-up,
    // presented as the request screen presents it; the existing rider's in the push modal.
    std::shared_ptr<RQPushNotificationView> showExplanation(bool isNewUser)
    {
        // Kept in the fixture, so a test can ask afterwards whether the root still presents
        // something.
        root = std::make_shared<platform::ViewController>();
        window->setRootViewController(root);
        if (isNewUser) {
            auto screen = std::make_shared<rider::RQPushNotificationSignUpViewController>();
            root->presentViewController(screen, platform::Animated::No);
            // Presentation may leave work queued. It runs before the explanation is handed out, so
            // callers get a view that is already in place.
            runPending();
            return screen->pushNotificationView();
        }
        auto modal = std::make_shared<rider::RQPushNotificationModalViewController>();
        root->presentViewController(modal, platform::Animated::No);
        runPending();
        return modal->pushNotificationView();
    }

    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::ViewController> root;
};

TEST_F(PushNotificationScreensTest, TheTwoWordingsShareTheSubtitleAndDifferInTheirDescriptions)
{
    struct Case {
        bool isNewUser;
        const char* description;
        const char* snapshot;
    };
    const Case cases[] = {
        { true, "Turn on notifications to hear from your driver.", "push_explanation_new_rider" },
        { false, "Turn on notifications to know when your driver arrives.", "push_explanation_existing_rider" },
    };
    // Two sizes times two wordings give four pictures, with names such as
    // push_explanation_new_rider_375x667.png.
    for (const auto& size : { platform::Screen::kSize375x667, platform::Screen::kSize320x568 }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(sizeName(size) + (c.isNewUser ? " new" : " existing"));
            useScreen(size);
            auto explanation = showExplanation(c.isNewUser);
            ASSERT_TRUE(explanation);
            EXPECT_EQ(explanation->isNewUser(), c.isNewUser);
            EXPECT_EQ(tavo::test::read(*explanation->subtitleLabel()), "STAY IN THE LOOP");
            EXPECT_EQ(tavo::test::read(*explanation->descriptionLabel()), c.description);
            EXPECT_EQ(tavo::test::read(*explanation->subDescriptionLabel()), "You can change this later in Settings.");
            EXPECT_EQ(tavo::test::read(*explanation->continueButton()), "CONTINUE");
            tavo::test::expectLooksLike(*platform::Renderer::renderScreen(), tavo::test::snapshotsBeside(__FILE__),
                std::string(c.snapshot) + "_" + sizeName(size) + ".png");
        }
    }
}

// Sizes the view directly, without a window, since the layout is complete as soon as create()
// returns.
TEST_F(PushNotificationScreensTest, OnlyTheStandardHeightsTakeTheFullPictureAndOnly568MovesTheSubtitleDown)
{
    struct Case {
        platform::Size size;
        bool compact;
        double pictureSide;
        double subtitleTop;
    };
    // The 480 point screen alone is compact, with a picture of 270 instead of 300. The subtitle
    // starts at 34 on the 568 screen and at 18 on the three others.
    const Case cases[] = {
        { platform::Screen::kSize320x480, true, 270, 18 },
        { platform::Screen::kSize320x568, false, 300, 34 },
        { platform::Screen::kSize375x667, false, 300, 18 },
        { platform::Screen::kSize414x736, false, 300, 18 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(sizeName(c.size));
        platform::Screen::main().setSize(c.size);
        // The frame is 64 points shorter than the screen, so 568 gives a view of 504. The screen
        // size is set first as well, so screen and frame agree in each row.
        auto view = RQPushNotificationView::create({ 0, 0, c.size.width, c.size.height - 64 }, true);
        EXPECT_EQ(view->isCompact(), c.compact);
        EXPECT_EQ(view->screenshotView()->frame().width(), c.pictureSide);
        EXPECT_EQ(view->subtitleLabel()->frame().y(), c.subtitleTop);
        // Checks the centring against the screen's width, which catches a picture whose smaller
        // side was applied without moving it.
        EXPECT_DOUBLE_EQ(view->screenshotView()->frame().midX(), c.size.width / 2);
    }
}

TEST_F(PushNotificationScreensTest, ALongTextIsCutToItsLinesAndAShortOneIsNarrowedAndCentred)
{
    useScreen(platform::Screen::kSize375x667);
    auto label = platform::Label::create();
    label->setFont(platform::Font::system(14));
    label->setFrame({ 10, 0, 355, 0 });
    // The inserted spaces split the 60 letters into words of 10, 19, 14 and 17, so the text can
    // wrap between words before the long tail pushes it past three lines.
    label->setText(std::string(60, 'w').insert(10, " ").insert(30, " ").insert(45, " ") + " and on and on and on and on "
        + "and on and on and on and on and on and on and on and on and on and on and on and on and on and on");
    // A precondition of the test: a text that fitted into three lines would not be cut, and the
    // checks below would say nothing.
    ASSERT_GT(rider::RQPushNotificationLineCount(*label), 3u);
    rider::RQPushNotificationFitText(*label, 3, 375);
    EXPECT_EQ(label->numberOfLines(), 3);
    // The height of three lines is rounded up to the next half point. A line height of 16.7 would
    // give 50.1, doubled 100.2, rounded up to 101 and halved to 50.5.
    EXPECT_DOUBLE_EQ(label->frame().height(), std::ceil(3 * label->font().lineHeight() * 2) / 2);
    window->addSubview(label);
    EXPECT_TRUE(tavo::test::read(*label).ends_with("…")) << tavo::test::read(*label);

    auto two = platform::Label::create();
    two->setFont(platform::Font::system(14));
    two->setFrame({ 10, 0, 355, 0 });
    two->setText("Turn on notifications so that you hear from your driver the moment the car is outside your door");
    ASSERT_EQ(rider::RQPushNotificationLineCount(*two), 2u);
    rider::RQPushNotificationFitText(*two, 3, 375);
    // The label began 355 wide. Narrowing must stop before the text needs another line, which the
    // next check guards.
    EXPECT_LT(two->frame().width(), 345);
    EXPECT_EQ(rider::RQPushNotificationLineCount(*two), 2u) << "narrowed, still two lines";
    // The centre of the given width of 375 is 187.5. Half a point of tolerance leaves room for
    // rounding the frame.
    EXPECT_NEAR(two->frame().midX(), 187.5, 0.5);
}

TEST_F(PushNotificationScreensTest, ContinuingTellsTheHostFirstThenAsksAndTheDesktopAllowsAtOnce)
{
    useScreen(platform::Screen::kSize375x667);
    auto view = RQPushNotificationView::create({ 0, 0, 375, 603 }, false);
    auto recorder = std::make_shared<CompletionRecorder>();
    view->setDelegate(recorder);
    window->addSubview(view);
    auto& application = platform::Application::shared();
    std::vector<platform::RemoteNotificationTypes> heard;
    // The handler writes into a local vector by reference, so it has to be removed before this
    // test ends.
    application.setUserNotificationSettingsHandler([&](platform::RemoteNotificationTypes enabled) { heard.push_back(enabled); });

    ASSERT_TRUE(tavo::test::tap(*view->continueButton()));
    // Checked before the pending work runs, when the delegate has already been told but permission
    // has not been asked.
    EXPECT_EQ(recorder->attemptedWhenTold, std::vector<bool> { false }) << "told before asking";
    runPending();
    const auto all = platform::kRemoteNotificationTypeBadge | platform::kRemoteNotificationTypeSound
        | platform::kRemoteNotificationTypeAlert;
    EXPECT_TRUE(rider::RQPushNotifications::sharedInstance()->registrationForRemoteNotificationsAttempted());
    EXPECT_TRUE(rider::RQPushNotifications::sharedInstance()->pushRegistrationPending());
    EXPECT_NE(rider::RQLogs::logs().find("Prompting user for push"), std::string::npos);
    // One registration asking for badge, sound and alert together, not one for each kind.
    EXPECT_EQ(application.userNotificationSettingsRegistrationsForTesting(), std::vector { all });
    EXPECT_EQ(heard, std::vector { all }) << "granted without a question";

    // Each continue asks again and tells again.
    ASSERT_TRUE(tavo::test::tap(*view->continueButton()));
    runPending();
    // The second entry is true because the first round had already asked by then. It does not mean
    // that asking now comes before telling.
    EXPECT_EQ(recorder->attemptedWhenTold, (std::vector<bool> { false, true }));
    EXPECT_EQ(heard.size(), 2u);
    // Clears the shared application's handler while the vector it refers to still exists.
    application.setUserNotificationSettingsHandler(nullptr);
}

TEST_F(PushNotificationScreensTest, TheSignUpScreenAsksItsPresenterToDismissIt)
{
    useScreen(platform::Screen::kSize375x667);
    auto explanation = showExplanation(true);
    // Shows that the screen really is presented first, as otherwise its absence at the end would
    // prove nothing.
    ASSERT_TRUE(root->presentedViewController());
    ASSERT_TRUE(tavo::test::tap(*explanation->continueButton()));
    // Dismissal may be animated, so time is moved on a full second before the pending work runs
    // and the presenter is asked again.
    clock().advance(1s);
    runPending();
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(PushNotificationScreensTest, TheWalkthroughNumbersFiveStepsUnderItsDescription)
{
    const std::vector<std::string> steps { "Open your desktop's Settings", "Choose Notifications", "Find Tavo in the list",
        "Turn on pop-up banners", "Allow them on the lock screen" };
    for (const auto& size : { platform::Screen::kSize375x667, platform::Screen::kSize320x568 }) {
        SCOPED_TRACE(sizeName(size));
        useScreen(size);
        auto walkthrough = rider::RQPushNotificationAlertReenableView::create({ 0, 0, size.width, size.height });
        window->addSubview(walkthrough);
        // The 568 screen leaves more room above the steps than the 667 one, 113 points against 80.
        const double containerTop = size.height == 568 ? 113 : 80;
        EXPECT_EQ(walkthrough->container()->frame().y(), containerTop);
        // Four step distances of 65, then 15, 35 and 15, make 325. The height is the same on both
        // screens, as only the top differs.
        EXPECT_EQ(walkthrough->container()->frame().height(), 4 * 65 + 15 + 35 + 15);
        std::vector<std::string> read;
        // Labels are read in the order the view returns them, so the comparison checks the
        // sequence of the steps as well as their wording.
        for (const auto& label : walkthrough->stepLabels())
            read.push_back(tavo::test::read(*label));
        EXPECT_EQ(read, steps);
        const auto description = walkthrough->descriptionLabel()->frame();
        EXPECT_LE(description.maxY(), containerTop);
        // The description is centred in the space above the steps: its middle lies near 56.5 on
        // the 568 screen and near 40 on the other, give or take one point.
        EXPECT_NEAR(description.midY(), containerTop / 2, 1);
        tavo::test::expectLooksLike(*platform::Renderer::renderScreen(), tavo::test::snapshotsBeside(__FILE__),
            "push_walkthrough_" + sizeName(size) + ".png");
    }
}

} // namespace
