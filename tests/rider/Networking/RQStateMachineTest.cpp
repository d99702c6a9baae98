/*
 * Runs a state machine through a recording Screen and compares the exact log of what ran, in which
 * order and in which state. Every log entry carries the state at that moment, so one vector
 * comparison shows that the state moves first, the action runs next and the delegate is told last.
 * The Screen owns the machine, while the machine refers back to it weakly, both as delegate and as
 * transition target. Several tests dispatch, set the state, add transitions or drop the machine
 * from inside a callback, which pins down what re-entrant callers can rely on.
 */
#include "support/PlatformTest.h"

#include "rider/Networking/RQStateMachine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tavo::test;
using namespace rider;

namespace {

// A screen that drives a machine: its actions and its delegate calls go into one log, each with
// the machine's state at that moment.
class Screen final : public platform::Object, public RQStateMachineDelegate {
public:
    // The strong side of the pair. One test resets it from inside an action, so nothing that runs
    // after that may go through this field.
    std::shared_ptr<RQStateMachine> machine;
    std::vector<std::string> log;
    // Run by the delegate call of a transition to `whenTo` (re-entrant dispatch).
    std::function<void()> onDidTransition;
    // No test moves a screen's machine to -1, so the default keeps the hook from running until a
    // test chooses a state.
    std::int32_t whenTo { -1 };

    void enter() { log.push_back("enter in " + std::to_string(machine->currentState())); }
    void record(const std::string& name)
    {
        log.push_back(name + " in " + std::to_string(machine->currentState()));
    }

    // RQStateMachineDelegate
    void stateMachine(RQStateMachine& sender, std::int32_t fromState, std::int32_t toState) override
    {
        // Compares against the field, so a screen that has dropped its machine cannot serve as the
        // delegate here; the test that does this brings its own.
        EXPECT_EQ(&sender, machine.get());
        // The reported pair and the live state are logged separately because they can differ:
        // after a nested dispatch the entry may read "told 1->2 in 3".
        log.push_back("told " + std::to_string(fromState) + "->" + std::to_string(toState) + " in "
            + std::to_string(sender.currentState()));
        // Runs after the entry is logged, so whatever a nested dispatch logs comes later. The
        // nested call reports another toState, which ends the recursion.
        if (toState == whenTo && onDidTransition)
            onDidTransition();
    }
};

// A delegate that implements nothing.
class SilentDelegate final : public RQStateMachineDelegate { };

class RQStateMachineTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        freshScreen();
    }

    // A new screen with a new machine in state 1 that tells the screen.
    void freshScreen()
    {
        // Letting go of the old screen also releases its machine and transitions, so rows of a
        // table test cannot influence each other.
        screen = std::make_shared<Screen>();
        screen->machine = RQStateMachine::create(1);
        screen->machine->setDelegate(screen);
    }

    RQStateMachine& machine() { return *screen->machine; }
    // A transition whose action logs `name` on the screen.
    void add(std::int32_t from, std::int32_t to, std::optional<std::string> event, const std::string& name)
    {
        // The name is captured by value because the action runs after add has returned. The screen
        // comes in as the argument instead of being captured, so the stored action does not keep
        // it alive.
        machine().addTransition(
            from, to, std::move(event), screen.get(), [name](Screen& self) { self.record(name); });
    }

    std::shared_ptr<Screen> screen;
};

struct Row {
    std::int32_t from;
    std::int32_t to;
    // Nullopt and "" are different: nullopt never matches, even when "" is dispatched, while ""
    // matches exactly that.
    std::optional<std::string> event;
    const char* action; // Null: the transition has neither target nor action.
};

struct DispatchCase {
    const char* name;
    // Added in this order, which decides the winner when several match.
    std::vector<Row> transitions;
    std::int32_t start;
    const char* event;
    std::int32_t expectedState;
    // An empty list also means that the delegate was not told.
    std::vector<std::string> expectedLog;
};

