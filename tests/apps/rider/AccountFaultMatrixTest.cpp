// Every fault the sandbox can play, once at each account and sharing message of the journey, each
// sent by the rider's tap on its own screen in the application the program runs (the in-process
// sandbox, the manual clock): the welcome screen's question of where new riders sign up, the
// log-in, the sign-up's account check, its card step and the photo it picked, the mobile code
// asked for and typed, a promotion applied, the profile saved, the ride shared, a fare split
// offered and accepted, and a help ticket filed. Whatever the fault, the screen gives the
// service's answer or says that it failed, never both; a failure it tells goes through when the
// rider taps again; the client is in step with the service within two pings; and nothing is done
// twice.

#include "FaultKinds.h"
#include "HeadlessApplicationFixture.h"

#include "support/FaultOutcomes.h"
#include "support/Taps.h"

#include "platform/addressbook/MemoryAddressBook.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "rider/Account/RQLoginViewController.h"
#include "rider/Account/RQWelcomeVideoViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/App/RQWindow.h"
#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/FareSplit/RQFareSplitRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Promotions/RQPromoCodeViewController.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQInput.h"
#include "sandbox/DispatchService.h"
#include "sandbox/Sandbox.h"
#include "sandbox/SandboxMobileConfirmation.h"
#include "sandbox/SandboxPromotions.h"
#include "sandbox/SupportService.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace tavo::test {
namespace account_fault_matrix {

using sandbox::FaultKind;
using sandbox::RideState;

// The fault's key for a help ticket: the support service's path.
constexpr const char* kTicketPath = "/support/tickets";
constexpr std::string_view kApiCommand = "ApiCommand ";
// What the service says when it refuses, in an "Error" answer.
constexpr const char* kRefusal = "Not now";
constexpr const char* kNetworkError = "Network error. Please try again.";

// The rider's account as a log-in gives it, and a new one as the sign-up's steps type it.
constexpr const char* kPassword = "matrix-password-1";
constexpr const char* kNewEmail = "matrix.new@example.com";
// Another rider on a trip who offers this rider a share of the fare, and this rider's number.
constexpr const char* kInviter = "matrix-inviter";
constexpr const char* kInviterNumber = "4155550101";
constexpr const char* kRiderNumber = "4155550102";
// The friend this rider offers a share of the fare to, from the address book.
constexpr const char* kFriendToken = "matrix-friend";
constexpr const char* kFriendNumber = "+14155550103";
constexpr const char* kReceiptPicture = "receipt.png";
// The photo the new rider picks for the account.
constexpr const char* kPortraitPicture = "portrait.png";
// Where the service sends new riders to sign up, once it sends them out of the application.
constexpr const char* kJoinPage = "https://join.example.org/new?ref=app";

struct AccountMessage {
    const char* key; // As the sandbox's faults name it.
    const char* caseName;
};
constexpr AccountMessage kAccountMessages[] = {
    { "SignUpRedirect", "SignUpRedirect" },
    { "Login", "LogIn" },
    { "ApiCommand GET /clients/validate", "SignUpAccountChecked" },
    { "SignUpClient", "SignUpByCard" },
    { "ApiCommand POST /user_pictures", "SignUpPhoto" },
    { "ApiCommand PUT /clients/{id}/request_mobile_confirmation", "MobileCodeResent" },
    { "ApiCommand PUT /clients/{id}/confirm_mobile", "MobileCodeTyped" },
    { "ApiCommand POST /clients_promotions", "PromotionApplied" },
    { "ApiCommand PUT /clients/{id}", "ProfileSaved" },
    { "ShareYoRide", "RideShared" },
    { "FareSplitInvite", "FareSplitOffered" },
    { "FareSplitAccept", "FareSplitAccepted" },
    { kTicketPath, "HelpTicketFiled" },
};

// How often the message reaches the service, and whether the client gets the service's answer
// in the end.
struct Expected {
    std::size_t attempts;
    bool answered;
};
// The dispatch server never asks again for a message on its fire-and-forget queue: an answer
// that went wrong is the failure it tells. (A connection closed before any answer is opened again
// beneath it, as for every message.)
Expected expectedOutcome(FaultKind kind, bool ticket, bool fireAndForget)
{
    const auto [attempts, answered] = ticket ? expectedTicketFaultOutcome(kind) : expectedFaultOutcome(kind);
    const bool closedUnanswered = kind == FaultKind::Refuse || kind == FaultKind::Stall;
    if (fireAndForget && attempts == 2 && !closedUnanswered)
        return { 1, false };
    return { attempts, answered };
}
// Whether the service acted on the message before its answer went wrong.
bool serviceActed(FaultKind kind)
{
    return kind == FaultKind::Stall || kind == FaultKind::ResetMidBody || kind == FaultKind::Truncate
        || kind == FaultKind::MalformedJson || kind == FaultKind::SlowDrip || kind == FaultKind::Hold;
}

// A desktop without a file chooser of its own: the help form lists the pictures folder.
class PicturesFolderOnly final : public platform::ImagePicker {
public:
    bool pickFromLibrary(Completion) override { return false; }
};

// What one message's screen is, as the rider meets it.
struct Screen {
    // The taps that send the message, from where the screen waits for them.
    std::string send;
    // The screen shows that the service did what the rider asked.
    std::function<bool()> succeeded;
    // What the screen shows for a failure with no reason from the service; empty when it shows
    // nothing.
    std::string failureText;
    // What it shows for the service's refusal: its words, unless the screen has its own.
    std::string refusalText = kRefusal;
    // The taps that send the message again once a failure was told; empty when the screen offers
    // none (a refusal the service means).
    std::function<std::string(FaultKind)> resend;
    // The client holds what the service holds.
    std::function<bool()> inStep;
};

class AccountFaultMatrixTest : public HeadlessApplicationFixture,
                               public ::testing::WithParamInterface<std::tuple<AccountMessage, const char*>> {
protected:
    // Two pings, and a little for the answer of the second.
    static constexpr auto kTwoPings = std::chrono::seconds(9);

    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        platform::Screen::main().setSize(platform::Screen::kSize375x667);
    }
    void TearDown() override
    {
        if (m_addressBook)
            platform::AddressBook::setFactory(nullptr);
        if (m_pictures) {
            platform::ImagePicker::setShared(nullptr);
            ::unsetenv("XDG_CONFIG_HOME");
        }
        HeadlessApplicationFixture::TearDown();
    }

