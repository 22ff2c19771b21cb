/*
 * Plays the simulator's end of the UDP dataref protocol on a loopback socket. The constructor
 * binds a port and starts one thread, which takes in requests, records subscriptions and values,
 * and sends the answers that are due. Callers on other threads reach the same maps through the
 * public methods, so mutex_ guards them, while the counters and the stop flag are atomics. Answers
 * go to one client, the sender of the latest valid RREF request.
 */
#include "xplane_emulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace livetest {

namespace {

using Clock = std::chrono::steady_clock;

// Appends the low bytes of v, lowest first, whatever the host's byte order: 120100 (0x1D524) in 4
// bytes becomes 24 D5 01 00.
void put_le(std::string &out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(v >> (8 * i) & 0xff);
}

// Each byte is widened before its shift, so a top byte of 0x80 or more does not land in the sign
// bit of an int.
uint32_t get_le32(const unsigned char *at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

} // namespace

XplaneEmulator::XplaneEmulator() : fd_(socket(AF_INET, SOCK_DGRAM, 0))
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the system picks a free one; getsockname then tells which.
    bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, because run() uses fd_ at once.
    thread_ = std::thread([this] { run(); });
}

XplaneEmulator::~XplaneEmulator()
{
    // The order matters: the flag ends the loop, join waits for it, and only then may the socket
    // close under no one's use.
    stop_ = true;
    thread_.join();
    close(fd_);
}

void XplaneEmulator::set(const std::string &path, float value)
{
    std::lock_guard lock(mutex_);
    values_[path] = value;
}

float XplaneEmulator::value(const std::string &path) const
{
    std::lock_guard lock(mutex_);
    // A lookup with find adds no entry for an unknown path, as [] would.
    const auto it = values_.find(path);
    return it == values_.end() ? 0.0f : it->second;
}

std::map<std::string, XplaneEmulator::Subscription> XplaneEmulator::subscriptions() const
{
    std::lock_guard lock(mutex_);
    std::map<std::string, Subscription> s;
    for (const auto &[path, client] : subscribed_)
        s[path] = client.subscription;
    return s;
}

void XplaneEmulator::restart()
{
    std::lock_guard lock(mutex_);
    // Values, counters and the client's address stay; answers resume when a new request arrives.
    subscribed_.clear();
}

void XplaneEmulator::send_beacon()
{
    // The explicit length takes in the zero after the four letters.
    std::string b("BECN", 5);
    b += static_cast<char>(1); // major
    b += static_cast<char>(2); // minor
    put_le(b, 1, 4);           // X-Plane
    put_le(b, 120100, 4);      // 12.1.0
    put_le(b, 1, 4);           // master
    put_le(b, static_cast<uint32_t>(port_), 2);
    b += "emulator";
    b += '\0';
    put_le(b, static_cast<uint32_t>(port_), 2); // RakNet port
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(49707);
    // The group through loopback, where the system lets multicast go there.
    const in_addr loopback{htonl(INADDR_LOOPBACK)};
    setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback);
    inet_pton(AF_INET, "239.255.1.1", &to.sin_addr);
    sendto(fd_, b.data(), b.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(fd_, b.data(), b.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
}

void XplaneEmulator::run()
{
    unsigned char buffer[2048];
    while (!stop_) {
        // The 2 ms limit lets the loop send due answers and notice stop_ even when no packet
        // comes.
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 2) > 0) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &len);
            // 5 + 4 + 4 + 400 bytes make 413. The zero in the last byte guarantees that the path
            // ends inside the buffer.
            if (n == 413 && std::memcmp(buffer, "RREF\0", 5) == 0 && buffer[412] == 0) {
                ++requests_;
                const int frequency = static_cast<int>(get_le32(buffer + 5));
                const int index = static_cast<int>(get_le32(buffer + 9));
                const std::string path(reinterpret_cast<const char *>(buffer + 13));
                std::lock_guard lock(mutex_);
                client_.assign(reinterpret_cast<const char *>(&from), sizeof from);
                if (frequency <= 0) {
                    // The entry is kept, so subscriptions() still shows the path and its answer
                    // count.
                    subscribed_[path].subscription.frequency_hz = 0;
                } else {
                    Client &c = subscribed_[path];
                    c.subscription.frequency_hz = frequency;
                    c.subscription.index = index;
                    // Due at once, so the first answer goes out in this same pass.
                    c.next = Clock::now();
                }
            } else if (n == 509 && std::memcmp(buffer, "DREF\0", 5) == 0 && buffer[508] == 0) {
                const uint32_t bits = get_le32(buffer + 5);
                float value;
                std::memcpy(&value, &bits, sizeof value);
                const std::string path(reinterpret_cast<const char *>(buffer + 9));
                // Dropped packets count too: with every = 3, the 3rd and 6th are lost.
                const int seen = ++drefs_;
                const int every = dref_loss_every_;
                // As a lossy network: this one never reached X-Plane.
                if (every > 0 && seen % every == 0)
                    continue;
                std::lock_guard lock(mutex_);
                values_[path] = value;
            } else if (n > 0) {
                ++bad_requests_;
            }
        }
        // Every subscription that is due, in one answer.
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        std::string answer = "RREF,";
        for (auto &[path, c] : subscribed_) {
            if (c.subscription.frequency_hz <= 0 || now < c.next)
                continue;
            // Steps from the due time, not from now, so the rate does not drift: 20 Hz gives 50000
            // microseconds. After a long delay the missed answers are skipped instead of sent in a
            // burst.
            c.next += std::chrono::microseconds(1'000'000 / c.subscription.frequency_hz);
            if (c.next < now)
                c.next = now;
            const auto value = values_.find(path);
            const float v = value == values_.end() ? 0.0f : value->second;
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            put_le(answer, static_cast<uint32_t>(c.subscription.index), 4);
            put_le(answer, bits, 4);
            ++c.subscription.answers;
        }
        // More than the 5 header characters means that at least one pair was added.
        if (answer.size() > 5 && !client_.empty())
            sendto(fd_, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr *>(client_.data()),
                   static_cast<socklen_t>(client_.size()));
    }
}

} // namespace livetest