// Each row dispatches one event. In "first added wins" both 1->2 and 1->3 match "go" in state 1;
// ending in 2 with a single action logged shows that the second transition is neither preferred
// nor run afterwards. A self-transition such as 2->2 still runs its action and tells the delegate.
TEST_F(RQStateMachineTest, DispatchTakesTheFirstMatchingTransitionOnly)
{
    const std::vector<DispatchCase> cases = {
        { "first added wins", { { 1, 2, "go", "a" }, { 1, 3, "go", "b" } }, 1, "go", 2,
            { "a in 2", "told 1->2 in 2" } },
        { "other from-states are passed over", { { 2, 5, "go", "a" }, { 1, 3, "go", "b" } }, 1, "go", 3,
            { "b in 3", "told 1->3 in 3" } },
        { "other events are passed over", { { 1, 5, "stop", "a" }, { 1, 3, "go", "b" } }, 1, "go", 3,
            { "b in 3", "told 1->3 in 3" } },
        { "duplicates run once", { { 1, 2, "go", "a" }, { 1, 2, "go", "a" } }, 1, "go", 2,
            { "a in 2", "told 1->2 in 2" } },
        { "self-transition", { { 2, 2, "go", "a" } }, 2, "go", 2, { "a in 2", "told 2->2 in 2" } },
        { "no target nor action", { { 1, 4, "go", nullptr } }, 1, "go", 4, { "told 1->4 in 4" } },
        { "unknown event", { { 1, 2, "go", "a" } }, 1, "went", 1, {} },
        { "events compare by whole value", { { 1, 2, "go", "a" } }, 1, "Go", 1, {} },
        { "no transition from the current state", { { 2, 3, "go", "a" } }, 1, "go", 1, {} },
        { "a transition without event never matches", { { 1, 2, std::nullopt, "a" } }, 1, "", 1, {} },
        { "an empty event matches an empty one", { { 1, 2, "", "a" } }, 1, "", 2,
            { "a in 2", "told 1->2 in 2" } },
        { "no transitions", {}, 1, "go", 1, {} },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        freshScreen();
        // Setting the state logs nothing, so the log is still empty when the event is dispatched.
        machine().setCurrentState(test.start);
        for (const auto& row : test.transitions) {
            // A null action cannot be turned into the std::string that add takes, so these rows go
            // to the machine directly.
            if (row.action)
                add(row.from, row.to, row.event, row.action);
            else
                machine().addTransition(row.from, row.to, row.event, nullptr, nullptr);
        }
        machine().dispatchEvent(test.event);
        EXPECT_EQ(machine().currentState(), test.expectedState);
        EXPECT_EQ(screen->log, test.expectedLog);
    }
}

TEST_F(RQStateMachineTest, NewMachinesStartInTheirStateWithNothingElse)
{
    EXPECT_EQ(RQStateMachine().currentState(), 0);
    EXPECT_EQ(RQStateMachine::create()->currentState(), 0);
    // Hides the fixture's machine() accessor, so the checks below look at a machine that was never
    // given a delegate.
    auto machine = RQStateMachine::create(-7);
    EXPECT_EQ(machine->currentState(), -7);
    EXPECT_TRUE(machine->transitions().empty());
    EXPECT_EQ(machine->delegate(), nullptr);
}

TEST_F(RQStateMachineTest, SettingTheStateIsSilentAndMovesWhereEventsMatch)
{
    // Both transitions listen for "go", so the one that runs reveals which state the match used.
    add(1, 2, "go", "from 1");
    add(5, 6, "go", "from 5");

    machine().setCurrentState(5);
    EXPECT_EQ(machine().currentState(), 5);
    EXPECT_TRUE(screen->log.empty());

    machine().dispatchEvent("go");
    EXPECT_EQ(machine().currentState(), 6);
    EXPECT_EQ(screen->log, (std::vector<std::string> { "from 5 in 6", "told 5->6 in 6" }));
}

