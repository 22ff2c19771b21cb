// The panel server over real loopback sockets, with a plain WebSocket
// client: a client that stops reading gets merged updates, never a queue
// of every frame, and once it reads again its picture is the panel's.
#include <gtest/gtest.h>

#include <png.h>

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <boost/beast/http.hpp>

#include <chrono>
#include <random>
#include <thread>

#include "panel_server.h"
#include "rect_encoding.h"

namespace panelhost {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Sends `request` on a connection of its own, says it has no more to
// send, and returns everything the server answers until it closes.
std::string exchange(uint16_t port, const std::string &request)
{
    asio::io_context io;
    tcp::socket s(io);
    s.connect({asio::ip::make_address("127.0.0.1"), port});
    asio::write(s, asio::buffer(request));
    beast::error_code ec;
    // Closing only the sending side lets the answer still come back, while the server meets the
    // end of the stream after this one request. Without it a kept-alive connection could stay open
    // and the loop below would wait. The error is ignored because the server may have answered and
    // closed first.
    s.shutdown(tcp::socket::shutdown_send, ec);
    std::string answer;
    char chunk[4096];
    for (;;) {
        const size_t n = s.read_some(asio::buffer(chunk), ec);
        // End of stream and a reset both land here. What arrived before is kept, so a server that
        // closes early still yields its status line.
        if (ec)
            break;
        answer.append(chunk, n);
    }
    return answer;
}

// The status of a WebSocket handshake with `host` and `target`: 101 when
// it opened, else any other (Beast keeps no refusal's status).
unsigned handshake_status(websocket::stream<tcp::socket> &ws, uint16_t port, const std::string &host,
                          const std::string &target)
{
    ws.next_layer().connect({asio::ip::make_address("127.0.0.1"), port});
    websocket::response_type response;
    beast::error_code ec;
    ws.handshake(response, host, target, ec);
    // 0 stands for whatever failure occurred, so callers can only compare the result with 101.
    return ec ? 0 : response.result_int();
}

// Paints the rectangle's PNG into `into` at its place.
void paint(const std::string &message, Framebuffer &into)
{
    RectHeader h;
    ASSERT_TRUE(decode_rect_header(message, h));
    png_image image{};
    // libpng checks the version before it reads anything, so it must be set on the zeroed struct
    // first.
    image.version = PNG_IMAGE_VERSION;
    // The message is the rectangle's header followed directly by a complete PNG.
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, message.data() + kRectHeaderBytes,
                                                 message.size() - kRectHeaderBytes));
    // Set between begin and finish, this makes libpng convert to B, G, R, A bytes. On a
    // little-endian machine those read as 0xAARRGGBB, the layout scribble() writes.
    image.format = PNG_FORMAT_BGRA;
    // The buffer below is sized from the header while libpng writes by the PNG's own size, so the
    // two must agree before decoding.
    ASSERT_EQ(static_cast<int>(image.width), h.width);
    ASSERT_EQ(static_cast<int>(image.height), h.height);
    std::vector<uint32_t> pixels(static_cast<size_t>(h.width) * h.height);
    // A row stride of 0 means tightly packed rows, which is what the y * width + x index below
    // relies on.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x)
            into.put(h.x + x, h.y + y, pixels[static_cast<size_t>(y) * h.width + x]);
}

