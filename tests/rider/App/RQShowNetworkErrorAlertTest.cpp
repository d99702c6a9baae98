/*
 * Checks the alert for a failed request: its title is the given message in capitals, or a fixed
 * network error text when the message is empty or missing, with a single OK button below it.
 */
#include "rider/App/RQShowNetworkErrorAlert.h"

#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "rider/UI/RQAlertController.h"
#include "tests/platform/ui/UITest.h"
#include "support/ViewTexts.h"

#include <gtest/gtest.h>

namespace {

class RQShowNetworkErrorAlertTest : public tavo::test::UITest {};

TEST_F(RQShowNetworkErrorAlertTest, MessageIsTheTitleAndMissingTextIsTheNetworkError)
{
    struct Case {
        std::optional<std::string> message;
        std::string title;
    };
    const std::vector<Case> cases {
        { "No cars available", "NO CARS AVAILABLE" },
        { "", "NETWORK ERROR. PLEASE TRY AGAIN." },
        { std::nullopt, "NETWORK ERROR. PLEASE TRY AGAIN." },
    };
    for (const auto& c : cases) {
        auto alert = rider::RQShowNetworkErrorAlert(c.message);
        // Fatal, because the following lines dereference the alert.
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(rider::RQAlertController::activeAlertControllers().contains(alert));
        EXPECT_EQ(alert->preferredStyle(), 0u);
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions().front()->title(), "OK");
        // The title alone above the button: no message.
        EXPECT_EQ(tavo::test::labelTexts(*alert->alertView()), (std::vector<std::string> { c.title, "OK" })) << c.message.value_or("none");
        // Ends the row with its alert dismissed, so the next message does not start with this one
        // still up.
        alert->dismiss();
    }
}

} // namespace
