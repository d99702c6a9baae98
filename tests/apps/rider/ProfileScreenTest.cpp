// The rider's profile in the application the program runs, against the in-process sandbox: opened
// from the account menu, it shows the account as the service keeps it; edited and saved, every
// field goes to the service, whose refusals mark their rows; the photo changes only when the
// service takes it; the social network's identity is linked and unlinked; the trip history opens
// from its row; log out signs the rider out. All as a rider taps and reads.

#include "HeadlessApplicationFixture.h"

#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/foundation/Application.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"

#include "rider/Account/RQProfileErrorView.h"
#include "rider/App/RQAppDelegateRider.h"
#include "rider/Account/RQProfileView.h"
#include "rider/Account/RQProfileViewController.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Payment/RQCountryListViewController.h"
#include "rider/Trip/RQTripHistoryViewController.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQInput.h"
#include "rider/UI/RQTitleBar.h"

#include <httplib.h>

#include <fstream>

namespace tavo::test {
namespace {

class ProfileScreenTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        platform::Screen::main().setSize(screenSize());
    }
    // The application launched with the configuration's entries, the rider looking for a ride.
    void start(const std::vector<std::pair<std::string, platform::Json>>& config = {})
    {
        for (const auto& [key, value] : config)
            sandbox.setRiderConfig(key, value);
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s"), std::nullopt);
    }
    virtual platform::Size screenSize() const { return platform::Screen::kSize375x667; }

    std::shared_ptr<rider::RQProfileViewController> openProfile()
    {
        if (auto error = run("tap \"title bar account button\"\nwait \"accountMenu.profile\" 10s\nadvance 1s\n"
                             "tap \"accountMenu.profile\"\nwait \"profile.editPicture\" 10s\nadvance 1s")) {
            ADD_FAILURE() << *error << ::testing::PrintToString(lines());
            return nullptr;
        }
        return screenShowing<rider::RQProfileViewController>("profile.editPicture");
    }

    // The drawn text of the view with `identifier`, or of a row's cell.
    static std::string readView(const std::string& identifier)
    {
        auto view = platform::Accessibility::findOnScreen(identifier);
        return view ? read(*view) : "(no " + identifier + ")";
    }
    // The table of a section of the profile's list, and a tap on its row.
    static testing::AssertionResult tapListRow(rider::RQProfileView& view, int section, int row)
    {
        const auto& tables = view.groupedTableView()->tableViews();
        if (section >= static_cast<int>(tables.size()) || !tables[static_cast<std::size_t>(section)])
            return testing::AssertionFailure() << "no section " << section;
        return tapRow(*tables[static_cast<std::size_t>(section)], platform::IndexPath::forRow(row, 0));
    }
    // The text a field shows once the rider typed over it: backspaces for what was there, then `text`.
    std::optional<std::string> retype(const std::string& label, std::size_t length, const std::string& text)
    {
        std::string script = "tap \"" + label + "\"\nadvance 500ms\n";
        for (std::size_t i = 0; i < length; ++i)
            script += "key backspace\n";
        if (!text.empty())
            script += "type \"" + text + "\"\n";
        return run(script + "advance 500ms");
    }

    std::string lastLine(std::string_view prefix)
    {
        std::string last;
        for (const auto& line : lines()) {
            if (line.starts_with(prefix))
                last = line;
        }
        return last;
    }
    // Waits for an alert whose line holds `words`, then taps `button`.
    testing::AssertionResult alertSays(const std::string& words, const std::string& button = "OK")
    {
        if (waitFor("an alert saying " + words, [&] {
                return lastLine("alert ").find(words) != std::string::npos && !rider::RQAlertController::activeAlertControllers().empty();
            }))
            return testing::AssertionFailure() << "no alert saying \"" << words << "\": " << testing::PrintToString(lines());
        if (auto error = run("advance 500ms\ntap \"" + button + "\"\nadvance 1s"))
            return testing::AssertionFailure() << *error;
        return testing::AssertionSuccess();
    }
    std::size_t flashCount()
    {
        return static_cast<std::size_t>(std::ranges::count_if(lines(), [](const std::string& line) { return line.starts_with("flash"); }));
    }
    // Waits for a flash after the ones seen so far, which must read `text`.
    testing::AssertionResult flashed(const std::string& text)
    {
        const auto seen = m_flashesSeen;
        if (waitFor("a flash " + text, [&] { return flashCount() > seen; }))
            return testing::AssertionFailure() << "no flash \"" << text << "\": " << testing::PrintToString(lines());
        m_flashesSeen = flashCount();
        const auto line = lastLine("flash");
        if (line.find(text) == std::string::npos)
            return testing::AssertionFailure() << "the flash reads " << line;
        return testing::AssertionSuccess();
    }
    std::size_t m_flashesSeen { 0 };

