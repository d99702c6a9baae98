/*
 * Tests the dialog shown when the network connection fails, from the seam that makes it to its
 * removal. Installing the view lets the seam's factory return the real dialog, which covers the
 * main window and reports the rider's choice to a delegate. Showing and dismissing are animated,
 * so the tests move the clock by the animation's length and run queued work before they look at
 * the result. The layout is checked by numbers on several screen sizes and by one picture.
 */
#include "rider/App/RQNetworkConnectionErrorDialogView.h"

#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/foundation/Locale.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "rider/App/RQWindow.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQSpinnerView.h"
#include "support/SourceDir.h"

#include <gtest/gtest.h>

namespace {

using rider::RQNetworkConnectionErrorDialogView;
using rider::RQNetworkConnectionErrorViewSeam;
using namespace std::chrono_literals;

const std::filesystem::path kDialogSnapshots = TAVO_SOURCE_DIR "/tests/rider/App/snapshots";

// Notes the choices in order, so that a button wired to the wrong method shows up as the wrong
// word.
class RecordingDelegate final : public rider::RQNetworkConnectionErrorViewDelegate {
public:
    void networkConnectionErrorViewDidSelectRetry(rider::RQNetworkConnectionErrorView&) override
    {
        choices.push_back("retry");
    }
    void networkConnectionErrorViewDidSelectSignOut(rider::RQNetworkConnectionErrorView&) override
    {
        choices.push_back("sign out");
    }
    std::vector<std::string> choices;
};

// Provides the key window that the dialog attaches itself to, and the delegate that outlives each
// dialog unless a test drops it.
class RQNetworkConnectionErrorDialogViewTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        window = rider::RQWindow::create();
        window->makeKeyAndVisible();
        // Has to come before makeView(), which otherwise would not give the dialog that
        // showDialog() casts to.
        rider::RQInstallNetworkConnectionErrorView();
    }
    void TearDown() override
    {
        // The window is released before the base class takes down the platform it belongs to.
        window.reset();
        PlatformTest::TearDown();
    }
    // What the ping controller gets from the seam, shown and settled.
    std::shared_ptr<RQNetworkConnectionErrorDialogView> showDialog()
    {
        // The seam hands out the general view type, and the cast gives access to the dialog's own
        // labels and buttons. It yields null for any other type, so callers have to check the
        // result.
        auto view = std::dynamic_pointer_cast<RQNetworkConnectionErrorDialogView>(RQNetworkConnectionErrorViewSeam::makeView());
        EXPECT_TRUE(view) << "the seam makes the real dialog";
        if (!view)
            return nullptr;
        view->setDelegate(delegate);
        view->show();
        // Moves past the opening animation, so that the alpha and transform seen by the tests are
        // the final ones.
        clock().advance(RQNetworkConnectionErrorDialogView::kAnimationDuration);
        runPending();
        view->layoutIfNeeded();
        return view;
    }
    // A function of its own because a failed ASSERT returns from the function it is in; a missed
    // tap is reported while the calling test goes on.
    static void tapButton(rider::RQButton& button)
    {
        ASSERT_TRUE(tavo::test::tap(button));
    }

    std::shared_ptr<rider::RQWindow> window;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(RQNetworkConnectionErrorDialogViewTest, ShowsOverTheMainWindowInCapitalsAndAnnouncesItsTitle)
{
    auto view = showDialog();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->superview(), window);
    EXPECT_EQ(view->frame(), window->bounds());
    EXPECT_DOUBLE_EQ(view->alpha(), 1);
    // The content is back at its natural size and place once the opening animation is over.
    EXPECT_TRUE(view->contentView()->transform().isIdentity());

    // Capitals come from the locale's own rules, so the expectation holds for languages whose
    // letters change case differently.
    const auto upper = [](const char* key) {
        return platform::Locale::current().uppercaseString(rider::RQSharedLocalizationRider()->localizationForStringKey(key));
    };
    EXPECT_EQ(view->titleLabel()->text(), upper("initial_ping_error_title"));
    EXPECT_EQ(view->descriptionLabel()->text(), upper("initial_ping_error_description"));
    EXPECT_EQ(view->retryButton()->titleForState(platform::ControlState::Normal), upper("try_again"));
    EXPECT_EQ(view->orLabel()->text(), upper("or"));
    EXPECT_EQ(view->signOutButton()->titleForState(platform::ControlState::Normal), upper("log_out"));

    const auto posted = platform::Accessibility::postedNotifications();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().notification, platform::AccessibilityNotification::ScreenChanged);
    // The announcement holds its element weakly, so it is locked before it is compared with the
    // title label.
    EXPECT_EQ(posted.back().element.lock(), view->titleLabel());
}

