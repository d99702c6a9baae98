// Help in the application the program runs, against the in-process sandbox as the support service,
// as a rider taps through it by the headless host's script: the account menu's support row opens
// the support home with the last trip and the service's topics, the rider walks the topics down to
// a form, opens the last trip's issues, reaches any past trip's issues through all trips, and files
// a ticket with a photo about the last trip, which the sandbox then holds.

#include "HeadlessApplicationFixture.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImagePicker.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/NavigationController.h"

#include "rider/Models/Support/RQSupportCategory.h"
#include "rider/Models/Trip/RQTripReceipt.h"
#include "rider/Support/RQSupportFormViewController.h"
#include "rider/Support/RQSupportListViewController.h"
#include "rider/Support/RQSupportTripDetailViewController.h"
#include "rider/Support/RQSupportViewController.h"
#include "rider/Trip/RQTripDetailsViewController.h"
#include "rider/Trip/RQTripHistoryViewController.h"
#include "rider/UI/RQTitleBar.h"
#include "sandbox/SupportService.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tavo::test {
namespace {

// Runs the rider application from text scripts of taps, typing, waits and time steps, then checks
// the view controllers those scripts leave on screen and the tickets the sandbox recorded. A
// script that succeeds yields std::nullopt, so a fatal assertion on each one keeps later checks
// from reading a screen that was never reached. The tests hold on to the screen they started from
// and compare pointers with it, which tells a return to that screen from a new copy of it.
// SupportTicketTest builds on the same launch and adds a pictures folder and an image picker, both
// of which have to be in place before a form asks for a photo.
class SupportScreenTest : public HeadlessApplicationFixture {
protected:
    // Launches the application before the test body. If the launch assertion fails, GoogleTest
    // skips the body, so no script runs against an application that did not start.
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        ASSERT_EQ(launchWithTheNewSupportScreens(), std::nullopt);
    }

    // The rider opens help from the account menu and waits for its topics.
    std::shared_ptr<rider::RQSupportViewController> openHelp()
    {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
        // to return a pointer. Callers therefore check the result with ASSERT_TRUE before using
        // it.
        EXPECT_EQ(run("tap \"title bar account button\"\nwait \"accountMenu.support\" 10s\nadvance 1s\n"
                      "tap \"accountMenu.support\"\nwait \"support.category.0\" 30s\nadvance 1s"),
            std::nullopt)
            << ::testing::PrintToString(lines());
        return screenShowing<rider::RQSupportViewController>("support.list");
    }
    // Gives the controller on top of the stack that the screen belongs to, or null when it has no
    // navigation controller. The screen need not be on top itself: the first test passes the
    // support home while a form covers it.
    static std::shared_ptr<platform::ViewController> topOf(const platform::ViewController& screen)
    {
        auto navigation = screen.navigationController();
        return navigation ? navigation->topViewController() : nullptr;
    }
};