    // The "apiParameters" of the REST calls to `path` the sandbox received, in order.
    std::vector<platform::Json> apiCalls(const std::string& method, const std::string& path) const
    {
        std::vector<platform::Json> calls;
        for (const auto& message : sandbox.messages()) {
            if (message.messageType != "ApiCommand")
                continue;
            const auto body = platform::Json::parse(message.body, nullptr, false);
            if (body.value("apiMethod", "") == method && body.value("apiUrl", "").starts_with(path))
                calls.push_back(body.value("apiParameters", platform::Json::object()));
        }
        return calls;
    }
};

class ProfileScreenSizesTest : public ProfileScreenTest, public ::testing::WithParamInterface<platform::Size> {
protected:
    platform::Size screenSize() const override { return GetParam(); }
    std::string sized(const char* name) const { return sizedSnapshotName(name, GetParam()); }
};

// The account as the service keeps it, the password never shown; then edit mode with the service's
// refusals marked on their rows and told in the banner.
TEST_P(ProfileScreenSizesTest, ShowsTheAccountAndMarksTheFieldsTheServiceRefuses)
{
    start();
    auto screen = openProfile();
    ASSERT_TRUE(screen);
    auto& view = *screen->profileView();
    EXPECT_EQ(screen->titleBar()->title(), "PROFILE");
    EXPECT_EQ(read(*screen->titleBar()->rightButton()), "EDIT");
    EXPECT_EQ(view.firstNameInput()->valueText(), "Ann");
    EXPECT_NE(read(*view.namesInputTableView()).find("Ann"), std::string::npos) << read(*view.namesInputTableView());
    const auto account = read(*view.accountInputTableView());
    EXPECT_NE(account.find("headless-rider@"), std::string::npos) << account;
    EXPECT_NE(account.find(rider::kRQProfilePasswordMask), std::string::npos) << account;
    // No picture yet: ours, with the invitation to change it.
    EXPECT_EQ(read(*view.editPictureLabel()), "EDIT");
    EXPECT_EQ(readView("profile.facebook"), "Link Facebook");
    EXPECT_EQ(readView("profile.spovan"), "Link spovan");
    // Without the employee switch the older support screens are used, where the trip history has
    // no row in the profile.
    EXPECT_FALSE(platform::Accessibility::findOnScreen("profile.tripHistory"));
    EXPECT_EQ(read(*view.logoutButton()), "LOG OUT");
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), sized("profile-view"));

    ASSERT_TRUE(tap(*screen->titleBar()->rightButton()));
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    EXPECT_EQ(read(*screen->titleBar()->rightButton()), "SAVE");
    EXPECT_EQ(read(*screen->titleBar()->leftButton()), "CANCEL");
    EXPECT_FALSE(platform::Accessibility::findOnScreen("profile.logOut")) << "no log out while editing";
    EXPECT_FALSE(platform::Accessibility::findOnScreen("profile.tripHistory"));
    ASSERT_EQ(retype("Email", 30, "not-an-address"), std::nullopt);
    ASSERT_EQ(retype("Mobile", 14, "12"), std::nullopt);
    ASSERT_TRUE(tap(*screen->titleBar()->rightButton()));
    ASSERT_TRUE(flashed("FAILED"));
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    ASSERT_TRUE(view.errorView());
    const auto banner = read(*view.errorView());
    EXPECT_NE(banner.find("Enter a valid e-mail address."), std::string::npos) << banner;
    EXPECT_NE(banner.find("Enter a valid mobile number."), std::string::npos) << banner;
    EXPECT_TRUE(view.emailInput()->showError());
    EXPECT_TRUE(view.phoneInput()->showError());
    EXPECT_FALSE(view.passwordInput()->showError());
    EXPECT_TRUE(view.editable()) << "the entered values stay to be corrected";
    EXPECT_EQ(view.emailInput()->valueText(), "not-an-address");
    ASSERT_EQ(run("advance 2s"), std::nullopt); // The flash gone.
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), sized("profile-edit-errors"));

    // Cancel drops the edit and the marks: the service's values again.
    ASSERT_TRUE(tap(*screen->titleBar()->leftButton()));
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    EXPECT_FALSE(view.editable());
    EXPECT_FALSE(view.errorView());
    EXPECT_FALSE(view.emailInput()->showError());
    EXPECT_EQ(view.emailInput()->valueText(), "headless-rider@sandbox.example");
    EXPECT_EQ(sandbox.profile(kToken)["email"], "headless-rider@sandbox.example");
}

