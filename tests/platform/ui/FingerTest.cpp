/*
 * Checks a synthetic finger that taps, drags, pinches and reads views: a gesture returns an empty
 * optional when it was made, or a sentence saying why it was refused. The main fixture puts a card
 * with a button above a multi-touch surface in a 375 by 667 window, and recording views keep where
 * the touches land, so that a test can compare whole paths with worked coordinates. The longer
 * refusal tables call rebuild() before each case, since a case spoils the screen it arranges. The
 * last group reads text back as it shows, after truncation, clipping, hiding and masking.
 */
#include "UITest.h"

#include "platform/ui/Button.h"
#include "platform/ui/Finger.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

using namespace platform;

namespace tavo::test {
namespace {

// A surface that keeps where each finger went, in its own points, as the touches reach it.
class TouchSurface final : public View {
public:
    using View::View;
    void touchesBegan(const TouchSet& touches, const Event&) override { note(touches); }
    void touchesMoved(const TouchSet& touches, const Event&) override { note(touches); }
    void touchesEnded(const TouchSet& touches, const Event&) override
    {
        note(touches);
        // One callback may carry several fingers, so lifts are counted by the size of the set.
        // note() has already added the lift point, which is why the path of a finished drag ends
        // with its last position twice.
        lifted += static_cast<int>(touches.size());
    }
    // Keyed by touch identifier, so the two fingers of a pinch keep separate paths. Positions from
    // successive gestures pile up under the same key until the map is cleared.
    std::map<int, std::vector<Point>> paths;
    int lifted { 0 };

private:
    void note(const TouchSet& touches)
    {
        for (const auto& touch : touches)
            paths[touch->identifier()].push_back(touch->locationInView(this));
    }
};

class FingerTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        window().setFrame({ 0, 0, 375, 667 });
        rebuild();
    }

    // The screen again as it starts: a card holding the button GO, and a surface below it that
    // takes several fingers.
    void rebuild()
    {
        // The loop walks a copy of the list, so that taking views out of the window cannot disturb
        // the iteration.
        for (const auto& view : std::vector(window().subviews()))
            view->removeFromSuperview();
        // Goes back to zero with the new button, because refusal() requires that no tap has
        // arrived since the last rebuild.
        taps = 0;
        card = addView<View>({ 20, 100, 300, 200 });
        card->setAccessibilityIdentifier("card");
        button = Button::create({ 10, 10, 120, 40 });
        button->setAccessibilityIdentifier("go");
        button->setTitle("GO");
        button->addTarget(nullptr, [this](Control&) { ++taps; }, ControlEvent::TouchUpInside);
        card->addSubview(button);
        surface = addView<TouchSurface>({ 20, 350, 300, 200 });
        surface->setAccessibilityIdentifier("map");
        // A pinch needs this: both of its fingers land on the same view.
        surface->setMultipleTouchEnabled(true);
    }

    // Taps the button expecting a refusal, and returns its wording. A tap that goes through yields
    // "(taken)" instead, so a comparison with the expected sentence fails with something readable.
    std::string refusal()
    {
        auto refused = Finger::tap(*button);
        EXPECT_EQ(taps, 0) << "a refused tap touched the button";
        return refused.value_or("(taken)");
    }

    std::shared_ptr<View> card;
    std::shared_ptr<Button> button;
    std::shared_ptr<TouchSurface> surface;
    int taps { 0 };
};

TEST_F(FingerTest, ATapOnAWholeVisibleControlReachesIt)
{
    EXPECT_EQ(Finger::tap(*button), std::nullopt);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(Finger::tap("go"), std::nullopt);
    EXPECT_EQ(Finger::tap("GO"), std::nullopt) << "found by its label too";
    // One tap by reference, one by accessibility identifier and one by title make three.
    EXPECT_EQ(taps, 3);
    // The touch point is the middle of the control, on the screen.
    EXPECT_EQ(std::get<Point>(Finger::touchPoint(*button)), (Point { 20 + 10 + 60, 100 + 10 + 20 }));
}

