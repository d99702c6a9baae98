/*
 * Exercises a label that counts from one whole number to another through a layer of its own. The
 * tests call setValue(), step the fixture's clock and compare the label's text, the layer's string
 * and the completion flag. The layer's currentValue() is the target as soon as a count begins,
 * whereas presentedValue() is the number on screen, and a new count starts from the latter.
 * Without animation everything happens inside the call, so the clock need not move.
 */
#include "rider/UI/RQCountingLabel.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "KitSnapshots.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"

#include "platform/graphics/Image.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using rider::RQCountingLabel;

class RQCountingLabelTest : public tavo::test::PlatformTest {
protected:
    // The distinct texts the label showed while the clock ran for `seconds`, refresh by refresh.
    std::vector<std::string> textsOver(RQCountingLabel& label, double seconds)
    {
        // The list begins with the text shown before the clock moves, so the starting number is
        // part of the result.
        std::vector<std::string> texts { label.text() };
        // The cast drops any fraction of a refresh, and the two extra steps carry the clock past
        // the end: 0.6 s gives 36 + 2 = 38 refreshes.
        const auto steps = static_cast<int>(seconds * 60) + 2;
        for (int i = 0; i < steps; ++i) {
            clock().advance(platform::DisplayLink::refreshInterval());
            // Only neighbouring repeats are merged, so a number that came back later would still
            // appear twice and fail the comparison.
            if (label.text() != texts.back())
                texts.push_back(label.text());
        }
        return texts;
    }
};

TEST_F(RQCountingLabelTest, StartsWithItsValue)
{
    auto label = RQCountingLabel::create(42);
    EXPECT_EQ(label->frame(), platform::Rect {});
    EXPECT_EQ(label->text(), "42");
    EXPECT_EQ(label->countingLayer()->string(), "42");
    EXPECT_EQ(label->countingLayer()->currentValue(), 42);
    EXPECT_EQ(label->countingLayer()->countingDelegate().get(), label.get());
}

TEST_F(RQCountingLabelTest, CountsThroughEveryWholeNumberAndRestsOnTheTarget)
{
    struct Case {
        int from;
        int to;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases {
        { 3, 7, { "3", "4", "5", "6", "7" } },
        // Down: the animation runs to one above the target, which shows when it ends.
        { 7, 3, { "7", "6", "5", "4", "3" } },
        { -2, 1, { "-2", "-1", "0", "1" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        auto label = RQCountingLabel::create(c.from);
        // An empty optional means the completion has not run, which a plain bool could not tell
        // from a completion with false.
        std::optional<bool> finished;
        label->setValue(c.to, true, 0.5, [&](bool f) { finished = f; });
        EXPECT_EQ(label->countingLayer()->currentValue(), c.to);
        // This tests whether the optional holds a value, not which value it holds.
        EXPECT_FALSE(finished);
        // The count lasts 0.5 s; the remaining 0.1 s lets the animation end and its completion
        // run.
        auto texts = textsOver(*label, 0.6);
        // Counting up, the step one past the target may flash for the last instant only.
        if (c.to > c.from)
            std::erase(texts, std::to_string(c.to + 1));
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(label->text(), std::to_string(c.to));
        EXPECT_EQ(label->countingLayer()->string(), std::to_string(c.to));
        EXPECT_FALSE(label->countingLayer()->hasAnimations());
        EXPECT_EQ(finished, true);
    }
}

TEST_F(RQCountingLabelTest, ANewCountStartsFromTheNumberOnScreen)
{
    auto label = RQCountingLabel::create(0);
    std::optional<bool> first;
    label->setValue(100, true, 1.0, [&](bool f) { first = f; });
    clock().advance(std::chrono::milliseconds(300));
    // The number reached after 0.3 s of a 1 s count depends on the animation's timing, so it is
    // read back and only required to lie strictly between the two ends.
    const int onScreen = std::stoi(label->text());
    ASSERT_GT(onScreen, 0);
    ASSERT_LT(onScreen, 100);
    label->setValue(10, true, 0.5, nullptr);
    // The second count must begin at this number and not at 100, the target of the count it
    // replaces; otherwise the label would jump.
    EXPECT_EQ(label->countingLayer()->presentedValue(), onScreen);
    clock().advance(std::chrono::seconds(1));
    EXPECT_EQ(label->text(), "10");
    // The first count was cut short.
    EXPECT_EQ(first, false);
}

TEST_F(RQCountingLabelTest, WithoutAnimationShowsAtOnceAndCompletesWithTrue)
{
    auto label = RQCountingLabel::create(3);
    std::optional<bool> finished;
    // The duration has no effect here: the completion has run by the time the call returns.
    label->setValue(12, false, 0.5, [&](bool f) { finished = f; });
    EXPECT_EQ(finished, true);
    EXPECT_EQ(label->text(), "12");
    EXPECT_EQ(label->countingLayer()->string(), "12");
    // With the value alone, the number is set without animation.
    label->setValue(-5);
    EXPECT_EQ(label->text(), "-5");
    EXPECT_FALSE(label->countingLayer()->hasAnimations());
}

TEST_F(RQCountingLabelTest, SizeFollowsTheNumberAndStylePassesToTheLayer)
{
    auto label = RQCountingLabel::create(9);
    label->setFont(rider::RQFont::h1());
    label->setTextColor(rider::RQColor::tavoAccentBlue100());
    EXPECT_EQ(label->countingLayer()->font(), rider::RQFont::h1());
    EXPECT_EQ(label->countingLayer()->foregroundColor(), rider::RQColor::tavoAccentBlue100());
    const double narrow = label->intrinsicContentSize().width;
    label->setValue(1000);
    EXPECT_GT(label->intrinsicContentSize().width, narrow);
    // Text that is not a number reaches the layer as well.
    label->setText("min");
    EXPECT_EQ(label->countingLayer()->string(), "min");

    label->setValue(1234);
    label->setBackgroundColor(rider::RQColor::whiteColor());
    // The size depends on both the font and the digits, so fitting comes after both are set and
    // just before rendering.
    label->sizeToFit();
    tavo::test::expectLooksLike(
        *platform::Renderer::renderView(*label), tavo::test::kitSnapshots(), "counting_label.png");
}

} // namespace