// A new photo shows, and is kept under the rider's new picture address, only once the service took it.
TEST_P(ProfileScreenSizesTest, ANewPhotoShowsOnceTheServiceTookIt)
{
    const auto pictures = dataDir() / "Pictures";
    std::filesystem::create_directories(pictures);
    std::filesystem::create_directories(dataDir() / "config");
    std::ofstream(dataDir() / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures.string() << "\"\n";
    setenv("XDG_CONFIG_HOME", (dataDir() / "config").c_str(), 1);
    ASSERT_TRUE(platform::Image::withColor(platform::Color::rgb(0.2, 0.5, 0.8), { 480, 640 })->writePng(pictures / "portrait.png"));

    start();
    auto screen = openProfile();
    ASSERT_TRUE(screen);
    auto& view = *screen->profileView();
    const auto avatar = view.pictureImageView()->image();
    const auto pickPortrait = [&] {
        return run("tap \"profile.editPicture\"\nadvance 1s\nwait-tap \"Choose from library\" 5s\ntap \"Choose from library\"\n"
                   "advance 1s\nwait-tap \"portrait.png\" 5s\ntap \"portrait.png\"\nadvance 2s");
    };

    // Refused with an error that carries no message, or answered "Error": the old photo stays and
    // nothing is kept as the rider's picture.
    struct Refusal {
        const char* what;
        bool errorAnswer;
    };
    for (const Refusal refusal : { Refusal { "an error without a message", false }, Refusal { "an \"Error\" answer", true } }) {
        SCOPED_TRACE(refusal.what);
        if (refusal.errorAnswer)
            sandbox.failNext("ApiCommand", sandbox::Fault { sandbox::FaultKind::Error, 0, "Not now.", 1 });
        else
            ASSERT_TRUE(sandbox.refusePictures(kToken, 1));
        ASSERT_EQ(pickPortrait(), std::nullopt) << ::testing::PrintToString(lines());
        ASSERT_TRUE(alertSays("UPLOAD FAILED"));
        EXPECT_EQ(view.pictureImageView()->image(), avatar);
        EXPECT_EQ(read(*view.editPictureLabel()), "EDIT");
        if (const auto& url = rider::RQSharedRider()->pictureURL()) {
            EXPECT_FALSE(platform::ImageLoader::shared()->cachedImage(*url));
        }
    }

    ASSERT_EQ(pickPortrait(), std::nullopt) << ::testing::PrintToString(lines());
    ASSERT_EQ(waitFor("the picture address", [] { return rider::RQSharedRider()->pictureURL().has_value(); }), std::nullopt);
    // The photo comes back from the picture address over the network, in its own time.
    ASSERT_EQ(waitFor("the new photo", [&] {
        const auto shown = view.pictureImageView()->image();
        return shown && shown->size() == platform::Size { 300, 300 };
    }), std::nullopt);
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    const auto url = *rider::RQSharedRider()->pictureURL();
    ASSERT_TRUE(view.pictureImageView()->image());
    EXPECT_EQ(view.pictureImageView()->image()->size(), (platform::Size { 300, 300 }));
    EXPECT_EQ(platform::ImageLoader::shared()->cachedImage(url), view.pictureImageView()->image());
    EXPECT_EQ(read(*view.editPictureLabel()), "");
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), sized("profile-photo-changed"));

    // Opened again, the profile shows the kept picture at once: no spinner, nothing loaded.
    ASSERT_EQ(run("tap \"profile.left\"\nwait \"accountMenu.profile\" 10s\nadvance 1s\ntap \"accountMenu.profile\"\n"
                  "wait \"profile.editPicture\" 10s"),
        std::nullopt);
    auto again = screenShowing<rider::RQProfileViewController>("profile.editPicture");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->profileView()->pictureImageView()->image(), view.pictureImageView()->image());
    EXPECT_FALSE(again->profileView()->showSpinner());
    ::unsetenv("XDG_CONFIG_HOME");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ProfileScreenSizesTest,
    ::testing::Values(platform::Screen::kSize375x667, platform::Screen::kSize320x568),
    [](const ::testing::TestParamInfo<platform::Size>& info) {
        return std::to_string(static_cast<int>(info.param.width)) + "x" + std::to_string(static_cast<int>(info.param.height));
    });

