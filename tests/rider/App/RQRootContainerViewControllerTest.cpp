// The generic root container: one child screen at a time, swapped at once or with a cross-dissolve
// on the manual clock, the delegate told around the change, the same screen refused, main thread
// only.

#include "rider/App/RQRootContainerViewController.h"

#include "AppSnapshots.h"
#include "rider/App/RQPlaceholderScreens.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"

#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavo::test {
namespace {

using platform::ViewController;

// A screen that records its moves between parents.
class RecordingScreen final : public ViewController {
public:
    // The screen keeps only a reference to the event list, so the list has to outlive each screen,
    // including one still held by the container at teardown.
    explicit RecordingScreen(std::vector<std::string>& events, std::string name)
        : m_events(events)
        , m_name(std::move(name))
    {
    }
    void willMoveToParentViewController(const std::shared_ptr<ViewController>& parent) override
    {
        ViewController::willMoveToParentViewController(parent);
        // A null parent means the screen is being taken out, logged as "none"; a non-null parent
        // is logged as "container" without checking which controller it is.
        m_events.push_back(m_name + (parent ? " willMove container" : " willMove none"));
    }
    void didMoveToParentViewController(const std::shared_ptr<ViewController>& parent) override
    {
        ViewController::didMoveToParentViewController(parent);
        m_events.push_back(m_name + (parent ? " didMove container" : " didMove none"));
    }

private:
    std::vector<std::string>& m_events;
    std::string m_name;
};

class RecordingDelegate final : public rider::RQRootContainerViewControllerDelegate {
public:
    explicit RecordingDelegate(std::vector<std::string>& events)
        : m_events(events)
    {
    }
    void rootContainerViewControllerWillChangeRootViewController(
        rider::RQRootContainerViewController& container, const std::shared_ptr<ViewController>& screen) override
    {
        // Comparing the passed screen with the container's current root records when the call
        // arrives. "(old root)" means the property has not switched to the passed screen yet; on a
        // first install it is still null, which gives the same text.
        m_events.push_back(std::string("delegate will ") + (screen == container.rootViewController() ? "(already root)" : "(old root)"));
    }
    void rootContainerViewControllerDidChangeRootViewController(
        rider::RQRootContainerViewController&, const std::shared_ptr<ViewController>&) override
    {
        m_events.push_back("delegate did");
    }

private:
    std::vector<std::string>& m_events;
};

// Screens, delegate and blocks all append to one list, so a single vector comparison checks the
// order across them as well as the absence of extra calls.
class RootContainerTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        container = std::make_shared<rider::RQRootContainerViewController>();
        container->setDelegate(delegate);
        window = platform::Window::create();
        window->setRootViewController(container);
        window->makeKeyAndVisible();
        // Work queued by showing the window is drained here, so it cannot run in the middle of a
        // test's own steps.
        runPending();
    }

    std::shared_ptr<RecordingScreen> screen(const std::string& name)
    {
        return std::make_shared<RecordingScreen>(events, name);
    }
    std::function<void(bool)> recordCompletion()
    {
        // The block captures the fixture itself, so it must not run after the test has ended.
        return [this](bool finished) { events.push_back(std::string("completion ") + (finished ? "true" : "false")); };
    }
    std::function<void()> record(const std::string& what)
    {
        // The label is copied into the block because the parameter may refer to a temporary string
        // that is gone by the time an animation calls it.
        return [this, what] { events.push_back(what); };
    }
    bool inContainerView(const std::shared_ptr<ViewController>& child)
    {
        // The loaded check comes first so that asking about a screen does not make it load its
        // view. Only a direct subview of the container's view counts.
        return child->isViewLoaded() && child->view()->superview() == container->view();
    }

    // Declared before the other members and so destroyed after them: the delegate and any screen
    // the container still holds refer to this list.
    std::vector<std::string> events;
    std::shared_ptr<RecordingDelegate> delegate { std::make_shared<RecordingDelegate>(events) };
    std::shared_ptr<rider::RQRootContainerViewController> container;
    std::shared_ptr<platform::Window> window;
};

TEST_F(RootContainerTest, ImmediateSwapRunsEveryStepInOrderAndFillsTheContainer)
{
    auto first = screen("first");
    ASSERT_TRUE(container->setRootViewController(first));
    auto second = screen("second");
    // Drops the events of installing the first screen, leaving only those of the swap under test.
    events.clear();

    // The clock is never advanced here, so seeing the completion at once proves that the five
    // seconds are ignored when animation is off.
    EXPECT_TRUE(container->setRootViewController(second, false, 5s, {}, record("setup"), record("animations"), recordCompletion()));

    EXPECT_EQ(events,
        (std::vector<std::string> { "delegate will (old root)", "first willMove none", "second willMove container",
            "setup", "animations", "first didMove none", "second didMove container", "delegate did",
            "completion true" }));
    EXPECT_EQ(container->rootViewController(), second);
    EXPECT_EQ(container->childViewControllers(), (std::vector<std::shared_ptr<ViewController>> { second }));
    EXPECT_TRUE(inContainerView(second));
    EXPECT_FALSE(inContainerView(first));
    // Layout has to run before the frames are compared, since a newly added view may not have its
    // final size yet.
    window->layoutIfNeeded();
    EXPECT_EQ(second->view()->frame(), container->view()->bounds());
}

