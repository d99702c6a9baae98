/*
 * Gives each test a running sandbox server and two ways to reach it: an httplib client for
 * ordinary requests, and a hand-opened socket for seeing how a connection ended. A message is
 * built as JSON, posted to the root path and parsed back into an object. The sandbox starts first
 * because the client is built from the port it reports, and the rider is seeded under the token
 * that messages carry by default.
 */
#include "sandbox/SandboxFixture.h"

#include <cerrno>
#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavo::sandbox::test {

namespace {

// Searches a lowercased copy but cuts the value from the original, so names match in any case and
// the value keeps its own. The CRLF before the name stops a match in the middle of a line.
std::optional<std::string> headerValue(const std::string& head, const std::string& name)
{
    auto lower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    const std::string lowered = lower(head);
    auto at = lowered.find("\r\n" + lower(name) + ":");
    if (at == std::string::npos)
        return std::nullopt;
    // Skips the CRLF (2), the name and the colon (1), then any spaces.
    auto start = head.find_first_not_of(' ', at + name.size() + 3);
    return head.substr(start, head.find("\r\n", start) - start);
}

} // namespace

void SandboxFixture::SetUp()
{
    m_sandbox.start();
    m_sandbox.seedRider(kToken);
    m_client.emplace("127.0.0.1", m_sandbox.port());
    m_client->set_read_timeout(std::chrono::seconds(10));
}

void SandboxFixture::TearDown()
{
    // Undoes SetUp in reverse, dropping the client while the server still runs.
    m_client.reset();
    m_sandbox.stop();
}

Json SandboxFixture::message(const std::string& type, Json entries, const std::string& token)
{
    Json body { { "messageType", type }, { "token", token }, { "device", "iphone" }, { "app", "client" },
        { "language", "en" }, { "version", "3.0.0" }, { "localeFileMD5", "" }, { "latitude", 37.7749 },
        { "longitude", -122.4194 }, { "altitude", 0 }, { "epoch", 1797066428000 } };
    // Entries replace defaults of the same key, so a test can move the pin by passing its own
    // latitude.
    if (entries.is_object())
        body.update(entries);
    return body;
}

httplib::Result SandboxFixture::post(const std::string& path, const std::string& body, const std::string& token)
{
    httplib::Headers headers { { "X-Tavo-Token", token }, { "X-Tavo-Origin", "ios" } };
    return m_client->Post(path, headers, body, "application/json; charset=utf-8");
}

// Failures are reported without stopping the test, since gtest's ASSERT macros cannot be used in a
// function that returns a value. The caller then gets an empty object.
Json SandboxFixture::send(const Json& body)
{
    auto token = body.contains("token") && body["token"].is_string() ? body["token"].get<std::string>() : "";
    auto result = post("/", body.dump(), token);
    if (!result) {
        ADD_FAILURE() << "no answer to " << body.dump();
        return Json::object();
    }
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
    // With exceptions off, text that is no JSON gives a discarded value, which is not an object.
    auto answer = Json::parse(result->body, nullptr, false);
    EXPECT_TRUE(answer.is_object()) << result->body;
    return answer.is_object() ? answer : Json::object();
}

RawExchange SandboxFixture::exchange(const std::string& method, const std::string& path, const std::string& body)
{
    RawExchange seen;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(m_sandbox.port()));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    // A silent server makes recv fail after ten seconds, reported below as a failed read.
    timeval timeout { 10, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        ADD_FAILURE() << "cannot connect";
        return seen;
    }
    const std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        + "X-Tavo-Token: " + kToken + "\r\nContent-Type: application/json\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[4096];
    for (;;) {
        ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n > 0) {
            seen.received.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        // Zero from recv is an orderly close; a reset is recorded, not failed, because tests
        // provoke it.
        seen.reset = n < 0 && errno == ECONNRESET;
        EXPECT_FALSE(n < 0 && errno != ECONNRESET) << "read failed: " << errno;
        break;
    }
    ::close(fd);

    auto headEnd = seen.received.find("\r\n\r\n");
    if (seen.received.starts_with("HTTP/1.1 ") && headEnd != std::string::npos) {
        const std::string head = seen.received.substr(0, headEnd + 2);
        // "HTTP/1.1 " is nine characters long, so the three digits of the code start at index 9.
        seen.status = std::stoi(seen.received.substr(9, 3));
        seen.body = seen.received.substr(headEnd + 4);
        if (auto length = headerValue(head, "Content-Length"))
            seen.contentLength = std::stoul(*length);
        seen.location = headerValue(head, "Location");
    }
    return seen;
}

} // namespace tavo::sandbox::test