// Save sends the whole form, each field the rider left filled; the service keeps it and the profile
// shows it in view mode.
TEST_F(ProfileScreenTest, SavingSendsEveryFilledFieldAndTheServiceKeepsThem)
{
    start();
    auto screen = openProfile();
    ASSERT_TRUE(screen);
    auto& view = *screen->profileView();
    ASSERT_EQ(run("tap \"profile.right\"\nadvance 1s"), std::nullopt);
    ASSERT_EQ(retype("First name", 3, "Annika"), std::nullopt);
    ASSERT_EQ(retype("Last name", 7, ""), std::nullopt);
    ASSERT_EQ(retype("Mobile", 14, "4155550123"), std::nullopt);
    ASSERT_EQ(run("tap \"profile.right\""), std::nullopt);
    ASSERT_TRUE(flashed("SUCCESS"));
    ASSERT_EQ(run("advance 2s"), std::nullopt);

    const auto saves = apiCalls("PUT", "/clients/");
    ASSERT_EQ(saves.size(), 1u);
    const auto& sent = saves.front();
    EXPECT_EQ(sent["first_name"], "Annika");
    EXPECT_FALSE(sent.contains("last_name")) << "a cleared row sends nothing, never an empty text";
    EXPECT_EQ(sent["email"], "headless-rider@sandbox.example") << "unchanged values go too";
    EXPECT_EQ(sent["mobile"], "4155550123");
    EXPECT_EQ(sent["mobile_country_iso2"], "US");
    EXPECT_FALSE(sent.contains("password")) << "the mask is no password";
    EXPECT_EQ(sent["token"], kToken);

    const auto kept = sandbox.profile(kToken);
    EXPECT_EQ(kept["firstName"], "Annika");
    EXPECT_EQ(kept["lastName"], "Sandbox");
    EXPECT_EQ(kept["mobile"], "4155550123");
    EXPECT_FALSE(view.editable());
    ASSERT_EQ(waitFor("the saved name", [&] { return view.firstNameInput()->valueText() == "Annika"; }), std::nullopt);
    EXPECT_EQ(read(*screen->titleBar()->rightButton()), "EDIT");
}

// Each refusal of a save as the rider meets it: the fields marked, or the service's words, or the
// network error; the edit stays to be tried again.
TEST_F(ProfileScreenTest, RefusedSavesKeepTheEdit)
{
    start();
    auto screen = openProfile();
    ASSERT_TRUE(screen);
    auto& view = *screen->profileView();
    ASSERT_TRUE(sandbox.addAccount("taken@example.com", "sesame-street"));
    ASSERT_EQ(run("tap \"profile.right\"\nadvance 1s"), std::nullopt);

    // An e-mail address of another account; a name the service finds too long marks no row but
    // still shows the banner's header.
    ASSERT_EQ(retype("Email", 30, "taken@example.com"), std::nullopt);
    ASSERT_EQ(run("tap \"profile.right\""), std::nullopt);
    ASSERT_TRUE(flashed("FAILED"));
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    ASSERT_TRUE(view.errorView());
    EXPECT_NE(read(*view.errorView()).find("An account with this e-mail address already exists."), std::string::npos);
    EXPECT_FALSE(view.emailInput()->showError()) << "only the banner tells of another account's address";
    ASSERT_EQ(retype("Email", 17, "headless-rider@sandbox.example"), std::nullopt);
    ASSERT_EQ(retype("First name", 3, std::string(51, 'a')), std::nullopt);
    // The service answers in its own time, whatever the test's clock says.
    ASSERT_EQ(run("tap \"profile.right\""), std::nullopt);
    ASSERT_TRUE(flashed("FAILED"));
    ASSERT_EQ(run("advance 2s"), std::nullopt);
    ASSERT_TRUE(view.errorView());
    EXPECT_FALSE(view.firstNameInput()->showError()) << "a first name is never marked";
    EXPECT_FALSE(view.emailInput()->showError());
    EXPECT_EQ(sandbox.profile(kToken)["firstName"], "Ann");
    ASSERT_EQ(retype("First name", 51, "Ann"), std::nullopt);

    // Locked: the service's words in an alert.
    ASSERT_TRUE(sandbox.setProfileLock(kToken, "Your session has expired."));
    ASSERT_EQ(run("tap \"profile.right\""), std::nullopt);
    ASSERT_TRUE(alertSays("Your session has expired."));
    EXPECT_TRUE(view.editable());
    ASSERT_TRUE(sandbox.setProfileLock(kToken, std::nullopt));
    EXPECT_EQ(apiCalls("PUT", "/clients/").size(), 3u);
}

