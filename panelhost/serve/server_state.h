// server_state.h - what the panel server's parts share: the panel as last
// published (pixels, layout, times), the WebSocket clients that watch it,
// the places kept for them, the counts, and the open connections. The
// frame thread and the server's thread meet here under one short lock.
#pragma once

// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "encoding_cache.h"
#include "framebuffer.h"
#include "input_queue.h"
#include "panel_server.h"

namespace panelhost {

class WebSocketClient;

// One open connection, HTTP or WebSocket, counted while it lives.
class ConnectionSlot {
public:
    explicit ConnectionSlot(std::shared_ptr<std::atomic<int>> open) : open_(std::move(open)) { ++*open_; }
    ~ConnectionSlot() { --*open_; }
    ConnectionSlot(const ConnectionSlot &) = delete;
    ConnectionSlot &operator=(const ConnectionSlot &) = delete;

private:
    std::shared_ptr<std::atomic<int>> open_;
};

// The update a client is due, taken under the lock; its pixels are copied
// only when the encoding cache does not already hold it.
struct DueUpdate {
    std::string layout; // "" when the client has the current one
    std::vector<UpdateBox> boxes;
    UpdateStamps stamps;
    std::vector<std::vector<uint32_t>> pixels;
};

struct ServerState {
    ServerState(const PanelServer::Options &options, std::atomic<int> &client_count, int connection_cap);

    const PanelServer::Options &options;
    const std::vector<std::string> own_names = own_host_names();
    InputQueue input;
    // Server thread only.
    EncodingCache encoded;
    // Connections open now (HTTP and WebSocket), and at most how many.
    const std::shared_ptr<std::atomic<int>> open_connections = std::make_shared<std::atomic<int>>(0);
    const int connection_cap;

    // A WebSocket client's place, kept from its request on: watchers may
    // fill all but a few, which stay for the clients holding the token.
    bool admit(bool control);
    void leave(bool control);
    void count(uint64_t ServeCounts::*which);
    ServeCounts counts_now();

    // Server thread: a client whose handshake is done starts receiving;
    // a client that ended stops.
    void add(const std::shared_ptr<WebSocketClient> &client);
    void remove(const std::shared_ptr<WebSocketClient> &client);
    DueUpdate take_update(WebSocketClient &client);

    // Frame thread.
    void publish(const Framebuffer &panel, const Region &changed, double stamp_ms, double started_ms);
    void set_layout(const std::string &members);
    // On the way out, the server's thread stopped.
    void forget_clients();

private:
    // Under the lock: one flush waiting is enough for any number of frames.
    void post_flush();
    void flush_all();

    std::atomic<int> &client_count_;
    std::mutex mutex_; // guards everything below and each client's waiting update
    std::vector<std::shared_ptr<WebSocketClient>> clients_;
    int places_control_ = 0, places_watching_ = 0;
    Framebuffer snapshot_;
    UpdateStamps stamps_;
    std::string layout_;
    ServeCounts counts_;
    bool flush_posted_ = false;

public:
    // Last, so that it goes first: the handlers it still holds end their
    // connections while the rest is there.
    boost::asio::io_context io;
};

} // namespace panelhost
