// The panel server over real loopback sockets, with a plain WebSocket
// client: a client that stops reading gets merged updates, never a queue
// of every frame, and once it reads again its picture is the panel's.
#include <gtest/gtest.h>

#include <png.h>

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <random>

#include "panel_server.h"
#include "rect_encoding.h"

namespace panelhost {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Paints the rectangle's PNG into `into` at its place.
void paint(const std::string &message, Framebuffer &into)
{
    RectHeader h;
    ASSERT_TRUE(decode_rect_header(message, h));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, message.data() + kRectHeaderBytes,
                                                 message.size() - kRectHeaderBytes));
    image.format = PNG_FORMAT_BGRA;
    ASSERT_EQ(static_cast<int>(image.width), h.width);
    ASSERT_EQ(static_cast<int>(image.height), h.height);
    std::vector<uint32_t> pixels(static_cast<size_t>(h.width) * h.height);
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x)
            into.put(h.x + x, h.y + y, pixels[static_cast<size_t>(y) * h.width + x]);
}

// Noise, so that every update is large and the socket's buffers fill.
void scribble(Framebuffer &fb, std::mt19937 &random, int band_y, int band_h)
{
    for (int y = band_y; y < band_y + band_h; ++y)
        for (int x = 0; x < fb.width; ++x)
            fb.put(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
}

TEST(PanelServer, SlowClientGetsMergedUpdatesAndEndsOnTheLastFrame)
{
    PanelServer server({{"127.0.0.1", 0}, "<html></html>", "secret"});
    Framebuffer panel;
    panel.reset(800, 600);
    std::mt19937 random(7);
    scribble(panel, random, 0, 600);
    Region all;
    all.add(0, 0, 800, 600);
    server.publish(panel, all, 1);
    server.set_layout("\"width\":800,\"height\":600,\"gauges\":[],\"buttons\":[]");

    asio::io_context io;
    websocket::stream<tcp::socket> ws(io);
    ws.next_layer().connect({asio::ip::make_address("127.0.0.1"), server.port()});
    ws.handshake("127.0.0.1", "/ws?token=secret");
    ws.read_message_max(64 << 20);

    Framebuffer seen;
    seen.reset(800, 600, 0);
    beast::flat_buffer buffer;
    ws.read(buffer);
    EXPECT_TRUE(ws.got_text());
    EXPECT_NE(beast::buffers_to_string(buffer.data()).find("\"control\":true"), std::string::npos);
    buffer.clear();

    // 300 frames, each a band of noise, while the client reads nothing.
    constexpr int kFrames = 300;
    for (int f = 0; f < kFrames; ++f) {
        const int y = (f * 37) % 500;
        scribble(panel, random, y, 100);
        Region changed;
        changed.add(0, y, 800, 100);
        server.publish(panel, changed, 2 + f);
    }
    EXPECT_EQ(server.clients(), 1);

    // Reading again: updates until the one of the last frame.
    int updates = 0;
    RectHeader h;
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
    EXPECT_LT(updates, kFrames / 2) << "a slow client got every frame: no merging";
    EXPECT_EQ(h.stamp_ms, kFrames + 1);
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
    websocket::stream<tcp::socket> watcher(io), pilot(io), wrong(io);
    connect(watcher, "/ws");
    connect(wrong, "/ws?token=guess");
    connect(pilot, "/ws?token=secret");
    watcher.write(asio::buffer(std::string("down 1 1")));
    wrong.write(asio::buffer(std::string("down 2 2")));
    pilot.write(asio::buffer(std::string("down 10 20")));
    pilot.write(asio::buffer(std::string("up")));
    watcher.write(asio::buffer(std::string("nonsense")));

    // The watcher is dropped: its reads end.
    beast::flat_buffer buffer;
    beast::error_code ec;
    while (!ec)
        watcher.read(buffer, ec);
    std::vector<ClientInput> input;
    for (int i = 0; i < 500 && input.size() < 2; ++i) {
        const auto more = server.take_input();
        input.insert(input.end(), more.begin(), more.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(input.size(), 2u);
    EXPECT_EQ(input[0].kind, ClientInput::kDown);
    EXPECT_EQ(input[0].x, 10);
    EXPECT_EQ(input[0].y, 20);
    EXPECT_EQ(input[1].kind, ClientInput::kUp);
    const ServeCounts counts = server.counts();
    EXPECT_EQ(counts.wrong_tokens, 1u);
    EXPECT_EQ(counts.garbage_dropped, 1u);
    EXPECT_EQ(counts.connections, 3u);
}

} // namespace
} // namespace panelhost