    std::string key() const { return std::get<0>(GetParam()).key; }
    std::string caseName() const { return std::get<0>(GetParam()).caseName; }
    FaultKind kind() const { return *sandbox::faultKindNamed(std::get<1>(GetParam())); }
    bool isTicket() const { return key() == kTicketPath; }
    // The welcome screen's question goes on the fire-and-forget queue.
    bool isFireAndForget() const { return key() == "SignUpRedirect"; }
    // What the sandbox holds an answer under.
    std::string waiterKey() const { return key().starts_with(kApiCommand) ? std::string("ApiCommand") : key(); }

    // How often the message reached the service: an API command counts on its route only.
    std::size_t sentCount() const
    {
        if (isTicket()) {
            const auto requests = sandbox.supportRequests();
            return static_cast<std::size_t>(std::ranges::count_if(
                requests, [](const auto& request) { return request.method == "POST" && request.path == kTicketPath; }));
        }
        const auto all = sandbox.messages();
        if (!key().starts_with(kApiCommand))
            return static_cast<std::size_t>(
                std::ranges::count_if(all, [&](const auto& message) { return message.messageType == key(); }));
        const std::string route = key().substr(kApiCommand.size());
        const auto space = route.find(' ');
        std::size_t count = 0;
        for (const auto& message : all) {
            if (message.messageType != "ApiCommand")
                continue;
            const auto body = platform::Json::parse(message.body, nullptr, false);
            const std::string url = body.is_object() ? body.value("apiUrl", "") : "";
            std::string id;
            count += body.value("apiMethod", "") == route.substr(0, space)
                && sandbox::apiRouteMatches(route.substr(space + 1), url.substr(0, url.find('?')), id);
        }
        return count;
    }

    // Whether the headless rider wrote a line holding `text` from line `from` on, in any case:
    // titles and flashes are drawn in capitals.
    bool wroteSince(std::size_t from, const std::string& text)
    {
        const auto all = lines();
        const auto wanted = capitals(text);
        return std::any_of(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end(),
            [&](const std::string& line) { return capitals(line).find(wanted) != std::string::npos; });
    }
    static std::string capitals(std::string text)
    {
        std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return text;
    }
    static bool shows(const std::string& identifierOrLabel)
    {
        return platform::Accessibility::findOnScreen(identifierOrLabel) != nullptr;
    }
    static bool loading()
    {
        const auto window = rider::RQWindow::mainAppWindow();
        return window && window->loadingView();
    }
    static bool alertUp() { return !rider::RQAlertController::activeAlertControllers().empty(); }

    // The screens, each reached as a rider reaches it; the test fails where one is not.
    Screen reach();

