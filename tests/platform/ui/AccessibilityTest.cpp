/*
 * Checks how the accessibility functions see a tree of views: which views they find, what counts
 * as on screen, the reading order, the recorded notifications and the activation point. Each test
 * builds its views in the window of the UI fixture and then changes frames or hidden flags to see
 * the answers change. Positions are given relative to the parent view, so the expected window
 * coordinates are sums along the chain of parents.
 */
#include "UITest.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

using namespace platform;

namespace tavo::test {

class AccessibilityTest : public UITest { };

TEST_F(AccessibilityTest, FindsVisibleViewsByIdentifierOrLabel)
{
    auto panel = addView({ 0, 0, 375, 200 });
    auto button = Button::create({ 10, 10, 100, 44 });
    button->setTitle("Set pickup");
    button->setAccessibilityIdentifier("set pickup location button");
    panel->addSubview(button);
    // Added after the button and carrying the same text, so it lies in front in the order of
    // subviews. The search by label must therefore return this one, although the two frames do not
    // overlap.
    auto covered = Label::create({ 10, 100, 100, 20 });
    covered->setText("Set pickup");
    panel->addSubview(covered);

    EXPECT_EQ(Accessibility::findByIdentifier(window(), "set pickup location button"), button);
    EXPECT_EQ(Accessibility::findByLabel(window(), "Set pickup"), covered) << "front to back";
    EXPECT_EQ(Accessibility::findOnScreen("set pickup location button"), button);

    // Hiding the parent is enough: the button's own flag is untouched, yet it is neither found nor
    // counted as visible.
    panel->setHidden(true);
    EXPECT_EQ(Accessibility::findByIdentifier(window(), "set pickup location button"), nullptr);
    EXPECT_FALSE(Accessibility::isVisibleOnScreen(*button));
    panel->setHidden(false);
    EXPECT_TRUE(Accessibility::isVisibleOnScreen(*button));
    window().setHidden(true);
    EXPECT_FALSE(Accessibility::isVisibleOnScreen(*button));
}

// A card parked below the bottom edge, waiting to slide in, is not on the screen until part of it
// is; a view of no size counts where it stands.
TEST_F(AccessibilityTest, AViewBeyondTheWindowsEdgesIsNotOnTheScreen)
{
    const double height = window().bounds().height();
    // The card's top sits exactly on the window's bottom edge, so none of it is inside.
    auto card = addView({ 0, height, 375, 100 });
    auto button = Button::create({ 10, 10, 100, 44 });
    card->addSubview(button);
    EXPECT_FALSE(Accessibility::isVisibleOnScreen(*button));
    // The card now shows its upper 20 points. The button starts 10 points down, so 10 of its 44
    // points are inside, and that part is enough.
    card->setFrame({ 0, height - 20, 375, 100 });
    EXPECT_TRUE(Accessibility::isVisibleOnScreen(*button)) << "its top has come in";

    auto point = addView({ 20, 20, 0, 0 });
    EXPECT_TRUE(Accessibility::isVisibleOnScreen(*point));
    point->setFrame({ -20, 20, 0, 0 });
    EXPECT_FALSE(Accessibility::isVisibleOnScreen(*point));
}

TEST_F(AccessibilityTest, ElementsReadTopToBottomThenLeftToRight)
{
    auto right = Label::create({ 200, 10, 50, 20 });
    right->setText("right");
    auto left = Label::create({ 10, 10, 50, 20 });
    left->setText("left");
    auto below = Label::create({ 10, 100, 50, 20 });
    below->setText("below");
    auto hiddenGroup = addView({ 0, 300, 100, 100 });
    hiddenGroup->setAccessibilityElementsHidden(true);
    auto secret = Label::create({ 0, 0, 50, 20 });
    secret->setText("secret");
    hiddenGroup->addSubview(secret);
    // Added in a different order from the expected one, so the result must come from the
    // positions: left and right share y = 10 and are ordered by x, and below follows at y = 100.
    for (auto& l : { below, right, left })
        window().addSubview(l);
    EXPECT_EQ(Accessibility::elements(window()), (std::vector<std::shared_ptr<View>> { left, right, below }));
}

TEST_F(AccessibilityTest, NotificationsAreRecorded)
{
    auto title = Label::create();
    Accessibility::post(AccessibilityNotification::ScreenChanged, title);
    Accessibility::announce("Driver arriving");
    auto posted = Accessibility::postedNotifications();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].notification, AccessibilityNotification::ScreenChanged);
    // The record refers to the element weakly, so lock gives it back only while something else,
    // here the local variable, keeps it alive.
    EXPECT_EQ(posted[0].element.lock(), title);
    EXPECT_EQ(posted[1].text, "Driver arriving");
    Accessibility::clearPostedNotifications();
    EXPECT_TRUE(Accessibility::postedNotifications().empty());
}

TEST_F(AccessibilityTest, ActivationPointIsTheMiddleInWindowSpaceUntilSet)
{
    auto panel = addView({ 20, 100, 200, 200 });
    auto button = View::create({ 10, 10, 40, 20 });
    panel->addSubview(button);
    // The middle adds up the parents' origins and half the size: 20 + 10 + 20 = 50 across and 100
    // + 10 + 10 = 120 down.
    EXPECT_EQ(button->accessibilityActivationPoint(), Point(50, 120));
    button->setAccessibilityActivationPoint(Point { 0, 120 });
    panel->setFrame({ 0, 0, 200, 200 });
    EXPECT_EQ(button->accessibilityActivationPoint(), Point(0, 120)) << "a set point stays put";
    button->setAccessibilityActivationPoint(std::nullopt);
    // Without a set point the middle is worked out again from the panel's new origin: 0 + 10 + 20
    // = 30 and 0 + 10 + 10 = 20.
    EXPECT_EQ(button->accessibilityActivationPoint(), Point(30, 20));
}

} // namespace tavo::test