TEST_F(FingerTest, ALabelTapsTheControlThatHoldsIt)
{
    // The label has the size of the button, 120 by 40, so the middle of the label is also the
    // middle of the button and the touch counts for the button.
    auto label = Label::create({ 0, 0, 120, 40 });
    label->setText("inside");
    button->addSubview(label);
    EXPECT_EQ(Finger::tap(*label), std::nullopt);
    EXPECT_EQ(taps, 1);
}

// Each way a rider could not tap the button, and what the refusal says.
TEST_F(FingerTest, AControlTheRiderCouldNotTapRefusesTheTapAndSaysWhy)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* says;
    };
    // The closures read the fixture's members when they run, not when the table is built, so they
    // act on the card and button that rebuild() has just made. The two transparent cases differ in
    // degree: an alpha of 0.001 is refused just as 0 is.
    const std::vector<Case> cases {
        { "hidden", [&] { button->setHidden(true); }, "\"go\" is hidden" },
        { "inside a hidden view", [&] { card->setHidden(true); }, "\"go\" is inside a hidden \"card\"" },
        { "transparent", [&] { button->setAlpha(0); }, "\"go\" is transparent" },
        { "inside a transparent view", [&] { card->setAlpha(0.001); }, "\"go\" is inside a transparent \"card\"" },
        { "disabled", [&] { button->setEnabled(false); }, "\"go\" is disabled" },
        { "inside a view that takes no touches", [&] { card->setUserInteractionEnabled(false); },
            "\"go\" is inside \"card\", which takes no touches" },
        { "cut off partly by a clipping ancestor",
            [&] {
                card->setClipsToBounds(true);
                // The button now spans 200 to 320 in a card 300 wide, so 100 of its 120 points
                // show.
                button->setFrame({ 200, 10, 120, 40 });
            },
            "\"go\" is cut off by \"card\": 100x40 of its 120x40 shows" },
        { "cut off wholly by a clipping ancestor",
            [&] {
                card->setClipsToBounds(true);
                // The button starts at 250, below the card's height of 200, so nothing of it
                // shows. A later case uses the same frame without clipping: there the button is
                // drawn, but touches outside the card do not reach it, and the refusal says so.
                button->setFrame({ 10, 250, 120, 40 });
            },
            "\"go\" is cut off wholly by \"card\"" },
        { "outside an ancestor that takes touches only in its bounds", [&] { button->setFrame({ 10, 250, 120, 40 }); },
            "\"go\" lies outside \"card\", which takes touches only within its bounds" },
        { "partly off screen", [&] { card->setFrame({ 300, 100, 300, 200 }); },
            "\"go\" is partly off screen: 65x40 of its 120x40 shows" },
        { "off screen", [&] { card->setFrame({ 20, 700, 300, 200 }); }, "\"go\" is off screen" },
        { "covered by another view",
            [&] {
                // Added last, so it lies above the card. It spans the window down to 400 and so
                // covers the button, which sits between 110 and 150.
                auto sheet = addView<View>({ 0, 0, 375, 400 });
                sheet->setAccessibilityIdentifier("sheet");
            },
            "\"go\" is covered by \"sheet\"" },
        { "in no window", [&] { card->removeFromSuperview(); }, "\"go\" is not on screen (in no visible window)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must start from an untouched screen; otherwise a hidden card from one case
        // would decide the refusal of the next.
        rebuild();
        c.arrange();
        EXPECT_EQ(refusal(), c.says);
    }
}

TEST_F(FingerTest, ATapByNameOnNothingVisibleSaysSo)
{
    button->setHidden(true);
    // The search by name passes over hidden views, so the refusal speaks of no visible view, where
    // a tap on the button itself would say that it is hidden.
    EXPECT_EQ(Finger::tap("go"), "no visible view \"go\"");
    EXPECT_EQ(Finger::tap("nothing"), "no visible view \"nothing\"");
}