    // Where the screen tells the rider it failed although the service did it: what it shows,
    // the button that closes it, and the fault.
    // A promotion whose answer was lost after the service applied it: the dispatch server's second
    // sending is refused as the promotion already on the account, and the screen gives those words,
    // which are true. What it shows then.
    std::optional<std::string> repeatRefused() const
    {
        const bool askedAgainAfterActing
            = serviceActed(kind()) && expectedOutcome(kind(), isTicket(), isFireAndForget()).attempts == 2;
        if (caseName() == "PromotionApplied" && askedAgainAfterActing)
            return "This promotion is already on your account.";
        return std::nullopt;
    }

    std::optional<std::string> m_code; // The mobile code the service "texted".
    bool m_addressBook { false };
    bool m_pictures { false };

private:
    // How far into the sign-up the rider goes before the tap that sends the message.
    enum class SignUpStep { AccountChecked, Card, CardWithPhoto };

    Screen reachWelcome();
    Screen reachLogIn();
    Screen reachSignUp(SignUpStep);
    Screen reachVerification(bool typeCode);
    Screen reachPromotions();
    Screen reachProfile();
    Screen reachShare();
    Screen reachFareSplitOffer();
    Screen reachFareSplitAnswer();
    Screen reachHelpForm();

    // The rider's number in the United States, as the service keeps it.
    void giveNumber(const std::string& token, const std::string& number, bool confirmed = true)
    {
        sandbox::MobileSetting setting;
        setting.number = number;
        setting.countryIso2 = "US";
        setting.confirmed = confirmed;
        EXPECT_TRUE(sandbox.mobileConfirmation().set(token, setting));
    }
    // A desktop whose pictures folder holds `picture`, which the image choosers list.
    void picturesFolderHolding(const char* picture)
    {
        const auto config = dataDir() / "config";
        const auto pictures = dataDir() / "Pictures";
        std::filesystem::create_directories(config);
        std::filesystem::create_directories(pictures);
        std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures.string() << "\"\n";
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        EXPECT_TRUE(platform::Image::withColor(platform::Color::rgb(0.2, 0.5, 0.8), { 300, 400 })->writePng(pictures / picture));
        platform::ImagePicker::setShared(std::make_shared<PicturesFolderOnly>());
        m_pictures = true;
    }
    // Taps the log-in form's row and types into it.
    void typeIntoLogIn(std::size_t row, const std::string& text)
    {
        auto screen = std::dynamic_pointer_cast<rider::RQLoginViewController>(
            rider::RQSharedRootContainerRider()->rootViewController());
        ASSERT_TRUE(screen);
        ASSERT_TRUE(tap(*screen->inputTableView()->textFields().at(row)));
        ASSERT_EQ(run("advance 500ms\ntype \"" + text + "\"\nadvance 300ms"), std::nullopt);
    }
};

Screen AccountFaultMatrixTest::reach()
{
    const auto name = caseName();
    if (name == "SignUpRedirect")
        return reachWelcome();
    if (name == "LogIn")
        return reachLogIn();
    if (name == "SignUpAccountChecked")
        return reachSignUp(SignUpStep::AccountChecked);
    if (name == "SignUpByCard")
        return reachSignUp(SignUpStep::Card);
    if (name == "SignUpPhoto")
        return reachSignUp(SignUpStep::CardWithPhoto);
    if (name == "MobileCodeResent" || name == "MobileCodeTyped")
        return reachVerification(name == "MobileCodeTyped");
    if (name == "PromotionApplied")
        return reachPromotions();
    if (name == "ProfileSaved")
        return reachProfile();
    if (name == "RideShared")
        return reachShare();
    if (name == "FareSplitOffered")
        return reachFareSplitOffer();
    if (name == "FareSplitAccepted")
        return reachFareSplitAnswer();
    return reachHelpForm();
}

// The welcome screen's LOG IN, the account's e-mail and password typed.
Screen AccountFaultMatrixTest::reachLogIn()
{
    const std::string email = std::string(kToken) + "@sandbox.example";
    rider::RQSharedRider()->setToken(std::nullopt);
    EXPECT_TRUE(sandbox.addAccount(email, kPassword));
    launch();
    EXPECT_EQ(run("wait-tap \"welcome.signIn\" 10s\ntap \"welcome.signIn\"\nadvance 3s"), std::nullopt);
    typeIntoLogIn(0, email);
    typeIntoLogIn(1, kPassword);
    return {
        .send = "wait-tap \"login.done\" 15s\ntap \"login.done\"",
        .succeeded = [] { return shows("set pickup location button"); },
        .failureText = kNetworkError,
        .resend = [](FaultKind) { return std::string("wait-tap \"login.done\" 15s\ntap \"login.done\""); },
        .inStep = [] { return rider::RQSharedRider()->token() == std::optional<std::string>(kToken); },
    };
}