// Noise, so that every update is large and the socket's buffers fill.
void scribble(Framebuffer &fb, std::mt19937 &random, int band_y, int band_h)
{
    // Alpha stays 0xFF and only the low 24 bits are random, so a painted pixel can't be 0. Random
    // bits hardly compress as PNG.
    for (int y = band_y; y < band_y + band_h; ++y)
        for (int x = 0; x < fb.width; ++x)
            fb.put(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
}

TEST(PanelServer, SlowClientGetsMergedUpdatesAndEndsOnTheLastFrame)
{
    // Port 0 lets the system choose a free port, so tests don't collide. server.port() tells which
    // one it was.
    PanelServer server({{"127.0.0.1", 0}, "<html></html>", "secret"});
    Framebuffer panel;
    panel.reset(800, 600);
    // A fixed seed gives the same noise on each run.
    std::mt19937 random(7);
    scribble(panel, random, 0, 600);
    Region all;
    all.add(0, 0, 800, 600);
    // This is the first frame. The 300 published below follow it, so the last one is number 301.
    server.publish(panel, all, 1);
    server.set_layout("\"width\":800,\"height\":600,\"gauges\":[],\"buttons\":[]");

    asio::io_context io;
    websocket::stream<tcp::socket> ws(io);
    ws.next_layer().connect({asio::ip::make_address("127.0.0.1"), server.port()});
    ws.handshake("127.0.0.1", "/ws?token=secret");
    // A merged update can be a large picture of noise, so the limit is raised to 64 MiB, far above
    // the 1.92 MB of the raw 800x600 panel.
    ws.read_message_max(64 << 20);

    Framebuffer seen;
    // The client's copy starts as zeros while the panel's pixels have alpha 0xFF. A pixel that no
    // update painted therefore shows up in the final comparison.
    seen.reset(800, 600, 0);
    beast::flat_buffer buffer;
    // The layout comes first and as text, ahead of the binary rectangles. It carries
    // "control":true because the handshake gave the right token.
    ws.read(buffer);
    EXPECT_TRUE(ws.got_text());
    EXPECT_NE(beast::buffers_to_string(buffer.data()).find("\"control\":true"), std::string::npos);
    // read() appends to the buffer, so it must be emptied or the next message would follow this
    // one.
    buffer.clear();

    // 300 frames, each a band of noise, while the client reads nothing.
    constexpr int kFrames = 300;
    for (int f = 0; f < kFrames; ++f) {
        // The top row is at most 499, so a band of 100 rows ends inside the 600. Successive bands
        // jump and overlap: f = 13 gives 481, f = 14 gives 18.
        const int y = (f * 37) % 500;
        scribble(panel, random, y, 100);
        Region changed;
        changed.add(0, y, 800, 100);
        server.publish(panel, changed, 2 + f);
    }
    // Falling behind must not cost the client its connection.
    EXPECT_EQ(server.clients(), 1);

    // Reading again: updates until the one of the last frame.
    int updates = 0;
    RectHeader h;
    // One update may span several messages, one rectangle each, and `last` marks its end. Only
    // there is the frame number compared, so the final update is painted whole before the loop
    // stops.
    for (;;) {
        ws.read(buffer);
        const std::string message = beast::buffers_to_string(buffer.data());
        buffer.clear();
        ASSERT_TRUE(decode_rect_header(message, h));
        paint(message, seen);
        if (h.last) {
            ++updates;
            if (h.frame == kFrames + 1)
                break;
        }
    }
    // One update per frame would give about 300, and merging must bring that below 150.
    EXPECT_LT(updates, kFrames / 2) << "a slow client got every frame: no merging";
    // The last publish passed 2 + 299 = 301 as its stamp, and a merged update must carry the
    // newest stamp.
    EXPECT_EQ(h.stamp_ms, kFrames + 1);
    // Each pixel must match, which also covers bands published while the client was not reading.
    EXPECT_TRUE(seen.pixels == panel.pixels) << "merged updates lost a change";
    ws.close(websocket::close_code::normal);
}

TEST(PanelServer, TouchesOnlyFromTheTokenAndGarbageDropsTheClient)
{
    PanelServer server({{"127.0.0.1", 0}, "<html></html>", "secret"});
    Framebuffer panel;
    panel.reset(100, 100);
    Region all;
    all.add(0, 0, 100, 100);
    server.publish(panel, all, 1);
    server.set_layout("\"width\":100,\"height\":100,\"gauges\":[],\"buttons\":[]");

    asio::io_context io;
    auto connect = [&](websocket::stream<tcp::socket> &ws, const char *target) {
        ws.next_layer().connect({asio::ip::make_address("127.0.0.1"), server.port()});
        ws.handshake("127.0.0.1", target);
    };
    // One client has no token, one a wrong token and one the right token. All three may connect
    // and differ only in whether their touches count.
    websocket::stream<tcp::socket> watcher(io), pilot(io), wrong(io);
    connect(watcher, "/ws");
    connect(wrong, "/ws?token=guess");
    connect(pilot, "/ws?token=secret");
    watcher.write(asio::buffer(std::string("down 1 1")));
    wrong.write(asio::buffer(std::string("down 2 2")));
    pilot.write(asio::buffer(std::string("down 10 20")));
    pilot.write(asio::buffer(std::string("up")));
    // Sent after the watcher's well-formed "down 1 1" on the same connection, so the server has
    // handled that touch by the time it drops the client.
    watcher.write(asio::buffer(std::string("nonsense")));

    // The watcher is dropped: its reads end.
    beast::flat_buffer buffer;
    beast::error_code ec;
    // The layout and pictures already sent are read first. The loop ends when the closed
    // connection makes a read fail.
    while (!ec)
        watcher.read(buffer, ec);
    std::vector<ClientInput> input;
    // The pilot's messages travel on another connection, so the watcher's end says nothing about
    // their arrival. The wait is up to 500 x 10 ms = 5 s, and batches are joined because the press
    // and release may come in separate calls.
    for (int i = 0; i < 500 && input.size() < 2; ++i) {
        const auto more = server.take_input();
        input.insert(input.end(), more.begin(), more.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Exactly two: the presses at 1 1 and 2 2 must not appear. It is an ASSERT because the entries
    // are indexed below.
    ASSERT_EQ(input.size(), 2u);
    EXPECT_EQ(input[0].kind, ClientInput::kDown);
    EXPECT_EQ(input[0].x, 10);
    EXPECT_EQ(input[0].y, 20);
    EXPECT_EQ(input[1].kind, ClientInput::kUp);
    const ServeCounts counts = server.counts();
    // Only the guessed token counts as wrong. Connecting with none is plain watching.
    EXPECT_EQ(counts.wrong_tokens, 1u);
    EXPECT_EQ(counts.garbage_dropped, 1u);
    EXPECT_EQ(counts.connections, 3u);
}

TEST(PanelServer, AnswersOnlyItsOwnHostsServesAbsoluteTargetsRefusesHugeHeaders)
{
    PanelServer server({{"127.0.0.1", 0}, "<html>panel</html>", "secret"});
    const std::string port = std::to_string(server.port());
    // These lines end only the last field. Each request that uses them adds the blank line that
    // closes the header.
    const std::string upgrade_tail = "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                                     "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
    struct Case {
        std::string request;
        const char *status;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n\r\n", "200"},
        {"GET / HTTP/1.1\r\nHost: localhost:" + port + "\r\n\r\n", "200"},
        {"GET / HTTP/1.0\r\n\r\n", "200"},
        {"GET http://127.0.0.1:" + port + "/?token=x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "200"},
        {"GET http://127.0.0.1:" + port + "/elsewhere HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "404"},
        // A page of another site, its name re-pointed at this address.
        {"GET / HTTP/1.1\r\nHost: evil.example:" + port + "\r\n\r\n", "403"},
        {"GET http://evil.example/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "403"},
        {"GET /ws HTTP/1.1\r\nHost: evil.example:" + port + "\r\nOrigin: http://evil.example:" + port +
             "\r\n" + upgrade_tail + "\r\n",
         "403"},
        {"GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nOrigin: http://127.0.0.1:" + port + "\r\n" +
             upgrade_tail + "\r\n",
         "101"},
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " + std::string(9000, 'a') + "\r\n\r\n", "431"},
        {"GET /" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "431"},
    };
    for (const Case &c : cases) {
        const std::string answer = exchange(server.port(), c.request);
        // Drops the three version characters: "HTTP/1.1 200" becomes "HTTP/ 200". The comparison
        // thus holds whichever HTTP version the answer names.
        EXPECT_EQ(answer.substr(0, 5) + answer.substr(8, 4), std::string("HTTP/ ") + c.status)
            << c.request.substr(0, 120);
    }
    // One for each 403 row: a foreign Host, a foreign name in an absolute target, and a foreign
    // Host on the WebSocket upgrade.
    EXPECT_EQ(server.counts().hosts_refused, 3u);
}

TEST(PanelServer, ConnectionsOverTheCapAreAnsweredBusy)
{
    PanelServer::Options options{{"127.0.0.1", 0}, "<html></html>", "secret"};
    options.max_connections = 4;
    PanelServer server(options);
    // The rest of the test counts on exactly four places, so it stops here if the server settled
    // on another number.
    ASSERT_EQ(server.connection_cap(), 4);
    asio::io_context io;
    std::vector<tcp::socket> idle;
    // These clients connect and send nothing, yet each must hold a place.
    for (int i = 0; i < 4; ++i) {
        idle.emplace_back(io);
        idle.back().connect({asio::ip::make_address("127.0.0.1"), server.port()});
    }
    const std::string get = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    EXPECT_EQ(exchange(server.port(), get).substr(0, 12), "HTTP/1.1 503");
    EXPECT_EQ(server.counts().turned_away, 1u);
    // One idle connection goes: its place is free again.
    idle.pop_back();
    std::string answer;
    // The server learns of the close in its own time, so tries are repeated for about a second.
    // Early ones may be turned away again, which is why turned_away is checked before this.
    for (int i = 0; i < 100 && answer.substr(0, 12) != "HTTP/1.1 200"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        answer = exchange(server.port(), get);
    }
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 200");
}

TEST(PanelServer, RestsWhenTheSystemGivesNoFileAndServesOnceItDoes)
{
    PanelServer server({{"127.0.0.1", 0}, "<html></html>", "secret"});
    asio::io_context io;
    tcp::socket waiting(io);
    // Opening the socket now takes its descriptor before the limit drops, and the later connect()
    // needs no new one.
    waiting.open(tcp::v4());
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // No file can be opened once the limit is the lowest free number.
    const int lowest_free = dup(0);
    ASSERT_GE(lowest_free, 0);
    close(lowest_free);
    rlimit tight = saved;
    // Only the soft limit is lowered. The hard one stays, so the saved value can be restored
    // without privileges.
    tight.rlim_cur = static_cast<rlim_t>(lowest_free);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    beast::error_code ec;
    // The kernel completes the connection in the listen queue before the server accepts it, so
    // this succeeds. An error is kept in `ec` rather than thrown, so that the limit is restored
    // first.
    waiting.connect({asio::ip::make_address("127.0.0.1"), server.port()}, ec);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const uint64_t failures = server.counts().accept_failures;
    // Restored before the checks on the outcome, since a failing ASSERT leaves the test and later
    // tests would run without free descriptors.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_GE(failures, 1u) << "the server was never refused a file: the test did not test";
    // Ten failures in 600 ms allow about one try per 60 ms, so the listener has to pause between
    // tries.
    EXPECT_LE(failures, 10u) << "the listener spins on a connection it cannot take";
    // Files free again: the connection that waited is served.
    asio::write(waiting, asio::buffer(std::string("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")));
    char head[12];
    asio::read(waiting, asio::buffer(head), ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_EQ(std::string(head, 12), "HTTP/1.1 200");
}

TEST(PanelServer, WatchersLeavePlacesForThePilotAndAreToldWhenFull)
{
    PanelServer server({{"127.0.0.1", 0}, "<html></html>", "secret"});
    Framebuffer panel;
    panel.reset(10, 10);
    Region all;
    all.add(0, 0, 10, 10);
    server.publish(panel, all, 1);
    asio::io_context io;
    std::vector<std::unique_ptr<websocket::stream<tcp::socket>>> clients;
    int watchers = 0;
    // The bound ends the loop after 33 watchers even if the server refuses none, and the check
    // below 32 then fails.
    while (watchers <= 32) {
        // Keeping the streams in the vector keeps their connections open, so their places stay
        // taken.
        clients.push_back(std::make_unique<websocket::stream<tcp::socket>>(io));
        if (handshake_status(*clients.back(), server.port(), "127.0.0.1", "/ws") != 101)
            break;
        ++watchers;
    }
    const std::string upgrade = "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                "Sec-WebSocket-Version: 13\r\n\r\n";
    // handshake_status() hides a refusal's status, so the upgrade is sent as plain text to see the
    // 503.
    EXPECT_EQ(exchange(server.port(), upgrade).substr(0, 12), "HTTP/1.1 503")
        << "a watcher over the cap gets no answer (" << watchers << " watching)";
    EXPECT_LT(watchers, 32) << "watchers took every place";
    EXPECT_GE(watchers, 24);
    websocket::stream<tcp::socket> pilot(io);
    EXPECT_EQ(handshake_status(pilot, server.port(), "127.0.0.1", "/ws?token=secret"), 101u)
        << "the pilot is kept out by watchers";
}

TEST(PanelServer, ListensOnANameAndSaysWhenItCannot)
{
    PanelServer server({{"localhost", 0}, "<html></html>", "secret"});
    EXPECT_NE(server.port(), 0);
    asio::io_context io;
    tcp::resolver resolver(io);
    tcp::socket s(io);
    // Tries each address the name resolves to, so it doesn't matter whether the server bound the
    // IPv4 or the IPv6 one.
    asio::connect(s, resolver.resolve("localhost", std::to_string(server.port())));
    EXPECT_TRUE(s.is_open());
    try {
        // The .invalid domain is reserved and does not resolve, so the constructor must throw,
        // with the name in its message.
        PanelServer nowhere({{"no-such-host.invalid", 0}, "<html></html>", ""});
        ADD_FAILURE() << "listened on a name that does not resolve";
    } catch (const ServeError &e) {
        EXPECT_NE(std::string(e.what()).find("no-such-host.invalid"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace panelhost
