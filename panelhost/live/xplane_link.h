// xplane_link.h - the conversation with X-Plane over UDP: find it by its
// beacon unless the user named it, subscribe to the panel's datarefs with
// RREF, hand every answer to the handler, subscribe again when X-Plane
// restarts (a beacon after a silence, a beacon from a new port, or simply
// a silence), and end every subscription when the link goes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "feed_address.h"
#include "feed_reader.h"

namespace panelhost {

class XplaneLink {
public:
    using PacketHandler = std::function<void(const uint8_t *data, size_t size)>;
    // Without answers for this long the subscriptions are sent again.
    static constexpr int kResubscribeMs = 2000;

    // `address`: X-Plane's host and port, or an empty host to wait for its
    // beacon. Throws FeedError when no socket can be made.
    XplaneLink(const FeedAddress &address, PacketHandler handler);
    ~XplaneLink();
    XplaneLink(const XplaneLink &) = delete;
    XplaneLink &operator=(const XplaneLink &) = delete;

    // The local UDP port the answers come to.
    int bound_port() const { return bound_port_; }
    // "127.0.0.1:49000 (X-Plane 12.1.0)", or "looking for X-Plane's beacon".
    std::string peer() const;
    // Sets a dataref in X-Plane with a DREF packet; false while X-Plane's
    // address is not known yet (waiting for its beacon).
    bool set_dataref(const char *path, float value);
    // How many times the subscriptions went out.
    int subscriptions() const;
    // Packets that came to the answers' port from anywhere but X-Plane's
    // address and port: dropped unread.
    uint64_t strangers() const { return strangers_; }

private:
    void run();
    void subscribe(int frequency_scale);
    // `silent`: no answer for a while from the X-Plane talked to.
    void take_beacon(const uint8_t *data, size_t size, uint32_t from_address, bool silent);

    PacketHandler handler_;
    int data_fd_ = -1;
    int beacon_fd_ = -1;
    int stop_pipe_[2] = {-1, -1};
    int bound_port_ = 0;
    mutable std::mutex mutex_;
    uint32_t target_address_ = 0; // network order; 0 while unknown
    int target_port_ = 0;
    int version_ = 0;
    bool target_moved_ = false; // a beacon named another X-Plane
    int subscriptions_ = 0;
    std::atomic<uint64_t> strangers_ = 0;
    std::thread thread_;
};

} // namespace panelhost
