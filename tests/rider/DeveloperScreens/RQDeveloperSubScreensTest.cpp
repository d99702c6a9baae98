// The employee sub-screens as an admin rider uses them: logs sent or read, identifiers read and the
// push token copied from the edit menu, analytics forced and logged, the language and string
// tables changed (each change ending the application), and one product's fake properties edited.

#include "DeveloperScreensTestSupport.h"

#include "rider/Analytics/RQAnalyticsLogs.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/DeveloperScreens/RQDeveloperAnalyticsViewController.h"
#include "rider/DeveloperScreens/RQDeveloperIdentifiersViewController.h"
#include "rider/DeveloperScreens/RQDeveloperLanguagesViewController.h"
#include "rider/DeveloperScreens/RQDeveloperLocalizationViewController.h"
#include "rider/DeveloperScreens/RQDeveloperLogsViewController.h"
#include "rider/DeveloperScreens/RQDeveloperScreensSeam.h"
#include "rider/DeveloperScreens/RQDeveloperTextViewController.h"
#include "rider/DeveloperScreens/RQDeveloperVehicleViewPropertiesViewController.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/Models/RQDeviceUtilitiesRider.h"
#include "rider/Models/RQVehicleView.h"
#include "rider/Networking/RQCloudKitUtilitySeam.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQPushNotificationsSeam.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Layer.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

#include <fstream>

