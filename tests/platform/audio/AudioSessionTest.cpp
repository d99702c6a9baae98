/*
 * Sets each category on the shared audio session and checks the two behaviours that follow from
 * it: mixing with other sound and obeying the silent switch.
 */
#include "platform/audio/AudioSession.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using platform::AudioSession;
using platform::AudioSessionCategory;
using AudioSessionTest = PlatformTest;

TEST_F(AudioSessionTest, EachCategoryMixesAndFollowsTheSilentSwitchAsItSays)
{
    // Has to come before the loop, which changes the shared session.
    EXPECT_EQ(AudioSession::shared().category(), AudioSessionCategory::SoloAmbient) << "the default";
    struct Case {
        AudioSessionCategory category;
        bool mixes;
        bool silenced;
    };
    // Each row has a different pair of answers, so two categories taken for each other would fail.
    const Case cases[] = {
        { AudioSessionCategory::SoloAmbient, false, true },
        { AudioSessionCategory::Ambient, true, true },
        { AudioSessionCategory::Playback, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.category));
        AudioSession::shared().setCategory(c.category);
        EXPECT_EQ(AudioSession::shared().category(), c.category);
        EXPECT_EQ(AudioSession::shared().mixesWithOthers(), c.mixes);
        EXPECT_EQ(AudioSession::shared().silencedBySilentSwitch(), c.silenced);
    }
}

} // namespace
} // namespace tavo::test
