#include "listener.h"

#include <array>
#include <chrono>

#include <boost/beast/core.hpp>

#include "http_session.h"

namespace panelhost {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// How long the listener rests after the system refused it a connection.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

constexpr char kBusyAnswer[] = "HTTP/1.1 503 Service Unavailable\r\n"
                               "Server: panelhost\r\n"
                               "Content-Type: text/plain\r\n"
                               "Content-Length: 21\r\n"
                               "Retry-After: 5\r\n"
                               "Connection: close\r\n"
                               "\r\n"
                               "too many connections\n";

// A connection over the cap: "busy", then what the client sends is read
// away until it closes (for a short while), so that a reset does not take
// the answer with it.
class BusyAnswer : public std::enable_shared_from_this<BusyAnswer> {
public:
    BusyAnswer(tcp::socket &&socket, std::shared_ptr<std::atomic<int>> count)
        : stream_(std::move(socket)), slot_(std::move(count))
    {
    }
    void start()
    {
        stream_.expires_after(std::chrono::seconds(2));
        boost::beast::net::async_write(stream_, asio::buffer(kBusyAnswer, sizeof kBusyAnswer - 1),
                                       [self = shared_from_this()](boost::system::error_code ec, size_t) {
                                           if (ec)
                                               return;
                                           self->stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
                                           self->drain();
                                       });
    }

private:
    void drain()
    {
        stream_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](boost::system::error_code ec,
                                                                                    size_t) {
            if (!ec)
                self->drain();
        });
    }

    boost::beast::tcp_stream stream_;
    ConnectionSlot slot_;
    std::array<char, 1024> scratch_;
};

} // namespace

Listener::Listener(ServerState &server, tcp::acceptor &&acceptor)
    : server_(server), acceptor_(std::move(acceptor)), pause_(acceptor_.get_executor())
{
}

void Listener::close()
{
    boost::system::error_code ec;
    acceptor_.close(ec);
    pause_.cancel();
}

void Listener::accept()
{
    acceptor_.async_accept([self = shared_from_this()](boost::system::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted)
            return;
        if (ec) {
            // Out of files (EMFILE, ENFILE) or memory: the connection
            // waits in the queue until files are free again.
            self->server_.count(&ServeCounts::accept_failures);
            self->pause_.expires_after(kAcceptPause);
            self->pause_.async_wait([self](boost::system::error_code wait_ec) {
                if (!wait_ec)
                    self->accept();
            });
            return;
        }
        if (*self->server_.open_connections < self->server_.connection_cap)
            std::make_shared<HttpSession>(self->server_, std::move(socket),
                                          std::make_unique<ConnectionSlot>(self->server_.open_connections))
                ->start();
        else
            self->turn_away(std::move(socket));
        self->accept();
    });
}

void Listener::turn_away(tcp::socket &&socket)
{
    server_.count(&ServeCounts::turned_away);
    if (*turning_away_ >= kMaxTurningAway) {
        // A flood: no answer, no file held.
        boost::system::error_code ec;
        socket.close(ec);
        return;
    }
    std::make_shared<BusyAnswer>(std::move(socket), turning_away_)->start();
}

} // namespace panelhost
