// listener.h - accepts the server's connections: each becomes an HTTP
// session while fewer than the cap are open; one over the cap is answered
// "busy" (503) and closed. When the system gives no more files (EMFILE and
// the like) the listener waits a moment before it tries again, instead of
// spinning on a connection it cannot take.
#pragma once

#include <utility>

#include <boost/asio.hpp>

#include <memory>

#include "server_state.h"

namespace panelhost {

class Listener : public std::enable_shared_from_this<Listener> {
public:
    Listener(ServerState &server, boost::asio::ip::tcp::acceptor &&acceptor);
    void start() { accept(); }
    // Stops accepting (the server's thread stopped).
    void close();
    uint16_t port() const { return acceptor_.local_endpoint().port(); }

private:
    void accept();
    void turn_away(boost::asio::ip::tcp::socket &&socket);

    ServerState &server_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer pause_;
    // Connections being answered "busy" now.
    std::shared_ptr<std::atomic<int>> turning_away_ = std::make_shared<std::atomic<int>>(0);
};

} // namespace panelhost