TEST_F(FingerTest, ATapHoldsTheFingerDownWhileTheHostDrawsAFrame)
{
    bool highlightedWhileDown = false;
    // The callback runs between landing and lifting, the one moment at which the highlight can be
    // seen; after the tap it is gone again.
    EXPECT_EQ(Finger::tap(*button, [&] { highlightedWhileDown = button->isHighlighted(); }), std::nullopt);
    EXPECT_TRUE(highlightedWhileDown);
    EXPECT_FALSE(button->isHighlighted());
}

// A view that keeps the path of the touches it is given, in its own coordinates.
class TouchPad final : public View {
public:
    using View::View;
    void touchesBegan(const TouchSet& touches, const Event&) override { keep(touches, "down"); }
    void touchesMoved(const TouchSet& touches, const Event&) override { keep(touches, "move"); }
    void touchesEnded(const TouchSet& touches, const Event&) override { keep(touches, "up"); }

    std::vector<std::pair<std::string, Point>> path;

private:
    // Stores the phase beside the position, so a test can check the order of landing, moves and
    // lift as well as where they happened.
    void keep(const TouchSet& touches, const char* what)
    {
        for (const auto& touch : touches)
            path.emplace_back(what, touch->locationInView(this));
    }
};

TEST_F(FingerTest, ADragPutsTheFingerDownAtItsStartAndSlidesItAlongItsPathInEvenSteps)
{
    using Step = std::pair<std::string, Point>;
    auto pad = std::make_shared<TouchPad>(Rect { 20, 400, 300, 100 });
    window().addSubview(pad);
    int steps = 0;
    // The leg runs 250 across and 20 up in five moves, so each adds 50 and -4: from 10,50 the
    // first move reaches 60,46. The callback runs six times, once after landing and once after
    // each of the five moves, but not after the lift.
    EXPECT_EQ(Finger::drag(*pad, { { 10, 50 }, { 260, 30 } }, [&] { ++steps; }), std::nullopt);
    ASSERT_EQ(pad->path.size(), 7u) << "down, five moves, up";
    EXPECT_EQ(pad->path.front(), (Step { "down", { 10, 50 } }));
    EXPECT_EQ(pad->path[1], (Step { "move", { 60, 46 } }));
    EXPECT_EQ(pad->path[5], (Step { "move", { 260, 30 } }));
    EXPECT_EQ(pad->path.back(), (Step { "up", { 260, 30 } }));
    EXPECT_EQ(steps, 6) << "after the landing and after each move";

    // Away and back without lifting; the path may leave the view, and the finger follows it.
    pad->path.clear();
    // Each of the two legs gets five moves however long it is: the first advances by 22, the
    // second by -60, so the move after the turn at 400 is at 340. Landing, ten moves and lift make
    // twelve entries.
    EXPECT_EQ(Finger::drag(*pad, { { 290, 50 }, { 400, 50 }, { 100, 50 } }), std::nullopt);
    ASSERT_EQ(pad->path.size(), 12u);
    EXPECT_EQ(pad->path[5], (Step { "move", { 400, 50 } }));
    EXPECT_EQ(pad->path[6], (Step { "move", { 340, 50 } }));
    EXPECT_EQ(pad->path.back(), (Step { "up", { 100, 50 } }));
    // A single landing shows that the turn was made without lifting the finger.
    EXPECT_EQ(std::ranges::count(pad->path, std::string("down"), &Step::first), 1);
}

