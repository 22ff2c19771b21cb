#include "xplane_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "xplane_packet.h"

namespace panelhost {

namespace {

using Clock = std::chrono::steady_clock;

// A beacon this long after the last answer means X-Plane started again
// (a running X-Plane answers many times a second).
constexpr auto kRestartSilence = std::chrono::milliseconds(1000);
constexpr int kPollMs = 100;

std::string system_error(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

uint32_t resolve_ipv4(const std::string &host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        throw FeedError("cannot resolve '" + host + "'");
    const uint32_t address = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return address;
}

// The socket the answers come to: on loopback when X-Plane runs here,
// otherwise on every interface (X-Plane answers to where the request came
// from).
int open_data_socket(uint32_t local_address, int &bound_port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw FeedError(system_error("cannot make a UDP socket"));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = local_address;
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        const std::string message = system_error("cannot bind a UDP socket for X-Plane");
        close(fd);
        throw FeedError(message);
    }
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    bound_port = ntohs(a.sin_port);
    return fd;
}

// The beacon's multicast group on its port, shared with any other program
// listening for X-Plane. Joined on the default interface and on loopback
// (an X-Plane on this computer); a join that fails leaves the other.
int open_beacon_socket()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw FeedError(system_error("cannot make a UDP socket"));
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(xplane::kBeaconPort);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        const std::string message = system_error("cannot listen for X-Plane's beacon on port 49707");
        close(fd);
        throw FeedError(message);
    }
    for (const uint32_t interface : {htonl(INADDR_ANY), htonl(INADDR_LOOPBACK)}) {
        ip_mreq join{};
        inet_pton(AF_INET, xplane::kBeaconGroup, &join.imr_multiaddr);
        join.imr_interface.s_addr = interface;
        setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join);
    }
    return fd;
}

std::string version_text(int version)
{
    // 120100 -> 12.1.0; 115501 -> 11.55r1
    if (version >= 120000)
        return std::to_string(version / 10000) + "." + std::to_string(version / 100 % 100) + "." +
               std::to_string(version % 100);
    if (version > 0)
        return std::to_string(version / 10000) + "." + std::to_string(version / 100 % 100) + "r" +
               std::to_string(version % 100);
    return "";
}

} // namespace

XplaneLink::XplaneLink(const FeedAddress &address, PacketHandler handler) : handler_(std::move(handler))
{
    uint32_t local = htonl(INADDR_ANY);
    if (!address.host.empty()) {
        target_address_ = resolve_ipv4(address.host);
        target_port_ = address.port;
        if ((ntohl(target_address_) >> 24) == 127)
            local = htonl(INADDR_LOOPBACK);
    }
    data_fd_ = open_data_socket(local, bound_port_);
    try {
        if (address.host.empty())
            beacon_fd_ = open_beacon_socket();
    } catch (...) {
        close(data_fd_);
        throw;
    }
    if (pipe2(stop_pipe_, O_CLOEXEC) != 0) {
        close(data_fd_);
        if (beacon_fd_ >= 0)
            close(beacon_fd_);
        throw FeedError(system_error("cannot make a pipe"));
    }
    if (target_address_ != 0)
        subscribe(1);
    thread_ = std::thread([this] { run(); });
}

XplaneLink::~XplaneLink()
{
    const char stop = 1;
    [[maybe_unused]] const ssize_t n = write(stop_pipe_[1], &stop, 1);
    thread_.join();
    subscribe(0); // X-Plane stops sending
    close(data_fd_);
    if (beacon_fd_ >= 0)
        close(beacon_fd_);
    close(stop_pipe_[0]);
    close(stop_pipe_[1]);
}

std::string XplaneLink::peer() const
{
    std::lock_guard lock(mutex_);
    if (target_address_ == 0)
        return "looking for X-Plane's beacon";
    char text[INET_ADDRSTRLEN] = "";
    in_addr a{target_address_};
    inet_ntop(AF_INET, &a, text, sizeof text);
    std::string s = std::string(text) + ":" + std::to_string(target_port_);
    if (version_ > 0)
        s += " (X-Plane " + version_text(version_) + ")";
    return s;
}

