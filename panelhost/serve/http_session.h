// http_session.h - one HTTP connection: reads requests (bounded in size
// and time) and answers the page, "not found", "too large", "busy" or a
// refusal, or hands the connection to a WebSocket client when it asks for
// the panel's socket and may have it.
#pragma once

#include <utility>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <memory>
#include <optional>

#include "server_state.h"

namespace panelhost {

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(ServerState &server, boost::asio::ip::tcp::socket &&socket, std::unique_ptr<ConnectionSlot> slot);
    void start() { read(); }

private:
    using Request = boost::beast::http::request<boost::beast::http::empty_body>;

    void read();
    void on_request(boost::beast::error_code ec);
    void upgrade(const Request &request, std::string_view target);
    // Answers and reads the next request; or closes when `close` or the
    // request asks to.
    void respond(unsigned version, bool keep_alive, bool head, boost::beast::http::status status,
                 const std::string &body, const char *type);
    void respond(const Request &request, boost::beast::http::status status, const std::string &body,
                 const char *type)
    {
        respond(request.version(), request.keep_alive(), request.method() == boost::beast::http::verb::head,
                status, body, type);
    }
    // After the last answer: closes once the client has nothing more to send.
    void finish();
    void drain();
    void close();

    ServerState &server_;
    boost::beast::tcp_stream stream_;
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> parser_;
    boost::beast::http::response<boost::beast::http::string_body> response_;
    std::unique_ptr<ConnectionSlot> slot_;
    std::array<char, 4096> scratch_;
};

} // namespace panelhost
