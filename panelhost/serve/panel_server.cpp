#include "panel_server.h"

// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>

#include "rect_encoding.h"

namespace panelhost {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// A request line and headers larger than this are garbage.
constexpr unsigned kMaxRequestHeaderBytes = 8192;
// A connection that sends no complete request in this time is closed.
constexpr auto kRequestTimeout = std::chrono::seconds(15);
// More rectangles than this in one update go as their bounding box: one
// PNG costs less than many tiny ones.
constexpr int kMaxRectsPerUpdate = 24;
// Touches waiting for the frame thread beyond this are dropped.
constexpr size_t kMaxQueuedInput = 64;

struct Box {
    int x1, y1, x2, y2;
    bool operator==(const Box &o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
};

struct Outgoing {
    std::shared_ptr<const std::string> bytes;
    bool binary;
};

} // namespace

struct PanelServer::Impl {
    struct Client : std::enable_shared_from_this<Client> {
        Client(tcp::socket &&socket, bool may_control) : ws(std::move(socket)), control(may_control) {}
        websocket::stream<beast::tcp_stream> ws;
        beast::flat_buffer in;
        bool control;
        bool open = false;     // handshake done, not yet closed
        bool closing = false;
        bool writing = false;
        bool holding = false;  // sent "down" without "up"
        std::deque<Outgoing> out;
        // Guarded by Impl::mutex: what the frame thread has changed since
        // this client's last update, and whether it needs the layout.
        Region pending;
        bool layout_due = true;
    };

    Impl(PanelServer &owner_, Options &options_) : owner(owner_), options(options_), acceptor(io) {}

    PanelServer &owner;
    Options &options;
    asio::io_context io;
    tcp::acceptor acceptor;
    std::thread thread;

    std::mutex mutex; // guards everything below that both threads touch
    std::vector<std::shared_ptr<Client>> clients;
    Framebuffer snapshot;
    uint32_t frame = 0;
    double stamp_ms = 0;
    double started_ms = 0;
    double composed_ms = 0;
    std::string layout;
    std::vector<ClientInput> input;
    ServeCounts counts;
    bool flush_posted = false;

    // Server thread: the last update encoded, shared by every client whose
    // waiting region was the same.
    struct Encoded {
        uint32_t frame = 0;
        std::vector<Box> boxes;
        std::vector<std::shared_ptr<const std::string>> messages;
    } encoded;

    void count(uint64_t ServeCounts::*which)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++(counts.*which);
    }