int XplaneLink::subscriptions() const
{
    std::lock_guard lock(mutex_);
    return subscriptions_;
}

bool XplaneLink::set_dataref(const char *path, float value)
{
    sockaddr_in to{};
    {
        std::lock_guard lock(mutex_);
        if (target_address_ == 0)
            return false;
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = target_address_;
        to.sin_port = htons(static_cast<uint16_t>(target_port_));
    }
    const auto packet = xplane::dref_packet(value, path);
    // The socket does not block: a full send buffer drops the packet, and
    // the caller sends its wish again.
    return sendto(data_fd_, packet.data(), packet.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr *>(&to),
                  sizeof to) == static_cast<ssize_t>(packet.size());
}

// Every dataref at its rate (frequency_scale 1), or all stopped (0).
void XplaneLink::subscribe(int frequency_scale)
{
    sockaddr_in to{};
    {
        std::lock_guard lock(mutex_);
        if (target_address_ == 0)
            return;
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = target_address_;
        to.sin_port = htons(static_cast<uint16_t>(target_port_));
        if (frequency_scale > 0)
            ++subscriptions_;
    }
    for (int32_t i = 0; i < xplane::kDatarefCount; ++i) {
        const auto &info = xplane::dataref_info(i);
        const auto request = xplane::rref_request(info.frequency_hz * frequency_scale, i, info.path);
        sendto(data_fd_, request.data(), request.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    }
}

void XplaneLink::take_beacon(const uint8_t *data, size_t size, uint32_t from_address, bool silent)
{
    xplane::Beacon beacon;
    // Only X-Plane itself (not Plane Maker) as the master machine answers.
    if (!xplane::read_beacon(data, size, beacon) || beacon.host_id != 1 || beacon.role != 1)
        return;
    std::lock_guard lock(mutex_);
    const bool moved = from_address != target_address_ || beacon.port != target_port_;
    // The X-Plane the link talks to keeps it while it answers; another one
    // on the network is taken only when this one has gone quiet.
    if (moved && target_address_ != 0 && !silent)
        return;
    target_address_ = from_address;
    target_port_ = beacon.port;
    version_ = beacon.version;
    target_moved_ = target_moved_ || moved;
}

void XplaneLink::run()
{
    uint8_t buffer[xplane::kMaxRrefPacket + 1];
    auto last_answer = Clock::now();
    auto last_subscribe = Clock::now();
    for (;;) {
        pollfd p[3] = {{stop_pipe_[0], POLLIN, 0}, {data_fd_, POLLIN, 0}, {beacon_fd_, POLLIN, 0}};
        if (poll(p, beacon_fd_ >= 0 ? 3 : 2, kPollMs) < 0 && errno != EINTR)
            return;
        if (p[0].revents != 0)
            return;
        const auto now = Clock::now();
        if (p[1].revents != 0) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = recvfrom(data_fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &len);
            bool ours = false;
            {
                // X-Plane answers from the port it receives on: anything
                // else, even from its machine, is another program's.
                std::lock_guard lock(mutex_);
                ours = n > 0 && from.sin_addr.s_addr == target_address_ && ntohs(from.sin_port) == target_port_;
            }
            if (ours) {
                last_answer = now;
                handler_(buffer, static_cast<size_t>(n));
            } else if (n >= 0) {
                ++strangers_;
            }
        }
        bool resubscribe = false;
        if (beacon_fd_ >= 0 && p[2].revents != 0) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = recvfrom(beacon_fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &len);
            if (n > 0) {
                const bool silent = now - last_answer > kRestartSilence;
                take_beacon(buffer, static_cast<size_t>(n), from.sin_addr.s_addr, silent);
                std::lock_guard lock(mutex_);
                // A new X-Plane, or the same one silent since before its
                // beacon: restarted, its subscriptions gone.
                resubscribe = target_moved_ || (now - last_answer > kRestartSilence &&
                                                now - last_subscribe > kRestartSilence);
                target_moved_ = false;
            }
        }
        const auto silence = std::chrono::milliseconds(kResubscribeMs);
        if (resubscribe || (now - last_answer > silence && now - last_subscribe > silence)) {
            subscribe(1);
            last_subscribe = now;
        }
    }
}

} // namespace panelhost