TEST_F(SupportScreenTest, HelpShowsTheLastTripAndTheTopicsAndTheRiderWalksThemDownToAForm)
{
    auto home = openHelp();
    ASSERT_TRUE(home);
    EXPECT_EQ(home->titleBar()->title(), "SUPPORT");
    // The sandbox's rider has earlier trips: the newest is the card, and all trips has a row.
    ASSERT_TRUE(home->tripsArray());
    // Fatal, since the next line calls front(), which needs at least one element.
    ASSERT_EQ(home->tripsArray()->size(), 2u);
    EXPECT_EQ(home->tripsArray()->front()->tripId(), "past-surge");
    ASSERT_TRUE(home->supportCategories());
    EXPECT_EQ(home->supportCategories()->size(), 3u);
    ASSERT_TRUE(platform::Accessibility::findOnScreen("support.lastTrip"));
    ASSERT_TRUE(platform::Accessibility::findOnScreen("support.allTrips"));

    // A topic of topics lists them; an issue among them opens its form, not about a trip.
    ASSERT_EQ(run("tap \"support.category.0\"\nwait \"supportList.item.1\" 10s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    auto list = screenShowing<rider::RQSupportListViewController>("supportList.list");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->titleBar()->title(), "TRIPS AND FARES");
    ASSERT_EQ(run("tap \"supportList.item.1\"\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    // The script ends on a time step and not on a wait for the form, so this cast is what proves
    // the form opened: any other controller on top gives null.
    auto form = std::dynamic_pointer_cast<rider::RQSupportFormViewController>(topOf(*home));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->supportCategory()->categoryId(), "prob-lost-item");
    EXPECT_FALSE(form->tripReceipt());
    // Completion points to the home and not to the list the form was opened from, so a filed
    // ticket skips the screens in between.
    EXPECT_EQ(form->completionViewController(), home);
    EXPECT_EQ(form->supportServer(), home->supportServer());

    // Back at the home, the last trip opens the issues of its territory.
    ASSERT_EQ(run("tap \"supportForm.back\"\nwait \"supportList.back\" 10s\nadvance 1s\n"
                  "tap \"supportList.back\"\nwait \"support.lastTrip\" 10s\nadvance 1s\ntap \"support.lastTrip\"\nwait \"supportTrip.issue.2\" 30s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    auto trip = screenShowing<rider::RQSupportTripDetailViewController>("supportTrip.list");
    ASSERT_TRUE(trip);
    // Compares pointers: the detail screen has to hold the very receipt the home lists, not an
    // equal one.
    EXPECT_EQ(trip->tripReceipt(), home->tripsArray()->front());
    EXPECT_EQ(trip->completionViewController(), home);
    ASSERT_EQ(run("tap \"supportTrip.issue.0\"\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    // The home is still in the stack below, so it serves again to find the new form on top.
    form = std::dynamic_pointer_cast<rider::RQSupportFormViewController>(topOf(*home));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->supportCategory()->categoryId(), "prob-fare-review");
    // The form takes its trip from the detail screen, whereas the form reached through a topic
    // above had none.
    EXPECT_EQ(form->tripReceipt(), trip->tripReceipt());
    EXPECT_EQ(form->completionViewController(), home);
}

TEST_F(SupportScreenTest, AllTripsLeadsToAnyPastTripsIssuesAndItsReceipt)
{
    auto home = openHelp();
    ASSERT_TRUE(home);
    ASSERT_EQ(run("tap \"support.allTrips\"\nwait \"tripHistory.trip.1\" 30s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    auto history = screenShowing<rider::RQTripHistoryViewController>("tripHistory.list");
    ASSERT_TRUE(history);
    // The detail type decides where a row leads. Here a tap on row 1 opens the support issues; in
    // the last test, where the history is opened from the profile, the same row opens the trip's
    // details.
    EXPECT_EQ(history->detailType(), rider::RQTripHistoryViewController::kDetailTypeSupport);
    EXPECT_EQ(history->titleBar()->title(), "SELECT A TRIP");

    ASSERT_EQ(run("tap \"tripHistory.trip.1\"\nwait \"supportTrip.issue.0\" 30s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    auto trip = screenShowing<rider::RQSupportTripDetailViewController>("supportTrip.list");
    ASSERT_TRUE(trip);
    // Rows are numbered from zero, so tripHistory.trip.1 is the second trip, at index 1.
    EXPECT_EQ(trip->tripReceipt(), history->tripsArray()[1]);
    EXPECT_EQ(trip->completionViewController(), history) << "a ticket about it returns to the history";

    // The receipt shows over the screen until the rider closes it.
    ASSERT_EQ(run("tap \"supportTrip.receipt\"\nwait \"tripReceipt.list\" 30s\nadvance 2s\ntap \"CLOSE\"\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    // The receipt is attached as a child of this screen, so an empty list shows that closing it
    // also detached it.
    EXPECT_TRUE(trip->childViewControllers().empty());
    ASSERT_EQ(run("tap \"supportTrip.back\"\nwait \"tripHistory.trip.0\" 10s\nadvance 1s\n"
                  "tap \"tripHistory.back\"\nwait \"support.allTrips\" 10s\nadvance 1s\n"
                  "tap \"support.back\"\nwait \"accountMenu.support\" 10s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
}

// The scripts below tap this file name as literal text, so a change here has to be made in them
// too.
constexpr const char* kReceiptPicture = "receipt.png";

// A desktop without a file chooser of its own: the application lists the pictures folder.
class SupportPicturesFolderOnly final : public platform::ImagePicker {
public:
    // False says that no chooser opened, and the completion is dropped without being called. The
    // choice then appears inside the application, where a script can tap it.
    bool pickFromLibrary(Completion) override { return false; }
};

class SupportTicketTest : public SupportScreenTest {
protected:
    void SetUp() override
    {
        // The base comes first because it launches the application. The folder is named only
        // afterwards, so this setup relies on the application looking it up after launch, when a
        // photo is wanted.
        SupportScreenTest::SetUp();
        // The pictures folder the photo comes from, as the desktop's user directories name it.
        const auto config = dataDir() / "config";
        // The stream below does not create missing directories, so the folder has to exist before
        // the file is written. The same holds for the pictures folder and the PNG.
        std::filesystem::create_directories(config);
        std::filesystem::create_directories(pictures());
        // The stream is a temporary, closed at the end of this statement, so the line is on disk
        // before anything reads it. With a data directory of /tmp/run it reads
        // XDG_PICTURES_DIR="/tmp/run/Pictures".
        std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures().string() << "\"\n";
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ASSERT_TRUE(receiptPhoto()->writePng(pictures() / kReceiptPicture));
        platform::ImagePicker::setShared(std::make_shared<SupportPicturesFolderOnly>());
    }
    void TearDown() override
    {
        // The shared picker and the environment variable belong to the process and would outlast
        // this fixture, so both are undone before the base tears down. GoogleTest calls TearDown
        // even after a fatal failure in SetUp.
        platform::ImagePicker::setShared(nullptr);
        ::unsetenv("XDG_CONFIG_HOME");
        SupportScreenTest::TearDown();
    }
    std::filesystem::path pictures() const { return dataDir() / "Pictures"; }
    static std::shared_ptr<platform::Image> receiptPhoto()
    {
        // 300 wide by 400 high: the upload check needs a picture taller than it is wide, to tell
        // an upright photo from a turned one.
        return platform::Image::withColor(platform::Color::rgb(0.2, 0.5, 0.8), { 300, 400 });
    }
};

TEST_F(SupportTicketTest, ARiderFilesATicketWithAPhotoAboutTheLastTripAndTheSandboxHoldsIt)
{
    auto home = openHelp();
    ASSERT_TRUE(home);
    ASSERT_TRUE(home->tripsArray() && !home->tripsArray()->empty());
    const auto tripId = home->tripsArray()->front()->tripId();
    // The pieces join into one script, and the comments between them are not part of it. Each
    // command needs its own newline, or it would run into the one that follows.
    ASSERT_EQ(run("tap \"support.lastTrip\"\nwait \"supportTrip.issue.0\" 30s\nadvance 1s\n"
                  "tap \"supportTrip.issue.0\"\nwait \"supportForm.row.fk-details.text\" 30s\nadvance 1s\n"
                  // What happened, in the one required row.
                  "tap \"supportForm.row.fk-details.text\"\nadvance 500ms\ntype \"Charged twice the estimate\"\n"
                  "key return\nadvance 1s\n"
                  // The receipt's photo, from the pictures folder.
                  "wait-tap \"supportForm.row.fk-receipt.photo\" 10s\ntap \"supportForm.row.fk-receipt.photo\"\nadvance 1s\n"
                  "wait-tap \"Choose from library\" 5s\ntap \"Choose from library\"\nadvance 1s\n"
                  "wait-tap \"receipt.png\" 5s\ntap \"receipt.png\"\nadvance 2s\n"
                  // Submitted, the rider is back where help began.
                  "wait-tap \"supportForm.submit\" 10s\ntap \"supportForm.submit\"\n"
                  "wait \"support.allTrips\" 30s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    // The same home object as at the start, so submitting went back to it instead of opening
    // another.
    EXPECT_EQ(screenShowing<rider::RQSupportViewController>("support.list"), home);

    const auto tickets = sandbox.support().filedTickets();
    ASSERT_EQ(tickets.size(), 1u);
    // This reference, like the one to the photos below, points into the local tickets, which
    // therefore has to outlive both.
    const auto& ticket = tickets.front().body;
    EXPECT_EQ(ticket.value("problem_id", ""), "prob-fare-review");
    EXPECT_EQ(ticket.value("trip_id", ""), tripId);
    EXPECT_EQ(ticket.value("user_type", ""), "client");
    // Fatal, because the next line looks inside the components.
    ASSERT_TRUE(ticket.contains("components")) << ticket.dump();
    EXPECT_EQ(ticket["components"].value("fk-details", ""), "Charged twice the estimate") << ticket.dump();
    // The photo reached the service: its upload is the picture the rider chose.
    const auto& photos = tickets.front().photos;
    ASSERT_TRUE(photos.contains("fk-receipt")) << ticket.dump();
    // Photos are kept as a list for each form field. Exactly one is expected, so a double upload
    // fails here, and front() below has an element to read.
    ASSERT_EQ(photos.at("fk-receipt").size(), 1u);
    auto uploaded = platform::Image::fromPngData(photos.at("fk-receipt").front());
    ASSERT_TRUE(uploaded);
    EXPECT_GT(uploaded->pixelWidth(), 0);
    // Only the proportions are checked, so a scaled copy passes: 150 by 200 is as upright as 300
    // by 400, while a picture turned to 400 by 300 fails.
    EXPECT_LT(uploaded->pixelWidth(), uploaded->pixelHeight()) << "upright, as the receipt was taken";
}

// This route goes through the profile and its trip history and never opens the support home, so
// the ticket has to return to the trip's details instead.
TEST_F(SupportTicketTest, FromAPastTripsDetailsTheTicketIsAboutThatTripAndTheRiderReturnsToItsDetails)
{
    ASSERT_EQ(run("tap \"title bar account button\"\nwait \"accountMenu.profile\" 10s\nadvance 1s\n"
                  "tap \"accountMenu.profile\"\nwait \"profile.tripHistory\" 10s\nadvance 1s\n"
                  "tap \"profile.tripHistory\"\nwait \"tripHistory.trip.1\" 30s\nadvance 1s\n"
                  "tap \"tripHistory.trip.1\"\nwait \"tripDetails.reportIssue\" 30s\nadvance 2s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    auto details = screenShowing<rider::RQTripDetailsViewControllerRider>("tripDetails.list");
    ASSERT_TRUE(details);
    const auto tripId = details->tripReceipt()->tripId();
    // From the first issue on, the steps match the previous test. The last wait is for a control
    // of the details screen, which shows that the form and the issue list are gone.
    ASSERT_EQ(run("tap \"tripDetails.reportIssue\"\nwait \"supportTrip.issue.0\" 30s\nadvance 1s\n"
                  "tap \"supportTrip.issue.0\"\nwait \"supportForm.row.fk-details.text\" 30s\nadvance 1s\n"
                  "tap \"supportForm.row.fk-details.text\"\nadvance 500ms\ntype \"The route went the long way\"\n"
                  "key return\nadvance 1s\n"
                  "wait-tap \"supportForm.row.fk-receipt.photo\" 10s\ntap \"supportForm.row.fk-receipt.photo\"\nadvance 1s\n"
                  "wait-tap \"Choose from library\" 5s\ntap \"Choose from library\"\nadvance 1s\n"
                  "wait-tap \"receipt.png\" 5s\ntap \"receipt.png\"\nadvance 2s\n"
                  "wait-tap \"supportForm.submit\" 10s\ntap \"supportForm.submit\"\n"
                  "wait \"tripDetails.reportIssue\" 30s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    // Pointer equality again: the details screen opened before the report is the one shown after
    // it.
    EXPECT_EQ(screenShowing<rider::RQTripDetailsViewControllerRider>("tripDetails.list"), details);

    const auto tickets = sandbox.support().filedTickets();
    ASSERT_EQ(tickets.size(), 1u);
    const auto& ticket = tickets.front().body;
    EXPECT_EQ(ticket.value("trip_id", ""), tripId) << ticket.dump();
    EXPECT_EQ(ticket["components"].value("fk-details", ""), "The route went the long way") << ticket.dump();
    // Presence is enough here, as the previous test decodes the uploaded picture.
    EXPECT_TRUE(tickets.front().photos.contains("fk-receipt")) << ticket.dump();
}

} // namespace
} // namespace tavo::test
