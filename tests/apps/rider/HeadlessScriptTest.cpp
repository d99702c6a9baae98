/*
 * Checks how script text becomes a list of typed steps, and which message comes back when it
 * can't. Parsing yields a variant holding either the script or an error string, so the tests look
 * at which one it holds before reading it. One test reads a script with every kind of step and
 * compares the values; the other runs a table of bad scripts against their exact messages. No step
 * is carried out here.
 */
#include "support/PlatformTest.h"

#include "HeadlessScript.h"

using namespace tavo::app;

namespace tavo::test {

class HeadlessScriptTest : public PlatformTest { };

TEST_F(HeadlessScriptTest, ReadsEveryKindOfStep)
{
    auto parsed = HeadlessScript::parse(R"(
# comment
screen 320x568
tap "set pickup location button"   # trailing comment
tap-at 10 20.5
drag 187 400 150 300.5
type "say \"hi\""
key backspace
advance 250ms
wait "Done" 1.5s
wait-status WaitingForPickup 20s
snapshot "out/screen.png"
read "set pickup location button"
rate 4
hold "dispatch.cancel" 1.5s
sign-out
)",
        "/scripts");
    // Stops the test here on a parse error, since std::get below would throw. The streamed error
    // text is only fetched when the assertion fails, when the variant does hold a string.
    ASSERT_TRUE(std::holds_alternative<HeadlessScript>(parsed)) << std::get<std::string>(parsed);
    const auto& script = std::get<HeadlessScript>(parsed);
    // Must be an ASSERT: the checks below index steps up to 13.
    ASSERT_EQ(script.steps.size(), 14u);
    EXPECT_EQ(script.steps[0].line, 3);
    EXPECT_EQ(std::get<HeadlessScript::SetScreen>(script.steps[0].action).size, platform::Size(320, 568));
    EXPECT_EQ(std::get<HeadlessScript::TapView>(script.steps[1].action).identifierOrLabel,
        "set pickup location button");
    EXPECT_EQ(std::get<HeadlessScript::TapPoint>(script.steps[2].action).point, platform::Point(10, 20.5));
    EXPECT_EQ(std::get<HeadlessScript::Drag>(script.steps[3].action).from, platform::Point(187, 400));
    EXPECT_EQ(std::get<HeadlessScript::Drag>(script.steps[3].action).to, platform::Point(150, 300.5));
    // The escaped quotes belong to the text and don't end it; the backslashes are gone from the
    // result.
    EXPECT_EQ(std::get<HeadlessScript::Type>(script.steps[4].action).text, "say \"hi\"");
    EXPECT_EQ(
        std::get<HeadlessScript::Key>(script.steps[5].action).name, HeadlessScript::Key::Name::Backspace);
    EXPECT_EQ(
        std::get<HeadlessScript::Advance>(script.steps[6].action).duration, std::chrono::milliseconds(250));
    EXPECT_EQ(std::get<HeadlessScript::Wait>(script.steps[7].action).identifierOrLabel, "Done");
    // Fractions of a second survive: 1.5s is 1500 milliseconds.
    EXPECT_EQ(std::get<HeadlessScript::Wait>(script.steps[7].action).limit, std::chrono::milliseconds(1500));
    EXPECT_EQ(std::get<HeadlessScript::WaitStatus>(script.steps[8].action).status, "WaitingForPickup");
    EXPECT_EQ(std::get<HeadlessScript::WaitStatus>(script.steps[8].action).limit, std::chrono::seconds(20));
    // The path stays as written; the directory given to parse is kept apart in baseDirectory and
    // not joined to it here.
    EXPECT_EQ(std::get<HeadlessScript::Snapshot>(script.steps[9].action).path, "out/screen.png");
    EXPECT_EQ(std::get<HeadlessScript::Read>(script.steps[10].action).identifierOrLabel,
        "set pickup location button");
    EXPECT_EQ(std::get<HeadlessScript::Rate>(script.steps[11].action).stars, 4);
    EXPECT_EQ(std::get<HeadlessScript::Hold>(script.steps[12].action).identifierOrLabel, "dispatch.cancel");
    EXPECT_EQ(std::get<HeadlessScript::Hold>(script.steps[12].action).duration, std::chrono::milliseconds(1500));
    EXPECT_TRUE(std::holds_alternative<HeadlessScript::SignOut>(script.steps[13].action));
    EXPECT_EQ(script.baseDirectory, "/scripts");
}

TEST_F(HeadlessScriptTest, ErrorsNameTheLine)
{
    // A script that must be refused, and the whole message expected for it, line number included.
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        { "fly away", "line 1: unknown step \"fly\"" },
        { "\ntap", "line 2: wrong number of arguments for tap" },
        { "advance 3", "line 1: advance takes a duration, as 1.5s or 250ms" },
        { "advance -1s", "line 1: advance takes a duration, as 1.5s or 250ms" },
        { "type \"open", "line 1: a quoted text has no closing quote" },
        { "tap-at x 1", "line 1: tap-at takes two numbers" },
        { "drag 1 2 3 four", "line 1: drag takes four numbers: from x y, to x y" },
        { "drag 1 2 3", "line 1: wrong number of arguments for drag" },
        { "screen 0x480", "line 1: screen takes WIDTHxHEIGHT, as 375x667" },
        { "advance 1s\nscreen 320x480", "line 2: screen must be the first step" },
        { "key escape", "line 1: key takes backspace or return" },
        { "wait-status Looking", "line 1: wrong number of arguments for wait-status" },
        { "read", "line 1: wrong number of arguments for read" },
        { "rate", "line 1: wrong number of arguments for rate" },
        { "hold \"dispatch.cancel\"", "line 1: wrong number of arguments for hold" },
        { "hold \"dispatch.cancel\" long", "line 1: hold takes a view and how long, as hold \"dispatch.cancel\" 1.5s" },
        { "rate 0", "line 1: rate takes 1 to 5 stars" },
        { "rate 6", "line 1: rate takes 1 to 5 stars" },
        { "rate 4.5", "line 1: rate takes 1 to 5 stars" },
        { "sign-out now", "line 1: wrong number of arguments for sign-out" },
        { "wait-status Looking soon",
            "line 1: wait-status takes a rider status and a time limit, as wait-status Looking 20s" },
    };
    for (const auto& c : cases) {
        // Adds the script's text to a failure's output, as all cases share the same assertions.
        SCOPED_TRACE(c.text);
        auto parsed = HeadlessScript::parse(c.text);
        // Ends the whole test at the first script that parses, so later cases are not tried then.
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
        EXPECT_EQ(std::get<std::string>(parsed), c.error);
    }
    // A file that can't be loaded is reported through the same variant as a parse error; the
    // wording is left open here.
    auto missing = HeadlessScript::load(dataDir() / "none.script");
    EXPECT_TRUE(std::holds_alternative<std::string>(missing));
}

} // namespace tavo::test
