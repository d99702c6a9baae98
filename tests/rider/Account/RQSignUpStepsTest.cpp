// The sign-up steps a rider types and taps through against the sandbox: the account step's local
// checks, the service's field marks and the error banner, a promotion carried on, lost and refused
// validations; the profile step's photo; the completion of a social sign-up; the wallet step. The
// account step's social road, through the network's dialog, is in the program's tests.

#include "SignUpScreensFixture.h"

#include "rider/Account/RQCreateAccountViewController.h"
#include "rider/Account/RQCreateProfileViewController.h"
#include "rider/Account/RQLinkCardViewController.h"
#include "rider/Account/RQPhotoLibraryViewController.h"
#include "rider/Account/RQSelectPaymentViewController.h"
#include "rider/Account/RQVerifyAccountViewController.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Payment/RQCountryListViewController.h"
#include "rider/UI/RQInput.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"

#include <fstream>

namespace tavo::test {
namespace {

using platform::Json;

// Walks riders through the sign-up screens by taps and typed text, then compares what the screen
// shows with what the sandbox says it received. Most steps follow one pattern: show a screen, fill
// rows by index, tap the right title-bar button, and wait until `panel` holds the expected number
// of entries before looking at the answer. `panel` and the sandbox's record keep growing within a
// test, so loops clear the first and count the second from a baseline. The image picker and the
// developer overrides are process-wide; the fixture clears both after each test. The override
// class here serves the wallet test alone.
class WalletEverywhere final : public rider::RQModelDeveloperOverrides {
public:
    bool enablePaytmEverywhere() const override { return true; }
};

// Adds a scripted picker and the typing helpers to the shared sign-up fixture. The helpers address
// rows by position: on the account form 0 is the e-mail, 1 the mobile number and 2 the password,
// so a new row in the form shifts what they type into.
class SignUpStepsTest : public SignUpScreensFixture {
protected:
    void SetUp() override
    {
        // The base comes first here and last in TearDown, so the picker is only swapped while the
        // rest of the fixture stands.
        SignUpScreensFixture::SetUp();
        picker = std::make_shared<ScriptedImagePicker>();
        // The shared picker and the member are one object, which lets a test script it at any
        // later point.
        platform::ImagePicker::setShared(picker);
    }
    void TearDown() override
    {
        platform::ImagePicker::setShared(nullptr);
        // Cleared even where no test body set it: a failed ASSERT leaves the body early but still
        // reaches TearDown, so the wallet cannot stay switched on for the next test.
        rider::RQSetDeveloperOverridesProvider(nullptr);
        SignUpScreensFixture::TearDown();
    }

