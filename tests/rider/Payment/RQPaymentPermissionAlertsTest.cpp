/*
 * Checks the alerts that tell a rider why a payment method or credits cannot be used, and the
 * inset layout of the card list's rows. For the alerts, a test builds a vehicle view with chosen
 * texts, hands it to one of the alert functions and reads the outcome from the alerts on screen or
 * from the log. The log is caught by a sink that SetUp installs and TearDown takes out again,
 * writing to a list that outlives each fixture. That list is emptied once per test, not per table
 * row, so the order of rows matters.
 */
#include "rider/Payment/RQPaymentPermissionAlerts.h"

#include "PaymentScreensFixture.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLogSink.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Payment/RQCardListViewCell.h"
#include "rider/UI/RQColor.h"

#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

// The list is a function's static so that the sink, which captures nothing, and the fixture's
// static helper reach the same lines.
std::vector<std::string>& permissionAlertLogLines()
{
    static std::vector<std::string> lines;
    return lines;
}

class RQPaymentPermissionAlertsTest : public PaymentScreensFixture {
protected:
    void SetUp() override
    {
        PaymentScreensFixture::SetUp();
        // The list is shared by the tests of this process, so lines of an earlier one would
        // otherwise still count as logged.
        permissionAlertLogLines().clear();
        // The line arrives as a view, so it is copied into a string of its own before the call
        // returns.
        m_previousSink = rider::RQSetLogLineSink([](std::string_view line) { permissionAlertLogLines().emplace_back(line); });
        present(std::make_shared<platform::ViewController>());
    }
    void TearDown() override
    {
        // The sink goes back before the base fixture is torn down, the reverse of the order in
        // SetUp.
        rider::RQSetLogLineSink(m_previousSink);
        PaymentScreensFixture::TearDown();
    }
    // Optional texts keep a missing one apart from an empty one; the table uses both, as {} and
    // "".
    static std::shared_ptr<rider::RQVehicleViewRider> product(std::optional<std::string> methodsError,
        std::optional<std::string> addTitle, std::optional<std::string> creditsError)
    {
        auto vehicle = std::make_shared<rider::RQVehicleViewRider>();
        vehicle->setPermittedPaymentMethodsError(std::move(methodsError));
        vehicle->setAddPermittedPaymentMethodButtonTitle(std::move(addTitle));
        vehicle->setAllowCreditsError(std::move(creditsError));
        return vehicle;
    }
    static bool logged(const std::string& line)
    {
        const auto& lines = permissionAlertLogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static bool shownAlertSays(const std::string& text)
    {
        const auto shown = alerts();
        // The count is tested first, so without an alert the list is not indexed, and two alerts
        // at once fail as well.
        return shown.size() == 1 && std::find(shown[0].begin(), shown[0].end(), text) != shown[0].end();
    }

    rider::RQLogLineSink m_previousSink { nullptr };
};

// Each alert shows the product's own text when the product gives every text it needs; a missing
// or empty text shows nothing and writes the alert's log line instead.
TEST_F(RQPaymentPermissionAlertsTest, AlertsShowTheProductsTextsOrOnlyLog)
{
    const std::string methodsLog = "client tried to select a non-permitted payment method, but error strings were not provided";
    const std::string creditsLog = "credits are not allowed, but an error string was not provided";
    const std::string noMethodLog = "client has no permitted payment method for this vehicle view, but error strings were not provided";
    struct Case {
        const char* name;
        std::function<void(const rider::RQVehicleViewRider&)> show;
        std::shared_ptr<rider::RQVehicleViewRider> product;
        std::optional<std::string> shownText; // None: no alert, the log line instead.
        std::string logLine;
    };
    // The wrapper gives this function the one-parameter shape of the other two. Its block is empty
    // because the table looks at showing alone.
    const auto noMethod = [](const rider::RQVehicleViewRider& p) { rider::RQShowNoPermittedPaymentMethodAlert(p, [] { }); };
    // Within each kind of alert the row that shows stands before the rows that log, since it
    // expects its log line to be absent and earlier lines stay in the list. An empty button title
    // suppresses even the method alert, which does not offer that button.
    const Case cases[] = {
        { "method, both texts", rider::RQShowPaymentMethodNotPermittedAlert, product("Cash rides take cash only.", "Add cash", {}),
            "Cash rides take cash only.", methodsLog },
        { "method, empty button title", rider::RQShowPaymentMethodNotPermittedAlert, product("Cash rides take cash only.", "", {}),
            std::nullopt, methodsLog },
        { "method, no error", rider::RQShowPaymentMethodNotPermittedAlert, product({}, "Add cash", {}), std::nullopt, methodsLog },
        { "credits, text", rider::RQShowCreditsNotAllowedAlert, product({}, {}, "No credits on this ride."),
            "No credits on this ride.", creditsLog },
        { "credits, empty", rider::RQShowCreditsNotAllowedAlert, product({}, {}, ""), std::nullopt, creditsLog },
        { "no method, both texts", noMethod, product("Add a business card.", "Add card", {}), "Add a business card.", noMethodLog },
        { "no method, no button title", noMethod, product("Add a business card.", {}, {}), std::nullopt, noMethodLog },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.show(*c.product);
        settle();
        if (c.shownText) {
            EXPECT_TRUE(shownAlertSays(*c.shownText));
            EXPECT_FALSE(logged(c.logLine));
        } else {
            EXPECT_TRUE(alerts().empty());
            EXPECT_TRUE(logged(c.logLine));
        }
        // An alert left open would be counted together with the next row's.
        dismissAlerts();
    }
}

// A refused method's alert has only the kit's "ok": the add button title is not offered there.
TEST_F(RQPaymentPermissionAlertsTest, TheNotPermittedAlertOffersNoAddAction)
{
    // The product is a temporary that is gone before settle(), so the alert has to come up without
    // it.
    rider::RQShowPaymentMethodNotPermittedAlert(*product("Cash rides take cash only.", "Add cash", {}));
    settle();
    EXPECT_TRUE(shownAlertSays("Cash rides take cash only."));
    EXPECT_FALSE(shownAlertSays("ADD CASH"));
    EXPECT_FALSE(shownAlertSays("Add cash"));
}

// The no-method alert offers "cancel" and the product's add action; only the add action runs
// the caller's block.
TEST_F(RQPaymentPermissionAlertsTest, TheNoMethodAlertRunsTheBlockOnlyForTheAddAction)
{
    const auto vehicle = product("Add a business card.", "Add card", {});
    int added = 0;
    rider::RQShowNoPermittedPaymentMethodAlert(*vehicle, [&] { ++added; });
    tapAlertButton(rider::localized("cancel"));
    EXPECT_EQ(added, 0);
    EXPECT_TRUE(alerts().empty());

    // The first alert went away with "cancel", so it is shown anew and the count of 1 belongs to
    // this tap.
    rider::RQShowNoPermittedPaymentMethodAlert(*vehicle, [&] { ++added; });
    tapAlertButton("Add card");
    EXPECT_EQ(added, 1);
    EXPECT_TRUE(alerts().empty());
}

// A row given the table's full width stands 10 points in from each side, white inside a hairline
// grey outline; other insets apply at the next layout.
TEST_F(RQPaymentPermissionAlertsTest, CardListRowsStandInFromBothSides)
{
    auto cell = rider::RQCardListViewCell::create(platform::TableViewCellStyle::Default, "row");
    cell->setFrame({ 0, 0, 320, 60 });
    cell->layoutIfNeeded();
    // The default insets take 10 points from each side and nothing from the height: 320 - 10 - 10
    // = 300, at x 10.
    EXPECT_EQ(cell->contentView()->frame(), platform::Rect(10, 0, 300, 60));
    EXPECT_EQ(cell->maskLayer()->fillColor(), platform::Color::white());
    for (const auto& shape : { cell->maskLayer(), cell->selectedMaskLayer() }) {
        EXPECT_EQ(shape->strokeColor(), rider::RQColor::tavoGrey80());
        EXPECT_DOUBLE_EQ(shape->lineWidth(), platform::Screen::main().hairlineWidth());
    }

    // The order is top, left, bottom, right. Unequal sides expose a mix-up: x is 20, the width 320
    // - 20 - 30 = 270 and the height 60 - 5 - 5 = 50.
    cell->setEdgeInsets({ 5, 20, 5, 30 });
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->contentView()->frame(), platform::Rect(20, 5, 270, 50));
}

} // namespace
} // namespace tavo::test