// A new rider back on the welcome screen from the log-in, the service's answer of where new
// riders sign up kept over ten minutes ago: the welcome screen asks again as it appears. The
// service sends new riders to a web page now.
Screen AccountFaultMatrixTest::reachWelcome()
{
    rider::RQSharedRider()->setToken(std::nullopt);
    launch();
    const auto keptRedirect = [] {
        const auto kept = platform::UserDefaults::standard().dictionaryForKey(rider::kRQSignUpRedirectResponseKey);
        return kept ? std::optional<std::string>(kept->value("redirectUrl", "")) : std::nullopt;
    };
    EXPECT_EQ(waitFor("the first answer kept", [&] { return keptRedirect() == std::optional<std::string>(""); }),
        std::nullopt);
    sandbox.setSignUpRedirect(kJoinPage);
    EXPECT_EQ(run("wait-tap \"welcome.signIn\" 10s\ntap \"welcome.signIn\"\nwait-tap \"login.cancel\" 5s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    clock().advance(std::chrono::minutes(11));
    return {
        .send = "tap \"login.cancel\"",
        // What REGISTER follows: the service's page (the rider taps it at the end).
        .succeeded = [keptRedirect] { return keptRedirect() == std::optional<std::string>(kJoinPage); },
        // The question is the screen's own: a failure shows nothing, and REGISTER goes on to the
        // sign-up screens as before.
        .failureText = {},
        .refusalText = {},
        // Back from the sign-up screens the welcome screen asks again, the answer kept still old.
        .resend = [](FaultKind) {
            return std::string("wait-tap \"welcome.register\" 10s\ntap \"welcome.register\"\n"
                               "wait-tap \"signUp1.cancel\" 5s\ntap \"signUp1.cancel\"");
        },
        .inStep = [keptRedirect] {
            return keptRedirect() == std::optional<std::string>(kJoinPage) && !rider::RQSharedRider()->token();
        },
    };
}

// The welcome screen's REGISTER: the account step filled in; for the card step, its check passed,
// the names given (with a photo from the pictures folder for the photo's upload) and the card
// typed.
Screen AccountFaultMatrixTest::reachSignUp(SignUpStep step)
{
    if (step == SignUpStep::CardWithPhoto)
        picturesFolderHolding(kPortraitPicture);
    rider::RQSharedRider()->setToken(std::nullopt);
    launch();
    EXPECT_EQ(run(std::string("wait-tap \"welcome.register\" 15s\ntap \"welcome.register\"\nadvance 3s\n"
                              "wait-tap \"Email\" 5s\ntap \"Email\"\nadvance 500ms\ntype \"")
                  + kNewEmail + "\"\nkey return\nadvance 500ms\ntype \"4155550177\"\nkey return\nadvance 500ms\ntype \""
                  + kPassword + "\"\nadvance 500ms\nwait-tap \"signUp1.next\" 5s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    const std::string next = "tap \"signUp1.next\"";
    if (step == SignUpStep::AccountChecked) {
        return {
            .send = next,
            .succeeded = [] { return shows("signUp2.cancel"); },
            .failureText = kNetworkError,
            .resend = [next](FaultKind) { return "wait-tap \"signUp1.next\" 5s\n" + next; },
            // Nothing is made before the card step.
            .inStep = [this] { return !sandbox.service().riderTokenWithEmail(kNewEmail) && !rider::RQSharedRider()->token(); },
        };
    }
    const std::string photo = step == SignUpStep::CardWithPhoto
        ? std::string("wait-tap \"signUp.editPicture\" 15s\ntap \"signUp.editPicture\"\nadvance 1s\n"
                      "wait-tap \"Choose from library\" 5s\ntap \"Choose from library\"\nadvance 1s\n"
                      "wait-tap \"")
            + kPortraitPicture + "\" 5s\ntap \"" + kPortraitPicture + "\"\nadvance 2s\n"
        : std::string();
    EXPECT_EQ(run(next + "\n" + photo
                  + "wait-tap \"First name\" 15s\ntap \"First name\"\nadvance 500ms\ntype \"Nia\"\nkey return\n"
                    "advance 500ms\ntype \"Matrix\"\nkey return\nadvance 2s\n"
                    "wait-tap \"card number\" 10s\ntap \"card number\"\nadvance 500ms\ntype \"4111111111111111\"\n"
                    "advance 500ms\ntype \"0530\"\nadvance 500ms\ntype \"737\"\nadvance 500ms\ntype \"94103\"\n"
                    "advance 500ms\nwait-tap \"linkCard.done\" 5s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    const auto signedInAsTheOneAccount = [this] {
        const auto made = sandbox.service().riderTokenWithEmail(kNewEmail);
        return made && rider::RQSharedRider()->token() == made;
    };
    if (step == SignUpStep::CardWithPhoto) {
        // The rider's photo as the service serves it, known to the client from its answers.
        const auto photoKept = [this] {
            const auto& url = rider::RQSharedRider()->pictureURL();
            return url && url->starts_with(sandbox.baseUrl() + "/images/people/");
        };
        // An upload the service refuses ("Error"), or that meets a redirection, is neither told nor
        // tried again: the account is left without the photo, which the rider can add from the
        // profile.
        const bool photoLost = kind() == FaultKind::Error || kind() == FaultKind::Redirect;
        return {
            .send = "tap \"linkCard.done\"",
            .succeeded = [photoKept] { return shows("set pickup location button") && photoKept(); },
            // The upload goes on behind the request screen: a failure shows nothing.
            .failureText = {},
            .refusalText = {},
            .resend = [](FaultKind) { return std::string(); },
            .inStep = [signedInAsTheOneAccount, photoKept, photoLost] {
                return signedInAsTheOneAccount() && photoKept() != photoLost && shows("set pickup location button");
            },
        };
    }
    return {
        .send = "tap \"linkCard.done\"",
        .succeeded = [] { return shows("set pickup location button"); },
        .failureText = kNetworkError,
        .resend = [](FaultKind) { return std::string("wait-tap \"linkCard.done\" 5s\ntap \"linkCard.done\""); },
        // Signed in as the one account the service made.
        .inStep = signedInAsTheOneAccount,
    };
}

// A rider whose number the service has not confirmed: the verification over the looking screen.
Screen AccountFaultMatrixTest::reachVerification(bool typeCode)
{
    giveNumber(kToken, "4155550123", false);
    launch();
    EXPECT_EQ(run("wait-status Looking 30s\nwait \"verifyMobile.resend\" 30s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    const auto requests = [this] { return sandbox.mobileConfirmation().state(kToken).value("requests", 0); };
    if (!typeCode) {
        return {
            .send = "tap \"verifyMobile.resend\"",
            .succeeded = [this] { return wroteSince(0, "alert \"CODE SENT\" \"We sent you a new code.\""); },
            .failureText = {},
            .resend = [](FaultKind) { return std::string("tap \"verifyMobile.resend\""); },
            // A code was sent for every time the service acted on the request, and the code entry
            // takes the rider's code.
            .inStep = [requests] { return requests() >= 1 && shows("verifyMobile.codeEntry"); },
        };
    }
    // The rider has had a code.
    EXPECT_EQ(run("tap \"verifyMobile.resend\"\nwait-tap \"OK\" 15s\nadvance 500ms\ntap \"OK\"\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    m_code = sandbox.mobileConfirmation().code(kToken);
    EXPECT_TRUE(m_code);
    const std::string typed = "type \"" + m_code.value_or("0000") + "\"";
    return {
        .send = typed,
        .succeeded = [] { return !shows("verifyMobile.resend"); },
        .failureText = {},
        .resend = [typed](FaultKind) { return "advance 1s\n" + typed; },
        .inStep = [this] {
            return sandbox.mobileConfirmation().state(kToken).value("confirmed", false)
                && rider::RQSharedRider()->hasConfirmedMobile() == std::optional<bool>(true);
        },
    };
}

// The account menu's promotions, a code typed.
Screen AccountFaultMatrixTest::reachPromotions()
{
    launch();
    EXPECT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s\n"
                  "tap \"title bar account button\"\nwait \"accountMenu.promotions\" 10s\nadvance 1s\n"
                  "tap \"accountMenu.promotions\"\nwait \"promotions.apply\" 10s\nadvance 1s\n"
                  "tap \"promoCode.field\"\nadvance 300ms\ntype \"SPRING10\"\nadvance 300ms"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    return {
        .send = "tap \"promotions.apply\"",
        .succeeded = [this] { return wroteSince(0, "$10 off your next ride, from Maya."); },
        .failureText = "ERROR",
        .resend = [](FaultKind) { return std::string("advance 4s\ntap \"promotions.apply\""); },
        // Applied once.
        .inStep = [this] { return sandbox.promotions().state(kToken)["applied"] == platform::Json::array({ "SPRING10" }); },
    };
}

// The account menu's profile, in edit mode, the first name changed.
Screen AccountFaultMatrixTest::reachProfile()
{
    launch();
    EXPECT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s\n"
                  "tap \"title bar account button\"\nwait \"accountMenu.profile\" 10s\nadvance 1s\n"
                  "tap \"accountMenu.profile\"\nwait \"profile.editPicture\" 10s\nadvance 1s\n"
                  "tap \"profile.right\"\nadvance 1s\ntap \"First name\"\nadvance 500ms\n"
                  "key backspace\nkey backspace\nkey backspace\ntype \"Annika\"\nadvance 500ms"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    return {
        .send = "tap \"profile.right\"",
        .succeeded = [this] { return wroteSince(0, "SUCCESS"); },
        .failureText = kNetworkError,
        // A dispatch "Error" answer to the save tells nothing: the screen stays in edit mode with
        // what the rider entered.
        .refusalText = {},
        .resend = [](FaultKind) { return std::string("advance 3s\ntap \"profile.right\""); },
        .inStep = [this] {
            return sandbox.profile(kToken).value("firstName", "") == "Annika"
                && rider::RQSharedRider()->firstName() == std::optional<std::string>("Annika");
        },
    };
}

// On a trip that goes to the Ferry Building, the trip actions open.
Screen AccountFaultMatrixTest::reachShare()
{
    launch();
    EXPECT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s"), std::nullopt);
    EXPECT_TRUE(sandbox.advanceTo(kToken, RideState::OnTrip));
    EXPECT_TRUE(sandbox.setRideDestination(kToken, 37.7955, -122.3937, "Ferry Building"));
    EXPECT_EQ(run("wait-status OnTrip 30s\nadvance 5s"), std::nullopt);
    EXPECT_EQ(waitFor("the ride's destination",
                  [] { return rider::RQTripRider::sharedInstance()->destinationLocation() != nullptr; }),
        std::nullopt);
    const std::string open = "tap \"driverCard.tripActions\"\nwait \"tripActions.shareYourRide\" 5s\nadvance 1s";
    EXPECT_EQ(run(open), std::nullopt) << ::testing::PrintToString(lines());
    const std::string share = "tap \"tripActions.shareYourRide\"";
    return {
        .send = share,
        // The text to send, carrying the ride's link.
        .succeeded = [] { return shows("messageCompose.send"); },
        // Said in the panel, under the share row.
        .failureText = kNetworkError,
        // The rider closes the panel with a tap above it and shares again.
        .resend = [open, share](FaultKind) { return "tap-at 187 40\nadvance 2s\n" + open + "\n" + share; },
        .inStep = [this] {
            const auto& link = rider::RQTripRider::sharedInstance()->shareURLString();
            return link && link->starts_with(sandbox.baseUrl() + "/share/");
        },
    };
}

// On a trip, the trip actions' split fare, a friend picked from the address book.
Screen AccountFaultMatrixTest::reachFareSplitOffer()
{
    auto contents = std::make_shared<platform::MemoryAddressBook::Contents>();
    contents->people = { { "Bob", "Friend", { { "+1 415 555 0103", "mobile" } } } };
    platform::AddressBook::setFactory(platform::MemoryAddressBook::factory(contents));
    m_addressBook = true;
    EXPECT_TRUE(sandbox.seedRider(kFriendToken));
    giveNumber(kToken, "+14155550101");
    giveNumber(kFriendToken, kFriendNumber);
    launch();
    EXPECT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s"), std::nullopt);
    EXPECT_TRUE(sandbox.advanceTo(kToken, RideState::OnTrip));
    EXPECT_EQ(run("wait-status OnTrip 30s\nadvance 5s"), std::nullopt);
    EXPECT_EQ(waitFor("the split fare row", [] { return rider::RQTripRider::sharedInstance()->canSplitFare(); }), std::nullopt);
    const std::string pick = std::string("wait-tap \"addressBook.contact.") + kFriendNumber + "\" 10s\nadvance 1s\ntap \"addressBook.contact."
        + kFriendNumber + "\"\nadvance 1s\n";
    EXPECT_EQ(run("tap \"driverCard.tripActions\"\nwait \"tripActions.splitFare\" 5s\nadvance 1s\n"
                  "tap \"tripActions.splitFare\"\n"
            + pick),
        std::nullopt)
        << ::testing::PrintToString(lines());
    const auto invited = [] {
        const auto& clients = rider::RQFareSplit::sharedInstance()->clients();
        return clients && std::ranges::any_of(*clients, [](const auto& client) {
            return client && client->mobileDigits() == std::optional<std::string>(std::string(kFriendNumber).substr(1));
        });
    };
    return {
        .send = "tap \"addressBook.done\"",
        .succeeded = [] { return shows("INVITED") && !shows("fareSplit.sendAgain") && !loading(); },
        // Every number sent listed as not sent, with a row that sends them again.
        .failureText = "fareSplit.sendAgain",
        .refusalText = "fareSplit.sendAgain",
        .resend = [](FaultKind) { return std::string("tap \"fareSplit.sendAgain\""); },
        // Invited once, as the client's split shows it.
        .inStep = [this, invited] {
            const auto split = sandbox.fareSplit(kToken);
            return split.is_object() && split["invitees"].is_array() && split["invitees"].size() == 1u && invited();
        },
    };
}

// Another rider on a trip offers this rider a share: the invitation over the looking screen.
Screen AccountFaultMatrixTest::reachFareSplitAnswer()
{
    EXPECT_TRUE(sandbox.seedRider(kInviter));
    giveNumber(kInviter, kInviterNumber);
    giveNumber(kToken, kRiderNumber);
    EXPECT_TRUE(sandbox.advanceTo(kInviter, RideState::OnTrip));
    const platform::Json invite { { "messageType", "FareSplitInvite" }, { "token", kInviter },
        { "invitees", platform::Json::array({ kRiderNumber }) } };
    EXPECT_EQ(sandbox.service().handle(invite.dump(), std::string(kInviter)).value("messageType", ""), "OK");
    launch();
    EXPECT_EQ(run("wait-status Looking 30s\nwait-tap \"fareSplitAnswer.accept\" 30s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    const auto status = [this] {
        const auto split = sandbox.fareSplit(kInviter);
        return split.is_object() && split["invitees"].is_array() && !split["invitees"].empty()
            ? split["invitees"][0].value("status", "")
            : std::string();
    };
    return {
        .send = "tap \"fareSplitAnswer.accept\"",
        .succeeded = [] {
            const auto screen = requestScreen();
            return screen && screen->displayedModalType() == rider::RQRequestViewController::kModalTypeNone;
        },
        .failureText = "The fare split could not be accepted.",
        .resend = [](FaultKind kind) {
            // The service's refusal stands: the dialog takes no second accept.
            return kind == FaultKind::Error ? std::string() : std::string("advance 1s\ntap \"fareSplitAnswer.accept\"");
        },
        .inStep = [this, status] { return status() == (kind() == FaultKind::Error ? "Pending" : "Accepted"); },
    };
}

// Help from the account menu, the last trip's first issue, its form filled with the receipt's
// photo from the pictures folder.
Screen AccountFaultMatrixTest::reachHelpForm()
{
    picturesFolderHolding(kReceiptPicture);
    // The help screens that file tickets.
    EXPECT_EQ(launchWithTheNewSupportScreens(), std::nullopt);
    EXPECT_EQ(run("advance 1s\n"
                  "tap \"title bar account button\"\nwait \"accountMenu.support\" 10s\nadvance 1s\n"
                  "tap \"accountMenu.support\"\nwait \"support.lastTrip\" 30s\nadvance 1s\n"
                  "tap \"support.lastTrip\"\nwait \"supportTrip.issue.0\" 30s\nadvance 1s\n"
                  "tap \"supportTrip.issue.0\"\nwait \"supportForm.row.fk-details.text\" 30s\nadvance 1s\n"
                  "tap \"supportForm.row.fk-details.text\"\nadvance 500ms\ntype \"Charged twice\"\nkey return\nadvance 1s\n"
                  "wait-tap \"supportForm.row.fk-receipt.photo\" 10s\ntap \"supportForm.row.fk-receipt.photo\"\nadvance 1s\n"
                  "wait-tap \"Choose from library\" 5s\ntap \"Choose from library\"\nadvance 1s\n"
                  "wait-tap \"receipt.png\" 5s\ntap \"receipt.png\"\nadvance 2s\nwait-tap \"supportForm.submit\" 10s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    return {
        .send = "tap \"supportForm.submit\"",
        .succeeded = [] { return shows("support.allTrips") && !shows("supportForm.submit"); },
        .failureText = kNetworkError,
        .resend = [](FaultKind) { return std::string("tap \"TRY AGAIN\""); },
        .inStep = [this] { return sandbox.support().filedTickets().size() == 1u; },
    };
}

TEST_P(AccountFaultMatrixTest, TheScreenTellsTheOutcomeAndIsInStepWithinTwoPingsWithNothingDoubled)
{
    const auto screen = reach();
    if (HasFatalFailure() || HasFailure())
        return;

    // The fault goes to the message the rider's tap sends; once it arrived it is let go where it
    // waits.
    // Only a refusal has words; a redirection goes to the sandbox's other host.
    sandbox::Fault fault { .kind = kind() };
    if (kind() == FaultKind::Error)
        fault.text = kRefusal;
    fault.drip = std::chrono::milliseconds(2);
    sandbox.failNext(key(), fault);
    const auto sentBefore = sentCount();
    const auto linesBefore = lines().size();
    ASSERT_EQ(run(screen.send), std::nullopt) << ::testing::PrintToString(lines());
    ASSERT_EQ(waitFor("the message under the fault", [&] { return sentCount() > sentBefore; }), std::nullopt)
        << ::testing::PrintToString(lines());
    if (kind() == FaultKind::Hold || kind() == FaultKind::Stall) {
        ASSERT_TRUE(sandbox.waitForWaiting(waiterKey(), 1));
        sandbox.release(waiterKey());
    }

    if (const auto shown = repeatRefused()) {
        ASSERT_EQ(waitFor("\"" + *shown + "\" on the screen", [&] { return wroteSince(linesBefore, *shown); }),
            std::nullopt)
            << ::testing::PrintToString(lines());
        if (alertUp())
            ASSERT_EQ(run("advance 500ms\ntap \"OK\"\nadvance 1s"), std::nullopt);
        EXPECT_EQ(sentCount() - sentBefore, 2u);
        EXPECT_EQ(waitFor("the client in step with the service", [&] { return screen.inStep() && !loading(); }, kTwoPings),
            std::nullopt)
            << ::testing::PrintToString(lines());
        return;
    }

    // What the screen shows: the service's answer, its refusal, or the failure.
    const auto [attempts, answered] = expectedOutcome(kind(), isTicket(), isFireAndForget());
    const bool refused = kind() == FaultKind::Error && !isTicket();
    const std::string told = refused ? screen.refusalText : screen.failureText;
    if (answered && !refused) {
        ASSERT_EQ(waitFor("the service's answer on the screen", screen.succeeded), std::nullopt)
            << "sent " << sentCount() - sentBefore << " " << ::testing::PrintToString(lines());
    } else if (!told.empty()) {
        ASSERT_EQ(waitFor("\"" + told + "\" on the screen", [&] { return wroteSince(linesBefore, told) || shows(told); }),
            std::nullopt)
            << "sent " << sentCount() - sentBefore << " " << ::testing::PrintToString(lines());
        EXPECT_FALSE(screen.succeeded()) << "told it failed and that it worked";
    } else {
        ASSERT_EQ(waitFor("the loading gone", [] { return !loading(); }), std::nullopt);
    }
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    EXPECT_EQ(sentCount() - sentBefore, attempts);

    // A failure told goes through when the rider sends it again.
    if (!(answered && !refused)) {
        // The help form's alert offers to send again itself; any other is closed first.
        if (alertUp() && !isTicket())
            ASSERT_EQ(run("advance 500ms\ntap \"OK\"\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
        const std::string again = screen.resend(kind());
        if (!again.empty()) {
            const auto sent = sentCount();
            ASSERT_EQ(run(again), std::nullopt) << ::testing::PrintToString(lines());
            ASSERT_EQ(waitFor("the service's answer on the screen", screen.succeeded), std::nullopt)
                << ::testing::PrintToString(lines());
            EXPECT_EQ(sentCount() - sent, 1u);
        }
    }

    // In step within two pings, with nothing doubled; no spinner left.
    EXPECT_EQ(waitFor("the client in step with the service", [&] { return screen.inStep() && !loading(); }, kTwoPings),
        std::nullopt)
        << ::testing::PrintToString(lines());
    if (caseName() == "SignUpByCard" || caseName() == "LogIn") {
        EXPECT_EQ(run("wait-status Looking 30s"), std::nullopt);
    }
    // What the answer is for: REGISTER sends the rider to the service's page, once, and the
    // welcome screen stays.
    if (caseName() == "SignUpRedirect") {
        const auto opened = platform::Application::shared().openedURLsForTesting().size();
        ASSERT_EQ(run("wait-tap \"welcome.register\" 10s\ntap \"welcome.register\"\nadvance 2s"), std::nullopt);
        EXPECT_EQ(platform::Application::shared().openedURLsForTesting().size(), opened + 1);
        EXPECT_EQ(platform::Application::shared().openedURLsForTesting().back(), kJoinPage);
        EXPECT_TRUE(shows("welcome.register")) << "the welcome screen stays";
    }
    if (isTicket()) {
        EXPECT_EQ(sandbox.support().filedTickets().size(), 1u);
    }
}

std::string caseNameOf(const ::testing::TestParamInfo<std::tuple<AccountMessage, const char*>>& info)
{
    return std::string(std::get<0>(info.param).caseName) + "_" + faultCaseName({ std::get<1>(info.param), info.index });
}

INSTANTIATE_TEST_SUITE_P(Matrix, AccountFaultMatrixTest,
    ::testing::Combine(::testing::ValuesIn(kAccountMessages), ::testing::ValuesIn(kFaultKinds)), caseNameOf);

} // namespace account_fault_matrix
} // namespace tavo::test