TEST_F(FingerTest, ADragRefusesAStartTheRiderCouldNotTouch)
{
    auto pad = std::make_shared<TouchPad>(Rect { 20, 400, 300, 100 });
    window().addSubview(pad);
    pad->setAccessibilityIdentifier("pad");
    // Covers the first 40 points of the pad in both directions, so a start at 10,10 is covered
    // while one at 100,50 is free.
    auto corner = addView<View>({ 20, 400, 40, 40 });
    corner->setAccessibilityIdentifier("corner");
    struct Case {
        std::vector<Point> path;
        const char* says;
    };
    // The three cases fail for different reasons: a view on top, a start beyond the pad's width of
    // 300, and a path with one point and so no end.
    const Case cases[] = {
        { { { 10, 10 }, { 200, 10 } }, "\"pad\" is covered by \"corner\"" },
        { { { 310, 10 }, { 200, 10 } }, "\"pad\" does not reach 310,10" },
        { { { 100, 50 } }, "a drag of \"pad\" needs a start and an end" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Finger::drag(*pad, c.path), c.says);
    pad->setHidden(true);
    EXPECT_EQ(Finger::drag(*pad, { { 100, 50 }, { 200, 50 } }), "\"pad\" is hidden");
    EXPECT_TRUE(pad->path.empty()) << "a refused drag touches nothing";
}

TEST_F(FingerTest, ADragMovesOneFingerFromTheMiddleInEvenStepsAndLiftsItThere)
{
    int moves = 0;
    // This form takes an offset and a number of steps. From the middle, 150,100, each of four
    // steps adds 10 and -7.5, ending at 190,70. Its callback runs after the moves alone, four
    // times, unlike the form with a path, which also calls after landing.
    EXPECT_EQ(Finger::drag(*surface, { 40, -30 }, 4, [&] { ++moves; }), std::nullopt);
    EXPECT_EQ(moves, 4);
    ASSERT_EQ(surface->paths.size(), 1u);
    EXPECT_EQ(surface->paths[Finger::kTouchIdentifier],
        (std::vector<Point> { { 150, 100 }, { 160, 92.5 }, { 170, 85 }, { 180, 77.5 }, { 190, 70 }, { 190, 70 } }));
    EXPECT_EQ(surface->lifted, 1);
}

// A pin over the middle of a map leaves its edges to drag and pinch.
TEST_F(FingerTest, AGestureMayStartBesideWhatCoversTheMiddle)
{
    // In the surface's own points the pin spans 120 to 180 across and 70 to 130 down, right over
    // the middle at 150,100.
    auto pin = addView<View>({ 140, 420, 60, 60 });
    EXPECT_NE(Finger::drag(*surface, { 50, 0 }), std::nullopt);
    // With a start point given, the covered middle no longer matters. The drag refused above
    // recorded nothing, so the first entry in the path is this start.
    EXPECT_EQ(Finger::drag(*surface, { 50, 0 }, 2, {}, Point { 40, 150 }), std::nullopt);
    EXPECT_EQ(surface->paths[Finger::kTouchIdentifier].front(), (Point { 40, 150 }));
    EXPECT_EQ(surface->paths[Finger::kTouchIdentifier].back(), (Point { 90, 150 }));
    // The fingers land 60 apart about x 60, at 30 and 90. Scaled by 1.5 they end 90 apart, at 15
    // and 105.
    EXPECT_EQ(Finger::pinch(*surface, 1.5, 60, 2, {}, Point { 60, 30 }), std::nullopt);
    EXPECT_EQ(surface->paths[Finger::kSecondTouchIdentifier].back(), (Point { 105, 30 }));
}

// A map larger than its clipping frame is dragged where it shows, not where it is cut off.
TEST_F(FingerTest, AGestureAtAPointNeedsOnlyThatPointToShow)
{
    auto frame = addView<View>({ 0, 100, 375, 300 });
    frame->setAccessibilityIdentifier("frame");
    frame->setClipsToBounds(true);
    // The map starts 100 above its frame, so its first 100 points are cut off and its rows from
    // 100 to 400 show.
    auto map = std::make_shared<TouchSurface>(Rect { 0, -100, 375, 500 });
    frame->addSubview(map);
    // Without a start point the whole view has to show, even though the middle of this map, at 250
    // down, is in the visible part.
    EXPECT_NE(Finger::drag(*map, { 0, 50 }), std::nullopt) << "the whole map does not show";
    EXPECT_EQ(Finger::drag(*map, { 0, 50 }, 2, {}, Point { 40, 150 }), std::nullopt);
    EXPECT_EQ(map->paths[Finger::kTouchIdentifier].back(), (Point { 40, 200 }));
    // The map has no identifier, so the refusal names it by class, position and size. The position
    // is the one in the window: -100 inside a frame that starts at 100 gives 0.
    EXPECT_EQ(Finger::drag(*map, { 0, 50 }, 2, {}, Point { 40, 50 }), "TouchSurface at 0,0 375x500 is cut off at 40,50 by \"frame\"");
}

TEST_F(FingerTest, APinchSpreadsTwoFingersLevelAboutTheMiddle)
{
    // Two fingers 100 apart about x 150 land at 100 and 200; at scale 2 they end 200 apart, at 50
    // and 250.
    EXPECT_EQ(Finger::pinch(*surface, 2, 100, 2), std::nullopt);
    ASSERT_EQ(surface->paths.size(), 2u);
    EXPECT_EQ(surface->paths[Finger::kTouchIdentifier].front(), (Point { 100, 100 }));
    EXPECT_EQ(surface->paths[Finger::kTouchIdentifier].back(), (Point { 50, 100 }));
    EXPECT_EQ(surface->paths[Finger::kSecondTouchIdentifier].front(), (Point { 200, 100 }));
    EXPECT_EQ(surface->paths[Finger::kSecondTouchIdentifier].back(), (Point { 250, 100 }));
    EXPECT_EQ(surface->lifted, 2);
    // Together again: a scale under one.
    surface->paths.clear();
    // Half of 100 leaves the fingers 50 apart, 25 on each side of 150.
    EXPECT_EQ(Finger::pinch(*surface, 0.5, 100, 2), std::nullopt);
    EXPECT_EQ(surface->paths[Finger::kTouchIdentifier].back(), (Point { 125, 100 }));
    EXPECT_EQ(surface->paths[Finger::kSecondTouchIdentifier].back(), (Point { 175, 100 }));
}

// A drag or a pinch the rider could not make touches nothing and says why, as a refused tap does.
TEST_F(FingerTest, AGestureOnAViewTheRiderCouldNotTouchIsRefused)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<std::optional<std::string>()> gesture;
        const char* says;
    };
    // Both closures look up the surface at each call, so they touch the one from the latest
    // rebuild(). The pinch leaves its distance to the default, which is the 100 points named in
    // the last refusal of the table.
    const auto drag = [&] { return Finger::drag(*surface, { 50, 0 }); };
    const auto pinch = [&] { return Finger::pinch(*surface, 2); };
    const auto sheet = [&](const Rect& frame) {
        auto over = addView<View>(frame);
        over->setAccessibilityIdentifier("sheet");
    };
    // In the pinch beside the sheet, the fingers would land at 120 and 220 in the window; the
    // sheet starts at 200, so it takes the second. In the last case the surface is 80 wide, and
    // fingers at -10 and 90 would both miss it.
    const std::vector<Case> cases {
        { "a drag on a hidden view", [&] { surface->setHidden(true); }, drag, "\"map\" is hidden" },
        { "a drag on a covered view", [&] { sheet({ 0, 300, 375, 367 }); }, drag, "\"map\" is covered by \"sheet\"" },
        { "a pinch on a hidden view", [&] { surface->setHidden(true); }, pinch, "\"map\" is hidden" },
        // The middle is clear, but the second finger would land on the sheet.
        { "a pinch with one finger on a view over it", [&] { sheet({ 200, 350, 175, 200 }); }, pinch,
            "\"map\" is covered by \"sheet\"" },
        { "a drag from a point outside the view", [] {}, [&] { return Finger::drag(*surface, { 50, 0 }, 8, {}, Point { 400, 10 }); },
            "\"map\" does not reach 400,10" },
        { "a drag from a point a view covers", [&] { sheet({ 20, 350, 100, 100 }); },
            [&] { return Finger::drag(*surface, { 50, 0 }, 8, {}, Point { 10, 10 }); }, "\"map\" is covered by \"sheet\"" },
        { "a pinch wider than the view", [&] { surface->setFrame({ 20, 350, 80, 200 }); }, pinch,
            "\"map\" is too narrow for two fingers 100 points apart" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rebuild();
        c.arrange();
        EXPECT_EQ(c.gesture(), c.says);
        EXPECT_TRUE(surface->paths.empty()) << "a refused gesture touched the view";
    }
}

