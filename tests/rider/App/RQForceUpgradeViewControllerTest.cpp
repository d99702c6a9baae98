// The force-upgrade screen: where its one button leads, how its content is centred between the
// header and the button whatever the description's length, and how it looks.

#include "rider/App/RQForceUpgradeViewController.h"

#include "AppSnapshots.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/foundation/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "rider/Models/RQAppVersionRider.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQLineBoundedLabel.h"
#include "rider/UI/ViewAdditions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace tavo::test {
namespace {

using rider::RQForceUpgradeViewController;

// Holds the screen and a window, but leaves showing it to each test through show().
class ForceUpgradeTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        window = platform::Window::create();
    }
    // Makes the screen the window's root and lets queued work finish, so that the views have
    // frames before a test measures or taps them.
    void show()
    {
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        runPending();
    }
    // Where the content block must sit: centred in the room between the header and the button,
    // less 28 points.
    double centredY() const
    {
        // Half of the free room goes above the content. With a header of 64, a button at 464 and
        // content 200 high, the room is 400 and the result is 64 + (400 - 28 - 200) / 2 = 150. The
        // allowance thus lifts the block 14 points above the true middle.
        const double header = RQForceUpgradeViewController::kHeaderHeight;
        const double room = rider::y(*screen->updateButton()) - header;
        return header + (room - RQForceUpgradeViewController::kCenteringAllowance - rider::height(*screen->centerContentView())) / 2;
    }

    std::shared_ptr<RQForceUpgradeViewController> screen { std::make_shared<RQForceUpgradeViewController>() };
    std::shared_ptr<platform::Window> window;
};

TEST_F(ForceUpgradeTest, TheButtonOpensTheGivenAddressOrElseTheStorePage)
{
    struct Case {
        std::optional<std::string> url;
        std::string opened;
    };
    // An empty address counts as none and leads to the store page. The last row has a query and an
    // escape, which must reach the system unchanged.
    const Case cases[] = {
        { std::nullopt, RQForceUpgradeViewController::kStorePageURL },
        { "", RQForceUpgradeViewController::kStorePageURL },
        { "https://tavo.com/get?v=9&x=%20", "https://tavo.com/get?v=9&x=%20" },
    };
    show();
    auto& application = platform::Application::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened);
        // Set while the screen is already showing, so the button has to look the address up when
        // it is tapped.
        screen->setUpgradeURL(c.url);
        ASSERT_TRUE(tap(*screen->updateButton()));
        // Guards the back() below, which is undefined on an empty list. Only the newest entry is
        // compared, so what earlier rows opened does not matter.
        ASSERT_FALSE(application.openedURLsForTesting().empty());
        EXPECT_EQ(application.openedURLsForTesting().back(), c.opened);
    }
}

TEST_F(ForceUpgradeTest, ALongDescriptionGrowsTheContentWhichStaysCentred)
{
    show();
    // Measured with the built-in text, as the base for the growth check at the end.
    const double shortHeight = rider::height(*screen->centerContentView());
    EXPECT_NEAR(rider::y(*screen->centerContentView()), centredY(), 0.5);

    // A downloaded table with a long description, as an earlier run stored it.
    std::string longText;
    // Twelve sentences of 56 characters make 672, enough to wrap over many more lines than the
    // usual text.
    for (int i = 0; i < 12; ++i)
        longText += "This version of the application is no longer supported. ";
    const auto code = rider::RQSharedLocalizationRider()->currentLocale();
    // The string table is stored as JSON text inside the entry, hence the inner dump(). The entry
    // carries the running app's own version and is filed under the current locale, so that it is
    // found for this session.
    platform::Json entry {
        { rider::kLanguageCodeMD5Key, "0123456789abcdef0123456789abcdef" },
        { rider::kLanguageCodeStringKey, platform::Json { { "force_upgrade_description", longText } }.dump() },
        { rider::kLanguageCodeVersionNumberKey, rider::RQSharedAppVersionRider()->appVersion() },
    };
    platform::UserDefaults::standard().setObject(
        platform::Json { { code, std::move(entry) } }, rider::kLocalizedStringsFromServerKey);
    // The shared instance already exists and has its strings, so it is dropped; the next access
    // builds a new one that reads the stored table.
    rider::RQLocalization::destroySharedInstance();
    // Without this check a table that was not picked up would look like a layout failure further
    // down.
    ASSERT_EQ(rider::RQSharedLocalizationRider()->localizationForStringKey("force_upgrade_description"), longText);

    // The labels keep the text they were given, so the screen has to be told to fetch its strings
    // again.
    screen->updateStrings();
    // The description is the lowest item of the block, so the block has to end exactly where the
    // text does.
    EXPECT_EQ(rider::bottom(*screen->forceUpgradeDescriptionLabel()), rider::height(*screen->centerContentView()));
    EXPECT_GT(rider::height(*screen->centerContentView()), shortHeight);
    EXPECT_NEAR(rider::y(*screen->centerContentView()), centredY(), 0.5);
}

TEST_F(ForceUpgradeTest, TheButtonSitsAboveTheBottomAndTheTitleShrinksToSixtyPercentAtMost)
{
    show();
    const auto bounds = screen->view()->bounds();
    const auto button = screen->updateButton()->frame();
    // The margin is 18 points on each side, which is why the width below falls short of the screen
    // by 36.
    EXPECT_EQ(button.origin.x, 18);
    EXPECT_EQ(button.size.width, bounds.size.width - 36);
    EXPECT_EQ(button.origin.y + button.size.height, bounds.size.height - 32);
    const auto& title = *screen->forceUpgradeTitleLabel();
    EXPECT_TRUE(title.adjustsFontSizeToFitWidth());
    // A title set at 20 points, for example, may shrink to 12 but no further.
    EXPECT_DOUBLE_EQ(title.minimumScaleFactor(), 0.6);
    EXPECT_EQ(screen->analyticsImpressionEventName(), "force_upgrade");
}

TEST_F(ForceUpgradeTest, CaptionShowsWhole)
{
    show();
    window->layoutIfNeeded();
    const auto& caption = *screen->upgradeLabel()->textLabel();
    EXPECT_EQ(caption.text(), "UPGRADE");
    // The generous 1000 by 1000 limit gives the caption's natural width, and a frame at least that
    // wide cuts nothing off.
    EXPECT_GE(caption.frame().width(), caption.sizeThatFits({ 1000, 1000 }).width);
}

TEST_F(ForceUpgradeTest, LooksLikeTheWarningBetweenTheHeaderAndTheButton)
{
    show();
    window->layoutIfNeeded();
    expectLooksLike(*platform::Renderer::renderView(*screen->view()), appSnapshots(), "force_upgrade.png");
}

} // namespace
} // namespace tavo::test