    void accept()
    {
        acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted)
                return;
            if (!ec)
                std::make_shared<HttpSession>(*this, std::move(socket))->read();
            accept();
        });
    }

    struct HttpSession : std::enable_shared_from_this<HttpSession> {
        HttpSession(Impl &server_, tcp::socket &&socket) : server(server_), stream(std::move(socket)) {}
        Impl &server;
        beast::tcp_stream stream;
        beast::flat_buffer buffer;
        std::optional<http::request_parser<http::empty_body>> parser;
        http::response<http::string_body> response;

        void read()
        {
            parser.emplace();
            parser->header_limit(kMaxRequestHeaderBytes);
            parser->body_limit(0);
            stream.expires_after(kRequestTimeout);
            http::async_read(stream, buffer, *parser,
                             [self = shared_from_this()](beast::error_code ec, size_t) { self->on_request(ec); });
        }

        void on_request(beast::error_code ec)
        {
            if (ec) {
                // A client that just goes is not a fault; bytes that are
                // no HTTP request are.
                if (ec != http::error::end_of_stream && ec != asio::error::eof &&
                    ec != asio::error::connection_reset && ec != beast::error::timeout &&
                    ec != asio::error::operation_aborted)
                    server.count(&ServeCounts::garbage_dropped);
                stream.socket().shutdown(tcp::socket::shutdown_both, ec);
                return;
            }
            const auto &request = parser->get();
            const std::string target(request.target());
            if (websocket::is_upgrade(request)) {
                upgrade(request, target);
                return;
            }
            if ((request.method() == http::verb::get || request.method() == http::verb::head) &&
                is_page_path(target)) {
                respond(request, http::status::ok, server.options.page_html, "text/html; charset=utf-8");
            } else {
                server.count(&ServeCounts::not_found);
                respond(request, http::status::not_found, "not found\n", "text/plain");
            }
        }

        void upgrade(const http::request<http::empty_body> &request, const std::string &target)
        {
            if (!is_socket_path(target)) {
                server.count(&ServeCounts::not_found);
                respond(request, http::status::not_found, "not found\n", "text/plain");
                return;
            }
            const auto origin = request.find(http::field::origin);
            const bool has_origin = origin != request.end();
            if (!origin_allowed(has_origin ? std::string_view(origin->value().data(), origin->value().size()) : "",
                                has_origin, std::string_view(request[http::field::host].data(),
                                                             request[http::field::host].size()))) {
                server.count(&ServeCounts::origins_refused);
                respond(request, http::status::forbidden, "another site's page may not connect\n", "text/plain");
                return;
            }
            const std::string token = query_value(target, "token");
            const bool control = same_token(token, server.options.token);
            if (!token.empty() && !control)
                server.count(&ServeCounts::wrong_tokens);
            stream.expires_never();
            auto client = std::make_shared<Client>(std::move(stream.socket()), control);
            server.start_client(client, request);
        }

        void respond(const http::request<http::empty_body> &request, http::status status, const std::string &body,
                     const char *type)
        {
            response = {};
            response.result(status);
            response.version(request.version());
            response.set(http::field::server, "panelhost");
            response.set(http::field::content_type, type);
            response.set(http::field::cache_control, "no-store");
            response.set("X-Content-Type-Options", "nosniff");
            response.set("Content-Security-Policy", "default-src 'self'; style-src 'unsafe-inline'; "
                                                    "script-src 'unsafe-inline'; img-src blob: data:; "
                                                    "connect-src 'self' ws: wss:");
            response.keep_alive(request.keep_alive());
            if (request.method() != http::verb::head)
                response.body() = body;
            response.prepare_payload();
            if (request.method() == http::verb::head)
                response.content_length(body.size());
            http::async_write(stream, response, [self = shared_from_this()](beast::error_code ec, size_t) {
                if (ec || !self->response.keep_alive()) {
                    self->stream.socket().shutdown(tcp::socket::shutdown_both, ec);
                    return;
                }
                self->read();
            });
        }
    };

    void start_client(const std::shared_ptr<Client> &client, const http::request<http::empty_body> &request)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (static_cast<int>(clients.size()) >= options.max_clients) {
                beast::error_code ec;
                client->ws.next_layer().socket().close(ec);
                return;
            }
        }
        client->ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        client->ws.set_option(websocket::stream_base::decorator(
            [](websocket::response_type &r) { r.set(http::field::server, "panelhost"); }));
        client->ws.read_message_max(kMaxClientMessageBytes);
        client->ws.auto_fragment(false);
        client->ws.async_accept(request, [this, client](beast::error_code ec) {
            if (ec)
                return;
            client->open = true;
            // Each update goes out as soon as it is written, not held back
            // to be merged with the next (Nagle's algorithm).
            beast::get_lowest_layer(client->ws).socket().set_option(tcp::no_delay(true), ec);
            {
                std::lock_guard<std::mutex> lock(mutex);
                client->pending.add(0, 0, snapshot.width, snapshot.height);
                clients.push_back(client);
                ++counts.connections;
                owner.client_count_ = static_cast<int>(clients.size());
            }
            read(client);
            flush(client);
        });
    }

    void read(const std::shared_ptr<Client> &client)
    {
        client->ws.async_read(client->in, [this, client](beast::error_code ec, size_t) {
            if (ec) {
                if (ec == websocket::error::message_too_big)
                    count(&ServeCounts::garbage_dropped);
                drop(client);
                return;
            }
            const std::string text = beast::buffers_to_string(client->in.data());
            client->in.consume(client->in.size());
            const std::optional<ClientInput> message =
                client->ws.got_text() ? parse_client_message(text) : std::nullopt;
            if (!message) {
                count(&ServeCounts::garbage_dropped);
                drop(client);
                return;
            }
            if (client->control)
                take(client, *message);
            read(client);
        });
    }

    // A controlling client's touch, for the frame thread. A "down" while
    // the client holds is ignored; so is an "up" without a "down".
    void take(const std::shared_ptr<Client> &client, const ClientInput &message)
    {
        if ((message.kind == ClientInput::kDown) == client->holding)
            return;
        client->holding = message.kind == ClientInput::kDown;
        std::lock_guard<std::mutex> lock(mutex);
        if (input.size() < kMaxQueuedInput || message.kind == ClientInput::kUp)
            input.push_back(message);
    }

    // Closes the client's connection and forgets it; a held finger lets go.
    void drop(const std::shared_ptr<Client> &client)
    {
        if (client->holding)
            take(client, ClientInput{ClientInput::kUp, 0, 0});
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = std::find(clients.begin(), clients.end(), client);
        if (it != clients.end())
            clients.erase(it);
        owner.client_count_ = static_cast<int>(clients.size());
        client->open = false;
        beast::error_code ec;
        beast::get_lowest_layer(client->ws).socket().shutdown(tcp::socket::shutdown_both, ec);
        beast::get_lowest_layer(client->ws).socket().close(ec);
    }

    void flush_all()
    {
        std::vector<std::shared_ptr<Client>> all;
        {
            std::lock_guard<std::mutex> lock(mutex);
            flush_posted = false;
            all = clients;
        }
        for (const auto &client : all)
            flush(client);
    }

    // Sends the client its waiting update unless one is still on the wire.
    void flush(const std::shared_ptr<Client> &client)
    {
        if (!client->open || client->writing)
            return;
        std::vector<Box> boxes;
        std::string layout_now;
        uint32_t frame_now = 0;
        double stamp_now = 0, started_now = 0, composed_now = 0;
        std::vector<std::vector<uint32_t>> pixels;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (client->layout_due && !layout.empty()) {
                layout_now = layout;
                client->layout_due = false;
            }
            client->pending.clip(0, 0, snapshot.width, snapshot.height);
            for (const pixman_box32_t &b : client->pending.boxes())
                boxes.push_back({b.x1, b.y1, b.x2, b.y2});
            client->pending.clear();
            if (static_cast<int>(boxes.size()) > kMaxRectsPerUpdate) {
                Box all = boxes.front();
                for (const Box &b : boxes)
                    all = {std::min(all.x1, b.x1), std::min(all.y1, b.y1), std::max(all.x2, b.x2),
                           std::max(all.y2, b.y2)};
                boxes = {all};
            }
            frame_now = frame;
            stamp_now = stamp_ms;
            started_now = started_ms;
            composed_now = composed_ms;
            const bool cached = !boxes.empty() && encoded.frame == frame_now && encoded.boxes == boxes;
            if (!cached)
                for (const Box &b : boxes) {
                    std::vector<uint32_t> copy;
                    copy.reserve(static_cast<size_t>(b.x2 - b.x1) * (b.y2 - b.y1));
                    for (int y = b.y1; y < b.y2; ++y) {
                        const uint32_t *row = &snapshot.pixels[static_cast<size_t>(y) * snapshot.width];
                        copy.insert(copy.end(), row + b.x1, row + b.x2);
                    }
                    pixels.push_back(std::move(copy));
                }
        }
        if (!layout_now.empty()) {
            const std::string hello = std::string("{\"type\":\"layout\",\"control\":") +
                                      (client->control ? "true" : "false") + "," + layout_now + "}";
            client->out.push_back({std::make_shared<const std::string>(hello), false});
        }
        if (!boxes.empty()) {
            if (!(encoded.frame == frame_now && encoded.boxes == boxes)) {
                // Encoded outside the lock: the frame thread never waits
                // for it.
                encoded.frame = frame_now;
                encoded.boxes = boxes;
                encoded.messages.clear();
                for (size_t i = 0; i < boxes.size(); ++i) {
                    const Box &b = boxes[i];
                    RectHeader h;
                    h.last = i + 1 == boxes.size();
                    h.x = b.x1;
                    h.y = b.y1;
                    h.width = b.x2 - b.x1;
                    h.height = b.y2 - b.y1;
                    h.frame = frame_now;
                    h.stamp_ms = stamp_now;
                    h.started_ms = started_now;
                    h.composed_ms = composed_now;
                    encoded.messages.push_back(
                        std::make_shared<const std::string>(encode_rect(h, pixels[i].data(), h.width)));
                }
            }
            for (const auto &m : encoded.messages)
                client->out.push_back({m, true});
        }
        write(client);
    }

    void write(const std::shared_ptr<Client> &client)
    {
        if (client->out.empty() || !client->open) {
            client->writing = false;
            return;
        }
        client->writing = true;
        const Outgoing next = client->out.front();
        client->out.pop_front();
        client->ws.binary(next.binary);
        client->ws.async_write(asio::buffer(*next.bytes), [this, client, next](beast::error_code ec, size_t) {
            if (ec) {
                client->writing = false;
                drop(client);
                return;
            }
            if (!client->out.empty()) {
                write(client);
                return;
            }
            client->writing = false;
            flush(client);
        });
    }

    void post_flush()
    {
        // Under the lock: one flush waiting is enough for any number of
        // frames.
        if (flush_posted)
            return;
        flush_posted = true;
        asio::post(io, [this] { flush_all(); });
    }
};