TEST_F(RQNetworkConnectionErrorDialogViewTest, ChoicesReachTheDelegateAndTheSpinnerReplacesThem)
{
    auto view = showDialog();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->spinnerView()->isHidden()) << "starts with the choices";
    // Both buttons are tapped before the spinner starts, since it hides them.
    tapButton(*view->retryButton());
    tapButton(*view->signOutButton());
    EXPECT_EQ(delegate->choices, (std::vector<std::string> { "retry", "sign out" }));

    view->startAnimatingSpinner();
    EXPECT_FALSE(view->spinnerView()->isHidden());
    EXPECT_TRUE(view->spinnerView()->isAnimating());
    EXPECT_TRUE(view->retryButton()->isHidden());
    EXPECT_TRUE(view->orLabel()->isHidden());
    EXPECT_TRUE(view->signOutButton()->isHidden());

    // Stopping has to undo both halves of the change: the spinner goes and the choices return.
    view->stopAnimatingSpinner();
    EXPECT_TRUE(view->spinnerView()->isHidden());
    EXPECT_FALSE(view->spinnerView()->isAnimating());
    EXPECT_FALSE(view->retryButton()->isHidden());

    delegate.reset(); // A delegate that has gone: the buttons do nothing.
    tapButton(*view->retryButton());
}

TEST_F(RQNetworkConnectionErrorDialogViewTest, DismissFadesOutRemovesThenRunsTheCompletion)
{
    auto view = showDialog();
    ASSERT_TRUE(view);
    // Starts as true so that a completion that never runs fails the test as well.
    bool stillShownWhenCompleted = true;
    view->dismissWithCompletion([&] { stillShownWhenCompleted = view->superview() != nullptr; });
    // The view stays in the window during the fade; taking it out at once would cut the animation
    // short.
    EXPECT_EQ(view->superview(), window) << "fading";
    clock().advance(RQNetworkConnectionErrorDialogView::kAnimationDuration);
    runPending();
    EXPECT_EQ(view->superview(), nullptr);
    EXPECT_FALSE(stillShownWhenCompleted);
}

TEST_F(RQNetworkConnectionErrorDialogViewTest, SitsHigherOnlyOnA568PointScreen)
{
    for (const auto size : platform::Screen::kStandardSizes) {
        SCOPED_TRACE(size.height);
        platform::Screen::main().setSize(size);
        // The window is given the new size by hand, before the dialog is made to fit it.
        window->setFrame(platform::Screen::main().bounds());
        auto view = showDialog();
        ASSERT_TRUE(view);
        // On a screen 568 points high the middle is 284, so the content is centred at 252; on the
        // other sizes it sits at half the height.
        const double raise = size.height == 568 ? 32 : 0;
        EXPECT_NEAR(view->contentView()->frame().midY(), size.height / 2 - raise, 0.5);
        EXPECT_DOUBLE_EQ(view->contentView()->frame().minX(), 15);
        // The margin of 15 points applies on both sides, which takes 30 from the width.
        EXPECT_DOUBLE_EQ(view->contentView()->frame().width(), size.width - 30);
        // The content ends 2 points below the log-out button, so its height follows from the texts
        // above rather than from a fixed number.
        EXPECT_NEAR(view->contentView()->frame().height(), view->signOutButton()->frame().maxY() + 2, 0.01);
        // Taken out without the fade, so that the dialogs do not pile up in the window from one
        // size to the next.
        view->removeFromSuperview();
    }
}

TEST_F(RQNetworkConnectionErrorDialogViewTest, OrAndLogOutAreCentredTogetherUnderTheRetryButton)
{
    auto view = showDialog();
    ASSERT_TRUE(view);
    const auto content = view->contentView()->bounds();
    const auto retry = view->retryButton()->frame();
    EXPECT_DOUBLE_EQ(retry.minX(), 23);
    // The retry button is inset by 23 points on each side, 46 in all.
    EXPECT_DOUBLE_EQ(retry.width(), content.width() - 46);
    const auto signOut = view->signOutButton()->frame();
    EXPECT_DOUBLE_EQ(signOut.minY(), retry.maxY());
    EXPECT_DOUBLE_EQ(signOut.height(), 44);
    const auto orFrame = view->orLabel()->frame();
    // The title label's frame is relative to its button, so it is converted to the content view
    // before it is compared with the label beside it.
    const auto title = view->signOutButton()->titleLabel()->convertRect(
        view->signOutButton()->titleLabel()->bounds(), view->contentView().get());
    // The gap of 4 points is measured to the visible title, not to the edge of the button around
    // it.
    EXPECT_NEAR(orFrame.maxX() + 4, title.minX(), 0.01);
    EXPECT_NEAR(orFrame.minY(), title.minY(), 0.01);
    // The group runs from the left edge of the or label to the right edge of the button, and its
    // midpoint has to be the content's. A deviation of one point is allowed.
    EXPECT_NEAR((orFrame.minX() + signOut.maxX()) / 2, content.width() / 2, 1) << "centred as a group";
}

TEST_F(RQNetworkConnectionErrorDialogViewTest, LooksRight)
{
    auto view = showDialog();
    ASSERT_TRUE(view);
    // The whole window is drawn, not just the dialog, so the way it covers the window is part of
    // the picture.
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*window), kDialogSnapshots, "network_connection_error.png");
}

} // namespace
