// The invitation to split a fare in the application the program runs, against the in-process
// sandbox: another rider on a trip invites this rider's number, and the invitation rises over the
// looking screen's map on the pop-over backdrop; accepting it by tap splits the fare at the
// service and the dialog goes, on both phone sizes.

#include "HeadlessApplicationFixture.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "rider/Request/RQRequestViewController.h"
#include "sandbox/DispatchService.h"
#include "sandbox/SandboxFareSplit.h"
#include "support/Snapshots.h"
#include "support/SourceDir.h"

#include <httplib.h>

namespace tavo::test {
namespace {

constexpr const char* kFareSplitInviter = "split-inviter";

class FareSplitAnswerScreenTest : public HeadlessApplicationFixture, public ::testing::WithParamInterface<platform::Size> {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        platform::Screen::main().setSize(GetParam());
    }
    // Another rider on a trip invites this rider's number.
    void inviteByAnotherRider()
    {
        ASSERT_TRUE(sandbox.seedRider(kFareSplitInviter));
        httplib::Client control(sandbox.baseUrl());
        for (const auto& [token, number] : { std::pair { kFareSplitInviter, "4155550101" }, std::pair { kToken, "4155550102" } }) {
            auto given = control.Post(std::string("/sandbox/mobile?token=") + token + "&number=" + number + "&country=US", "", "text/plain");
            ASSERT_TRUE(given && given->status == 200);
        }
        ASSERT_TRUE(sandbox.advanceTo(kFareSplitInviter, sandbox::RideState::OnTrip));
        const platform::Json invitation { { "messageType", "FareSplitInvite" }, { "token", kFareSplitInviter }, { "device", "iphone" },
            { "app", "client" }, { "language", "en" }, { "version", "3.0.0" }, { "latitude", 37.7749 }, { "longitude", -122.4194 },
            { "invitees", platform::Json::array({ "4155550102" }) } };
        auto sent = control.Post("/", { { "X-Tavo-Token", kFareSplitInviter } }, invitation.dump(), "application/json");
        ASSERT_TRUE(sent && sent->status == 200);
    }
    std::string heldStatus()
    {
        const auto split = sandbox.service().fareSplit(kFareSplitInviter);
        return split.is_object() && !split["invitees"].empty() ? split["invitees"][0].value("status", "") : "";
    }
};

TEST_P(FareSplitAnswerScreenTest, TheInvitationRisesOverTheMapAndAcceptingItSplitsTheFare)
{
    inviteByAnotherRider();
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"fareSplitAnswer.accept\" 30s\nadvance 1s\n"
                  "read \"fareSplitAnswer.title\"\nread \"fareSplitAnswer.inviter\"\nread \"fareSplitAnswer.secondaryText\""),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_TRUE(wrote("read \"fareSplitAnswer.title\": SPLIT FARE?"));
    EXPECT_TRUE(wrote("read \"fareSplitAnswer.inviter\": WITH ANN SANDBOX"));
    EXPECT_TRUE(wrote(std::string("read \"fareSplitAnswer.secondaryText\": ") + sandbox::kFareSplitFeeText));
    EXPECT_EQ(requestScreen()->displayedModalType(), rider::RQRequestViewController::kModalTypeFareSplitInvitation);
    expectLooksLike(*platform::Renderer::renderScreen(), std::filesystem::path(TAVO_SOURCE_DIR) / "tests/rider/FareSplit/snapshots",
        sizedSnapshotName("fare_split_answer_over_map", GetParam()));

    // The backdrop swallows touches: the map's pickup button under it takes none.
    EXPECT_NE(run("tap \"set pickup location button\""), std::nullopt);
    ASSERT_EQ(run("tap \"fareSplitAnswer.accept\"\nadvance 2s"), std::nullopt) << ::testing::PrintToString(lines());
    ASSERT_EQ(waitFor("the split accepted", [&] { return heldStatus() == "Accepted"; }), std::nullopt);
    // The dialog slides away and the screen lets it go.
    ASSERT_EQ(waitFor("the invitation gone",
                  [] { return requestScreen()->displayedModalType() == rider::RQRequestViewController::kModalTypeNone; }),
        std::nullopt);
    EXPECT_FALSE(platform::Accessibility::findOnScreen("fareSplitAnswer.accept"));
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, FareSplitAnswerScreenTest,
    ::testing::Values(platform::Screen::kSize375x667, platform::Screen::kSize320x568),
    [](const auto& info) { return std::to_string(static_cast<int>(info.param.width)) + "x" + std::to_string(static_cast<int>(info.param.height)); });

} // namespace
} // namespace tavo::test
