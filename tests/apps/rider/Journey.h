#pragma once

// A new rider's journey through every road of the program, as a rider takes it through the ride
// commands on the program's standard input (--headless, or --commands in the window): the welcome
// screen, the sign-up with a card, a pickup and a destination with its fare, a promotion code, the
// request and the mobile confirmation the service asks for, the dispatch, a cancel and a second
// request, the ride shared, the fare split with a friend (whose own program accepts), the payment
// changed on the trip, the receipt and the rating, the trip in the history, a message's link from
// the drawer, a help ticket with a photo, the profile edited, a log-out and a log-in with the
// password, and the same history. The service's side (the driver accepting, arriving, starting
// and ending the trip; the new account's number to confirm, its organisation to pay with, the
// employee flag that shows the new help screens; the messages) goes through the sandbox's
// control interface. The end-to-end tests check the service's record at each `step`; the memory
// benchmark takes the same journey without.
//
//   Journey journey(program, sandboxUrl, { .step = ..., .startFriend = ... });
//   ASSERT_EQ(journey.take(), std::nullopt);
//
// The rider's data directory must hold the employee switch of the new help screens
// (kJourneyUserDefaults, in UserDefaults.json) and the program's pictures folder the pictures
// kJourneyPortrait and kJourneyReceiptPhoto, before the program starts.

#include "ProgramCommands.h"

#include "support/ChildProcess.h"

#include "platform/foundation/Json.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavo::test {

inline constexpr const char* kJourneyEmail = "journey.rider@example.com";
inline constexpr const char* kJourneyPassword = "journey-secret-4127";
inline constexpr const char* kJourneyMobile = "4155550177";
inline constexpr const char* kJourneyCode = "NEWRIDER";
inline constexpr const char* kJourneyTicketText = "Charged twice the estimate";
// The friend the fare is split with: a rider the service knows by this number.
inline constexpr const char* kJourneyFriend = "journey-friend";
inline constexpr const char* kJourneyFriendMobile = "4155550123";
inline constexpr const char* kJourneyPortrait = "portrait.png";
inline constexpr const char* kJourneyReceiptPhoto = "receipt.png";
inline constexpr const char* kJourneyUserDefaults = R"({"enable-new-support-screen": true})";
inline constexpr const char* kJourneyDeviceLocation = "37.7749,-122.4194";
// The service's ping interval: the ride moves on quickly on the real clock.
inline constexpr int kJourneyPingIntervalMs = 1000;

class Journey {
public:
    // None when done, else what did not happen.
    using Failure = std::optional<std::string>;

    struct Hooks {
        // The step of this name has ended and settled ("welcome" ... "history-again").
        std::function<void(const std::string& name)> step;
        // The friend's program, signed in as kJourneyFriend; its first ping answered.
        std::function<std::unique_ptr<ChildProcess>()> startFriend;
    };

    Journey(ChildProcess& program, const std::string& sandboxUrl, Hooks hooks)
        : m_program(program)
        , m_control(sandboxUrl)
        , m_hooks(std::move(hooks))
    {
    }

    // Takes the journey from the program's start at the welcome screen of a new data directory;
    // none when it went to its end, else what did not happen, with the program's last lines.
    std::optional<std::string> take()
    {
        using Part = Failure (Journey::*)();
        for (const Part part : { &Journey::signUp, &Journey::ride, &Journey::afterTheRide, &Journey::leaveAndComeBack }) {
            if (auto failed = (this->*part)())
                return *failed + "; the rider's program last wrote:" + lastLines(m_program);
        }
        return std::nullopt;
    }

    // The new rider's token, once signed up.
    const std::string& token() const { return m_token; }
    // The newest trip's card in the history, as drawn, read before and after the log-in.
    const std::string& historyCard() const { return m_historyCard; }
    const std::string& historyCardAgain() const { return m_historyCardAgain; }
    // The friend's program, from the split on.
    ChildProcess* friendProgram() const { return m_friend.get(); }