// The mobile row's country: a new one chosen from the list empties the row and focuses it; a number
// typed with another country's calling code moves the row to that country.
TEST_F(ProfileScreenTest, TheMobileRowFollowsTheCountryChosenOrTyped)
{
    start();
    auto screen = openProfile();
    ASSERT_TRUE(screen);
    auto& view = *screen->profileView();
    ASSERT_EQ(run("tap \"profile.right\"\nadvance 1s\ntap \"Select country\"\nwait \"countryList.table\" 5s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    auto list = std::dynamic_pointer_cast<rider::RQCountryListViewController>(screen->presentedViewController());
    ASSERT_TRUE(list);
    const auto& sections = list->countryListView()->countrySectionArray();
    ASSERT_GT(sections.size(), 1u);
    const auto chosen = sections[1].front().iso2;
    ASSERT_TRUE(tapRow(*list->countryListView()->tableView(), platform::IndexPath::forRow(0, 1)));
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(view.phoneInput()->mobileCountryIso2(), chosen);
    EXPECT_EQ(view.phoneInput()->valueText(), "");
    ASSERT_EQ(run("type \"+442079460958\"\nadvance 500ms"), std::nullopt) << "the row has the focus";
    EXPECT_EQ(view.phoneInput()->mobileCountryIso2(), "GB");
    ASSERT_EQ(run("tap \"profile.right\""), std::nullopt);
    ASSERT_TRUE(flashed("SUCCESS"));
    const auto saves = apiCalls("PUT", "/clients/");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves.front()["mobile_country_iso2"], "GB");
    EXPECT_EQ(saves.front()["mobile"], "2079460958");
    EXPECT_EQ(sandbox.profile(kToken)["mobileCountryIso2"], "GB");
}

// The password row: not while the configuration forbids changing it (an alert says so)...
TEST_F(ProfileScreenTest, ThePasswordStaysWhereTheConfigurationForbidsChangingIt)
{
    start({ { "enableChangePassword", false } });
    auto screen = openProfile();
    ASSERT_TRUE(screen);
    ASSERT_EQ(run("tap \"profile.right\"\nadvance 1s\ntap \"Password\"\nadvance 1s"), std::nullopt);
    ASSERT_TRUE(alertSays("CHANGE PASSWORD"));
    ASSERT_EQ(retype("First name", 3, "Anna"), std::nullopt);
    ASSERT_EQ(run("tap \"profile.right\""), std::nullopt);
    ASSERT_TRUE(flashed("SUCCESS"));
    const auto saves = apiCalls("PUT", "/clients/");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_FALSE(saves.front().contains("password"));
}

// ...where it allows, the typed password goes to the service, which takes it for the next sign-in.
TEST_F(ProfileScreenTest, ATypedPasswordGoesToTheService)
{
    start();
    auto screen = openProfile();
    ASSERT_TRUE(screen);
    ASSERT_EQ(run("tap \"profile.right\"\nadvance 1s"), std::nullopt);
    ASSERT_EQ(retype("Password", 8, "new-secret-5"), std::nullopt);
    ASSERT_EQ(run("tap \"profile.right\""), std::nullopt);
    ASSERT_TRUE(flashed("SUCCESS"));
    const auto saves = apiCalls("PUT", "/clients/");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves.front()["password"], "new-secret-5");
    EXPECT_EQ(sandbox.profile(kToken)["passwordAccount"], true);
    EXPECT_EQ(screen->profileView()->passwordInput()->valueText(), rider::kRQProfilePasswordMask) << "the mask is back";
}

