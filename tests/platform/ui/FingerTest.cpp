#include "UITest.h"

#include "platform/ui/Button.h"
#include "platform/ui/Finger.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

using namespace platform;

namespace tavo::test {
namespace {

class FingerTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        window().setFrame({ 0, 0, 375, 667 });
        rebuild();
    }

    // The screen again as it starts: a card holding the button GO.
    void rebuild()
    {
        for (const auto& view : std::vector(window().subviews()))
            view->removeFromSuperview();
        taps = 0;
        card = addView<View>({ 20, 100, 300, 200 });
        card->setAccessibilityIdentifier("card");
        button = Button::create({ 10, 10, 120, 40 });
        button->setAccessibilityIdentifier("go");
        button->setTitle("GO");
        button->addTarget(nullptr, [this](Control&) { ++taps; }, ControlEvent::TouchUpInside);
        card->addSubview(button);
    }

    std::string refusal()
    {
        auto refused = Finger::tap(*button);
        EXPECT_EQ(taps, 0) << "a refused tap touched the button";
        return refused.value_or("(taken)");
    }

    std::shared_ptr<View> card;
    std::shared_ptr<Button> button;
    int taps { 0 };
};

TEST_F(FingerTest, ATapOnAWholeVisibleControlReachesIt)
{
    EXPECT_EQ(Finger::tap(*button), std::nullopt);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(Finger::tap("go"), std::nullopt);
    EXPECT_EQ(Finger::tap("GO"), std::nullopt) << "found by its label too";
    EXPECT_EQ(taps, 3);
    // The touch point is the middle of the control, on the screen.
    EXPECT_EQ(std::get<Point>(Finger::touchPoint(*button)), (Point { 20 + 10 + 60, 100 + 10 + 20 }));
}

TEST_F(FingerTest, ALabelTapsTheControlThatHoldsIt)
{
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
                button->setFrame({ 200, 10, 120, 40 });
            },
            "\"go\" is cut off by \"card\": 100x40 of its 120x40 shows" },
        { "cut off wholly by a clipping ancestor",
            [&] {
                card->setClipsToBounds(true);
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
                auto sheet = addView<View>({ 0, 0, 375, 400 });
                sheet->setAccessibilityIdentifier("sheet");
            },
            "\"go\" is covered by \"sheet\"" },
        { "in no window", [&] { card->removeFromSuperview(); }, "\"go\" is not on screen (in no visible window)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rebuild();
        c.arrange();
        EXPECT_EQ(refusal(), c.says);
    }
}

TEST_F(FingerTest, ATapByNameOnNothingVisibleSaysSo)
{
    button->setHidden(true);
    EXPECT_EQ(Finger::tap("go"), "no visible view \"go\"");
    EXPECT_EQ(Finger::tap("nothing"), "no visible view \"nothing\"");
}

TEST_F(FingerTest, ATapHoldsTheFingerDownWhileTheHostDrawsAFrame)
{
    bool highlightedWhileDown = false;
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
    EXPECT_EQ(Finger::drag(*pad, { { 10, 50 }, { 260, 30 } }, [&] { ++steps; }), std::nullopt);
    ASSERT_EQ(pad->path.size(), 7u) << "down, five moves, up";
    EXPECT_EQ(pad->path.front(), (Step { "down", { 10, 50 } }));
    EXPECT_EQ(pad->path[1], (Step { "move", { 60, 46 } }));
    EXPECT_EQ(pad->path[5], (Step { "move", { 260, 30 } }));
    EXPECT_EQ(pad->path.back(), (Step { "up", { 260, 30 } }));
    EXPECT_EQ(steps, 6) << "before each move and before the lift";

    // Away and back without lifting; the path may leave the view, and the finger follows it.
    pad->path.clear();
    EXPECT_EQ(Finger::drag(*pad, { { 290, 50 }, { 400, 50 }, { 100, 50 } }), std::nullopt);
    ASSERT_EQ(pad->path.size(), 12u);
    EXPECT_EQ(pad->path[5], (Step { "move", { 400, 50 } }));
    EXPECT_EQ(pad->path[6], (Step { "move", { 340, 50 } }));
    EXPECT_EQ(pad->path.back(), (Step { "up", { 100, 50 } }));
    EXPECT_EQ(std::ranges::count(pad->path, std::string("down"), &Step::first), 1);
}

TEST_F(FingerTest, ADragRefusesAStartTheRiderCouldNotTouch)
{
    auto pad = std::make_shared<TouchPad>(Rect { 20, 400, 300, 100 });
    window().addSubview(pad);
    pad->setAccessibilityIdentifier("pad");
    auto corner = addView<View>({ 20, 400, 40, 40 });
    corner->setAccessibilityIdentifier("corner");
    struct Case {
        std::vector<Point> path;
        const char* says;
    };
    const Case cases[] = {
        { { { 10, 10 }, { 200, 10 } }, "\"pad\" at the drag's start is covered by \"corner\"" },
        { { { 310, 10 }, { 200, 10 } }, "\"pad\" does not hold the drag's start, 310,10" },
        { { { 100, 50 } }, "a drag of \"pad\" needs a start and an end" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Finger::drag(*pad, c.path), c.says);
    pad->setHidden(true);
    EXPECT_EQ(Finger::drag(*pad, { { 100, 50 }, { 200, 50 } }), "\"pad\" is hidden");
    EXPECT_TRUE(pad->path.empty()) << "a refused drag touches nothing";
}

class FingerReadTest : public UITest {
protected:
    std::shared_ptr<Label> label(const Rect& frame, const std::string& text, View* parent = nullptr)
    {
        auto made = Label::create(frame);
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
    EXPECT_LT(read.size(), std::string("HIGH-END CARS WITH TOP DRIVERS").size()) << read;
}

TEST_F(FingerReadTest, ALabelCutOffByAClippingViewReadsOnlyWhatShows)
{
    auto box = addView<View>({ 20, 20, 60, 30 });
    box->setClipsToBounds(true);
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
    field->setText("h\u00e9llo");
    EXPECT_EQ(Finger::read(*field), "\u2022\u2022\u2022\u2022\u2022");
}

TEST_F(FingerReadTest, APictureReadsAsItsAccessibilityLabel)
{
    auto picture = addView<ImageView>({ 10, 10, 40, 40 });
    picture->setAccessibilityLabel("Close");
    EXPECT_EQ(Finger::read(*picture), "Close");
    picture->setHidden(true);
    EXPECT_EQ(Finger::read(*picture), "");
}

} // namespace
} // namespace tavo::test
