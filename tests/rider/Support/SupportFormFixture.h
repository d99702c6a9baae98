/*
 * Puts a real form screen in a window, talking to a local service, and lets a test work it through
 * touches and keystrokes. SetUp fixes the locale, zone, service address, account and picker. After
 * that open() builds the screens and stores them in window, navigation and form, so the helpers
 * that read or touch the screen need open() to have run. Actions finish with settle(), which runs
 * queued work and moves the test clock on. TearDown lets the screens go and puts the process-wide
 * settings back.
 */
#pragma once

// What the support form's tests share: a signed-in rider of a sandbox that plays the support
// service, a phone-sized window whose navigation starts at a plain completion screen with the form
// pushed over it, a photo library that hands over a picture file, and a rider's taps and typing
// through the rows.

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQPersonWithCredentials.h"
#include "rider/Models/Support/RQSupportCategory.h"
#include "rider/Models/Support/RQSupportComponent.h"
#include "rider/Models/Support/RQSupportComponentSection.h"
#include "rider/Models/Support/RQSupportProblem.h"
#include "rider/Models/Trip/RQTripReceipt.h"
#include "rider/Networking/RQSupportServer.h"
#include "rider/Support/RQSupportFormViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQLoadingView.h"
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/RQViewController.h"
#include "sandbox/DispatchService.h"
#include "sandbox/Sandbox.h"
#include "sandbox/SupportService.h"
#include "support/PlatformTest.h"
#include "support/Taps.h"
#include "support/ViewTexts.h"
#include "rider/UI/RQAlertController.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TimeZone.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/model/JSONAdapter.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <source_location>