TEST_F(RootContainerTest, AnimatedSwapDissolvesOverTheDefaultSpeedAndCompletesWithoutTheDelegatesDid)
{
    auto first = screen("first");
    container->setRootViewController(first);
    auto second = screen("second");
    events.clear();

    EXPECT_TRUE(container->setRootViewController(second, true, recordCompletion()));
    // When the call returns, only the "will" half has run, yet the new screen is already the root
    // and its view is already in the container.
    EXPECT_EQ(events,
        (std::vector<std::string> { "delegate will (old root)", "first willMove none", "second willMove container" }));
    EXPECT_TRUE(inContainerView(second));
    EXPECT_EQ(container->rootViewController(), second);
    events.clear();

    // The two steps bracket the default duration: nothing has finished at 150 ms, and everything
    // has at 150 + 100 = 250 ms. Pending work is run after each step so that a due ending is
    // delivered.
    clock().advance(150ms);
    runPending();
    EXPECT_TRUE(events.empty());
    clock().advance(100ms);
    runPending();
    // The exact list also pins that "delegate did" is absent, unlike in the immediate swap.
    EXPECT_EQ(events, (std::vector<std::string> { "first didMove none", "second didMove container", "completion true" }));
    EXPECT_EQ(container->childViewControllers(), (std::vector<std::shared_ptr<ViewController>> { second }));
}

// A sign-out during the dissolve into the panel: the newest root fills the container and the
// dissolve that ends later leaves it alone.
TEST_F(RootContainerTest, ARootChangeDuringADissolveWins)
{
    auto first = screen("first");
    container->setRootViewController(first);
    auto second = screen("second");
    auto third = screen("third");

    container->setRootViewController(second, true, recordCompletion());
    // The clock has not moved since the dissolve began, so this change lands while the second
    // screen is still coming in.
    container->setRootViewController(third);
    // One second is well past the 250 ms by which a default dissolve ends, so its late ending has
    // run before the checks below.
    clock().advance(1s);
    runPending();

    EXPECT_EQ(container->rootViewController(), third);
    EXPECT_TRUE(inContainerView(third));
    EXPECT_FALSE(inContainerView(second));
    window->layoutIfNeeded();
    EXPECT_EQ(third->view()->frame(), container->view()->bounds());
}

TEST_F(RootContainerTest, AnimatedRequestWithoutAnOldRootSwapsAtOnce)
{
    auto only = screen("only");
    EXPECT_TRUE(container->setRootViewController(only, true, recordCompletion()));
    // With nothing to dissolve from, the request takes the immediate path: no clock step is
    // needed, no screen leaves, and "delegate did" is sent despite the animate flag.
    EXPECT_EQ(events,
        (std::vector<std::string> { "delegate will (old root)", "only willMove container", "only didMove container",
            "delegate did", "completion true" }));
}

TEST_F(RootContainerTest, TheShownScreenIsRefusedWithoutCallingAnyBlock)
{
    auto first = screen("first");
    container->setRootViewController(first);
    events.clear();
    // Both paths must refuse. A false result comes with no completion call, so a caller cannot
    // wait for the block in that case.
    for (bool animate : { false, true }) {
        EXPECT_FALSE(container->setRootViewController(first, animate, 1s, {}, record("setup"), record("animations"), recordCompletion()));
    }
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(container->rootViewController(), first);
}

TEST_F(RootContainerTest, SwappingFromAnotherThreadIsAProgrammingError)
{
    auto other = screen("other");
    bool threw = false;
    // The exception is caught inside the thread, because one that escapes a thread's function
    // terminates the process. Joining before the flag is read makes the plain bool safe to share.
    std::thread([&] {
        try {
            container->setRootViewController(other);
        } catch (const std::logic_error&) {
            threw = true;
        }
    }).join();
    EXPECT_TRUE(threw);
    // A root that is still null shows that the thread check comes before any change to the
    // container.
    EXPECT_EQ(container->rootViewController(), nullptr);
}

TEST_F(RootContainerTest, APlaceholderNamesTheScreenToCome)
{
    // A whole-window stand-in, named after the screen it holds the place of.
    struct NoDelegate { };
    auto login = std::make_shared<rider::RQPlaceholderWithDelegate<NoDelegate>>("RQLoginViewController");
    container->setRootViewController(login);
    // Lays out the placeholder at the container's size before the container's view, not the
    // window, is rendered and compared with the stored image.
    window->layoutIfNeeded();
    expectLooksLike(*platform::Renderer::renderView(*container->view()), appSnapshots(), "placeholder_login.png");
}

} // namespace
} // namespace tavo::test