TEST_F(RQStateMachineTest, MemberFunctionActionsRunOnTheirOwner)
{
    machine().addTransition(1, 2, "go", screen.get(), &Screen::enter);
    machine().dispatchEvent("go");
    EXPECT_EQ(screen->log, (std::vector<std::string> { "enter in 2", "told 1->2 in 2" }));
}

TEST_F(RQStateMachineTest, ATargetThatIsGoneRunsNothingButTheTransitionHappens)
{
    // A second screen, because the fixture's own must survive to receive the delegate call.
    auto target = std::make_shared<Screen>();
    target->machine = screen->machine;
    machine().addTransition(1, 2, "go", target.get(), &Screen::enter);
    std::weak_ptr<Screen> weakTarget = target;
    target.reset();
    ASSERT_TRUE(weakTarget.expired()); // The machine never kept it alive.
    // The transition stays in the list after its target has gone; its target just reads as null.
    EXPECT_EQ(machine().transitions().front()->target(), nullptr);

    machine().dispatchEvent("go");
    EXPECT_EQ(machine().currentState(), 2);
    EXPECT_EQ(screen->log, (std::vector<std::string> { "told 1->2 in 2" }));
}

TEST_F(RQStateMachineTest, ATargetWithoutActionOnlyMovesAndTells)
{
    machine().addTransition(1, 2, "go", screen, nullptr);
    machine().dispatchEvent("go");
    EXPECT_EQ(machine().currentState(), 2);
    EXPECT_EQ(screen->log, (std::vector<std::string> { "told 1->2 in 2" }));
}

TEST_F(RQStateMachineTest, ADelegateThatIsGoneOrSilentIsNotAnObstacle)
{
    add(1, 2, "go", "a");
    add(2, 3, "go", "b");
    auto silent = std::make_shared<SilentDelegate>();
    // Takes the screen's place as delegate, so the log expected below has actions but no "told"
    // entries.
    machine().setDelegate(silent);
    machine().dispatchEvent("go");
    silent.reset();
    EXPECT_EQ(machine().delegate(), nullptr);
    machine().dispatchEvent("go");

    EXPECT_EQ(machine().currentState(), 3);
    EXPECT_EQ(screen->log, (std::vector<std::string> { "a in 2", "b in 3" }));
}

TEST_F(RQStateMachineTest, AnEventFromAnActionIsTakenAtOnceInsideTheOuterTransition)
{
    machine().addTransition(1, 2, "go", screen.get(), [](Screen& self) {
        self.record("outer");
        // Runs to the end before it returns: state 3, the inner action and the inner delegate call
        // all come before "outer done". Events are not queued.
        self.machine->dispatchEvent("next");
        self.record("outer done");
    });
    add(2, 3, "next", "inner");

    machine().dispatchEvent("go");
    // The outer delegate call still names the outer transition, and the state stays where the
    // inner one led.
    EXPECT_EQ(machine().currentState(), 3);
    EXPECT_EQ(screen->log,
        (std::vector<std::string> {
            "outer in 2", "inner in 3", "told 2->3 in 3", "outer done in 3", "told 1->2 in 3" }));
}

TEST_F(RQStateMachineTest, AnEventFromAnActionMatchesTheStateAsItThenIs)
{
    machine().addTransition(1, 2, "go", screen.get(), [](Screen& self) {
        // Replaces the 2 that the running transition has just set, so "next" matches 7->8 and not
        // 2->3. The outer transition is still reported as 1->2, by then in state 8.
        self.machine->setCurrentState(7);
        self.machine->dispatchEvent("next");
    });
    add(2, 3, "next", "from 2");
    add(7, 8, "next", "from 7");

    machine().dispatchEvent("go");
    EXPECT_EQ(machine().currentState(), 8);
    EXPECT_EQ(screen->log, (std::vector<std::string> { "from 7 in 8", "told 7->8 in 8", "told 1->2 in 8" }));
}

