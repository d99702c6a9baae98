// The sandbox's HTTP server as a client sees it at the socket: kept-alive connections, requests
// sent before the previous answer, the kept-alive count and stopping.

#include "sandbox/HttpServer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace tavo::sandbox::test {

namespace {

constexpr const char* kRequest = "GET /ok HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// One client connection, read as text; a read gives up after 10 seconds rather than hang the test.
class RawConnection {
public:
    explicit RawConnection(int port)
        : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        timeval limit { 10, 0 };
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(m_fd); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_connected; }
    void send(const std::string& text) { ASSERT_EQ(::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL), ssize_t(text.size())); }
    // Reads until `count` answers with the body "ok" have arrived; false when the connection ends
    // or stays silent first.
    bool readAnswers(int count)
    {
        while (answerCount() < count) {
            char buffer[4096];
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                return false;
            m_received.append(buffer, static_cast<size_t>(got));
        }
        return true;
    }
    // Whether the server closed the connection (after what was read so far).
    bool closedByServer()
    {
        char byte;
        return ::recv(m_fd, &byte, 1, 0) == 0;
    }
    const std::string& received() const { return m_received; }

private:
    int answerCount() const
    {
        int count = 0;
        for (auto at = m_received.find("\r\n\r\nok"); at != std::string::npos; at = m_received.find("\r\n\r\nok", at + 1))
            ++count;
        return count;
    }

    int m_fd;
    bool m_connected { false };
    std::string m_received;
};

class HttpServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_server.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
        // A connection left idle is never closed for its idleness while a test runs: only stop()
        // can end it.
        m_server.set_keep_alive_timeout(3600);
    }
    void TearDown() override { stop(); }

    int start()
    {
        const int port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() does nothing until the accept loop runs.
        while (!m_server.is_running())
            std::this_thread::yield();
        return port;
    }
    void stop()
    {
        if (!m_thread.joinable())
            return;
        m_server.stop();
        m_thread.join();
    }

    HttpServer m_server;
    std::thread m_thread;
};

TEST_F(HttpServerTest, AKeptAliveConnectionAnswersEachRequestInTurn)
{
    RawConnection client(start());
    ASSERT_TRUE(client.connected());
    for (int i = 1; i <= 3; ++i) {
        client.send(kRequest);
        ASSERT_TRUE(client.readAnswers(i)) << i;
    }
    EXPECT_EQ(client.received().find("Connection: close"), std::string::npos);
}

TEST_F(HttpServerTest, RequestsSentBeforeTheirPredecessorsWereAnsweredAreAnsweredToo)
{
    RawConnection client(start());
    ASSERT_TRUE(client.connected());
    client.send(std::string(kRequest) + kRequest + kRequest);
    EXPECT_TRUE(client.readAnswers(3)) << client.received();
}

TEST_F(HttpServerTest, TheLastRequestTheKeptAliveCountAllowsClosesTheConnection)
{
    m_server.set_keep_alive_max_count(2);
    RawConnection client(start());
    ASSERT_TRUE(client.connected());
    client.send(kRequest);
    ASSERT_TRUE(client.readAnswers(1));
    EXPECT_EQ(client.received().find("Connection: close"), std::string::npos);
    client.send(kRequest);
    ASSERT_TRUE(client.readAnswers(2));
    EXPECT_NE(client.received().find("Connection: close"), std::string::npos);
    EXPECT_TRUE(client.closedByServer());
}

TEST_F(HttpServerTest, StoppingEndsAConnectionThatWaitsForItsNextRequest)
{
    RawConnection client(start());
    ASSERT_TRUE(client.connected());
    client.send(kRequest);
    ASSERT_TRUE(client.readAnswers(1));

    // The server's threads end only once every connection has: this returns because the idle
    // connection noticed the stop, long before its kept-alive time.
    stop();
    EXPECT_TRUE(client.closedByServer());
}

TEST_F(HttpServerTest, AfterAStopAndAStartAgainAKeptAliveConnectionWaitsForItsNextRequest)
{
    start();
    stop();

    // The earlier stop no longer ends the connections of this run.
    RawConnection client(start());
    ASSERT_TRUE(client.connected());
    client.send(kRequest);
    ASSERT_TRUE(client.readAnswers(1));
    client.send(kRequest);
    EXPECT_TRUE(client.readAnswers(2)) << client.received();
}

} // namespace

} // namespace tavo::sandbox::test