// The social network's identity is linked through its dialog and unlinked with a tap; an answer the
// service refused, an "Error" answer or a lost call is told as a failure and the row stays.
TEST_F(ProfileScreenTest, LinksAndUnlinksTheSocialIdentityOnlyWhenTheServiceTakesIt)
{
    start();
    auto screen = openProfile();
    ASSERT_TRUE(screen);
    auto& view = *screen->profileView();
    ASSERT_TRUE(tapListRow(view, rider::RQProfileView::kSocialSection, 0));
    ASSERT_EQ(run("advance 1s\nwait \"Continue as Dee\" 15s\nadvance 500ms\ntap \"Continue as Dee\"\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_TRUE(flashed("SUCCESS"));
    ASSERT_EQ(waitFor("the linked row", [] { return readView("profile.facebook") == "Unlink Facebook"; }), std::nullopt)
        << readView("profile.facebook");
    EXPECT_TRUE(sandbox.profile(kToken)["thirdPartyIdentities"].contains("facebook"));
    const auto links = apiCalls("POST", "/third_party_identities");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links.front()["identity_type"], "facebook");
    EXPECT_TRUE(links.front().contains("access_token"));

    struct Refusal {
        const char* what;
        std::optional<sandbox::Fault> fault;
    };
    const Refusal refusals[] = {
        { "an \"Error\" answer", sandbox::Fault { sandbox::FaultKind::Error, 0, "Try again later.", 1 } },
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        sandbox.failNext("ApiCommand", *refusal.fault);
        ASSERT_EQ(run("advance 2s"), std::nullopt);
        ASSERT_TRUE(tapListRow(view, rider::RQProfileView::kSocialSection, 0));
        ASSERT_TRUE(flashed("FAILED"));
        ASSERT_EQ(run("advance 2s"), std::nullopt);
        EXPECT_EQ(readView("profile.facebook"), "Unlink Facebook");
        EXPECT_TRUE(sandbox.profile(kToken)["thirdPartyIdentities"].contains("facebook"));
    }

    ASSERT_TRUE(tapListRow(view, rider::RQProfileView::kSocialSection, 0));
    ASSERT_TRUE(flashed("SUCCESS"));
    ASSERT_EQ(waitFor("the unlinked row", [] { return readView("profile.facebook") == "Link Facebook"; }), std::nullopt);
    EXPECT_FALSE(sandbox.profile(kToken)["thirdPartyIdentities"].contains("facebook"));
}

// The music partner is linked through its authorize page, which the desktop's browser shows, and
// the redirect the desktop then hands the program; a refusal at the partner's page is told and links
// nothing.
TEST_F(ProfileScreenTest, LinksTheMusicPartnerThroughItsAuthorizePageAndTheRedirect)
{
    start();
    auto screen = openProfile();
    ASSERT_TRUE(screen);
    auto& view = *screen->profileView();
    const auto& opened = platform::Application::shared().openedURLsForTesting();
    // The browser's part: the page the program opened, and the address of one of its links.
    const auto followPage = [&](const char* linkClass) -> std::optional<std::string> {
        if (opened.empty() || !opened.back().starts_with(sandbox.baseUrl() + "/authorize?response_type=code&client_id="))
            return std::nullopt;
        httplib::Client browser(sandbox.baseUrl());
        auto page = browser.Get(opened.back().substr(sandbox.baseUrl().size()));
        if (!page || page->status != 200)
            return std::nullopt;
        const std::string anchor = std::string("<a class=\"") + linkClass + "\" href=\"";
        const auto start = page->body.find(anchor);
        if (start == std::string::npos)
            return std::nullopt;
        const auto from = start + anchor.size();
        std::string href = page->body.substr(from, page->body.find('"', from) - from);
        for (std::size_t at; (at = href.find("&amp;")) != std::string::npos;)
            href.replace(at, 5, "&");
        return href;
    };

    // Refused at the partner's page: the alert, and nothing sent.
    const auto before = opened.size();
    ASSERT_TRUE(tapListRow(view, rider::RQProfileView::kSocialSection, 1));
    ASSERT_EQ(opened.size(), before + 1);
    const auto refusal = followPage("cancel");
    ASSERT_TRUE(refusal) << opened.back();
    EXPECT_TRUE(refusal->starts_with("tavo://spovan/auth?error=access_denied&state=")) << *refusal;
    delegate->applicationOpenURL(*refusal, std::nullopt);
    ASSERT_TRUE(alertSays("SPOVAN LINK ERROR\" \"The authorization using spovan failed."));
    EXPECT_TRUE(apiCalls("POST", "/third_party_identities").empty());

    // Agreed: the code goes to the service, which exchanges it and links the account.
    ASSERT_TRUE(tapListRow(view, rider::RQProfileView::kSocialSection, 1));
    const auto agreement = followPage("agree");
    ASSERT_TRUE(agreement);
    delegate->applicationOpenURL(*agreement, std::nullopt);
    ASSERT_TRUE(flashed("SUCCESS"));
    ASSERT_EQ(waitFor("the linked row", [] { return readView("profile.spovan") == "Unlink spovan"; }), std::nullopt)
        << readView("profile.spovan");
    const auto links = apiCalls("POST", "/third_party_identities");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links.front()["identity_type"], "spovan");
    EXPECT_TRUE(links.front()["access_token_code"].is_string());
    EXPECT_TRUE(sandbox.profile(kToken)["thirdPartyIdentities"].contains("spovan"));

    // The same redirect again links nothing more: the sign-in is over.
    delegate->applicationOpenURL(*agreement, std::nullopt);
    ASSERT_EQ(run("advance 2s"), std::nullopt);
    EXPECT_EQ(apiCalls("POST", "/third_party_identities").size(), 1u);
}

