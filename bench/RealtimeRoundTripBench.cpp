// The music channel's round trip: a rider's command (client-setPlaying) from the rider's channel
// object, through the realtime client's WebSocket thread, to the sandbox's realtime service on
// loopback, whose vehicle player answers (client-changedPlaying), back through the client's thread
// to the main run loop, the channel's binding and the observable state.
//
// The anchor is a bare Beast echo on loopback, served by an event loop as the service is, reached
// by a bare Beast client shaped as the channel must be: its socket served by a thread of its own
// that hands each frame read to the main run loop, and each frame to send handed from the main
// thread to that thread. The channel may not read its socket on the main thread (the main thread
// must never wait on the network), so those two hand-offs, a thread wake-up each, are part of any
// client of this design; the ratio against this anchor is what our code, on both ends, adds to
// the transport in that shape.
//
// Beside it, for information, the synchronous bare echo: one thread writing a frame of the same
// size and reading it back, which pays neither hand-off ("sync_ns", "ratio_vs_sync").
//
// The three sides are timed in interleaved blocks in a rotating order, by the wall clock (a round
// trip is mostly waiting), and the median of the per-block ratios is reported with its quartiles:
// three threads sharing a machine's cores wake one another with a delay that wanders over a run.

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

#include <algorithm>
#include <thread>
#include <vector>

namespace {

namespace beast = boost::beast;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// A bare Beast echo server on 127.0.0.1, one connection, on a thread of its own: blocked in a read
// (`Blocking`, the least a single connection needs), or served by an event loop as a service of
// many connections must be (`EventLoop`, the shape of the sandbox's realtime service).
class BareEchoServer {
public:
    enum class Serving { Blocking, EventLoop };

    explicit BareEchoServer(Serving serving)
        : m_acceptor(m_ioc, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0))
    {
        m_thread = std::thread([this, serving] {
            try {
                tcp::socket socket = m_acceptor.accept();
                socket.set_option(tcp::no_delay(true));
                beast::websocket::stream<tcp::socket> ws(std::move(socket));
                ws.accept();
                beast::flat_buffer buffer;
                if (serving == Serving::EventLoop) {
                    echoFromEventLoop(ws, buffer);
                    m_ioc.run();
                    return;
                }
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
    static void echoFromEventLoop(beast::websocket::stream<tcp::socket>& ws, beast::flat_buffer& buffer)
    {
        ws.async_read(buffer, [&ws, &buffer](beast::error_code ec, std::size_t) {
            if (ec)
                return; // The client went away.
            ws.text(ws.got_text());
            ws.async_write(buffer.data(), [&ws, &buffer](beast::error_code ec, std::size_t) {
                if (ec)
                    return;
                buffer.consume(buffer.size());
                echoFromEventLoop(ws, buffer);
            });
        });
    }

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

// Blocks of each side timed in turn, and calls in a block (a few milliseconds of round trips).
constexpr int kTimedBlocks = 41;
constexpr int kCallsPerBlock = 40;

// Times the three sides in interleaved blocks, each block in a rotating order, and sets the
// counters: each side's median, the medians of the per-block ratios of ours to the anchor (with
// quartiles) and to the synchronous echo, and the target as the label.
template <class Ours, class Anchor, class Sync>
void reportInterleaved(benchmark::State& state, Ours& ours, Anchor& anchor, Sync& sync)
{
    using tavo::bench::blockRatios;
    using tavo::bench::quantile;
    const auto [oursNs, anchorNs, syncNs] = tavo::bench::timeInterleavedBlocks<3>(
        kTimedBlocks, kCallsPerBlock, tavo::bench::wallNanoseconds, { std::ref(ours), std::ref(anchor), std::ref(sync) });
    const auto ratios = blockRatios(oursNs, anchorNs);
    const double ratio = quantile(ratios, 0.5);
    const double oursMedian = quantile(oursNs, 0.5);
    state.counters["ours_ns"] = oursMedian;
    state.counters["anchor_ns"] = quantile(anchorNs, 0.5);
    state.counters["sync_ns"] = quantile(syncNs, 0.5);
    state.counters["ratio_vs_anchor"] = ratio;
    state.counters["ratio_p25"] = quantile(ratios, 0.25);
    state.counters["ratio_p75"] = quantile(ratios, 0.75);
    state.counters["ratio_vs_sync"] = quantile(blockRatios(oursNs, syncNs), 0.5);
    state.counters["anchor_vs_sync"] = quantile(blockRatios(anchorNs, syncNs), 0.5);
    const auto target = tavo::bench::Target::ratioAtMost(1.2);
    state.counters["target_ratio"] = target.limit;
    state.SetLabel(tavo::bench::describeTarget(target, oursMedian, ratio));
}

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

    BareEchoServer echo(BareEchoServer::Serving::Blocking);
    asio::io_context ioc;
    tcp::socket socket(ioc);
    socket.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), echo.port()));
    socket.set_option(tcp::no_delay(true));
    beast::websocket::stream<tcp::socket> ws(std::move(socket));
    ws.handshake("127.0.0.1", "/");
    ws.text(true);
    const std::string frame = R"({"channel":"private-trip-BENCH","data":{"value":true},"event":"client-setPlaying"})";
    beast::flat_buffer buffer;
    auto sync = [&] {
        ws.write(asio::buffer(frame));
        ws.read(buffer);
        benchmark::DoNotOptimize(buffer.size());
        buffer.consume(buffer.size());
    };

    BareEchoServer threadedEcho(BareEchoServer::Serving::EventLoop);
    auto bareClient = std::make_unique<BareThreadedClient>(threadedEcho.port());
    auto bare = [&] {
        const auto before = bareClient->received();
        bareClient->send(frame);
        if (!loop.runUntil([&] { return bareClient->received() > before; }, std::chrono::seconds(10)))
            throw std::runtime_error("the echo did not answer");
    };

    for (int i = 0; i < 20; ++i) { // Warm every side.
        ours();
        sync();
        bare();
    }
    for (auto _ : state)
        ours();
    tavo::bench::countInstructionsWhenAsked(ours, bare, 200);
    reportInterleaved(state, ours, bare, sync);
    bareClient.reset();

    ws.close(beast::websocket::close_code::normal);
    music.reset();
    loop.runUntil([] { return false; }, std::chrono::milliseconds(50));
    sandbox.stop();
}
BENCHMARK(BM_RealtimeRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