    // The rider's token as the service's last ping from a program other than the friend's carries
    // it.
    std::string lastPingToken()
    {
        std::string token;
        for (const auto& message : control("/sandbox/messages", false)) {
            if (message.value("messageType", "") == "PingClient" && message["token"].is_string()
                && message["token"] != kJourneyFriend)
                token = message.value("token", "");
        }
        return token;
    }

    platform::Json control(const std::string& pathAndQuery, bool post = true)
    {
        auto result = post ? m_control.Post(pathAndQuery, "", "text/plain") : m_control.Get(pathAndQuery);
        return result ? platform::Json::parse(result->body, nullptr, false) : platform::Json();
    }

    // What the program wrote last, for a failure's message: the lines that say where it stands.
    static std::string lastLines(ChildProcess& program)
    {
        std::vector<std::string> said;
        for (const auto& line : program.lines()) {
            if (!line.starts_with("not done (no ") && !line.starts_with("sent PingClient"))
                said.push_back(line);
        }
        std::string text;
        for (std::size_t i = said.size() > 60 ? said.size() - 60 : 0; i < said.size(); ++i)
            text += "\n    " + said[i];
        return text;
    }

    // Gives `command` to `program` until it is taken (giveUntilTaken), then lets the tap's own
    // animation (a screen sliding in) run before the next.
    static std::optional<std::string> act(ChildProcess& program, const std::string& command, const std::string& done,
        std::chrono::seconds limit = std::chrono::seconds(40))
    {
        auto outcome = giveUntilTaken(program, command, done, limit);
        if (outcome)
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
        return outcome;
    }
    // What is drawn of `view` once it shows; none when it does not.
    static std::optional<std::string> read(ChildProcess& program, const std::string& view)
    {
        const std::string prefix = "read \"" + view + "\": ";
        const auto line = act(program, "read " + view, prefix);
        return line ? std::optional(line->substr(prefix.size())) : std::nullopt;
    }
    // Whether `program` writes a line that starts with `prefix` (among all it wrote from the
    // line numbered `from`) within `limit`.
    static bool wrote(ChildProcess& program, const std::string& prefix, std::size_t from,
        std::chrono::seconds limit = std::chrono::seconds(40))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto& lines = program.lines();
            if (std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end(),
                    [&](const std::string& line) { return line.starts_with(prefix); }))
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            program.waitForLine([](const std::string&) { return true; }, std::chrono::milliseconds(200));
        }
    }