namespace tavo::test {

// SetUp uses this one token to seed the rider, to look up its record and to sign the user in. The
// three must agree, or the user would not be the rider the sandbox knows.
inline constexpr const char* kSupportFormToken = "form-rider";

// Hands over `nextFile` on each pick; none: the rider gives up.
class SupportFormImagePicker final : public platform::ImagePicker {
public:
    bool pickFromLibrary(Completion completion) override
    {
        ++picks;
        // The answer is queued on the main thread, not given inside the call, so the form hears it
        // once pending work runs. The closure holds its own copy of nextFile, so a later change to
        // the field affects later picks only.
        platform::dispatchAsyncMain([completion = std::move(completion), file = nextFile] { completion(file); });
        return true;
    }
    std::optional<std::filesystem::path> nextFile;
    // Counts every request, also those that end without a file.
    int picks { 0 };
};

class SupportFormFixture : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        platform::Locale::setCurrentForTesting("en_US");
        platform::TimeZone::setCurrentForTesting("America/Los_Angeles");
        sandbox.start();
        // Seeding comes before riderRecord(), whose result is dereferenced straight away for the
        // user's uuid and numeric id.
        sandbox.seedRider(kSupportFormToken);
        rider::RQSupportServer::setSupportBaseURL(sandbox.baseUrl() + "/support");
        auto record = sandbox.service().riderRecord(kSupportFormToken);
        auto user = std::make_shared<rider::RQPersonWithCredentials>();
        user->setToken(kSupportFormToken);
        user->setUuid(record->uuid);
        user->setLegacyIdentifier(std::to_string(record->numericId));
        server = std::make_shared<rider::RQSupportServerRider>(user, std::nullopt);
        picker = std::make_shared<SupportFormImagePicker>();
        platform::ImagePicker::setShared(picker);
        // Tests that don't care which picture is picked get this one. A test sets nextFile to
        // another file, or to nullopt for a rider who gives up.
        picker->nextFile = writePicture("receipt.png", 0x3366CC);
    }
    void TearDown() override
    {
        // The screens go first, while the sandbox and picker are still in place, and the base
        // class goes last, the reverse of SetUp. The window is null when a test never called
        // open().
        form.reset();
        navigation.reset();
        if (window)
            window->setHidden(true);
        window.reset();
        platform::ImagePicker::setShared(nullptr);
        sandbox.stop();
        rider::RQSupportServer::setSupportBaseURL(rider::kRQSupportServerDefaultBaseURL);
        platform::TimeZone::setCurrentForTesting(std::nullopt);
        platform::Locale::setCurrentForTesting(std::nullopt);
        PlatformTest::TearDown();
    }

    // A category of the support tree as the service sends it.
    static std::shared_ptr<rider::RQSupportCategory> category(const std::string& id, const std::string& type = "form")
    {
        // The id doubles as the English label, so a test can look for the id on screen. A failed
        // read is recorded as a test failure and gives null.
        auto read = platform::JSONAdapter::modelOfClass<rider::RQSupportCategory>(
            platform::Json { { "id", id }, { "labels", { { "en", id } } }, { "type", type } });
        EXPECT_TRUE(read);
        return read ? *read : nullptr;
    }
    static std::shared_ptr<rider::RQTripReceipt> trip()
    {
        // In December Los Angeles is at UTC-8, so under the zone set in SetUp this trip reads as
        // 18:42 local time on the 10th.
        auto read = platform::JSONAdapter::modelOfClass<rider::RQTripReceipt>(platform::Json {
            { "id", "past-surge" }, { "date", "2026-12-10T18:42:00-08:00" }, { "status", "completed" },
            { "pickup_address", "Ferry Building" }, { "dropoff_address", "Mission Dolores" } });
        EXPECT_TRUE(read);
        return read ? *read : nullptr;
    }

    // The form of `problemCategory` pushed over the completion screen, its problem arrived.
    void open(std::shared_ptr<rider::RQSupportCategory> problemCategory,
        std::shared_ptr<rider::RQTripReceipt> receipt = nullptr, platform::Size size = { 375, 667 })
    {
        // On a second open() in one test the former window is hidden first, so it is no longer
        // among the visible windows that settle() lays out.
        if (window)
            window->setHidden(true);
        window = platform::Window::create(platform::Rect { { 0, 0 }, size });
        home = std::make_shared<rider::RQViewController>();
        navigation = rider::RQNavigationController::create(home, rider::RQNavigationController::kBackgroundNone);
        navigation->setNavigationBarHidden(true, platform::Animated::No);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        form = std::make_shared<rider::RQSupportFormViewController>(std::move(problemCategory), std::move(receipt), server, home);
        navigation->pushViewController(form, platform::Animated::No);
        // The problem comes from the sandbox service, so the wait is for the loading view to go,
        // not for a fixed time. A failed ASSERT leaves open() only; the calling test runs on
        // unless it checks for fatal failures.
        ASSERT_TRUE(runUntil([&] { return !form->loadingView(); }));
        settle();
    }
    void settle()
    {
        // Work that runs may start timers, and timers that fire may queue more work, so the two
        // take turns. Three rounds move the clock by 1.5 s in all, and the last runPending()
        // handles what the third step queued.
        for (int i = 0; i < 3; ++i) {
            runPending();
            clock().advance(std::chrono::milliseconds(500));
        }
        runPending();
        platform::Window::layoutVisibleWindows();
    }
    void type(const std::string& text)
    {
        // Text goes in one byte at a time, as single keystrokes, so it should be plain ASCII: a
        // character of several UTF-8 bytes would arrive in pieces. Empty text only settles.
        for (char c : text)
            ASSERT_TRUE(window->insertText(std::string(1, c))) << "no field took \"" << c << "\"";
        settle();
    }
    void deleteBackward()
    {
        ASSERT_TRUE(window->deleteBackward());
        settle();
    }

    const platform::CollectionView& list() const { return *form->collectionView()->collectionView(); }
    // The component whose form id is "fk-<key>".
    std::shared_ptr<rider::RQSupportComponent> component(const std::string& key) const
    {
        // Gives null both before the problem has arrived and when no section holds the key, so a
        // test can also assert that a component is absent.
        const auto& problem = form->supportProblem();
        if (!problem)
            return nullptr;
        for (const auto& section : problem->componentSections())
            for (const auto& c : section->components())
                if (c->formId() == "fk-" + key)
                    return c;
        return nullptr;
    }
    platform::IndexPath pathOf(const std::string& key) const
    {
        // Unlike component(), this looks in the first section only and needs the problem to be
        // there. An unknown key is recorded as a failure and yields the first row's path, so the
        // caller carries on with that row.
        const auto& components = form->supportProblem()->componentSections().at(0)->components();
        for (std::size_t i = 0; i < components.size(); ++i)
            if (components[i]->formId() == "fk-" + key)
                return { 0, static_cast<int>(i) };
        ADD_FAILURE() << "no row " << key;
        return { 0, 0 };
    }
    // The row of `key`, scrolled into view by a rider's drag when it is not on screen.
    template <class Cell = platform::CollectionViewCell> std::shared_ptr<Cell> row(const std::string& key)
    {
        const auto path = pathOf(key);
        // Eight tries bound the search to 1200 points of finger travel. A cell can exist while
        // partly outside the list, so having one is not enough. A cell of another type than Cell
        // gives null without a recorded failure.
        for (int attempt = 0; attempt < 8; ++attempt) {
            auto cell = form->collectionView()->collectionView()->cellForItem(path);
            if (cell && isOnScreen(*cell))
                return std::dynamic_pointer_cast<Cell>(cell);
            const auto index = path.item;
            const auto first = firstVisibleItem();
            // The finger moves against the list: with row 9 wanted and row 4 first on screen, -150
            // drags up and brings later rows in. A row before the first one gets +150.
            const double by = index >= first ? -150 : 150;
            EXPECT_TRUE(drag(*form->collectionView(), platform::Point { 0, by }, clock()));
            settle();
        }
        ADD_FAILURE() << "row " << key << " never came on screen";
        return nullptr;
    }
    int firstVisibleItem() const
    {
        // The start value is larger than any real row number. If no cell is fully on screen it is
        // returned as it is, and row() then drags towards the start of the list.
        int first = 1 << 20;
        for (const auto& cell : form->collectionView()->collectionView()->visibleCells())
            if (auto path = form->collectionView()->indexPathForCell(*cell); path && isOnScreen(*cell))
                first = std::min(first, path->item);
        return first;
    }
    bool isOnScreen(const platform::View& cell) const
    {
        // Both frames are turned into window coordinates so they can be compared. The cell must
        // fit by its full height, with one point of slack for rounding: in a list spanning 0 to
        // 600, a cell ending at 601 counts and one ending at 602 doesn't.
        const auto frame = cell.convertRect(cell.bounds(), window.get());
        const auto listFrame = form->collectionView()->convertRect(form->collectionView()->bounds(), window.get());
        return frame.y() >= listFrame.y() - 1 && frame.maxY() <= listFrame.maxY() + 1;
    }
    // The row of `key` where it is now, without scrolling (a drag would end the editing).
    template <class Cell> std::shared_ptr<Cell> rowInPlace(const std::string& key)
    {
        // Gives null when the row has no cell at the moment or the cell is of another type.
        return std::dynamic_pointer_cast<Cell>(form->collectionView()->collectionView()->cellForItem(pathOf(key)));
    }
    // The bar above the keyboard, while one shows.
    std::shared_ptr<platform::Toolbar> doneBar() const
    {
        auto inputs = platform::Keyboard::shared().inputViewsWindow();
        if (!inputs)
            return nullptr;
        // Only direct subviews of the input window are looked at, and the first toolbar wins.
        for (const auto& view : inputs->subviews())
            if (auto bar = std::dynamic_pointer_cast<platform::Toolbar>(view))
                return bar;
        return nullptr;
    }
    // The default argument is evaluated at the call, so the trace names the test's own line, not
    // one in this helper.
    void tapDone(std::source_location where = std::source_location::current())
    {
        SCOPED_TRACE(testing::Message() << "done at line " << where.line());
        auto bar = doneBar();
        ASSERT_TRUE(bar);
        ASSERT_FALSE(bar->buttons().empty());
        // Done is taken to be the bar's last button.
        ASSERT_TRUE(tap(*bar->buttons().back()));
        settle();
    }
    std::filesystem::path writePicture(const std::string& name, std::uint32_t colour) const
    {
        auto image = platform::Image::draw({ 40, 30 }, 1, [colour](platform::Context& context) {
            context.fillRect({ 0, 0, 40, 30 }, platform::Color::fromHex(colour));
        });
        const auto path = dataDir() / name;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary) << image->pngData();
        return path;
    }
    // A finger on the shown alert's button titled `title` (shown in capitals).
    testing::AssertionResult tapAlertButton(const std::string& title)
    {
        settle();
        // An alert on its way out may still be listed, so it is passed over, or the tap could land
        // on a button that is leaving. Buttons are matched by their first label, in capitals by
        // the current locale's rules.
        for (const auto& alert : rider::RQAlertController::activeAlertControllers()) {
            if (alert->isDismissing())
                continue;
            auto list = alert->collectionView();
            for (int i = 0; i < list->numberOfItemsInSection(0); ++i) {
                auto cell = list->cellForItem({ 0, i });
                const auto texts = cell ? labelTexts(*cell) : std::vector<std::string> {};
                if (!texts.empty() && texts.front() == platform::Locale::current().uppercaseString(title)) {
                    auto tapped = tap(*cell);
                    settle();
                    return tapped;
                }
            }
        }
        return testing::AssertionFailure() << "no alert button " << title;
    }
    // Taps the photo button `button`, then the sheet's `choice`.
    void pickPhotoWith(const platform::View& button, const std::string& choiceKey)
    {
        ASSERT_TRUE(tap(button));
        settle();
        // The sheet shows translated text, so the choice is given by its key and looked up here.
        // The settle() after it also runs the picker's queued answer.
        ASSERT_TRUE(tap(rider::localized(choiceKey)));
        settle();
    }

    sandbox::Sandbox sandbox;
    std::shared_ptr<rider::RQSupportServerRider> server;
    std::shared_ptr<SupportFormImagePicker> picker;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<rider::RQViewController> home;
    std::shared_ptr<rider::RQNavigationController> navigation;
    std::shared_ptr<rider::RQSupportFormViewController> form;
};

} // namespace tavo::test