    // Gives a new controller at each call, so a loop that calls it once a case starts without the
    // text, marks or banner of the case before.
    std::shared_ptr<rider::RQCreateAccountViewController> openAccountStep()
    {
        auto screen = std::make_shared<rider::RQCreateAccountViewController>();
        show(screen);
        return screen;
    }
    // Types into the form's field `index` after a tap on it.
    void typeInto(rider::RQInputTableView& form, std::size_t index, const std::string& text)
    {
        // An ASSERT inside a helper returns from the helper only. The test is marked as failed,
        // yet the caller goes on with its next row.
        ASSERT_LT(index, form.textFields().size());
        ASSERT_TRUE(tap(*form.textFields()[index]));
        // `type` takes no target; the text goes to the field with the focus, so the tap has to
        // come first.
        type(text);
        settle();
    }
    // An empty argument leaves its row untouched. Rows are filled from top to bottom, so the focus
    // ends on the password row when there is one, and the return-key case depends on that.
    void fillAccount(rider::RQCreateAccountView& form, const std::string& email, const std::string& mobile,
        const std::string& password)
    {
        auto& table = *form.inputTableView();
        if (!email.empty())
            typeInto(table, 0, email);
        if (!mobile.empty())
            typeInto(table, 1, mobile);
        if (!password.empty())
            typeInto(table, 2, password);
    }
    // Settling does not stand in for the service's answer. Callers that expect one follow this
    // with `waitForPanel`.
    void tapNext(const rider::RQViewController& screen)
    {
        ASSERT_TRUE(tap(*screen.titleBar()->rightButton()));
        settle();
    }
    // Rebuilt from the sandbox's record at each call and returned by value, so a reference such as
    // `validations().back()` is good only until the end of its full expression.
    std::vector<Json> validations() const
    {
        std::vector<Json> found;
        for (const auto& command : received("ApiCommand")) {
            // `ApiCommand` is an envelope that names its target in `apiUrl`, so the message type
            // alone does not tell a validation from another command.
            if (command.value("apiUrl", "") == "/clients/validate")
                found.push_back(command.at("apiParameters"));
        }
        return found;
    }
    template <class Screen> std::shared_ptr<Screen> top() const
    {
        // Null when the top screen is of another type, so one ASSERT on the result proves both
        // that the step was reached and that it is the right one.
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }
    std::filesystem::path writeFile(const std::string& name, const std::string& bytes) const
    {
        auto path = dataDir() / name;
        // The stream is a temporary: it closes at the end of this statement, so the bytes are in
        // the file before the path is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // `nextFile` is the file the chooser hands back; `dialog` set to false plays a system without
    // a chooser.
    std::shared_ptr<ScriptedImagePicker> picker;
};

TEST_F(SignUpStepsTest, TheLocalChecksComeBeforeTheService)
{
    struct Case {
        const char* name;
        std::string email, mobile, password;
        bool pressReturn;
        std::string alertTitle; // Empty: the validation goes out.
    };
    // The two password cases sit on either side of the limit: "abcd" with 4 characters stops at an
    // alert, "abcde" with 5 goes out. The malformed e-mail also goes out as typed, because its
    // form is judged by the service and not by the screen.
    const Case cases[] = {
        { "password of 4", "lena@example.com", "4155550123", "abcd", false, rider::localized("password_length_error_title") },
        { "password of 5", "lena@example.com", "4155550123", "abcde", false, "" },
        { "return with the e-mail empty", "", "4155550123", "abcde", true, rider::localized("missing_fields_error_title") },
        { "a malformed e-mail goes unchanged", "lena-at-example", "4155550123", "abcde", false, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sandbox remembers earlier cases, so only the difference counts. From a start of 0
        // the total after the four cases runs 0, 1, 1, 2.
        const auto before = validations().size();
        panel.clear();
        auto screen = openAccountStep();
        fillAccount(*screen->createAccountView(), c.email, c.mobile, c.password);
        if (c.pressReturn) {
            // The return key goes to the password row, filled last, and reaches the same local
            // checks without the title-bar button.
            ASSERT_TRUE(window()->insertText("\n"));
            settle();
        } else {
            tapNext(*screen);
        }
        if (c.alertTitle.empty()) {
            // An answered validation leaves two entries, the loading panel and its hiding. A lost
            // one adds a third, as the lost-validation tests spell out.
            ASSERT_TRUE(waitForPanel(2)) << testing::PrintToString(panel);
            ASSERT_EQ(validations().size(), before + 1);
            EXPECT_EQ(validations().back().value("email", ""), c.email);
            EXPECT_EQ(validations().back().value("password", ""), c.password);
        } else {
            ASSERT_FALSE(shownAlertTexts().empty());
            // The first text of the alert is its title, shown in capitals. The expected text goes
            // through the same locale's rules, so the comparison holds in other languages too.
            EXPECT_EQ(shownAlertTexts().front(), platform::Locale::current().uppercaseString(c.alertTitle));
            EXPECT_EQ(validations().size(), before);
            // The alert is closed so that the next case does not find its texts still on show.
            tapAlertButton(rider::localized("ok"));
        }
    }
}

TEST_F(SignUpStepsTest, FieldErrorsMarkTheRowsAndFillTheBanner)
{
    // An account the sandbox knows already.
    ASSERT_TRUE(sandbox.seedRider("known-rider"));
    // The sandbox derives a seeded rider's address from the seed name, so this must repeat the
    // name seeded just above to count as taken.
    const std::string known = std::string("known-rider") + "@sandbox.example";
    struct Case {
        const char* name;
        std::string email, mobile, password;
        // A localization key and not the text itself; it changes with the number of rows,
        // `error_one` for one and `error_two` for two.
        std::string caption;
        std::vector<std::string> rows;
        bool emailMarked, mobileMarked, passwordMarked;
    };
    // Banner rows and field marks are separate results. The first case has two of each and leaves
    // the password unmarked; the second has a banner row while no field is marked at all.
    const Case cases[] = {
        { "e-mail and mobile", "lena-at-example", "123", "abcde", "error_two",
            { "Enter a valid e-mail address.", "Enter a valid mobile number." }, true, true, false },
        { "a taken e-mail: its message, no mark", known, "4155550123", "abcde", "error_one",
            { "An account with this e-mail address already exists." }, false, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel.clear();
        auto screen = openAccountStep();
        fillAccount(*screen->createAccountView(), c.email, c.mobile, c.password);
        tapNext(*screen);
        ASSERT_TRUE(waitForPanel(2)) << testing::PrintToString(panel);
        auto banner = screen->errorView();
        ASSERT_TRUE(banner);
        EXPECT_EQ(read(*banner->headerButton()), platform::Locale::current().uppercaseString(rider::localized(c.caption)));
        std::vector<std::string> rows;
        for (const auto& label : banner->rowLabels())
            rows.push_back(read(*label));
        // Comparing whole vectors checks the order and the number of the messages as well as their
        // wording.
        EXPECT_EQ(rows, c.rows);
        auto& form = *screen->createAccountView();
        EXPECT_EQ(form.emailInput()->showError(), c.emailMarked);
        EXPECT_EQ(form.phoneInput()->showError(), c.mobileMarked);
        EXPECT_EQ(form.passwordInput()->showError(), c.passwordMarked);
        // Field errors keep the rider on the account step; nothing is pushed.
        EXPECT_EQ(navigation->topViewController(), screen);
    }
}

TEST_F(SignUpStepsTest, ACleanAnswerCarriesThePromotionToTheProfileStep)
{
    auto screen = openAccountStep();
    fillAccount(*screen->createAccountView(), "invited.lena@example.com", "4155550123", "abcde");
    tapNext(*screen);
    ASSERT_TRUE(waitForPanel(2));
    auto profile = top<rider::RQCreateProfileViewController>();
    ASSERT_TRUE(profile) << "the profile step is pushed";
    const auto& account = profile->accountInfo();
    // Both sides are pointers, so equality means the very same record and not a copy with equal
    // values. What a later step writes is therefore visible to the earlier one.
    EXPECT_EQ(account, screen->accountInfo()) << "one record for the whole road";
    EXPECT_EQ(account->email(), "invited.lena@example.com");
    EXPECT_EQ(account->mobile(), "4155550123");
    // No country was picked in this test, so this is the one the mobile row starts with.
    EXPECT_EQ(account->mobileCountryIso2(), "US");
    // Neither the code nor the inviter's name was typed on the form; both reach the record by way
    // of the validation.
    EXPECT_EQ(account->promoCode(), "FRIEND10");
    EXPECT_EQ(account->promoInviterFirstName(), "Mia");
    EXPECT_TRUE(account->signupStartDate());
}

// Both halves use one screen without typing again, so the second tap also shows that the rider's
// entries survive a lost request.
TEST_F(SignUpStepsTest, ALostOrRefusedValidationIsToldNotSwallowed)
{
    auto screen = openAccountStep();
    fillAccount(*screen->createAccountView(), "lena@example.com", "4155550123", "abcde");
    sandbox::Fault unavailable;
    unavailable.kind = sandbox::FaultKind::Unavailable;
    // Zero does not mean that nothing fails: the request still ends as a network error. The fault
    // is lifted further down, before the second tap.
    unavailable.times = 0;
    sandbox.failNext("ApiCommand", unavailable);
    tapNext(*screen);
    ASSERT_TRUE(waitForPanel(3)) << testing::PrintToString(panel);
    // The order matters: the loading panel is gone before the rider is told of the network error.
    EXPECT_EQ(panel, (std::vector<std::string> { "loading " + rider::localized("validating"), "hidden", "network error" }));

    sandbox.release();
    sandbox.reset();
    // The reset also drops the sandbox's riders, so the guest whose token the application still
    // uses has to be seeded again.
    ASSERT_TRUE(sandbox.seedRider(kSignUpGuestToken));
    sandbox::Fault refused;
    refused.kind = sandbox::FaultKind::Error;
    refused.text = "Sign-ups are paused.";
    sandbox.failNext("ApiCommand", refused);
    // Three entries are left from the lost request. Without this the wait for two would be over
    // before the second answer came.
    panel.clear();
    tapNext(*screen);
    ASSERT_TRUE(waitForPanel(2)) << testing::PrintToString(panel);
    ASSERT_FALSE(shownAlertTexts().empty());
    // The service's own words become the alert's title, here "SIGN-UPS ARE PAUSED." in capitals.
    EXPECT_EQ(shownAlertTexts().front(), platform::Locale::current().uppercaseString("Sign-ups are paused."));
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(SignUpStepsTest, TheEmailRoadFromAccountToSignedIn)
{
    auto landscape = platform::Image::withColor(platform::Color::rgb(0.2, 0.5, 0.8), { 600, 400 });
    // The picker deals in paths, so the picture has to exist as a real PNG file that the screen
    // can decode.
    picker->nextFile = writeFile("me.png", landscape->pngData());

    auto screen = openAccountStep();
    fillAccount(*screen->createAccountView(), "road@example.com", "4155550123", "hunter22");
    tapNext(*screen);
    ASSERT_TRUE(waitForPanel(2));
    auto profile = top<rider::RQCreateProfileViewController>();
    ASSERT_TRUE(profile);
    settle();
    // The names are still empty, so the step cannot be left yet.
    EXPECT_FALSE(profile->titleBar()->rightButton()->isEnabled());

    ASSERT_TRUE(tap(*profile->createProfileView()->pictureButton()));
    settle();
    ASSERT_TRUE(tap(rider::localized("choose_from_library")));
    settle();
    // The photo may need several turns of the loop to arrive. This stops at the first turn that
    // has it and gives up after five, leaving the ASSERT below to report it.
    for (int i = 0; i < 5 && !profile->accountInfo()->profileImage(); ++i)
        settle();
    const auto& photo = profile->accountInfo()->profileImage();
    ASSERT_TRUE(photo) << "the picked photo is the record's";
    // The source is 600 by 400. Fitting it whole into 300 points would give 300 by 200, so a
    // height of 300 shows that the photo is made square.
    EXPECT_EQ(photo->size().width, 300);
    EXPECT_EQ(photo->size().height, 300);
    EXPECT_EQ(profile->createProfileView()->pictureImageView()->image(), photo);

    typeInto(*profile->createProfileView()->inputTableView(), 0, "Road");
    typeInto(*profile->createProfileView()->inputTableView(), 1, "Runner");
    ASSERT_TRUE(window()->insertText("\n")); // return on the last name goes on
    settle();
    auto card = top<rider::RQLinkCardViewController>();
    ASSERT_TRUE(card) << "the card step";
    EXPECT_EQ(card->accountInfo()->firstName(), "Road");

    ASSERT_TRUE(tap("card number"));
    // All 28 digits are typed in one go after a single tap: 16 for the card number and 12 for what
    // follows. The card entry has to move on by itself when a part is full.
    type("4111111111111111053073794103");
    settle();
    ASSERT_TRUE(tap(*card->titleBar()->rightButton()));
    // The panel was not cleared after the account step, so its two entries still count: 2 from the
    // validation and 2 from the sign-up make 4.
    ASSERT_TRUE(waitForPanel(4)) << testing::PrintToString(panel);
    const auto signUps = received("SignUpClient");
    ASSERT_EQ(signUps.size(), 1u);
    EXPECT_EQ(signUps[0].value("firstName", ""), "Road");
    EXPECT_EQ(signUps[0].value("email", ""), "road@example.com");
    ASSERT_EQ(signedUp.size(), 1u);
    EXPECT_EQ(signedUp[0]->profileImage(), photo) << "the photo goes to the root container for the upload";
    EXPECT_EQ(completions, 1);
}

TEST_F(SignUpStepsTest, AFileThatIsNoPictureChangesNothing)
{
    // The name ends in .png but the bytes do not decode, so the refusal has to come from the
    // contents and not from the extension.
    picker->nextFile = writeFile("notes.png", "these are not pixels");
    auto profile = rider::RQCreateProfileViewController::create(filledRecord());
    show(profile);
    ASSERT_TRUE(tap(*profile->createProfileView()->pictureButton()));
    settle();
    ASSERT_TRUE(tap(rider::localized("choose_from_library")));
    // Waits for the alert instead of a photo, for at most five turns.
    for (int i = 0; i < 5 && shownAlertTexts().empty(); ++i)
        settle();
    ASSERT_FALSE(shownAlertTexts().empty());
    EXPECT_EQ(shownAlertTexts().front(), platform::Locale::current().uppercaseString(rider::localized("photo_error_title")));
    EXPECT_FALSE(profile->accountInfo()->profileImage());
}

TEST_F(SignUpStepsTest, WithoutAFileChooserThePicturesFolderIsListed)
{
    // With no chooser to open, the application lists the pictures folder on a screen of its own.
    picker->dialog = false;
    const auto folder = dataDir() / "Pictures";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "beach.png", std::ios::binary) << platform::Image::withColor(platform::Color::white(), { 400, 320 })->pngData();
    // A second file that must be left out, so that the single row expected below means something.
    std::ofstream(folder / "notes.txt") << "no";
    ::setenv("XDG_CONFIG_HOME", (dataDir() / "config").c_str(), 1);
    // An output stream does not create folders; without this the file below would silently not be
    // written.
    std::filesystem::create_directories(dataDir() / "config");
    // This is the xdg-user-dirs format, looked up under XDG_CONFIG_HOME. It points the pictures
    // folder at the test's data and away from that of whoever runs the test.
    std::ofstream(dataDir() / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << folder.string() << "\"\n";

    auto profile = rider::RQCreateProfileViewController::create(filledRecord());
    show(profile);
    ASSERT_TRUE(tap(*profile->createProfileView()->pictureButton()));
    settle();
    ASSERT_TRUE(tap(rider::localized("choose_from_library")));
    settle();
    auto library = std::dynamic_pointer_cast<rider::RQPhotoLibraryViewController>(profile->presentedViewController());
    ASSERT_TRUE(library);
    ASSERT_EQ(library->tableView()->numberOfRowsInSection(0), 1) << "only the pictures";
    ASSERT_TRUE(tapRow(*library->tableView(), { 0, 0 }));
    settle();
    // Choosing a row also closes the list.
    EXPECT_FALSE(profile->presentedViewController());
    ASSERT_TRUE(profile->accountInfo()->profileImage());
    EXPECT_EQ(profile->accountInfo()->profileImage()->size().width, 300);
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(SignUpStepsTest, TheCompletionScreenOffersToSignInForAKnownEmail)
{
    ASSERT_TRUE(sandbox.seedRider("known-rider"));
    struct Recorder final : rider::RQVerifyAccountViewControllerDelegate {
        void verifyAccountViewControllerDidClickCancel(rider::RQVerifyAccountViewController&) override { }
        void verifyAccountViewControllerRequiresSignInWithEmail(
            rider::RQVerifyAccountViewController&, const std::optional<std::string>& email) override
        {
            signIn = email;
        }
        // Stays empty until the delegate is told, so the last check fails on a missing call as
        // well as on a wrong address.
        std::optional<std::string> signIn;
    };
    auto recorder = std::make_shared<Recorder>();
    auto account = rider::RQAccountInfo::create();
    const Json fields = { { "email", "known-rider@sandbox.example" }, { "firstName", "Kim" }, { "lastName", "Lee" } };
    // Fills the names and the e-mail the way an answer from the service does, which leaves only
    // the mobile number to type.
    account->updateWithPingResponse(&fields);
    account->setThirdPartyIdentityType("facebook");
    account->setThirdPartyAccessToken(platform::SecretText("social-token"));
    auto screen = rider::RQVerifyAccountViewController::create(account);
    screen->setDelegate(recorder);
    show(screen);
    EXPECT_FALSE(screen->titleBar()->rightButton()->isEnabled());
    type("4155550123"); // the mobile row has the focus after the fade-in
    settle();
    ASSERT_TRUE(screen->titleBar()->rightButton()->isEnabled()) << "the names and e-mail came filled";
    tapNext(*screen);
    ASSERT_TRUE(waitForPanel(2));
    ASSERT_FALSE(validations().empty());
    // The key is absent, not merely empty: a social sign-up has no password to send.
    EXPECT_FALSE(validations().back().contains("password"));
    ASSERT_FALSE(shownAlertTexts().empty());
    // The same finding is a banner row on the account step; here it is an alert that offers to
    // sign in instead.
    EXPECT_EQ(shownAlertTexts().front(), platform::Locale::current().uppercaseString(rider::localized("email_exist_error_title")));
    tapAlertButton(rider::localized("sign_in_title"));
    EXPECT_EQ(recorder->signIn, "known-rider@sandbox.example");
}

TEST_F(SignUpStepsTest, TheCompletionScreenGoesOnToTheCardStep)
{
    auto account = rider::RQAccountInfo::create();
    const Json fields = { { "email", "social@example.com" }, { "firstName", "Sol" }, { "lastName", "Ace" } };
    // No identity type or token is set this time; the screen goes on to the card step without
    // them.
    account->updateWithPingResponse(&fields);
    auto screen = rider::RQVerifyAccountViewController::create(account);
    show(screen);
    type("4155550123");
    settle();
    tapNext(*screen);
    ASSERT_TRUE(waitForPanel(2));
    auto card = top<rider::RQLinkCardViewController>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->accountInfo(), account);
    EXPECT_EQ(account->mobile(), "4155550123");
    EXPECT_FALSE(account->password());
}

TEST_F(SignUpStepsTest, TheWalletSignsUpWithTheWalletRouteAfterTheNotice)
{
    // The provider is in place before any screen is made, and TearDown removes it. The e-mail
    // test, which runs without it, goes from the profile straight to the card step.
    rider::RQSetDeveloperOverridesProvider([] { return std::make_shared<WalletEverywhere>(); });
    auto account = filledRecord("wallet@example.com");
    account->setMobile("9876543210");
    account->setMobileCountryIso2("IN");
    auto profile = rider::RQCreateProfileViewController::create(account);
    show(profile);
    typeInto(*profile->createProfileView()->inputTableView(), 0, "Asha");
    typeInto(*profile->createProfileView()->inputTableView(), 1, "Rao");
    tapNext(*profile);
    auto step = top<rider::RQSelectPaymentViewController>();
    ASSERT_TRUE(step) << "the wallet-or-card step where the wallet is offered";
    // The notice shows the number in international form, while the request below carries the bare
    // digits 9876543210.
    EXPECT_EQ(step->walletNoticeNumber(), "+91 98765 43210");

    ASSERT_TRUE(tap(*step->selectPaymentView()->walletButton()));
    settle();
    tapAlertButton(rider::localized("cancel"));
    // The notice stands between the button and the request. Cancelling leaves the step usable, so
    // the same button is tapped again below.
    EXPECT_TRUE(received("SignUpClient").empty()) << "cancel sends nothing";

    ASSERT_TRUE(tap(*step->selectPaymentView()->walletButton()));
    tapAlertButton(rider::localized("accept"));
    // Two are enough here: the test starts at the profile step, so no validation has left entries,
    // and the cancelled notice added none.
    ASSERT_TRUE(waitForPanel(2)) << testing::PrintToString(panel);
    const auto signUps = received("SignUpClient");
    ASSERT_EQ(signUps.size(), 1u);
    EXPECT_EQ(signUps[0].value("tokenType", ""), "paytm");
    // `tokenData` is JSON packed into a string. It is parsed before comparing, so spacing and key
    // order do not matter.
    EXPECT_EQ(Json::parse(signUps[0].value("tokenData", "")),
        (Json { { "paytm_email", "wallet@example.com" }, { "paytm_mobile", "9876543210" } }));
    EXPECT_FALSE(signUps[0].contains("cardNumber"));
    EXPECT_EQ(signedUp.size(), 1u);
    EXPECT_EQ(completions, 1);
}

// A country chosen from the list takes the mobile row: its flag, an empty number and the keyboard,
// and the validation then carries it. Coming back from the list also restarts the completion
// screen's sign-up clock.
TEST_F(SignUpStepsTest, ACountryChosenFromTheListTakesTheMobileRow)
{
    // Both screens hold the same form, so the steps below are shared; only the opening and the
    // clock check differ.
    for (const bool completion : { false, true }) {
        SCOPED_TRACE(completion ? "the completion screen" : "the account step");
        std::shared_ptr<rider::RQViewController> screen;
        std::shared_ptr<rider::RQCreateAccountView> form;
        std::shared_ptr<rider::RQAccountInfo> account;
        if (completion) {
            account = rider::RQAccountInfo::create();
            const Json fields = { { "email", "abroad@example.com" }, { "firstName", "Ola" }, { "lastName", "Berg" } };
            account->updateWithPingResponse(&fields);
            auto verify = rider::RQVerifyAccountViewController::create(account);
            show(verify);
            form = verify->createAccountView();
            screen = verify;
            type("4155550123");
            settle();
        } else {
            auto step = openAccountStep();
            form = step->createAccountView();
            account = step->accountInfo();
            screen = step;
            fillAccount(*form, "abroad@example.com", "4155550123", "abcde");
        }
        // A copy on purpose: the record's date changes on the way back from the list, and the old
        // value is needed for comparison.
        const auto startedBefore = account->signupStartDate();
        ASSERT_TRUE(tap(rider::localized("select_country")));
        settle();
        auto list = std::dynamic_pointer_cast<rider::RQCountryListViewController>(screen->presentedViewController());
        ASSERT_TRUE(list);
        const auto& sections = list->countryListView()->countrySectionArray();
        ASSERT_GT(sections.size(), 1u);
        const std::string chosen = sections[1].front().iso2; // the first by name
        // Were the first country "US", the row would already show it and the checks below would
        // pass without any change.
        ASSERT_NE(chosen, "US");
        ASSERT_TRUE(tapRow(*list->countryListView()->tableView(), platform::IndexPath::forRow(0, 1)));
        settle();
        EXPECT_FALSE(screen->presentedViewController());
        EXPECT_EQ(form->phoneInput()->mobileCountryIso2(), chosen);
        // The row held 4155550123 before; a number typed for one country is not carried over to
        // another.
        EXPECT_EQ(form->phoneInput()->valueText(), "");
        EXPECT_TRUE(form->inputTableView()->textFields()[1]->isFirstResponder());
        if (completion) {
            ASSERT_TRUE(account->signupStartDate());
            EXPECT_GT(*account->signupStartDate(), *startedBefore) << "the clock starts again on the way back";
        }

        // Typed without a tap, which works only because the row took the keyboard back.
        type("700900123");
        settle();
        const auto before = validations().size();
        ASSERT_TRUE(tap(*screen->titleBar()->rightButton()));
        ASSERT_TRUE(waitForPanel(2));
        ASSERT_EQ(validations().size(), before + 1);
        EXPECT_EQ(validations().back().value("mobile_country_iso2", ""), chosen);
        // Without this the second pass would find the first pass's two entries and not wait for
        // its own answer.
        panel.clear();
    }
}

TEST_F(SignUpStepsTest, TheCompletionScreenTellsALostValidation)
{
    auto account = rider::RQAccountInfo::create();
    const Json fields = { { "email", "social@example.com" }, { "firstName", "Sol" }, { "lastName", "Ace" } };
    account->updateWithPingResponse(&fields);
    auto screen = rider::RQVerifyAccountViewController::create(account);
    show(screen);
    type("4155550123");
    settle();
    sandbox::Fault unavailable;
    unavailable.kind = sandbox::FaultKind::Unavailable;
    // As on the account step, zero still makes the request fail.
    unavailable.times = 0;
    sandbox.failNext("ApiCommand", unavailable);
    tapNext(*screen);
    ASSERT_TRUE(waitForPanel(3)) << testing::PrintToString(panel);
    EXPECT_EQ(panel, (std::vector<std::string> { "loading " + rider::localized("validating"), "hidden", "network error" }));
    // The rider stays on the completion screen, with nothing pushed.
    EXPECT_EQ(navigation->topViewController(), screen);
}

} // namespace
} // namespace tavo::test
