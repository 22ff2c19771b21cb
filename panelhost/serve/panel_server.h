// panel_server.h - the panel over HTTP and WebSocket (Boost.Beast on one
// Asio thread of its own): the page, then for every client a full frame
// and after it only the changed rectangles; touches come back as input
// events for the frame thread to apply.
//
// Parts: a listener (listener.h) takes connections up to a cap below the
// process's file limit; each is an HTTP session (http_session.h) until it
// becomes a WebSocket client (websocket_client.h); touches wait in an
// input queue (input_queue.h) and updates are encoded once for every
// client that needs the same (encoding_cache.h); server_state.h holds
// what they share.
//
// Threads: the frame thread calls publish(), set_layout() and
// take_input(); they copy or swap under a short lock and never wait for a
// socket. Everything else runs on the server's own thread. Each client has
// at most one update on the wire and one region waiting: frames that come
// while it is busy merge into that region, so a slow client sees fewer,
// larger updates and never holds memory or the panel back.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framebuffer.h"
#include "region.h"
#include "serve_rules.h"

namespace panelhost {

class ServeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the server has turned away or dropped, for the status line and the
// tests.
struct ServeCounts {
    uint64_t connections = 0;      // WebSocket clients accepted, ever
    uint64_t wrong_tokens = 0;     // a token that is not the session's: watching only
    uint64_t garbage_dropped = 0;  // malformed or oversize messages or requests: dropped
    uint64_t origins_refused = 0;  // a WebSocket from another site's page
    uint64_t not_found = 0;        // paths that are not the page
    uint64_t hosts_refused = 0;    // a Host that is not this machine's (DNS rebinding)
    uint64_t turned_away = 0;      // connections or clients over their cap: answered "busy"
    uint64_t accept_failures = 0;  // connections the system gave no file for, retried after a pause
};

struct ServerState;
class Listener;

class PanelServer {
public:
    struct Options {
        ServeAddress address;
        std::string page_html;  // the page, served at "/"
        std::string token;      // the control token; make_control_token() when empty
        // WebSocket clients; a few places of them are kept for clients
        // holding the token.
        int max_clients = 32;
        // Open connections of any kind; never more than the process's
        // open-file limit allows beside the run's own files.
        int max_connections = 512;
    };
    // Listens (on the address, or each address a name resolves to until
    // one can be listened on) and starts the server's thread. Throws
    // ServeError when the address cannot be listened on.
    explicit PanelServer(Options options);
    ~PanelServer();
    PanelServer(const PanelServer &) = delete;
    PanelServer &operator=(const PanelServer &) = delete;

    uint16_t port() const { return port_; }
    const std::string &token() const { return options_.token; }
    const std::string &host() const { return options_.address.host; }

    // Frame thread. The panel as composed now and the area that changed
    // since the last call (all of it the first time); `stamp_ms`: wall
    // clock of the newest input the frame shows, passed to the page;
    // `started_ms`: wall clock of the frame's start (0: unknown).
    void publish(const Framebuffer &panel, const Region &changed, double stamp_ms, double started_ms = 0);
    // Frame thread. The panel's description the page needs beside the
    // pixels (a JSON object's members: size, gauges, buttons); sent to
    // every client when it changes.
    void set_layout(const std::string &members);
    // Frame thread. The touches of controlling clients since the last call,
    // in order (at most a few dozen: more are dropped).
    std::vector<ClientInput> take_input();

    int clients() const { return client_count_.load(); }
    ServeCounts counts() const;
    // Connections open at most at once (Options::max_connections within
    // the file limit).
    int connection_cap() const;

private:
    Options options_;
    uint16_t port_ = 0;
    std::atomic<int> client_count_{0};
    std::unique_ptr<ServerState> state_;
    std::shared_ptr<Listener> listener_;
    std::thread thread_;
};

} // namespace panelhost