namespace tavo::test {
namespace {

using platform::IndexPath;
using platform::Json;

// Drives the screens the way a rider does, by tapping rows and reading their labels. The helpers
// address a row as section, then item, both counted from zero, so (1, 2) is the third row of the
// second section.
class RQDeveloperSubScreensTest : public DeveloperScreensTest {
protected:
    // Returns the screen it was given with its concrete type, so a test can create, show and keep
    // it in one statement.
    template <class Screen> std::shared_ptr<Screen> open(std::shared_ptr<Screen> screen)
    {
        show(screen);
        return screen;
    }
    // May hold no cell, which textOf, detailOf and switchOf check for. Tests that dereference the
    // result directly rely on the row being there.
    static std::shared_ptr<platform::TableViewCell> cellOf(rider::RQDeveloperTableViewController& screen, int section, int item)
    {
        return screen.tableView()->cellForRow(IndexPath::forRow(item, section));
    }
    // Keeps the tap's result and settles before returning it, so the caller can check at once what
    // the tap led to. A test that has to watch time pass between the tap and its effect calls
    // tapRow itself instead.
    testing::AssertionResult tapAt(rider::RQDeveloperTableViewController& screen, int section, int item)
    {
        auto result = tapRow(*screen.tableView(), IndexPath::forRow(item, section));
        settle();
        return result;
    }
    // A missing row reads as "(no row)" rather than as an empty string, because an empty detail is
    // a valid expectation for a row that exists, such as a message not yet set.
    std::string detailOf(rider::RQDeveloperTableViewController& screen, int section, int item)
    {
        auto cell = cellOf(screen, section, item);
        return cell ? read(*cell->detailTextLabel()) : "(no row)";
    }
    std::string textOf(rider::RQDeveloperTableViewController& screen, int section, int item)
    {
        auto cell = cellOf(screen, section, item);
        return cell ? read(*cell->textLabel()) : "(no row)";
    }
    // Gives nullopt when the row is missing or its accessory is no switch. Comparing the result
    // with false therefore also proves that a switch is there, which a plain bool could not do.
    std::optional<bool> switchOf(rider::RQDeveloperTableViewController& screen, int section, int item)
    {
        auto cell = cellOf(screen, section, item);
        auto toggle = cell ? std::dynamic_pointer_cast<platform::Switch>(cell->accessoryView()) : nullptr;
        return toggle ? std::optional<bool>(toggle->isOn()) : std::nullopt;
    }
};

TEST_F(RQDeveloperSubScreensTest, LogsAreSentThroughTheWindowOrReadToTheirEnd)
{
    int sendFlows = 0;
    rider::RQDeveloperScreensSeam::shared().startSendLogsFlow = [&] { ++sendFlows; };
    // Enough lines to make the text taller than its view. With only a few there would be nothing
    // to scroll, and the check for an offset above zero could not hold.
    for (int line = 0; line < 80; ++line)
        rider::RQLogs::logString("line " + std::to_string(line));
    auto logs = open(rider::RQDeveloperLogsViewController::create());
    EXPECT_EQ(read(*logs->titleBar()->titleLabel()), "LOGS");
    EXPECT_EQ(logs->view()->layer()->borderColor(), rider::RQColor::tavoEmployeeYellowColor());
    EXPECT_EQ(textOf(*logs, 0, 0), "Send Logs to Engineering");
    ASSERT_TRUE(tapAt(*logs, 0, 0));
    EXPECT_EQ(sendFlows, 1);

    ASSERT_TRUE(tapAt(*logs, 0, 1));
    auto view = std::dynamic_pointer_cast<rider::RQDeveloperViewLogsViewController>(top());
    ASSERT_TRUE(view);
    EXPECT_EQ(read(*view->titleBar()->titleLabel()), "VIEW LOGS");
    const auto& text = *view->textView();
    EXPECT_EQ(text.text(), rider::RQLogs::shortLogs());
    EXPECT_FALSE(text.isEditable());
    // Scrolled to the latest lines.
    EXPECT_GT(text.contentOffset().y, 0);
    // The bottom of the visible part has to reach the end of the content, give or take one point.
    // With content 1000 high in a view of 400, an offset of 599 or more passes.
    EXPECT_GE(text.contentOffset().y + text.bounds().height(), text.contentSize().height - 1);
}

TEST_F(RQDeveloperSubScreensTest, TheInstallIdentifierIsShortenedOrUnavailable)
{
    struct Case {
        std::optional<std::string> identifier;
        const char* shown;
    };
    // The first and last four characters are kept, which takes at least nine: "123456789" loses
    // only its 5, while the eight characters of "12345678" would be shown whole and so count as
    // unavailable, as do an empty and an absent identifier.
    const Case cases[] = {
        { "0123ABCD-4567-89EF-0123-456789ABWXYZ", "0123...WXYZ" },
        { "123456789", "1234...6789" },
        { "12345678", "Unavailable" },
        { "", "Unavailable" },
        { std::nullopt, "Unavailable" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(rider::RQDeveloperShortenedInstallIdentifier(c.identifier), c.shown) << c.identifier.value_or("none");
    // Each byte becomes two uppercase digits, so 0x01 keeps its leading zero. The bytes 0xab and
    // 0xff are negative where char is signed, which would show up as extra digits if they were
    // widened without first being made unsigned.
    EXPECT_EQ(rider::RQDeveloperPushTokenText(std::string("\x01\xab\xff\x10", 4)), "01ABFF10");
    EXPECT_EQ(rider::RQDeveloperPushTokenText(std::string()), "Unavailable");
    EXPECT_EQ(rider::RQDeveloperPushTokenText(std::nullopt), "Unavailable");
}

TEST_F(RQDeveloperSubScreensTest, IdentifiersShowTheDeviceAndOnlyThePushTokenCopies)
{
    // 32 equal bytes, so the expected text is "C4" repeated 32 times, 64 characters in all.
    const std::string token(32, '\xC4');
    rider::RQPushNotificationsSeam::shared().pushToken = [&] { return std::optional<std::string>(token); };
    rider::RQCloudKitUtilitySeam::shared().setCloudKitID("_cloud-record-7");
    auto identifiers = open(rider::RQDeveloperIdentifiersViewController::create());
    EXPECT_EQ(textOf(*identifiers, 0, 0), "tavoId");
    // The expected text is worked out from the identifier the application reports at this moment,
    // so the check holds whatever that identifier is. The shortening itself has its own test
    // above.
    const auto id = rider::RQDeviceUtilitiesRider::tavoId();
    EXPECT_EQ(detailOf(*identifiers, 0, 0), rider::RQDeveloperShortenedInstallIdentifier(id));
    std::string hex;
    for (int i = 0; i < 32; ++i)
        hex += "C4";
    const auto tokenCell = cellOf(*identifiers, 0, 1);
    EXPECT_EQ(tokenCell->detailTextLabel()->text(), hex);
    // The digits contain no spaces, so wrapping by words would find no place to break them.
    EXPECT_EQ(tokenCell->detailTextLabel()->lineBreakMode(), platform::LineBreakMode::CharWrap);
    EXPECT_EQ(detailOf(*identifiers, 0, 2), "_cloud-record-7");

    // Held down, the token's row offers "Copy", which copies the token.
    ASSERT_EQ(platform::Finger::tap(*tokenCell, [&] { clock().advance(1s); }), std::nullopt);
    settle();
    auto& menu = platform::MenuController::shared();
    ASSERT_TRUE(menu.isMenuVisible());
    ASSERT_EQ(menu.menuItems().size(), 1u);
    EXPECT_EQ(menu.menuItems()[0].title, "Copy");
    // Menu items are found by the shared prefix followed by their index, so "0" is the first and
    // here the only item.
    ASSERT_TRUE(tap(std::string(platform::MenuController::kItemIdentifierPrefix) + "0"));
    EXPECT_EQ(platform::Pasteboard::general().string(), hex);

    // The other rows have no menu.
    platform::Pasteboard::general().setString("kept");
    // The pasteboard was given a marker first because it still held the token. The same one-second
    // hold as before must now neither show a menu nor replace the marker.
    ASSERT_EQ(platform::Finger::tap(*cellOf(*identifiers, 0, 2), [&] { clock().advance(1s); }), std::nullopt);
    settle();
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_EQ(platform::Pasteboard::general().string(), "kept");
}

TEST_F(RQDeveloperSubScreensTest, AnalyticsSupportIsForcedLoggedAndItsLogShown)
{
    auto analytics = open(rider::RQDeveloperAnalyticsViewController::create());
    EXPECT_EQ(detailOf(*analytics, 0, 0), "YES");
    EXPECT_EQ(detailOf(*analytics, 0, 1), "Not forced");
    struct Case {
        const char* button;
        std::optional<bool> stored;
        const char* shown;
        const char* supported;
    };
    // The order matters, since each case starts from the setting the one before left. The stored
    // flag says disabled, so "Force disabled" stores true and "Force enabled" stores false, and
    // clearing removes the value, which brings back the "YES" seen at the start.
    const Case cases[] = {
        { "Force disabled", true, "Force disabled", "NO" },
        { "Force enabled", false, "Force enabled", "YES" },
        { "Clear forced support", std::nullopt, "Not forced", "YES" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(tapAt(*analytics, 0, 1));
        auto shown = alert();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->message(), "Force Analytics V2 Support");
        std::vector<std::string> expected { "Cancel", "Force enabled", "Force disabled" };
        // Asks whether a value is stored, not whether it is true. In the third case the stored
        // value is false, and the button to clear it must still be offered. Only the first case
        // sees three buttons.
        if (developer()->forceDisableAnalyticsV2Support())
            expected.push_back("Clear forced support");
        EXPECT_EQ(buttons(*shown), expected);
        ASSERT_TRUE(answer(*shown, c.button));
        EXPECT_EQ(developer()->forceDisableAnalyticsV2Support(), c.stored);
        EXPECT_EQ(detailOf(*analytics, 0, 1), c.shown);
        EXPECT_EQ(detailOf(*analytics, 0, 0), c.supported);
    }

    EXPECT_EQ(switchOf(*analytics, 0, 2), false);
    ASSERT_TRUE(tap(*cellOf(*analytics, 0, 2)->accessoryView()));
    settle();
    EXPECT_TRUE(developer()->enableAnalyticsLogging());
    EXPECT_EQ(switchOf(*analytics, 0, 2), true);

    // Both events are logged after the switch is on, so the test says nothing about events logged
    // while it is off.
    rider::RQAnalyticsRider::sharedInstance()->log("event one");
    rider::RQAnalyticsRider::sharedInstance()->log("event two");
    ASSERT_TRUE(tapAt(*analytics, 0, 3));
    auto log = std::dynamic_pointer_cast<rider::RQDeveloperViewAnalyticsLogsViewController>(top());
    ASSERT_TRUE(log);
    EXPECT_EQ(read(*log->titleBar()->titleLabel()), "VIEW ANALYTICS LOGS");
    const auto text = log->textView()->text();
    // Looks for the colon before the event and the line break after it, which shows that the entry
    // ends its own line without fixing what stands in front of the colon.
    EXPECT_NE(text.find(": event one\n"), std::string::npos) << text;
    EXPECT_NE(text.find(": event two\n"), std::string::npos) << text;
}

TEST_F(RQDeveloperSubScreensTest, LocalizationChangesEndTheApplicationSoTheNextStartReadsThem)
{
    auto localization = open(rider::RQDeveloperLocalizationViewController::create());
    EXPECT_EQ(detailOf(*localization, 0, 0), "iOS Default");
    EXPECT_EQ(detailOf(*localization, 0, 2), "none");

    // Taps without settling, because the steps below move the clock themselves. The setting must
    // be stored at once, while the exit must still be absent after 99 ms and present at 100 ms.
    ASSERT_TRUE(tapRow(*localization->tableView(), IndexPath::forRow(1, 0)));
    EXPECT_EQ(developer()->extraLongUIStrings(), true);
    EXPECT_TRUE(exits.empty());
    clock().advance(99ms);
    runPending();
    EXPECT_TRUE(exits.empty());
    clock().advance(1ms);
    runPending();
    EXPECT_EQ(exits, std::vector<int> { 0 });

    // Exit codes pile up in this list and are compared as a whole, so it is emptied before each
    // further change. Otherwise a second exit would read as two zeros.
    exits.clear();
    ASSERT_TRUE(tapAt(*localization, 0, 2));
    auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->textFieldAtIndex(0)->placeholder(), "URL");
    ASSERT_TRUE(answer(*shown, "Cancel"));
    EXPECT_TRUE(exits.empty());
    ASSERT_TRUE(tapAt(*localization, 0, 2));
    shown = alert();
    ASSERT_TRUE(typeInto(*shown, "https://example.org/strings/fr.json"));
    ASSERT_TRUE(answer(*shown, "OK"));
    EXPECT_EQ(developer()->fakeCachedLocalizedStrings(), "https://example.org/strings/fr.json");
    EXPECT_EQ(exits, std::vector<int> { 0 });

    exits.clear();
    defaults().setObject(Json("abc"), "tavo-localized-strings-from-server");
    ASSERT_TRUE(tapAt(*localization, 0, 3));
    EXPECT_EQ(exits, std::vector<int> { 0 });

    // A language in use shows by its English name, read afresh whenever the screen shows again.
    defaults().setObject(Json::array({ "fr" }), "AppleLanguages");
    ASSERT_TRUE(tapAt(*localization, 0, 0));
    ASSERT_TRUE(std::dynamic_pointer_cast<rider::RQDeveloperLanguagesViewController>(top()));
    ASSERT_TRUE(tap("developerLanguages.back"));
    settle();
    // The very screen opened at the start must be back on top, not a new one. It showed "iOS
    // Default" before, so "French" below can only come from reading the setting again.
    ASSERT_EQ(top(), localization);
    EXPECT_EQ(detailOf(*localization, 0, 0), "French");
    ASSERT_TRUE(tapAt(*localization, 0, 0));
    EXPECT_TRUE(std::dynamic_pointer_cast<rider::RQDeveloperLanguagesViewController>(top()));
}

TEST_F(RQDeveloperSubScreensTest, LanguagesAreTheShippedStringTables)
{
    const auto folder = dataDir() / "tables";
    std::filesystem::create_directories(folder);
    // Three names should remain, in sorted order although they are written in another. The .txt
    // and .strings files have the wrong extension, but .json alone is not enough either: cn, Info
    // and zh_Hant are left out as well.
    for (const char* name : { "fr.json", "pt_BR.json", "cn.json", "Info.json", "en.json", "readme.txt", "de.strings", "zh_Hant.json" })
        std::ofstream(folder / name) << "{}";
    EXPECT_EQ(rider::RQDeveloperLanguageCodesInFolder(folder), (std::vector<std::string> { "en", "fr", "pt_BR" }));
    // A folder that does not exist gives an empty list instead of an exception.
    EXPECT_TRUE(rider::RQDeveloperLanguageCodesInFolder(dataDir() / "missing").empty());
}

TEST_F(RQDeveloperSubScreensTest, AChosenLanguageRestartsTheApplicationAndCanBeReset)
{
    auto languages = open(rider::RQDeveloperLanguagesViewController::create());
    const auto& codes = languages->languageCodes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(languages->tableView()->numberOfSections(), 1);
    EXPECT_EQ(languages->view()->layer()->borderWidth(), 0) << "no border here";
    // Holds the row of "en", wherever the shipped tables put it. If "en" were missing, find would
    // return the end and the index would equal the size, which the next check stops before it is
    // used as a row.
    const auto french = std::find(codes.begin(), codes.end(), "en") - codes.begin();
    ASSERT_LT(static_cast<std::size_t>(french), codes.size());
    EXPECT_EQ(textOf(*languages, 0, static_cast<int>(french)), "English");
    EXPECT_EQ(detailOf(*languages, 0, static_cast<int>(french)), "en");
    ASSERT_TRUE(tapAt(*languages, 0, static_cast<int>(french)));
    EXPECT_EQ(defaults().objectForKey("AppleLanguages"), Json::array({ "en" }));
    EXPECT_EQ(exits, std::vector<int> { 0 });

    // With a language in use: the reset row in a section of its own, the languages under it with
    // the footer, the one in use in blue.
    exits.clear();
    auto again = open(rider::RQDeveloperLanguagesViewController::create());
    EXPECT_EQ(again->tableView()->numberOfSections(), 2);
    EXPECT_EQ(textOf(*again, 0, 0), "Reset to iOS Default");
    EXPECT_EQ(again->titleForFooterInSection(*again->tableView(), 1), rider::RQDeveloperLanguagesViewController::kFooter);
    EXPECT_FALSE(again->titleForFooterInSection(*again->tableView(), 0));
    // The same index works in section 1, because the reset row takes a section of its own and does
    // not shift the languages.
    EXPECT_EQ(cellOf(*again, 1, static_cast<int>(french))->textLabel()->textColor(), rider::RQColor::tavoAccentBlue100());
    ASSERT_TRUE(tapAt(*again, 0, 0));
    EXPECT_FALSE(defaults().objectForKey("AppleLanguages"));
    EXPECT_EQ(exits, std::vector<int> { 0 });
}

TEST_F(RQDeveloperSubScreensTest, RatesMessagesKeepTheirLineBreaksThroughTheOneLineField)
{
    // In these literals "\\n" is a backslash and an n, the two characters a rider types for a line
    // break. In the third case only the backslash next to the n is used up and the one before it
    // stays, so doubling it does not escape the break. A backslash at the very end is kept.
    const std::pair<const char*, const char*> cases[] = {
        { "Surge\\nis on", "Surge\nis on" },
        { "no breaks", "no breaks" },
        { "a\\\\nb", "a\\\nb" },
        { "ends with \\", "ends with \\" },
    };
    for (const auto& [typed, stored] : cases) {
        EXPECT_EQ(rider::RQDeveloperRatesMessageFromEditing(typed), stored) << typed;
    }
    EXPECT_EQ(rider::RQDeveloperRatesMessageForEditing("Surge\nis on"), "Surge\\nis on");
}

TEST_F(RQDeveloperSubScreensTest, AProductsFakePropertiesAreEditedAndSavedUnderItsId)
{
    auto product = rider::RQSharedCityRider()->orderedVehicleViews().at(1); // BLACK, id 3
    auto properties = open(rider::RQDeveloperVehicleViewPropertiesViewController::create(product));
    EXPECT_EQ(read(*properties->titleBar()->titleLabel()), "BLACK");
    // Reads the settings afresh on each call. It gives a null Json both when nothing is stored at
    // all and when there is no entry for product 3, so the null checks below cover either.
    auto stored = [&] {
        auto all = developer()->fakeVehicleViewProperties();
        return all && all->contains("3") ? (*all)["3"] : Json();
    };

    // The four switches store a flag or remove it.
    const char* keys[] = { rider::kFakeVehicleViewPropertiesForceTimeAndDistance, rider::kFakeVehicleViewPropertiesForceTimeOrDistance,
        rider::kFakeVehicleViewPropertiesDisallowCredits, rider::kFakeVehicleViewPropertiesRequirePayPal };
    // Each flag goes on by a tap on its row and off by a tap on its switch, so both ways are
    // covered. The whole entry is compared, so a flag left over from an earlier row would fail the
    // next one. The order of keys must match the order of the rows.
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(tapAt(*properties, 0, row));
        EXPECT_EQ(stored(), (Json { { keys[row], true } }));
        EXPECT_EQ(switchOf(*properties, 0, row), true);
        ASSERT_TRUE(tap(*cellOf(*properties, 0, row)->accessoryView()));
        settle();
        EXPECT_TRUE(stored().is_null()) << "an empty dictionary is removed";
    }

    EXPECT_EQ(properties->tableView()->numberOfRowsInSection(1), 1);
    ASSERT_TRUE(tapAt(*properties, 1, 0));
    EXPECT_EQ(properties->tableView()->numberOfRowsInSection(1), 3);
    EXPECT_EQ(detailOf(*properties, 1, 1), "");

    ASSERT_TRUE(tapAt(*properties, 1, 1));
    auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->textFieldAtIndex(0)->placeholder(), "Rates Message");
    ASSERT_TRUE(typeInto(*shown, "Fares double\\ntonight"));
    ASSERT_TRUE(answer(*shown, "OK"));
    EXPECT_EQ(stored()[rider::kFakeVehicleViewPropertiesMessage], "Fares double\ntonight");
    ASSERT_TRUE(tapAt(*properties, 1, 1));
    shown = alert();
    // The stored line break comes back as a backslash and an n, so the message can be edited again
    // in a field of one line.
    EXPECT_EQ(shown->textFieldAtIndex(0)->text(), "Fares double\\ntonight");
    ASSERT_TRUE(answer(*shown, "Cancel"));

