/*
 * Checks how toasts queue up, slide or fade in, leave after two seconds or on a tap, and clean up
 * after themselves. A test shows its toasts, lets the main queue run with runPending(), because
 * show() does not act at once, and then steps the test clock through the stay of 2 s and the exit
 * of 0.2 s. The queue, the status bar style and the switch that skips animations are shared beyond
 * a single toast, so tests let toasts run out or set these back where the next check depends on
 * it.
 */
#include "rider/UI/RQToast.h"

#include "KitWindowTest.h"
#include "support/Snapshots.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/StatusBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rider::RQToast;
using namespace std::chrono_literals;

class RQToastTest : public tavo::test::KitWindowTest {
protected:
    // The factory takes just the message and the type, so the style is set afterwards, before the
    // toast is shown or its view is asked for.
    std::shared_ptr<RQToast> make(const std::string& message, unsigned style = RQToast::kStyleBanner,
        unsigned type = RQToast::kTypeNeutral)
    {
        auto toast = RQToast::toastWithMessage(message, type);
        toast->setStyle(style);
        return toast;
    }

    // Gives an empty string when no toast has its turn, which lets a table state "nothing on
    // screen" as plain text.
    std::string current() const
    {
        auto toast = RQToast::currentToast();
        return toast ? toast->message() : "";
    }
};

TEST_F(RQToastTest, ToastsShowOneAtATimeInTheOrderOfShow)
{
    auto first = make("first");
    first->show();
    make("second")->show();
    make("third")->show();
    EXPECT_EQ(current(), "") << "show() takes effect at the main queue's next turn";
    runPending();

    // Each stays 2 s, then slides away for 0.2 s before the next one comes.
    const struct {
        // Counted from the row before. The third row reaches 2000 ms, where the stay ends, but the
        // first toast remains current until its slide ends at 2200 ms. After that a whole turn is
        // 2000 + 200 = 2200 ms.
        platform::Duration step;
        const char* onScreen;
        // Leaves out the toast that is on screen: of three shown, two are waiting.
        size_t waiting;
    } timeline[] = {
        { 0ms, "first", 2 },
        { 1999ms, "first", 2 },
        { 1ms, "first", 2 },
        { 199ms, "first", 2 },
        { 1ms, "second", 1 },
        { 2200ms, "third", 0 },
        { 2200ms, "", 0 },
    };
    for (const auto& at : timeline) {
        clock().advance(at.step);
        EXPECT_EQ(current(), at.onScreen) << "at " << clock().now().time_since_epoch().count();
        EXPECT_EQ(RQToast::pendingCount(), at.waiting);
    }
    EXPECT_EQ(first->toastView()->superview(), nullptr) << "removed once gone";
}

TEST_F(RQToastTest, BannerSlidesDownFromAboveTheWindowAndBackUp)
{
    auto toast = make("Your driver is arriving");
    toast->show();
    runPending();
    auto view = toast->toastView();
    ASSERT_EQ(view->superview().get(), &window());
    EXPECT_EQ(view->frame(), platform::Rect(0, 0, window().bounds().width(), 64)) << "the model value";
    clock().advance(100ms);
    // The model frame is already at its end, so the movement can be seen only in the presentation
    // layer.
    const double halfway = view->layer()->presentationLayer()->frame().minY();
    EXPECT_LT(halfway, 0);
    EXPECT_GT(halfway, -64);
    // Now at 2100 ms: the exit began at 2000 ms and set the model frame to -64, but has another
    // 100 ms to run.
    clock().advance(2000ms);
    EXPECT_EQ(view->frame().minY(), -64) << "back above the window";
    EXPECT_EQ(view->superview().get(), &window()) << "until the slide has ended";
    clock().advance(100ms);
    EXPECT_EQ(view->superview(), nullptr);
}

TEST_F(RQToastTest, TapDismissesAtOnceAndTheTimerNoLongerFires)
{
    auto first = make("first");
    first->show();
    make("second")->show();
    runPending();
    // Lets the slide in finish, so that the banner covers y 0 to 64 and the tap at y 40 hits it.
    clock().advance(200ms);
    tap({ 100, 40 });
    EXPECT_EQ(current(), "first") << "sliding up";
    clock().advance(200ms);
    EXPECT_EQ(current(), "second");
    // The first toast's 2-second timer would have ended the second one at 2 s.
    clock().advance(1999ms);
    // The second toast came at 400 ms, so this is 2399 ms: past the first one's timer at 2000 ms
    // and 1 ms before its own at 2400 ms.
    EXPECT_EQ(current(), "second");
    EXPECT_EQ(RQToast::currentToast()->toastView()->frame().minY(), 0);
}

TEST_F(RQToastTest, TapWhileLeavingDoesNotEndTheNextToast)
{
    make("first")->show();
    make("second")->show();
    runPending();
    clock().advance(2100ms); // the first is sliding up, partly on screen
    tap({ 100, 20 });
    clock().advance(100ms);
    EXPECT_EQ(current(), "second");
    // An exit started again by the tap at 2100 ms would end at 2300 ms, so this step to 2500 ms
    // takes in that moment.
    clock().advance(300ms);
    EXPECT_EQ(current(), "second") << "a second exit of the first must not take the second's turn";
    EXPECT_EQ(RQToast::currentToast()->toastView()->superview().get(), &window());
}

