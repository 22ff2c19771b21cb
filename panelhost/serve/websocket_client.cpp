/*
 * Runs one WebSocket connection as two chains of asynchronous calls that start once the handshake
 * is done. read starts itself again after each message, while flush fills out_ and write empties
 * it one message at a time. writing_ keeps the sends from overlapping: a flush during a write
 * returns at once, and the last write calls flush again for whatever has gathered since. Each
 * pending handler holds a shared pointer to the client, so the object must be owned by a
 * shared_ptr before start is called.
 */
#include "websocket_client.h"

namespace panelhost {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

WebSocketClient::WebSocketClient(ServerState &server, tcp::socket &&socket, bool control,
                                 std::unique_ptr<ConnectionSlot> slot)
    : server_(server), ws_(std::move(socket)), control_(control), slot_(std::move(slot))
{
}

WebSocketClient::~WebSocketClient()
{
    // Given up here and not in drop, so that a client whose handshake failed, which never reaches
    // drop, also frees its place.
    server_.leave(control_);
}

void WebSocketClient::start(const http::request<http::empty_body> &request)
{
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type &r) { r.set(http::field::server, "panelhost"); }));
    // A longer message makes the read fail with message_too_big, which read counts as garbage.
    ws_.read_message_max(kMaxClientMessageBytes);
    ws_.auto_fragment(false);
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
        if (ec)
            return;
        self->open_ = true;
        // Each update goes out as soon as it is written, not held back to
        // be merged with the next (Nagle's algorithm).
        beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true), ec);
        // Comes before flush, since add marks the whole panel as waiting; open_ must be true by
        // then too, or flush would send nothing.
        self->server_.add(self);
        self->read();
        self->flush();
    });
}

void WebSocketClient::read()
{
    ws_.async_read(in_, [self = shared_from_this()](beast::error_code ec, size_t) {
        if (ec) {
            if (ec == websocket::error::message_too_big)
                self->server_.count(&ServeCounts::garbage_dropped);
            self->drop();
            return;
        }
        const std::string text = beast::buffers_to_string(self->in_.data());
        // Without this the next message would be appended to the old text and fail to parse.
        self->in_.consume(self->in_.size());
        // Binary messages count as garbage whatever they hold.
        const std::optional<ClientInput> message = self->ws_.got_text() ? parse_client_message(text) : std::nullopt;
        if (!message) {
            self->server_.count(&ServeCounts::garbage_dropped);
            self->drop();
            return;
        }
        // A watcher's well-formed message is ignored without ending the connection.
        if (self->control_)
            self->take(*message);
        self->read();
    });
}

// A "down" while the client holds is ignored; so is an "up" without a
// "down".
void WebSocketClient::take(const ClientInput &message)
{
    if ((message.kind == ClientInput::kDown) == holding_)
        return;
    holding_ = message.kind == ClientInput::kDown;
    server_.input.push(message);
}

// Closes the connection and leaves the server; a held finger lets go.
void WebSocketClient::drop()
{
    // The "up" goes through take, which clears holding_, so a second drop does not queue another.
    if (holding_)
        take(ClientInput{ClientInput::kUp, 0, 0});
    open_ = false;
    server_.remove(shared_from_this());
    beast::error_code ec;
    // Errors are ignored, as the peer may already have closed.
    beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ec);
    beast::get_lowest_layer(ws_).socket().close(ec);
}

void WebSocketClient::flush()
{
    if (!open_ || writing_)
        return;
    // This empties the client's waiting area, so everything it returns has to be queued below.
    DueUpdate due = server_.take_update(*this);
    if (!due.layout.empty()) {
        const std::string hello = std::string("{\"type\":\"layout\",\"control\":") + (control_ ? "true" : "false") +
                                  "," + due.layout + "}";
        out_.push_back({std::make_shared<const std::string>(hello), false});
    }
    if (!due.boxes.empty()) {
        // Encoded outside the lock: the frame thread never waits for it.
        if (!server_.encoded.holds(due.stamps.frame, due.boxes))
            server_.encoded.encode(due.stamps, due.boxes, due.pixels);
        // The messages are shared, not copied, among clients that are due the same boxes of a
        // frame.
        for (const auto &m : server_.encoded.messages())
            out_.push_back({m, true});
    }
    write();
}

void WebSocketClient::write()
{
    if (out_.empty() || !open_) {
        writing_ = false;
        return;
    }
    writing_ = true;
    // The handler captures this copy because the asio buffer does not own its bytes; they must
    // last until the write ends.
    const Outgoing next = out_.front();
    out_.pop_front();
    ws_.binary(next.binary);
    ws_.async_write(asio::buffer(*next.bytes), [self = shared_from_this(), next](beast::error_code ec, size_t) {
        if (ec) {
            self->writing_ = false;
            self->drop();
            return;
        }
        if (!self->out_.empty()) {
            self->write();
            return;
        }
        // Cleared first, or flush would return at once and the waiting area would stay unsent
        // until another flush.
        self->writing_ = false;
        self->flush();
    });
}

} // namespace panelhost