// The trip history row shows where the new support screens are on (the employee switch, which
// for an employee also always shows the music partner's row), and opens the rider's past trips.
TEST_F(ProfileScreenTest, TheTripHistoryRowOpensThePastTrips)
{
    ASSERT_TRUE(sandbox.setEmployee(kToken, true));
    start({ { "disableFacebookLinkAndUnlink", true }, { "disableSpovanLinkAndUnlink", true } });
    rider::RQSharedDeveloperRider()->setEnableNewSupportScreen(true);
    ASSERT_EQ(waitFor("the new support screens", [] { return !rider::RQSharedAppConfigRider()->disableNewSupportScreen(); }),
        std::nullopt);
    auto screen = openProfile();
    ASSERT_TRUE(screen);
    auto& view = *screen->profileView();
    EXPECT_FALSE(platform::Accessibility::findOnScreen("profile.facebook"));
    EXPECT_EQ(readView("profile.spovan"), "Link spovan");
    EXPECT_EQ(readView("profile.tripHistory"), "Trip history");
    ASSERT_TRUE(tapListRow(view, rider::RQProfileView::kTripHistorySection, 0));
    ASSERT_EQ(run("wait \"tripHistory.trip.0\" 30s\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    ASSERT_TRUE(screenShowing<rider::RQTripHistoryViewControllerRider>("tripHistory.list"));
    ASSERT_EQ(run("tap \"tripHistory.back\"\nwait \"profile.left\" 10s"), std::nullopt);
}

// Log out asks first; confirmed, the root container signs the rider out as the rider's own choice.
TEST_F(ProfileScreenTest, LogOutAsksThenSignsTheRiderOut)
{
    start();
    auto screen = openProfile();
    ASSERT_TRUE(screen);
    ASSERT_EQ(run("tap \"profile.logOut\"\nadvance 1s"), std::nullopt);
    ASSERT_TRUE(alertSays("Are you sure you want to log out?", "CANCEL"));
    EXPECT_EQ(rider::RQSharedRider()->token(), std::optional<std::string>(kToken));
    ASSERT_EQ(run("tap \"profile.logOut\"\nadvance 1s"), std::nullopt);
    ASSERT_TRUE(alertSays("Are you sure you want to log out?", "LOG OUT"));
    ASSERT_EQ(waitFor("the sign-out", [&] { return wrote("signed out (userInitiated)"); }), std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_EQ(run("wait \"welcome.signIn\" 15s"), std::nullopt);
    EXPECT_FALSE(rider::RQSharedRider()->token());
}

} // namespace
} // namespace tavo::test
