// The music channel's round trip: a rider's command (client-setPlaying) from the rider's channel
// object, through the realtime client's WebSocket thread, to the sandbox's realtime service on
// loopback, whose vehicle player answers (client-changedPlaying), back through the client's thread
// to the main run loop, the channel's binding and the observable state. The anchor is a bare
// Beast WebSocket client that writes a frame of the same size to a bare Beast echo server on
// loopback and reads it back, synchronously: the transport with nothing of ours on it.
//
// Beside the anchor, the floor of the channel's threading: the same bare client and echo, but
// shaped as the channel must be, its socket served by a thread of its own that hands each frame
// read to the main run loop, and each frame to send handed from the main thread to that thread.
// Those two hand-offs cost a thread wake-up each, which the synchronous anchor never pays; the
// ratio against the floor is what our code adds to the shape it is built in.

#include "BenchSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/realtime/RealtimeChannel.h"
#include "rider/Accessories/RQMusicControlChannelRider.h"
#include "rider/Networking/RQBaseURL.h"
#include "sandbox/Sandbox.h"
#include "sandbox/SandboxRealtime.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <thread>

namespace {

namespace beast = boost::beast;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// A bare Beast echo server on 127.0.0.1, one connection, on a thread of its own.
class BareEchoServer {
public:
    BareEchoServer()
        : m_acceptor(m_ioc, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0))
    {
        m_thread = std::thread([this] {
            try {
                tcp::socket socket = m_acceptor.accept();
                socket.set_option(tcp::no_delay(true));
                beast::websocket::stream<tcp::socket> ws(std::move(socket));
                ws.accept();
                beast::flat_buffer buffer;
                for (;;) {
                    ws.read(buffer);
                    ws.text(ws.got_text());
                    ws.write(buffer.data());
                    buffer.consume(buffer.size());
                }
            } catch (const std::exception&) {
                // The client went away: the end of the run.
            }
        });
    }
    ~BareEchoServer() { m_thread.join(); }
    unsigned short port() const { return m_acceptor.local_endpoint().port(); }

private:
    asio::io_context m_ioc;
    tcp::acceptor m_acceptor;
    std::thread m_thread;
};

// A bare Beast client on a thread of its own: `send` from the main thread hands the frame to that
// thread, and every frame read is handed back to the main run loop, where `received` counts it.
class BareThreadedClient {
public:
    explicit BareThreadedClient(unsigned short port)
        : m_ws(m_ioc)
    {
        auto& socket = beast::get_lowest_layer(m_ws);
        socket.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port));
        socket.set_option(tcp::no_delay(true));
        m_ws.handshake("127.0.0.1", "/");
        m_ws.text(true);
        read();
        m_thread = std::thread([this] { m_ioc.run(); });
    }
    ~BareThreadedClient()
    {
        asio::post(m_ioc, [this] {
            beast::error_code ignored;
            beast::get_lowest_layer(m_ws).close(ignored);
        });
        m_thread.join();
    }

    void send(std::string frame)
    {
        asio::post(m_ioc, [this, frame = std::move(frame)]() mutable {
            m_outgoing = std::move(frame);
            m_ws.async_write(asio::buffer(m_outgoing), [](beast::error_code, std::size_t) { });
        });
    }
    std::uint64_t received() const { return m_received; }

private:
    void read()
    {
        m_ws.async_read(m_buffer, [this](beast::error_code ec, std::size_t) {
            if (ec)
                return;
            platform::RunLoop::main().dispatchAsync([this, text = beast::buffers_to_string(m_buffer.data())] {
                benchmark::DoNotOptimize(text.size());
                ++m_received;
            });
            m_buffer.consume(m_buffer.size());
            read();
        });
    }

    asio::io_context m_ioc;
    beast::websocket::stream<tcp::socket> m_ws;
    beast::flat_buffer m_buffer;
    std::string m_outgoing;
    std::uint64_t m_received { 0 }; // The main thread's.
    std::thread m_thread;
};

void BM_RealtimeRoundTrip(benchmark::State& state)
{
    tavo::bench::TemporaryDataDirectory dataDirectory;
    tavo::sandbox::Sandbox sandbox;
    sandbox.start();
    sandbox.seedRider("BENCH-TOKEN");
    rider::RQBaseURL::sharedInstance()->setBaseURL(sandbox.baseUrl());
    rider::RQMusicControlChannel::setRealtimeService(sandbox.realtime().serviceURL(), tavo::sandbox::SandboxRealtime::kApplicationKey);
    auto music = rider::RQMusicControlChannelRider::create("BENCH", "BENCH-TOKEN");
    auto& loop = platform::RunLoop::main();
    if (!loop.runUntil([&] { return music->channel()->isSubscribed(); }, std::chrono::seconds(10)))
        throw std::runtime_error("the music channel did not subscribe");
    auto ours = [&] {
        const bool wanted = !music->isPlaying();
        music->setPlaying(wanted);
        if (!loop.runUntil([&] { return music->isPlaying() == wanted; }, std::chrono::seconds(10)))
            throw std::runtime_error("the vehicle did not answer");
    };

    BareEchoServer echo;
    asio::io_context ioc;
    tcp::socket socket(ioc);
    socket.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), echo.port()));
    socket.set_option(tcp::no_delay(true));
    beast::websocket::stream<tcp::socket> ws(std::move(socket));
    ws.handshake("127.0.0.1", "/");
    ws.text(true);
    const std::string frame = R"({"channel":"private-trip-BENCH","data":{"value":true},"event":"client-setPlaying"})";
    beast::flat_buffer buffer;
    auto anchor = [&] {
        ws.write(asio::buffer(frame));
        ws.read(buffer);
        benchmark::DoNotOptimize(buffer.size());
        buffer.consume(buffer.size());
    };

    BareEchoServer floorEcho;
    auto floorClient = std::make_unique<BareThreadedClient>(floorEcho.port());
    auto floor = [&] {
        const auto before = floorClient->received();
        floorClient->send(frame);
        if (!loop.runUntil([&] { return floorClient->received() > before; }, std::chrono::seconds(10)))
            throw std::runtime_error("the echo did not answer");
    };

    for (int i = 0; i < 20; ++i) { // Warm every side.
        ours();
        anchor();
        floor();
    }
    for (auto _ : state)
        ours();
    tavo::bench::countInstructionsWhenAsked(ours, anchor, 200);
    tavo::bench::reportRatio(state, ours, anchor, 200, tavo::bench::Target::ratioAtMost(1.2));
    const double floorNs = tavo::bench::nanosecondsPerCall(floor, 200);
    state.counters["floor_ns"] = floorNs;
    state.counters["floor_vs_anchor"] = floorNs / state.counters["anchor_ns"];
    state.counters["ratio_vs_floor"] = state.counters["ours_ns"] / floorNs;
    floorClient.reset();

    ws.close(beast::websocket::close_code::normal);
    music.reset();
    loop.runUntil([] { return false; }, std::chrono::milliseconds(50));
    sandbox.stop();
}
BENCHMARK(BM_RealtimeRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
