/*
 * Builds the shared state, binds the listener on the caller's thread and only then starts the
 * server thread, so an address that cannot be used is reported by the constructor. The frame
 * thread's calls pass straight to the shared state. Destruction first stops and joins the thread,
 * so the rest is taken down with no handler running.
 */
#include "panel_server.h"

#include <sys/resource.h>

#include "listener.h"
#include "server_state.h"

namespace panelhost {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

uint64_t open_file_limit()
{
    // An unlimited or unreadable limit counts as 1048576 files, which leaves the cap to the
    // configured maximum.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1 << 20;
    return limit.rlim_cur;
}

// Listens on the first of the address's endpoints that takes it (a name
// such as "localhost" may resolve to several).
tcp::acceptor listen_on(asio::io_context &io, const ServeAddress &address)
{
    tcp::resolver resolver(io);
    const auto endpoints = resolver.resolve(address.host, std::to_string(address.port),
                                            tcp::resolver::passive | tcp::resolver::numeric_service);
    // This is what gets thrown if the resolver returns an empty list; otherwise it is replaced by
    // the error of the last endpoint tried.
    boost::system::error_code last = asio::error::host_not_found;
    for (const auto &entry : endpoints) {
        tcp::acceptor acceptor(io);
        boost::system::error_code ec;
        const tcp::endpoint endpoint = entry.endpoint();
        acceptor.open(endpoint.protocol(), ec);
        // Lets a restarted server bind its port while old connections are still in TIME_WAIT. Each
        // step runs only if the one before it succeeded, so ec keeps the first failure.
        if (!ec)
            acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec)
            acceptor.bind(endpoint, ec);
        if (!ec)
            acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (!ec)
            return acceptor;
        last = ec;
    }
    throw boost::system::system_error(last);
}

} // namespace

PanelServer::PanelServer(Options options) : options_(std::move(options))
{
    // The token is settled before the shared state is built from the options, and token() reports
    // the same one.
    if (options_.token.empty())
        options_.token = make_control_token();
    state_ = std::make_unique<ServerState>(options_, client_count_,
                                           panelhost::connection_cap(open_file_limit(), options_.max_connections));
    try {
        listener_ = std::make_shared<Listener>(*state_, listen_on(state_->io, options_.address));
        // Read back from the socket because port 0 asks the system to choose one.
        port_ = listener_->port();
    } catch (const boost::system::system_error &e) {
        throw ServeError("cannot serve on " + options_.address.host + ":" + std::to_string(options_.address.port) +
                         ": " + e.code().message());
    }
    // The first accept is queued before the thread starts, because run() returns at once when it
    // has nothing to wait for.
    listener_->start();
    thread_ = std::thread([this] { state_->io.run(); });
}

PanelServer::~PanelServer()
{
    // stop() makes run() return without waiting for open connections to finish. After the join,
    // this thread alone touches the clients and the listener.
    state_->io.stop();
    thread_.join();
    state_->forget_clients();
    listener_->close();
    listener_.reset();
    // The io_context goes first, ending the connections its handlers hold.
    state_.reset();
}

void PanelServer::publish(const Framebuffer &panel, const Region &changed, double stamp_ms, double started_ms)
{
    state_->publish(panel, changed, stamp_ms, started_ms);
}

void PanelServer::set_layout(const std::string &members)
{
    state_->set_layout(members);
}

std::vector<ClientInput> PanelServer::take_input()
{
    return state_->input.take();
}

ServeCounts PanelServer::counts() const
{
    return state_->counts_now();
}

int PanelServer::connection_cap() const
{
    return state_->connection_cap;
}

} // namespace panelhost