TEST_F(RQStateMachineTest, AnEventFromTheDelegateIsTakenAtOnce)
{
    add(1, 2, "go", "a");
    add(2, 3, "next", "b");
    screen->whenTo = 2;
    // Captures a raw pointer because the screen stores this function itself; a shared pointer
    // would form a cycle and never let the screen go.
    screen->onDidTransition = [screen = screen.get()] { screen->machine->dispatchEvent("next"); };

    machine().dispatchEvent("go");
    EXPECT_EQ(machine().currentState(), 3);
    // The outer call is logged before the inner transition here, unlike a dispatch from an action,
    // because telling the delegate is the outer transition's last step.
    EXPECT_EQ(
        screen->log, (std::vector<std::string> { "a in 2", "told 1->2 in 2", "b in 3", "told 2->3 in 3" }));
}

TEST_F(RQStateMachineTest, AnActionMayAddTransitionsWhileItRuns)
{
    machine().addTransition(1, 2, "go", screen.get(), [](Screen& self) {
        // Enough additions to make a growing array move its storage while the outer action is
        // still running, so a dispatch that kept a reference into such storage would break.
        for (int i = 0; i < 64; ++i)
            self.machine->addTransition(2, 100 + i, "next", nullptr, nullptr);
        self.machine->dispatchEvent("next");
    });

    machine().dispatchEvent("go");
    // All 64 new transitions match "next" in state 2, and the first one added leads to 100. With
    // the outer transition the list holds 65.
    EXPECT_EQ(machine().currentState(), 100);
    EXPECT_EQ(machine().transitions().size(), 65U);
    EXPECT_EQ(screen->log, (std::vector<std::string> { "told 2->100 in 100", "told 1->2 in 100" }));
}

TEST_F(RQStateMachineTest, AnOwnerThatDropsItsMachineInAnActionStillHearsOfTheTransition)
{
    std::weak_ptr<RQStateMachine> weakMachine = screen->machine;
    std::int32_t toldTo = -1;
    struct Delegate final : RQStateMachineDelegate {
        std::int32_t* toldTo;
        // The results tell the failures apart: -1 means never told, -2 means told in a different
        // state, and 2 means told while the machine was still usable.
        void stateMachine(RQStateMachine& sender, std::int32_t, std::int32_t toState) override
        {
            *toldTo = sender.currentState() == toState ? toState : -2;
        }
    };
    auto delegate = std::make_shared<Delegate>();
    delegate->toldTo = &toldTo;
    machine().setDelegate(delegate);
    // Drops the last outside reference in the middle of the dispatch, so the dispatch itself has
    // to keep the machine alive until the delegate has been told.
    machine().addTransition(1, 2, "go", screen.get(), [](Screen& self) { self.machine.reset(); });

    screen->machine->dispatchEvent("go"); // The screen holds the only reference.
    EXPECT_EQ(toldTo, 2);
    // That hold ends with the dispatch; otherwise the machine would leak.
    EXPECT_TRUE(weakMachine.expired());
}

TEST_F(RQStateMachineTest, ATransitionKeepsACopyOfItsEventAndHoldsItsTargetWeakly)
{
    std::string event = "go";
    auto target = std::make_shared<Screen>();
    // The stored form of an action takes the base Object; the typed lambdas in the other tests are
    // passed through addTransition.
    RQStateMachineTransition::Action action = [](platform::Object&) {};
    auto transition = RQStateMachineTransition::transitionWithFromState(3, 4, event, target, action);
    event = "changed";

    EXPECT_EQ(transition->fromState(), 3);
    EXPECT_EQ(transition->toState(), 4);
    EXPECT_EQ(transition->event(), "go");
    EXPECT_EQ(transition->target(), target);
    EXPECT_TRUE(transition->action());
    target.reset();
    EXPECT_EQ(transition->target(), nullptr);

    auto bare = RQStateMachineTransition::transitionWithFromState(3, 4, std::nullopt, nullptr, nullptr);
    EXPECT_EQ(bare->event(), std::nullopt);
    EXPECT_EQ(bare->target(), nullptr);
    EXPECT_FALSE(bare->action());
}

} // namespace
