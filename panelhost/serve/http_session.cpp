/*
 * Reads one request at a time, checks it and answers it, then either loops back to read() or ends
 * the connection. on_request() checks the host before anything else, so page requests and
 * WebSocket upgrades pass the same gate; upgrade() then adds the path, origin, token and capacity
 * checks. The parser, response and buffers are members because the asynchronous operations use
 * them after the starting call has returned. Each pending handler holds a shared pointer to the
 * session, which lives until no handler is left.
 */
#include "http_session.h"

#include <chrono>

#include <boost/beast/websocket.hpp>

#include "websocket_client.h"

namespace panelhost {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// A request line and headers larger than this are refused (431).
constexpr unsigned kMaxRequestHeaderBytes = 8192;
// A connection that sends no complete request in this time is closed.
constexpr auto kRequestTimeout = std::chrono::seconds(15);
// How long a connection that is answered and closed is read away.
constexpr auto kDrainTime = std::chrono::seconds(2);

// Beast's string view may be a different type from the standard one; this converts without
// copying, so the result lives only as long as the message it points into.
std::string_view view(beast::string_view s)
{
    return {s.data(), s.size()};
}

} // namespace

// The slot is owned from here on, so the connection stays counted until the session dies or
// upgrade() passes the slot on.
HttpSession::HttpSession(ServerState &server, tcp::socket &&socket, std::unique_ptr<ConnectionSlot> slot)
    : server_(server), stream_(std::move(socket)), slot_(std::move(slot))
{
}

void HttpSession::read()
{
    // A Beast parser handles a single message, so each request gets a new one. This ends the
    // previous request and every view into it. buffer_ is kept, as it may already hold the start
    // of the next request.
    parser_.emplace();
    parser_->header_limit(kMaxRequestHeaderBytes);
    // No request served here needs a body: one that announces a body fails to parse and reaches
    // on_request() as an error.
    parser_->body_limit(0);
    stream_.expires_after(kRequestTimeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, size_t) { self->on_request(ec); });
}

void HttpSession::on_request(beast::error_code ec)
{
    if (ec == http::error::header_limit) {
        // Too large to read on: said, then closed.
        server_.count(&ServeCounts::garbage_dropped);
        // No complete request exists to take the version or keep-alive from, so the answer is sent
        // as HTTP/1.1 and the connection ends. The rest of the oversize header is still arriving,
        // which is why finish() drains it.
        respond(11, false, false, http::status::request_header_fields_too_large,
                "request line or header too large\n", "text/plain");
        return;
    }
    if (ec) {
        // A client that just goes is not a fault; bytes that are no HTTP
        // request are.
        if (ec != http::error::end_of_stream && ec != asio::error::eof && ec != asio::error::connection_reset &&
            ec != beast::error::timeout && ec != asio::error::operation_aborted)
            server_.count(&ServeCounts::garbage_dropped);
        close();
        return;
    }
    const Request &request = parser_->get();
    std::string_view authority;
    // Both views point into the parser's request, so they hold only until the next read().
    const std::string_view target = origin_form(view(request.target()), authority);
    // An absolute target names the host it was sent to in place of Host.
    const std::string_view host = authority.empty() ? view(request[http::field::host]) : authority;
    // A page whose own domain name was made to resolve to this machine still sends that name as
    // Host, so it is stopped here before it gets the page or a socket.
    if (!host_allowed(host, server_.own_names)) {
        server_.count(&ServeCounts::hosts_refused);
        respond(request, http::status::forbidden, "this server answers only its own names and addresses\n",
                "text/plain");
        return;
    }
    if (websocket::is_upgrade(request)) {
        upgrade(request, target);
        return;
    }
    if ((request.method() == http::verb::get || request.method() == http::verb::head) && is_page_path(target)) {
        respond(request, http::status::ok, server_.options.page_html, "text/html; charset=utf-8");
    } else {
        server_.count(&ServeCounts::not_found);
        respond(request, http::status::not_found, "not found\n", "text/plain");
    }
}

