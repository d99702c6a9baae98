// The composed program shows the server's error texts in the kit's alert.

#include "support/PlatformTest.h"

#include "Composition.h"
#include "platform/foundation/Json.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "rider/Networking/RQApiResponseError.h"
#include "rider/UI/RQAlertController.h"

namespace {

class ApiErrorAlertTest : public tavo::test::PlatformTest { };

TEST_F(ApiErrorAlertTest, AServerErrorComesUpAsACentredAlert)
{
    // Composing comes first, because it connects the networking code's error handling to the kit's
    // alert, which the error below relies on to show.
    tavo::app::composeRiderApplication({});
    auto window = platform::Window::create();
    window->makeKeyAndVisible();

    auto answer = platform::parseJson(
        R"({"apiResponse": {"error": {"statusCode": 500}, "data": {"title": "Card declined", "subhead": "Use another card."}}})");
    ASSERT_TRUE(answer);
    EXPECT_EQ(rider::RQHandleApiResponseError(*answer, true), rider::RQApiResponseErrorKind::General);

    // The set is reached through the class, not through a window, so a size of exactly one means
    // the error raised one alert and no other was open.
    const auto& active = rider::RQAlertController::activeAlertControllers();
    ASSERT_EQ(active.size(), 1U);
    const auto& alert = *active.begin();
    EXPECT_EQ(alert->preferredStyle(), 0U);
    EXPECT_EQ(alert->view()->window(), window);
    auto content = alert->alertView()->subviews().front();
    ASSERT_EQ(content->subviews().size(), 2U);
    // The title is shown in capitals, "Card declined" becoming "CARD DECLINED", while the subhead
    // below keeps its case.
    EXPECT_EQ(std::static_pointer_cast<platform::Label>(content->subviews()[0])->text(), "CARD DECLINED");
    EXPECT_EQ(std::static_pointer_cast<platform::Label>(content->subviews()[1])->text(), "Use another card.");
    // Closes the alert so that it does not stay open past this test.
    alert->dismiss();
}

} // namespace