class FingerReadTest : public UITest {
protected:
    // Adds the label to the given parent, or straight to the window when there is none.
    std::shared_ptr<Label> label(const Rect& frame, const std::string& text, View* parent = nullptr)
    {
        auto made = Label::create(frame);
        // How much of a text fits a given width depends on the font, and the tests for truncated
        // and clipped labels rely on that, so the size is fixed here.
        made->setFont(Font::system(13));
        made->setText(text);
        if (parent)
            parent->addSubview(made);
        else
            window().addSubview(made);
        return made;
    }
};

TEST_F(FingerReadTest, AWholeLabelReadsItsText)
{
    auto whole = label({ 20, 20, 300, 30 }, "HIGH-END CARS WITH TOP DRIVERS");
    EXPECT_EQ(Finger::read(*whole), "HIGH-END CARS WITH TOP DRIVERS");
}

TEST_F(FingerReadTest, ATruncatedLabelReadsWhatItDrawsWithItsEllipsis)
{
    auto cut = label({ 20, 20, 120, 30 }, "HIGH-END CARS WITH TOP DRIVERS");
    const auto read = Finger::read(*cut);
    EXPECT_TRUE(read.starts_with("HIGH-END")) << read;
    EXPECT_TRUE(read.ends_with("\u2026")) << read;
    // Sizes are in bytes and the ellipsis takes three in UTF-8, so the text before it must be
    // shorter than the full 30 by more than three.
    EXPECT_LT(read.size(), std::string("HIGH-END CARS WITH TOP DRIVERS").size()) << read;
}

