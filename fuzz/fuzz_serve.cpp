// Everything a browser client can send the panel server: the HTTP request
// line and headers, then the bytes of its WebSocket frames. The input is
// the request up to its blank line, then the frames; both go through
// Beast's parsers with the server's own limits, and what they yield
// through the server's rules, as the server does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "serve_rules.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    http::request_parser<http::empty_body> parser;
    parser.header_limit(8192);
    parser.body_limit(0);
    beast::error_code ec;
    const size_t used = parser.put(boost::asio::buffer(input), ec);
    if (ec || !parser.is_done())
        return 0;
    const auto &request = parser.get();
    const std::string target(request.target());
    const auto origin = request.find(http::field::origin);
    (void)panelhost::origin_allowed(origin != request.end() ? std::string(origin->value()) : "",
                                    origin != request.end(), std::string(request[http::field::host]));
    const bool control = panelhost::same_token(panelhost::query_value(target, "token"), "0123456789abcdef");
    (void)panelhost::is_page_path(target);
    if (!websocket::is_upgrade(request) || !panelhost::is_socket_path(target))
        return 0;

    // The frames after the request, read by a server-side WebSocket with
    // the server's message limit.
    boost::asio::io_context io;
    beast::test::stream server(io), client(io);
    server.connect(client);
    client.write_some(boost::asio::buffer(input.data() + used, input.size() - used), ec);
    client.close();
    websocket::stream<beast::test::stream> ws(std::move(server));
    ws.read_message_max(panelhost::kMaxClientMessageBytes);
    ws.accept(request, ec);
    if (ec)
        return 0;
    beast::flat_buffer buffer;
    for (int messages = 0; messages < 64; ++messages) {
        ws.read(buffer, ec);
        if (ec)
            break;
        const std::string text = beast::buffers_to_string(buffer.data());
        buffer.consume(buffer.size());
        if (ws.got_text() && control)
            (void)panelhost::parse_client_message(text);
    }
    return 0;
}
