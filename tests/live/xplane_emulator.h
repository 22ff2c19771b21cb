// xplane_emulator.h - a stand-in for X-Plane on loopback, written from its
// UDP document: it takes RREF requests (413 bytes: "RREF\0", frequency,
// index, path[400]), answers each subscription at its frequency with
// "RREF," and (index, float value) pairs for the value of the dataref's
// path, stops on frequency 0, sets a dataref on a DREF packet (509 bytes:
// "DREF\0", float value, path[500]), and sends its BECN beacon when asked.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace livetest {

class XplaneEmulator {
public:
    XplaneEmulator();
    ~XplaneEmulator();

    int port() const { return port_; }
    // The value answered for a dataref path (0 for a path never set, as
    // X-Plane answers for one it does not know).
    void set(const std::string &path, float value);

    struct Subscription {
        int frequency_hz = 0;
        int index = 0;
        int answers = 0; // values sent for it
    };
    // By path, as last requested.
    std::map<std::string, Subscription> subscriptions() const;
    int requests() const { return requests_; }
    int bad_requests() const { return bad_requests_; }
    // DREF packets received, and every Nth of them dropped unread (0: none).
    int drefs() const { return drefs_; }
    void lose_every_nth_dref(int n) { dref_loss_every_ = n; }
    // The value as X-Plane holds it now.
    float value(const std::string &path) const;
    // As X-Plane quitting and starting again: every subscription forgotten.
    void restart();
    // One beacon (X-Plane 12.1.0, master, its port) to the beacon group and
    // to the beacon port on loopback.
    void send_beacon();

private:
    void run();

    int fd_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, float> values_;
    struct Client {
        Subscription subscription;
        std::chrono::steady_clock::time_point next;
    };
    std::map<std::string, Client> subscribed_;
    std::string client_; // the sockaddr of the last requester
    std::atomic<int> requests_{0}, bad_requests_{0}, drefs_{0}, dref_loss_every_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace livetest