private:
    static Failure fail(const std::string& what) { return what; }
    // Lets the programs run a while on the real clock: panels slide, pictures arrive, pings go.
    static void settle(std::chrono::milliseconds time = std::chrono::milliseconds(1500)) { std::this_thread::sleep_for(time); }

    void begin() { m_stepLines = m_program.lines().size(); }
    void end(const std::string& name)
    {
        settle();
        if (m_hooks.step)
            m_hooks.step(name);
    }
    bool tap(const std::string& view) { return act(m_program, "tap " + view, "tapped ").has_value(); }
    bool type(const std::string& text) { return act(m_program, "type " + text, "typed ").has_value(); }
    bool key(const std::string& name) { return act(m_program, "key " + name, "pressed ").has_value(); }
    bool tapAll(std::initializer_list<std::string> views)
    {
        return std::all_of(views.begin(), views.end(), [&](const std::string& view) { return tap(view); });
    }
    bool wrote(const std::string& prefix) { return wrote(m_program, prefix, m_stepLines); }
    // The service moves the new rider's ride to `state`.
    void advanceTo(const std::string& state) { control("/sandbox/advance?token=" + m_token + "&to=" + state); }

    Failure signUp()
    {
        begin();
        if (!wrote("screen RQWelcomeVideoViewController"))
            return fail("the welcome screen did not show");
        settle(std::chrono::milliseconds(2500));
        end("welcome");

        begin();
        if (!tapAll({ "welcome.register", "Email" }) || !type(kJourneyEmail) || !key("return") || !type(kJourneyMobile)
            || !key("return") || !type(kJourneyPassword))
            return fail("the account was not filled in");
        end("sign-up-account");
        begin();
        if (!tapAll({ "signUp1.next", "signUp.editPicture", "Choose from library", kJourneyPortrait, "First name" })
            || !type("Nova") || !key("return") || !type("Rider"))
            return fail("the profile was not filled in");
        end("sign-up-profile");
        begin();
        if (!key("return") || !tap("card number") || !type("4111111111111111") || !type("0530") || !type("737")
            || !type("94103"))
            return fail("the card was not filled in");
        end("sign-up-card");
        begin();
        if (!tap("linkCard.done") || !wrote("status Looking"))
            return fail("the sign-up did not end on the request screen");
        if (!tap("pushNotifications.continue"))
            return fail("the notifications were not explained");
        settle(std::chrono::milliseconds(2000));
        m_token = lastPingToken();
        if (m_token.empty())
            return fail("no token after the sign-up");
        end("signed-up");

        // The service's side of the new account: the number still to be confirmed, an
        // organisation to pay with on the trip, and the employee flag that lets the new help
        // screens show.
        if (control("/sandbox/mobile?token=" + m_token + "&confirmed=false&number=" + kJourneyMobile + "&country=US")
                .value("confirmed", true)
            || !control("/sandbox/organisation-profile?token=" + m_token + "&name=Acme").value("ok", false)
            || !control("/sandbox/employee?token=" + m_token).value("ok", false))
            return fail("the sandbox did not take the new account's settings");
        return std::nullopt;
    }

    Failure ride()
    {
        begin();
        if (!tapAll({ "vehicle button for car type with id 3", "set pickup location button" }))
            return fail("the pickup was not set");
        end("pickup");
        begin();
        if (!tap("fare estimate button") || !type("Ferry") || !tap("Ferry Building"))
            return fail("the destination was not chosen");
        settle();
        if (!read(m_program, "fare estimate label").value_or("").starts_with("Estimated fare, $"))
            return fail("no fare for the destination");
        end("destination-and-fare");
        if (!tap("fare quote close button"))
            return fail("the fare estimate did not close");

        begin();
        if (!tapAll({ "promo code button", "promoCode.field" }) || !type(kJourneyCode) || !key("return")
            || !wrote("flash \"YOUR FIRST RIDE IS FREE, UP TO $20.\""))
            return fail("the promotion code was not applied");
        end("promotion");
        if (!wrote("dismissed RQModalPromoCodeViewController"))
            return fail("the promotion code's screen did not close");

        // The request is refused until the number is confirmed: the code the service "texted"
        // (read, as the rider reads the text, from the sandbox) goes into the code entry.
        begin();
        if (!tap("confirm.request") || !wrote("presented RQVerifyMobileViewController"))
            return fail("the mobile number's code was not asked for");
        m_code = control("/sandbox/mobile/code?token=" + m_token, false).value("code", "");
        if (m_code.empty())
            return fail("the service sent no code");
        settle();
        end("verify-mobile");
        begin();
        if (!type(m_code) || !wrote("dismissed RQVerifyMobileViewController"))
            return fail("the code was not taken");
        end("mobile-confirmed");
        begin();
        if (!m_program.writeLine("request") || !wrote("state change from Looking to Dispatching"))
            return fail("the ride was not dispatched");
        end("dispatching");

        begin();
        if (!m_program.writeLine("cancel") || !wrote("answered PickupCanceledClient: OK")
            || !wrote("state change from Dispatching to Looking"))
            return fail("the request was not cancelled");
        end("cancelled");
        begin();
        if (!m_program.writeLine("request") || !wrote("answered Pickup: OK"))
            return fail("the second request was not answered");
        end("requested-again");
        begin();
        advanceTo("ACCEPTED");
        if (!wrote("state change from Dispatching to WaitingForPickup"))
            return fail("the driver's acceptance did not show");
        settle(std::chrono::milliseconds(2500)); // The driver card rises, its pictures arrive.
        end("driver-accepted");
        begin();
        advanceTo("ARRIVED");
        if (!wrote("driver arrived"))
            return fail("the driver's arrival did not show");
        advanceTo("ON_TRIP");
        if (!wrote("state change from WaitingForPickup to OnTrip"))
            return fail("the trip did not start");
        end("on-trip");

        begin();
        if (!tapAll({ "driverCard.tripActions", "tripActions.shareYourRide" }) || !wrote("presented MessageComposeContent"))
            return fail("the ride was not shared");
        end("share");
        if (!tap("messageCompose.cancel"))
            return fail("the shared text did not close");

        if (auto failed = splitTheFare())
            return failed;

        begin();
        if (!tapAll({ "driverCard.tripActions", "tripActions.changePayment", "cardList.profile.1" }))
            return fail("the payment was not changed");
        settle();
        end("trip-payment");
        if (!tap("tripPayment.close"))
            return fail("the trip's payment did not close");

        begin();
        advanceTo("RATING");
        if (!wrote("presented RQReceiptViewController"))
            return fail("the receipt did not rise");
        settle(std::chrono::milliseconds(2000));
        end("receipt");
        begin();
        if (!m_program.writeLine("rate 5") || !wrote("answered RatingDriver: OK"))
            return fail("the rating was not answered");
        end("rated");
        return std::nullopt;
    }

    // The friend's number typed into the split's contact picker (which asks the address book
    // first, and with none takes typed numbers); the friend's own program shows the invitation,
    // naming the rider, and accepts; the rider's drawer counts the friend.
    Failure splitTheFare()
    {
        if (m_hooks.startFriend)
            m_friend = m_hooks.startFriend();
        if (!m_friend)
            return fail("the friend's program did not start");
        begin();
        if (!tapAll({ "driverCard.tripActions", "tripActions.splitFare" }) || !read(m_program, "Enter a mobile number")
            || !tap("addressBook.search") || !type(kJourneyFriendMobile)
            || !tapAll({ "addressBook.addTypedNumber", "addressBook.done" }) || !read(m_program, "INVITED"))
            return fail("the friend was not invited");
        end("split-invited");
        if (!tap("DONE"))
            return fail("the invitation did not close");
        begin();
        if (read(*m_friend, "fareSplitAnswer.inviter") != "WITH NOVA RIDER"
            || !act(*m_friend, "tap fareSplitAnswer.accept", "tapped "))
            return fail("the friend did not accept:" + lastLines(*m_friend));
        std::optional<std::string> bar;
        for (int look = 0; look < 40 && bar != "SPLITTING WITH 2 FRIENDS"; ++look, settle(std::chrono::milliseconds(250)))
            bar = read(m_program, "fareSplitDrawer.bar");
        if (bar != "SPLITTING WITH 2 FRIENDS")
            return fail("the rider's drawer did not count the friend");
        end("split-accepted");
        return std::nullopt;
    }

    Failure afterTheRide()
    {
        if (auto failed = readTheHistory("history", m_historyCard))
            return failed;

        // The service's messages arrive; the one over the map is sent away by a tap beside it,
        // the drawer opens from the title bar and a message's link sets the pickup at the
        // stadium's gate.
        if (!control("/sandbox/in-app-messages/stock").is_object())
            return fail("the sandbox did not stock its messages");
        begin();
        if (!read(m_program, "Ride from the Ferry Building") || !act(m_program, "tap-at 187 80", "tapped ")
            || !tap("title bar messages button") || read(m_program, "drawer message sandbox-stadium") != "Open"
            || !tap("drawer message sandbox-stadium"))
            return fail("the message did not open from the drawer");
        end("message-drawer");
        begin();
        if (!tap("Ride from Gate A"))
            return fail("the message's link was not followed");
        settle(std::chrono::milliseconds(2 * kJourneyPingIntervalMs + 1000));
        if (read(m_program, "address overlay pickup").value_or("").find("Mill Road") == std::string::npos)
            return fail("the link did not set the pickup");
        end("message-link");

        // Help from the account menu: the last trip, its first issue, the form with what
        // happened and a photo of the receipt; submitted, help's home again.
        begin();
        if (auto failed = fillATicket(m_program))
            return failed;
        end("help-form");
        begin();
        if (!tap("supportForm.submit") || read(m_program, "support.allTrips") != "View all trips")
            return fail("the ticket was not filed");
        end("help-ticket-filed");
        if (!tap("support.back"))
            return fail("help did not close");

        // The first name changed in the profile.
        begin();
        if (!tapAll({ "accountMenu.profile", "profile.right", "First name" }))
            return fail("the profile's names did not open for editing");
        for (int i = 0; i < 4; ++i) {
            if (!key("backspace"))
                return fail("the first name was not erased");
        }
        if (!type("Zoe") || !tap("profile.right") || !wrote("flash \"SUCCESS\"")
            || read(m_program, "profile.names") != "Zoe, Rider")
            return fail("the profile was not saved");
        end("profile-edited");
        return std::nullopt;
    }

    Failure leaveAndComeBack()
    {
        begin();
        if (!tapAll({ "profile.logOut", "LOG OUT" }) || !wrote("signed out (userInitiated)")
            || !wrote("screen RQWelcomeVideoViewController"))
            return fail("the rider was not logged out");
        end("logged-out");
        // The e-mail is remembered; the password typed.
        begin();
        if (!tap("welcome.signIn") || read(m_program, "Email") != kJourneyEmail || !tap("Password") || !type(kJourneyPassword)
            || !key("return") || !wrote("screen RQPanelNavigationViewController"))
            return fail("the rider was not logged in again");
        end("logged-in");
        return readTheHistory("history-again", m_historyCardAgain);
    }

    // The account menu's profile, its trip history and the newest trip's details, titled with the
    // trip's day and time as its card begins; back to the map.
    Failure readTheHistory(const std::string& step, std::string& card)
    {
        begin();
        if (!tapAll({ "title bar account button", "accountMenu.profile", "profile.tripHistory" }))
            return fail("the trip history did not open");
        card = read(m_program, "tripHistory.trip.0").value_or("");
        const auto time = card.find(", ");
        std::string title = card.substr(0, card.find(", ", time == std::string::npos ? time : time + 2));
        std::ranges::transform(title, title.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (card.empty() || !tap("tripHistory.trip.0") || !wrote("title \"" + title + "\""))
            return fail("the newest trip did not open");
        settle(std::chrono::milliseconds(2000)); // The trip's map and receipt.
        end(step);
        if (!tapAll({ "tripDetails.back", "tripHistory.back", "profile.left", "accountMenu.getTavo" }))
            return fail("the trip history did not close");
        return std::nullopt;
    }

public:
    // From the request screen: help, the last trip's first issue, and its form filled with what
    // happened and a photo of the receipt, ready to submit.
    static Failure fillATicket(ChildProcess& program)
    {
        for (const auto* view : { "title bar account button", "accountMenu.support", "support.lastTrip", "supportTrip.issue.0",
                 "supportForm.row.fk-details.text" }) {
            if (!act(program, std::string("tap ") + view, "tapped "))
                return fail(std::string("the help form was not reached (") + view + ")");
        }
        if (!act(program, std::string("type ") + kJourneyTicketText, "typed ") || !act(program, "key return", "pressed "))
            return fail("what happened was not typed");
        for (const auto* view : { "supportForm.row.fk-receipt.photo", "Choose from library", kJourneyReceiptPhoto }) {
            if (!act(program, std::string("tap ") + view, "tapped "))
                return fail(std::string("the photo was not chosen (") + view + ")");
        }
        return std::nullopt;
    }

private:
    ChildProcess& m_program;
    httplib::Client m_control;
    Hooks m_hooks;
    std::unique_ptr<ChildProcess> m_friend;
    std::size_t m_stepLines { 0 };
    std::string m_token;
    std::string m_code;
    std::string m_historyCard;
    std::string m_historyCardAgain;
};

} // namespace tavo::test