    ASSERT_TRUE(tapAt(*properties, 1, 2));
    shown = alert();
    EXPECT_EQ(shown->textFieldAtIndex(0)->text(), "http://");
    ASSERT_TRUE(typeInto(*shown, "https://tavo.example/rates"));
    ASSERT_TRUE(answer(*shown, "OK"));
    EXPECT_EQ(stored()[rider::kFakeVehicleViewPropertiesURL], "https://tavo.example/rates");
    EXPECT_EQ(detailOf(*properties, 1, 2), "https://tavo.example/rates");
    // Left at the prefill, the URL goes.
    ASSERT_TRUE(tapAt(*properties, 1, 2));
    shown = alert();
    ASSERT_TRUE(typeInto(*shown, "http://"));
    ASSERT_TRUE(answer(*shown, "OK"));
    EXPECT_FALSE(stored().contains(rider::kFakeVehicleViewPropertiesURL));

    // Off takes the message and the link with it; on again, both are empty.
    ASSERT_TRUE(tapAt(*properties, 1, 2));
    // Puts a link back beside the message stored earlier, so that switching off has both to
    // remove.
    ASSERT_TRUE(typeInto(*alert(), "https://tavo.example/rates"));
    ASSERT_TRUE(answer(*alert(), "OK"));
    ASSERT_TRUE(tapAt(*properties, 1, 0));
    EXPECT_TRUE(stored().is_null());
    EXPECT_EQ(properties->tableView()->numberOfRowsInSection(1), 1);
    ASSERT_TRUE(tapAt(*properties, 1, 0));
    EXPECT_EQ(detailOf(*properties, 1, 1), "");
    EXPECT_EQ(detailOf(*properties, 1, 2), "");
    // The other products' properties are left alone.
    developer()->setFakeVehicleViewProperties(Json { { "8", { { rider::kFakeVehicleViewPropertiesRequirePayPal, true } } } });
    // The settings now hold only product 8, so this tap has to add an entry for product 3 without
    // replacing what is there.
    ASSERT_TRUE(tapAt(*properties, 0, 2));
    EXPECT_EQ((*developer()->fakeVehicleViewProperties())["8"], (Json { { rider::kFakeVehicleViewPropertiesRequirePayPal, true } }));
}

TEST_F(RQDeveloperSubScreensTest, ARiderWhoIsNoAdminChangesNothing)
{
    admin = false;
    auto properties = open(rider::RQDeveloperVehicleViewPropertiesViewController::create(rider::RQSharedCityRider()->orderedVehicleViews().at(0)));
    ASSERT_TRUE(tapAt(*properties, 0, 0));
    EXPECT_EQ(switchOf(*properties, 0, 0), false);
    // Rights come back before the settings are read. Nothing found while reading as a rider
    // without them could be due to the reading itself and would not show that the tap stored
    // nothing.
    admin = true;
    EXPECT_FALSE(developer()->fakeVehicleViewProperties());
}

} // namespace
} // namespace tavo::test