void HttpSession::upgrade(const Request &request, std::string_view target)
{
    if (!is_socket_path(target)) {
        server_.count(&ServeCounts::not_found);
        respond(request, http::status::not_found, "not found\n", "text/plain");
        return;
    }
    // A missing Origin and an empty one are told apart: origin_allowed() accepts the first and
    // compares the second with the Host.
    const auto origin = request.find(http::field::origin);
    const bool has_origin = origin != request.end();
    if (!origin_allowed(has_origin ? view(origin->value()) : "", has_origin, view(request[http::field::host]))) {
        server_.count(&ServeCounts::origins_refused);
        respond(request, http::status::forbidden, "another site's page may not connect\n", "text/plain");
        return;
    }
    const std::string token = query_value(target, "token");
    // A wrong token does not end the request: the client goes on as a watcher and the mistake is
    // counted. A missing token also means watching, but is not counted as wrong.
    const bool control = same_token(token, server_.options.token);
    if (!token.empty() && !control)
        server_.count(&ServeCounts::wrong_tokens);
    if (!server_.admit(control)) {
        server_.count(&ServeCounts::turned_away);
        // Keep-alive is refused here whatever the request asked, so a client turned away does not
        // go on occupying a connection slot.
        respond(request.version(), false, false, http::status::service_unavailable,
                control ? "too many clients\n" : "too many watching; the pilot's places are kept\n",
                "text/plain");
        return;
    }
    // The HTTP deadline is lifted before the socket leaves the stream. The slot moves along with
    // the socket, so the connection stays counted once while it changes hands. The request still
    // belongs to this session's parser, so start() is called before the session can end.
    stream_.expires_never();
    const auto client =
        std::make_shared<WebSocketClient>(server_, std::move(stream_.socket()), control, std::move(slot_));
    client->start(request);
}

void HttpSession::respond(unsigned version, bool keep_alive, bool head, http::status status,
                          const std::string &body, const char *type)
{
    // Begins from an empty response so that no header or body of the previous answer on this
    // connection carries over.
    response_ = {};
    response_.result(status);
    response_.version(version);
    response_.set(http::field::server, "panelhost");
    response_.set(http::field::content_type, type);
    response_.set(http::field::cache_control, "no-store");
    response_.set("X-Content-Type-Options", "nosniff");
    response_.set("Content-Security-Policy", "default-src 'self'; style-src 'unsafe-inline'; "
                                             "script-src 'unsafe-inline'; img-src blob: data:; "
                                             "connect-src 'self' ws: wss:");
    // Must follow version(): how keep-alive is written depends on it, since HTTP/1.1 stays open by
    // default and HTTP/1.0 closes.
    response_.keep_alive(keep_alive);
    if (!head)
        response_.body() = body;
    // Sets the length from the body present, which is 0 for HEAD. The next step then replaces it
    // with the length GET would have: for a 5000-byte page, HEAD announces 5000 and sends none.
    response_.prepare_payload();
    if (head)
        response_.content_length(body.size());
    // The next read starts only once this write is done, so response_ is never rebuilt while it is
    // being sent, and requests sent ahead are answered in order.
    http::async_write(stream_, response_, [self = shared_from_this()](beast::error_code ec, size_t) {
        if (ec) {
            self->close();
            return;
        }
        if (!self->response_.keep_alive()) {
            self->finish();
            return;
        }
        self->read();
    });
}

void HttpSession::finish()
{
    // Bytes left unread at close make the system reset the connection,
    // which can take the answer with it (a request too large to read
    // whole): the sending side closes first and what comes is read away,
    // for a short while.
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    // Set once for the whole drain and not renewed by drain(), so a client that keeps sending
    // cannot hold the connection beyond it.
    stream_.expires_after(kDrainTime);
    drain();
}

void HttpSession::drain()
{
    // Each read overwrites scratch_, as the bytes are not wanted. The loop ends with an error
    // code, which may be the client's close, a failure or the deadline.
    stream_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](beast::error_code ec, size_t) {
        if (ec)
            self->close();
        else
            self->drain();
    });
}

void HttpSession::close()
{
    // Errors are ignored because the client may already have disconnected, and the socket is to be
    // closed either way.
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.socket().close(ec);
}

} // namespace panelhost