PanelServer::PanelServer(Options options) : options_(std::move(options))
{
    if (options_.token.empty())
        options_.token = make_control_token();
    impl_ = std::make_unique<Impl>(*this, options_);
    try {
        const tcp::endpoint endpoint(asio::ip::make_address(options_.address.host), options_.address.port);
        impl_->acceptor.open(endpoint.protocol());
        impl_->acceptor.set_option(asio::socket_base::reuse_address(true));
        impl_->acceptor.bind(endpoint);
        impl_->acceptor.listen(asio::socket_base::max_listen_connections);
        port_ = impl_->acceptor.local_endpoint().port();
    } catch (const boost::system::system_error &e) {
        throw ServeError("cannot serve on " + options_.address.host + ":" +
                         std::to_string(options_.address.port) + ": " + e.code().message());
    }
    impl_->accept();
    impl_->thread = std::thread([this] { impl_->io.run(); });
}

PanelServer::~PanelServer()
{
    impl_->io.stop();
    impl_->thread.join();
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->clients.clear();
}

void PanelServer::publish(const Framebuffer &panel, const Region &changed, double stamp_ms, double started_ms)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    Framebuffer &shot = impl_->snapshot;
    const bool resized = shot.width != panel.width || shot.height != panel.height;
    if (resized) {
        shot = panel;
    } else {
        for (const pixman_box32_t &b : changed.boxes()) {
            const int x1 = std::max(0, b.x1), x2 = std::min(panel.width, b.x2);
            for (int y = std::max(0, b.y1); y < std::min(panel.height, b.y2) && x1 < x2; ++y) {
                const size_t at = static_cast<size_t>(y) * panel.width;
                std::copy(panel.pixels.begin() + at + x1, panel.pixels.begin() + at + x2, shot.pixels.begin() + at + x1);
            }
        }
    }
    ++impl_->frame;
    impl_->stamp_ms = stamp_ms;
    impl_->started_ms = started_ms;
    impl_->composed_ms =
        std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (const auto &client : impl_->clients) {
        if (resized)
            client->pending.add(0, 0, panel.width, panel.height);
        else
            client->pending.add(changed);
    }
    if (!impl_->clients.empty())
        impl_->post_flush();
}

void PanelServer::set_layout(const std::string &members)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (members == impl_->layout)
        return;
    impl_->layout = members;
    for (const auto &client : impl_->clients)
        client->layout_due = true;
    if (!impl_->clients.empty())
        impl_->post_flush();
}

std::vector<ClientInput> PanelServer::take_input()
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::vector<ClientInput> out;
    out.swap(impl_->input);
    return out;
}

ServeCounts PanelServer::counts() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->counts;
}

} // namespace panelhost
