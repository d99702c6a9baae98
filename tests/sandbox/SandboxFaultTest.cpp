// Faults, held answers, the message log and the control endpoints, as a client sees them at the
// socket.

#include "sandbox/SandboxFixture.h"
#include "support/Programs.h"
#include "support/RunCommand.h"

#include <future>

#include <sys/wait.h>
#include <unistd.h>

namespace tavo::sandbox::test {

namespace {

using SandboxFaultTest = SandboxFixture;

bool isJson(const std::string& text)
{
    // The last argument turns exceptions off: broken text yields a discarded value, so a spoiled
    // body can be tested without a try block.
    return !Json::parse(text, nullptr, false).is_discarded();
}

// Runs each fault against a fresh sandbox and checks three things: what arrives at the socket,
// whether the ride was started behind the client's back, and that a plain retry still ends with
// one ride.
TEST_F(SandboxFaultTest, EachFaultSpoilsOneAnswerAsTheClientSeesIt)
{
    struct Case {
        Fault fault;
        bool requestCarriedOut;                      // The "Pickup" started a ride all the same.
        std::function<void(const RawExchange&)> check;
    };
    // A status of 0 or an empty text leaves the choice to the sandbox. ServerError, for example,
    // answers 500 by default and 502 when given 502.
    auto faultOf = [](FaultKind kind, int status = 0, std::string text = {}) {
        Fault fault;
        fault.kind = kind;
        fault.status = status;
        fault.text = std::move(text);
        return fault;
    };
    const Case cases[] = {
        { faultOf(FaultKind::Refuse), false,
            [](const RawExchange& seen) { EXPECT_TRUE(seen.received.empty()); } },
        { faultOf(FaultKind::ResetMidBody), true,
            [](const RawExchange& seen) {
                EXPECT_EQ(seen.status, 200);
                ASSERT_TRUE(seen.contentLength);
                // The header announces the full length but half of it arrives, rounded down: of
                // 1001 bytes, 500. The connection is then reset.
                EXPECT_EQ(seen.body.size(), *seen.contentLength / 2);
                EXPECT_TRUE(seen.reset);
            } },
        { faultOf(FaultKind::Truncate), true,
            [](const RawExchange& seen) {
                EXPECT_EQ(seen.status, 200);
                ASSERT_TRUE(seen.contentLength);
                // Unlike the reset above, the body here is complete JSON and the connection closes
                // in order. The announced length, larger than what came, is the one sign of the
                // fault.
                EXPECT_GT(*seen.contentLength, seen.body.size());
                EXPECT_TRUE(isJson(seen.body));
                EXPECT_FALSE(seen.reset);
            } },
        { faultOf(FaultKind::Unavailable), false, [](const RawExchange& seen) { EXPECT_EQ(seen.status, 503); } },
        { faultOf(FaultKind::ServerError, 502), false, [](const RawExchange& seen) { EXPECT_EQ(seen.status, 502); } },
        { faultOf(FaultKind::ServerError), false, [](const RawExchange& seen) { EXPECT_EQ(seen.status, 500); } },
        { faultOf(FaultKind::MalformedJson), true,
            [](const RawExchange& seen) {
                EXPECT_EQ(seen.status, 200);
                EXPECT_FALSE(seen.body.empty());
                // The opposite of the truncated case: the HTTP answer arrives with status 200 and
                // a body, and it is the parser that fails.
                EXPECT_FALSE(isJson(seen.body));
            } },
        { faultOf(FaultKind::Error, 0, "No cars"), false,
            [](const RawExchange& seen) {
                Json answer = Json::parse(seen.body);
                EXPECT_EQ(answer["messageType"], "Error");
                EXPECT_EQ(answer["description"], "No cars");
                // The rider's models keep what they hold: the token and the status come along.
                EXPECT_EQ(answer["client"]["token"], kToken);
                // Still "Looking", because this fault answers in place of the request and no ride
                // was started.
                EXPECT_EQ(answer["client"]["status"], "Looking");
                EXPECT_FALSE(answer.contains("errorCode"));
            } },
        // A refusal by code: arrears.
        { faultOf(FaultKind::Error, 430, "Settle your balance"), false,
            [](const RawExchange& seen) {
                Json answer = Json::parse(seen.body);
                EXPECT_EQ(answer["messageType"], "Error");
                EXPECT_EQ(answer["description"], "Settle your balance");
                // For this kind the fault's status ends up as "errorCode" inside the JSON. The
                // case above, with status 0, has no such key.
                EXPECT_EQ(answer["errorCode"], 430);
                EXPECT_EQ(answer["client"]["status"], "Looking");
            } },
        { faultOf(FaultKind::SlowDrip), true,
            [](const RawExchange& seen) {
                EXPECT_EQ(seen.status, 200);
                // The answer is slow but whole: the received length matches the announced one and
                // the body parses.
                EXPECT_EQ(seen.body.size(), seen.contentLength.value_or(0));
                EXPECT_EQ(Json::parse(seen.body)["client"]["status"], "Dispatching");
            } },
        { faultOf(FaultKind::Redirect), false,
            [](const RawExchange& seen) {
                EXPECT_EQ(seen.status, 307);
                ASSERT_TRUE(seen.location);
                // With no target given, the redirect must lead away from the sandbox's own
                // address.
                EXPECT_FALSE(seen.location->starts_with("http://127.0.0.1"));
            } },
        { faultOf(FaultKind::Redirect, 302, "http://elsewhere.example/"), false,
            [](const RawExchange& seen) {
                EXPECT_EQ(seen.status, 302);
                EXPECT_EQ(seen.location, "http://elsewhere.example/");
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(faultKindName(c.fault.kind)) + " " + std::to_string(c.fault.status));
        // A reset also drops the riders and the faults still armed, so the rider is seeded again
        // and the fault armed after it.
        m_sandbox.reset();
        m_sandbox.seedRider(kToken);
        m_sandbox.failNext("Pickup", c.fault);

        // Goes through the raw socket, since an HTTP client would report a broken answer as a
        // failure and hide how many bytes came.
        c.check(exchange("POST", "/", message("Pickup", { { "vehicleViewId", 8 } }).dump()));
        EXPECT_EQ(m_sandbox.rideState(kToken), c.requestCarriedOut ? RideState::Dispatching : RideState::Looking);
        // Once only: the client's retry gets the ride as it stands.
        Json retry = send(message("Pickup", { { "vehicleViewId", 8 } }));
        EXPECT_EQ(retry["client"]["status"], "Dispatching");
        // One ride either way. If the spoiled request was carried out, the retry finds that ride;
        // if it was refused, the retry creates it.
        EXPECT_EQ(m_sandbox.ridesCreated(kToken), 1);
    }
}

TEST_F(SandboxFaultTest, FaultsHitOnlyTheirTypeAsOftenAsAsked)
{
    Fault fault;
    fault.kind = FaultKind::Unavailable;
    fault.times = 2;
    m_sandbox.failNext("Pickup", fault);
    // The ping passes and does not use up the count: the two pickups after it still fail, and the
    // third succeeds.
    EXPECT_EQ(post("/", message("PingClient").dump())->status, 200);
    EXPECT_EQ(post("/", message("Pickup").dump())->status, 503);
    EXPECT_EQ(post("/", message("Pickup").dump())->status, 503);
    EXPECT_EQ(post("/", message("Pickup").dump())->status, 200);

    // "*" hits any message; a path hits that file.
    m_sandbox.failNext("*", fault);
    EXPECT_EQ(post("/", message("SetUseCredits", { { "useCredits", true } }).dump())->status, 503);
    fault.times = 1;
    m_sandbox.failNext("/strings/en.json", fault);
    EXPECT_EQ(m_client->Get("/strings/en.json")->status, 503);
    EXPECT_EQ(m_client->Get("/strings/en.json")->status, 200);

    // Until reset, with no count.
    fault.times = 0;
    // A count of 0 means no limit, so three pings in a row fail and it takes the reset to end it.
    m_sandbox.failNext("PingClient", fault);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(post("/", message("PingClient").dump())->status, 503);
    m_sandbox.reset();
    m_sandbox.seedRider(kToken);
    EXPECT_EQ(post("/", message("PingClient").dump())->status, 200);
}

// A fault may name one route of the API commands, as the service's routes write it.
TEST_F(SandboxFaultTest, AFaultNamingAnApiCommandHitsOnlyThatCommand)
{
    Fault fault;
    fault.kind = FaultKind::Unavailable;
    // Returns the HTTP status, so a command the fault misses shows as 200 and one it hits as 503.
    auto command = [&](const char* method, const char* url) {
        return post("/", message("ApiCommand", { { "apiMethod", method }, { "apiUrl", url } }).dump())->status;
    };
    // "{id}" stands for one path segment. Another action, another method or a longer path does not
    // match, while a query string is ignored in matching, so "?code=1234" is still hit.
    m_sandbox.failNext("ApiCommand PUT /clients/{id}/confirm_mobile", fault);
    EXPECT_EQ(command("PUT", "/clients/7/request_mobile_confirmation"), 200);
    EXPECT_EQ(command("GET", "/clients/7/confirm_mobile"), 200);
    EXPECT_EQ(command("PUT", "/clients/7/confirm_mobile/more"), 200);
    EXPECT_EQ(command("PUT", "/clients/7/confirm_mobile?code=1234"), 503);
    EXPECT_EQ(command("PUT", "/clients/7/confirm_mobile"), 200) << "once";
    // "ApiCommand" alone hits any command.
    m_sandbox.failNext("ApiCommand", fault);
    EXPECT_EQ(command("GET", "/clients/7"), 503);
}

TEST_F(SandboxFaultTest, AHeldAnswerGoesOutWhenReleased)
{
    Fault hold;
    hold.kind = FaultKind::Hold;
    m_sandbox.failNext("Pickup", hold);
    // The exchange blocks until its answer is released, so it runs on a thread of its own while
    // the test goes on.
    auto pending = std::async(std::launch::async,
        [this] { return exchange("POST", "/", message("Pickup", { { "vehicleViewId", 8 } }).dump()); });

    // Waits until the request has reached the sandbox. Without this the checks below would race
    // with the other thread.
    ASSERT_TRUE(m_sandbox.waitForWaiting("Pickup", 1));
    EXPECT_EQ(m_sandbox.waitingCount(), 1u);
    // The request is carried out at once; only its answer waits. Other messages go on.
    EXPECT_EQ(m_sandbox.rideState(kToken), RideState::Dispatching);
    EXPECT_EQ(send(message("PingClient"))["client"]["status"], "Dispatching");
    // A wait of zero seconds just asks whether the answer has come yet, without delaying the test.
    EXPECT_EQ(pending.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    // Releasing another type must leave the held pickup waiting.
    m_sandbox.release("PingClient");
    EXPECT_EQ(m_sandbox.waitingCount("Pickup"), 1u);
    m_sandbox.release("Pickup");
    RawExchange seen = pending.get();
    EXPECT_EQ(seen.status, 200);
    EXPECT_EQ(Json::parse(seen.body)["client"]["status"], "Dispatching");
    EXPECT_EQ(m_sandbox.waitingCount(), 0u);
}

TEST_F(SandboxFaultTest, AStalledAnswerEndsWithoutAnAnswerWhenReleasedOrStopped)
{
    Fault stall;
    stall.kind = FaultKind::Stall;
    // One for the answer that is released and one for the answer that is cut off by stopping.
    stall.times = 2;
    m_sandbox.failNext("PingClient", stall);
    auto released = std::async(std::launch::async, [this] { return exchange("POST", "/", message("PingClient").dump()); });
    ASSERT_TRUE(m_sandbox.waitForWaiting("PingClient", 1));
    // No type is named here, and the waiting ping is let go. In contrast to a held answer, a
    // stalled one then closes with no bytes sent.
    m_sandbox.release();
    EXPECT_TRUE(released.get().received.empty());

    // Stopping the sandbox lets every waiting answer go, so nothing hangs.
    auto stopped = std::async(std::launch::async, [this] { return exchange("POST", "/", message("PingClient").dump()); });
    ASSERT_TRUE(m_sandbox.waitForWaiting("PingClient", 1));
    // This must come last, as the sandbox serves nothing more in this test. The get() below would
    // hang if stopping did not free the answer.
    m_sandbox.stop();
    EXPECT_TRUE(stopped.get().received.empty());
}

TEST_F(SandboxFaultTest, LogsEveryMessageInOrderWithItsHeadersAndToken)
{
    send(message("PingClient"));
    send(message("Pickup", { { "vehicleViewId", 8 } }));
    // Even a body that cannot be parsed is logged, with its text kept as sent and an empty message
    // type.
    post("/", "not json", kToken);

    auto log = m_sandbox.messages();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].messageType, "PingClient");
    EXPECT_EQ(log[1].messageType, "Pickup");
    EXPECT_EQ(log[1].token, kToken);
    EXPECT_EQ(Json::parse(log[1].body)["vehicleViewId"], 8);
    EXPECT_EQ(log[1].path, "/");
    // Compares names exactly, including case, and gives the first match, or an empty string when
    // the header is absent.
    auto header = [](const LoggedMessage& m, const std::string& name) {
        for (const auto& [key, value] : m.headers) {
            if (key == name)
                return value;
        }
        return std::string();
    };
    EXPECT_EQ(header(log[1], "X-Tavo-Token"), kToken);
    EXPECT_EQ(header(log[1], "X-Tavo-Origin"), "ios");
    EXPECT_EQ(log[2].messageType, "");
    EXPECT_EQ(log[2].body, "not json");
    // The three messages are already in the log, so a wait of zero must succeed at once.
    EXPECT_TRUE(m_sandbox.waitForMessages(3, std::chrono::milliseconds(0)));
}

TEST_F(SandboxFaultTest, TheControlEndpointsDriveTheSandbox)
{
    // Gives the status with the parsed body. If the connection fails, it gives status 0 and a null
    // value, so the later expectations fail instead of reading a missing result.
    auto control = [this](const std::string& path) {
        auto result = m_client->Post(path, "", "text/plain");
        EXPECT_TRUE(result) << path;
        return result ? std::pair(result->status, Json::parse(result->body, nullptr, false))
                      : std::pair(0, Json());
    };
    EXPECT_EQ(control("/sandbox/riders?token=bo").second["state"], "LOOKING");
    EXPECT_EQ(control("/sandbox/advance?token=bo&to=on-trip").second["state"], "ON_TRIP");
    // Without "to" the ride moves one step on, here from ON_TRIP to RATING; with it, as above, it
    // jumps straight to the named state.
    EXPECT_EQ(control("/sandbox/advance?token=bo").second["state"], "RATING");
    EXPECT_EQ(control("/sandbox/advance?token=bo&to=flying").first, 400);
    // An unknown rider is 404, whereas an unknown state or a missing token is 400.
    EXPECT_EQ(control("/sandbox/advance?token=nobody").first, 404);
    EXPECT_EQ(control("/sandbox/riders").first, 400);
    EXPECT_EQ(Json::parse(m_client->Get("/sandbox/riders?token=bo")->body)["state"], "RATING");

    EXPECT_EQ(control("/sandbox/surge?product=8&multiplier=2&fareId=9").first, 200);
    EXPECT_EQ(control("/sandbox/surge?product=99&multiplier=2").first, 404);
    // The surge was set without a token and shows in the ping of the fixture's rider, so it
    // belongs to the product and not to one rider.
    EXPECT_EQ(send(message("PingClient"))["city"]["vehicleViews"]["8"]["surge"]["fareId"], 9);
    EXPECT_EQ(control("/sandbox/nearby?product=3&count=0").first, 200);
    EXPECT_TRUE(send(message("PingClient"))["nearbyVehicles"]["3"]["vehiclePaths"].empty());
    // With pings=1 a single ping moves the ride on, so the first ping after the pickup already
    // shows "WaitingForPickup" rather than "Dispatching".
    EXPECT_EQ(control("/sandbox/auto?pings=1").first, 200);
    send(message("Pickup", { { "vehicleViewId", 8 }, { "fareId", 9 } }));
    EXPECT_EQ(send(message("PingClient"))["client"]["status"], "WaitingForPickup");

    EXPECT_EQ(control("/sandbox/fault?type=PingClient&kind=teleport").first, 400);
    EXPECT_EQ(control("/sandbox/fault?type=PingClient&kind=5xx&status=504").first, 200);
    EXPECT_EQ(post("/", message("PingClient").dump())->status, 504);
    EXPECT_EQ(control("/sandbox/fault?type=PingClient&kind=hold").first, 200);
    auto held = std::async(std::launch::async, [this] { return exchange("POST", "/", message("PingClient").dump()); });
    ASSERT_TRUE(m_sandbox.waitForWaiting("PingClient", 1));
    // The answer counts the released requests. The wait above makes sure there is one to count.
    EXPECT_EQ(control("/sandbox/release?type=PingClient").second["released"], 1);
    EXPECT_EQ(held.get().status, 200);

    Json log = Json::parse(m_client->Get("/sandbox/messages")->body);
    ASSERT_FALSE(log.empty());
    // The release request was posted after this ping, yet the ping is last in the log: control
    // requests are not logged.
    EXPECT_EQ(log.back()["messageType"], "PingClient");
    EXPECT_EQ(log.back()["body"]["token"], kToken);
    EXPECT_EQ(log.back()["headers"]["X-Tavo-Token"], kToken);

    // The reset clears the riders and the log together, as the two checks below show.
    EXPECT_EQ(control("/sandbox/reset").first, 200);
    EXPECT_EQ(m_client->Get("/sandbox/riders?token=bo")->status, 404);
    EXPECT_TRUE(Json::parse(m_client->Get("/sandbox/messages")->body).empty());
}

TEST(SandboxProgramTest, SaysWhereItListensAndEndsCleanlyOnSigterm)
{
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    // The child sends its standard output into the pipe and becomes the sandbox program. If that
    // fails it leaves through _exit with 127, so it never runs on into the rest of the tests.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::execl(TAVO_SANDBOX_PROGRAM, TAVO_SANDBOX_PROGRAM, "--rider", "tok-cli", nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    // Reads byte by byte up to the newline, which blocks until the program has announced itself,
    // so no sleep is needed. The parent has closed its own write end, so a program that dies early
    // ends the loop instead of hanging it.
    std::string line;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    ::close(out[0]);
    ASSERT_TRUE(line.starts_with("listening on http://127.0.0.1:")) << line;

    httplib::Client client(line.substr(std::string("listening on ").size()));
    auto rider = client.Get("/sandbox/riders?token=tok-cli");
    ASSERT_TRUE(rider);
    EXPECT_EQ(rider->status, 200);

    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // True only if the program exited by itself. A process killed outright by the signal would
    // fail here, so SIGTERM has to be handled.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A port is one sandbox's: a second one started on it refuses to run, in-process and as a program,
// and the first keeps every request.
TEST(SandboxProgramTest, ASecondSandboxOnATakenPortFailsSayingWhy)
{
    Sandbox first;
    first.start();
    // Read after start(), when the port in use is known; the second sandbox and the program are
    // both pointed at it.
    const std::string port = std::to_string(first.port());

    Sandbox second(Sandbox::Options { .port = first.port() });
    try {
        second.start();
        // Reached only if start() returns, which would mean that both sandboxes took the port.
        ADD_FAILURE() << "a second sandbox listens on port " << port;
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "cannot listen on 127.0.0.1 port " + port + ": another program listens there");
    }

    // Bounded, so that a program that does listen fails the test rather than hanging it.
    auto program = tavo::test::runCommand(std::string("timeout 20 ") + TAVO_SANDBOX_PROGRAM + " --port " + port + " 2>&1");
    // The timeout command would report 124 for a program it had to stop, so 1 shows that the
    // program gave up by itself.
    EXPECT_EQ(program.status, 1);
    // The same message as in-process, with the program's name in front and a newline after it. It
    // is caught here because the command joins standard error to standard output.
    EXPECT_EQ(program.output, "tavo-sandbox: cannot listen on 127.0.0.1 port " + port + ": another program listens there\n");

    httplib::Client client(first.baseUrl());
    // Each request seeds a rider of its own, t0 to t7. Were the port shared, some could land
    // elsewhere and their riders would be missing from the first sandbox.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(client.Post("/sandbox/riders?token=t" + std::to_string(i), "", "text/plain"));
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(first.rideState("t" + std::to_string(i))) << "every request reached the first sandbox";
}

} // namespace

} // namespace tavo::sandbox::test