TEST_F(FingerReadTest, ALabelCutOffByAClippingViewReadsOnlyWhatShows)
{
    auto box = addView<View>({ 20, 20, 60, 30 });
    box->setClipsToBounds(true);
    // The label is 200 wide, but the box shows its first 60 points. The result must be a plain
    // beginning of the text, so it carries no ellipsis: the label is cut by the box and not
    // truncated by itself.
    auto price = label({ 0, 0, 200, 30 }, "$14.20 and more", box.get());
    const auto read = Finger::read(*box);
    EXPECT_FALSE(read.empty());
    EXPECT_TRUE(std::string("$14.20 and more").starts_with(read)) << read;
    EXPECT_LT(read.size(), std::string("$14.20 and more").size()) << read;
    // Wholly cut off: nothing is read of it.
    price->setFrame({ 100, 0, 200, 30 });
    EXPECT_EQ(Finger::read(*box), "");
}

TEST_F(FingerReadTest, AViewReadsItsShownTextsInTreeOrderAndSkipsHiddenOnes)
{
    auto row = addView<View>({ 0, 100, 375, 44 });
    label({ 10, 0, 100, 44 }, "Visa", row.get());
    label({ 120, 0, 100, 44 }, "secret", row.get())->setHidden(true);
    label({ 230, 0, 100, 44 }, "\u2022\u2022\u2022\u2022 4242", row.get());
    EXPECT_EQ(Finger::read(*row), "Visa, \u2022\u2022\u2022\u2022 4242");
}

TEST_F(FingerReadTest, ASecretFieldReadsAsDotsAndAnEmptyFieldAsItsPlaceholder)
{
    auto field = addView<TextField>({ 10, 10, 200, 40 });
    field->setPlaceholder("Password");
    EXPECT_EQ(Finger::read(*field), "Password");
    field->setSecureTextEntry(true);
    // The accented letter takes two bytes in UTF-8, yet five dots are expected: one for each
    // character, not for each byte.
    field->setText("h\u00e9llo");
    EXPECT_EQ(Finger::read(*field), "\u2022\u2022\u2022\u2022\u2022");
}

TEST_F(FingerReadTest, APictureReadsAsItsAccessibilityLabel)
{
    auto picture = addView<ImageView>({ 10, 10, 40, 40 });
    picture->setAccessibilityLabel("Close");
    EXPECT_EQ(Finger::read(*picture), "Close");
    // The accessibility label stays set, but a hidden picture reads as nothing.
    picture->setHidden(true);
    EXPECT_EQ(Finger::read(*picture), "");
}

} // namespace
} // namespace tavo::test