TEST_F(RQToastTest, CardDimsTheWindowAndATapAnywhereDismissesIt)
{
    auto toast = make("Saved", RQToast::kStyleCard, RQToast::kTypePositive);
    toast->show();
    runPending();
    auto overlay = toast->overlayView();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->frame(), window().bounds());
    EXPECT_EQ(overlay->backgroundColor(), rider::RQColor::tavoBlack100().withAlpha(0.8));
    const auto card = toast->toastView();
    EXPECT_EQ(card->superview(), overlay);
    EXPECT_EQ(card->frame().size, platform::Size(100, 100));
    // The centres can be compared although they belong to different parents, because the overlay
    // starts at the window's origin.
    EXPECT_EQ(card->center(), overlay->center());
    // The overlay's fade and the card's scaling need this time before their end values are
    // checked.
    clock().advance(200ms);
    EXPECT_EQ(overlay->alpha(), 1);
    EXPECT_TRUE(card->transform().isIdentity());

    tap({ 20, 600 }); // far from the card
    clock().advance(200ms);
    EXPECT_EQ(current(), "");
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_EQ(card->superview(), nullptr);
}

TEST_F(RQToastTest, StatusBarIsLightWhileShownAndRestoredAfter)
{
    auto& bar = platform::StatusBar::shared();
    // The status bar object is shared, so its style is set first and does not depend on what ran
    // before.
    bar.setStyle(platform::StatusBarStyle::Default);
    make("hello")->show();
    runPending();
    EXPECT_EQ(bar.style(), platform::StatusBarStyle::LightContent);
    clock().advance(2200ms);
    EXPECT_EQ(bar.style(), platform::StatusBarStyle::Default);
}

TEST_F(RQToastTest, IconFollowsTheType)
{
    const struct {
        // Types 0 to 2 have a picture, while 5 stands for an unknown type: it loses the icon but
        // keeps its message.
        unsigned type;
        bool hasIcon;
    } cases[] = { { 0, true }, { 1, true }, { 2, true }, { 5, false } };
    for (const auto& c : cases) {
        auto view = make("message", RQToast::kStyleBanner, c.type)->toastView();
        EXPECT_EQ(view->iconView()->image() != nullptr, c.hasIcon) << "type " << c.type;
        EXPECT_EQ(view->messageLabel()->text(), "message");
    }
}

TEST_F(RQToastTest, UnknownStyleShowsNothingButHoldsTheQueueForTwoSeconds)
{
    // Style 2 is neither banner nor card. The toast still takes its turn in the queue, though no
    // view is added to the window.
    auto silent = make("nothing", 2);
    silent->show();
    make("next")->show();
    runPending();
    EXPECT_EQ(current(), "nothing");
    EXPECT_EQ(silent->toastView()->superview(), nullptr);
    EXPECT_EQ(window().subviews().size(), 0u);
    clock().advance(1999ms);
    EXPECT_EQ(current(), "nothing");
    clock().advance(1ms);
    // With no slide out to wait for, the next toast comes after a turn of the main queue, right at
    // 2000 ms instead of 2200 ms.
    runPending();
    EXPECT_EQ(current(), "next") << "nothing to animate away";
}

TEST_F(RQToastTest, WithAnimationsSkippedTheNextToastFollowsAtOnce)
{
    // This setting reaches beyond the toast and the fixture, so it has to be stopped at the end or
    // it would stay on for later tests.
    rider::startSkippingAnimations();
    auto first = make("first");
    first->show();
    make("second")->show();
    runPending();
    EXPECT_EQ(first->toastView()->frame().minY(), 0);
    // Skipping takes away the slides but not the stay, so the toast still holds its place for the
    // full 2 s.
    clock().advance(2s);
    runPending();
    EXPECT_EQ(current(), "second");
    EXPECT_EQ(first->toastView()->superview(), nullptr);
    rider::stopSkippingAnimations();
}

TEST_F(RQToastTest, ShownTwiceIsQueuedTwiceWithTheSameView)
{
    auto toast = make("again");
    toast->show();
    toast->show();
    runPending();
    auto view = toast->toastView();
    // The first turn is over at 2000 + 200 ms and the second has begun. The view was taken out of
    // the window in between and is put back, not made anew.
    clock().advance(2200ms);
    EXPECT_EQ(current(), "again");
    EXPECT_EQ(toast->toastView(), view);
    EXPECT_EQ(view->superview().get(), &window());
}

TEST_F(RQToastTest, LooksOfBannerAndCard)
{
    // Without slides and fades the pictures show the toasts in their final place, with no clock
    // step needed.
    rider::startSkippingAnimations();
    window().setBackgroundColor(rider::RQColor::tavoGrey20());
    const struct {
        unsigned style;
        unsigned type;
        const char* message;
        const char* file;
    } cases[] = {
        { RQToast::kStyleBanner, RQToast::kTypeNeutral, "Your driver is two minutes away. Please head to the pickup spot.",
            "toast_banner.png" },
        { RQToast::kStyleCard, RQToast::kTypeNegative, "Card declined", "toast_card.png" },
    };
    for (const auto& c : cases) {
        make(c.message, c.style, c.type)->show();
        runPending();
        window().layoutIfNeeded();
        tavo::test::expectLooksLike(*platform::Renderer::renderView(window()), snapshotFolder(), c.file);
        // Ends this toast's turn before the next case; otherwise the next toast would wait in the
        // queue and the picture would show the old one.
        clock().advance(2s);
        runPending();
    }
    rider::stopSkippingAnimations();
}

} // namespace
