// websocket_client.h - one browser watching the panel over a WebSocket:
// the layout first, then for each frame the changed rectangles, at most
// one update on the wire and one area waiting (frames that come while it
// is busy merge into that area); a controlling client's touches go to the
// input queue. Any fault in what it sends ends it.
#pragma once

#include <utility>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <memory>

#include "region.h"
#include "server_state.h"

namespace panelhost {

class WebSocketClient : public std::enable_shared_from_this<WebSocketClient> {
public:
    // `control`: the client gave the session's token. Its place is
    // already admitted (ServerState::admit) and left when it ends.
    WebSocketClient(ServerState &server, boost::asio::ip::tcp::socket &&socket, bool control,
                    std::unique_ptr<ConnectionSlot> slot);
    ~WebSocketClient();

    // Answers the upgrade request, then starts reading and sending.
    void start(const boost::beast::http::request<boost::beast::http::empty_body> &request);
    // Sends the waiting update unless one is still on the wire.
    void flush();

    bool control() const { return control_; }

    // Guarded by the server state's lock: what the frame thread changed
    // since this client's last update, and whether it needs the layout.
    Region pending;
    bool layout_due = true;

private:
    struct Outgoing {
        std::shared_ptr<const std::string> bytes;
        bool binary;
    };

    void read();
    void take(const ClientInput &message);
    void write();
    void drop();

    ServerState &server_;
    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
    boost::beast::flat_buffer in_;
    const bool control_;
    std::unique_ptr<ConnectionSlot> slot_;
    bool open_ = false; // handshake done, not yet closed
    bool writing_ = false;
    bool holding_ = false; // sent "down" without "up"
    std::deque<Outgoing> out_;
};

} // namespace panelhost
