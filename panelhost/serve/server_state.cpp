/*
 * Keeps a copy of the last published panel and works out what each client still has to receive.
 * publish and set_layout change the shared state under the mutex, mark every client and post one
 * flush to io. There flush_all calls each client's flush, which comes back through take_update to
 * collect that client's area and pixels. A slow client gathers a region rather than a queue of
 * frames, so it skips to the newest pixels when it is ready. The mutex is not recursive, so
 * nothing that locks it may be called while it is held.
 */
#include "server_state.h"

#include <algorithm>
#include <chrono>

#include "websocket_client.h"

namespace panelhost {

namespace {

// Places only clients holding the token may take, so that watchers cannot
// keep the pilot out.
constexpr int kPlacesKeptForControl = 4;

} // namespace

// The options and the client counter are held by reference and must outlive this object.
ServerState::ServerState(const PanelServer::Options &options_, std::atomic<int> &client_count, int cap)
    : options(options_), connection_cap(cap), client_count_(client_count)
{
}

bool ServerState::admit(bool control)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // With max_clients 10, watchers get at most 6 places; with 5 or fewer they still get 1.
    // Clients with control are limited only by the total.
    const int watching_cap = std::max(1, options.max_clients - kPlacesKeptForControl);
    if (places_control_ + places_watching_ >= options.max_clients || (!control && places_watching_ >= watching_cap))
        return false;
    ++(control ? places_control_ : places_watching_);
    return true;
}

// Must be called once for each successful admit, with the same `control`, or the two tallies
// drift.
void ServerState::leave(bool control)
{
    std::lock_guard<std::mutex> lock(mutex_);
    --(control ? places_control_ : places_watching_);
}

void ServerState::count(uint64_t ServeCounts::*which)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++(counts_.*which);
}

ServeCounts ServerState::counts_now()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return counts_;
}

void ServerState::add(const std::shared_ptr<WebSocketClient> &client)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A new client has no pixels yet, so its first update covers the whole snapshot.
    client->pending.add(0, 0, snapshot_.width, snapshot_.height);
    clients_.push_back(client);
    ++counts_.connections;
    client_count_ = static_cast<int>(clients_.size());
}

void ServerState::remove(const std::shared_ptr<WebSocketClient> &client)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = std::find(clients_.begin(), clients_.end(), client);
    // A client may be removed twice, when its read and its write both fail; the second time finds
    // nothing.
    if (it != clients_.end())
        clients_.erase(it);
    client_count_ = static_cast<int>(clients_.size());
}

void ServerState::forget_clients()
{
    std::vector<std::shared_ptr<WebSocketClient>> gone;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapped out so that the clients are released after the lock is gone: a client's
        // destructor calls leave, which takes this same mutex and would deadlock.
        gone.swap(clients_);
    }
}

DueUpdate ServerState::take_update(WebSocketClient &client)
{
    DueUpdate due;
    std::lock_guard<std::mutex> lock(mutex_);
    // While no layout has been set, layout_due stays true and the client gets it later.
    if (client.layout_due && !layout_.empty()) {
        due.layout = layout_;
        client.layout_due = false;
    }
    // The area may have been gathered before the panel shrank; unclipped boxes would read past the
    // snapshot.
    client.pending.clip(0, 0, snapshot_.width, snapshot_.height);
    for (const pixman_box32_t &b : client.pending.boxes())
        due.boxes.push_back({b.x1, b.y1, b.x2, b.y2});
    client.pending.clear();
    // Merging can change the boxes, so it comes before the cache lookup, which compares the final
    // list.
    due.boxes = merge_if_many(std::move(due.boxes));
    due.stamps = stamps_;
    // If another client has already had the same boxes of this frame encoded, pixels stays empty
    // and flush uses the cached messages.
    if (!encoded.holds(stamps_.frame, due.boxes))
        for (const UpdateBox &b : due.boxes) {
            std::vector<uint32_t> copy;
            copy.reserve(static_cast<size_t>(b.x2 - b.x1) * (b.y2 - b.y1));
            for (int y = b.y1; y < b.y2; ++y) {
                const uint32_t *row = &snapshot_.pixels[static_cast<size_t>(y) * snapshot_.width];
                copy.insert(copy.end(), row + b.x1, row + b.x2);
            }
            due.pixels.push_back(std::move(copy));
        }
    return due;
}

void ServerState::publish(const Framebuffer &panel, const Region &changed, double stamp_ms, double started_ms)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const bool resized = snapshot_.width != panel.width || snapshot_.height != panel.height;
    if (resized) {
        snapshot_ = panel;
    } else {
        for (const pixman_box32_t &b : changed.boxes()) {
            // Clipped to the panel: on one 800 wide, a box from -5 to 810 copies 0 to 800. The x1
            // < x2 test skips boxes wholly outside, which would give std::copy a reversed range.
            const int x1 = std::max(0, b.x1), x2 = std::min(panel.width, b.x2);
            for (int y = std::max(0, b.y1); y < std::min(panel.height, b.y2) && x1 < x2; ++y) {
                const size_t at = static_cast<size_t>(y) * panel.width;
                std::copy(panel.pixels.begin() + at + x1, panel.pixels.begin() + at + x2,
                          snapshot_.pixels.begin() + at + x1);
            }
        }
    }
    // Advances even when nothing changed; the encoding cache is looked up by this number.
    ++stamps_.frame;
    stamps_.stamp_ms = stamp_ms;
    stamps_.started_ms = started_ms;
    stamps_.composed_ms =
        std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (const auto &client : clients_) {
        if (resized)
            client->pending.add(0, 0, panel.width, panel.height);
        else
            client->pending.add(changed);
    }
    if (!clients_.empty())
        post_flush();
}

void ServerState::set_layout(const std::string &members)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (members == layout_)
        return;
    layout_ = members;
    for (const auto &client : clients_)
        client->layout_due = true;
    if (!clients_.empty())
        post_flush();
}

void ServerState::post_flush()
{
    if (flush_posted_)
        return;
    flush_posted_ = true;
    boost::asio::post(io, [this] { flush_all(); });
}

void ServerState::flush_all()
{
    std::vector<std::shared_ptr<WebSocketClient>> all;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared under the same lock that copies the list, so a frame published after this point
        // posts a flush of its own.
        flush_posted_ = false;
        // A copy, because flush takes the mutex again through take_update, and because a client
        // whose last reference is here must be destroyed outside the lock.
        all = clients_;
    }
    for (const auto &client : all)
        client->flush();
}

} // namespace panelhost
