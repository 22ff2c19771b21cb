#include "feed_reader.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

namespace panelhost {

namespace {

speed_t termios_speed(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B4800;
    }
}

// An IPv4 address for `host` ("127.0.0.1", "0.0.0.0", a name).
bool resolve(const std::string &host, int port, sockaddr_in &out, int socktype)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = socktype;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    out = *reinterpret_cast<const sockaddr_in *>(found->ai_addr);
    out.sin_port = htons(static_cast<uint16_t>(port));
    freeaddrinfo(found);
    return true;
}

std::string system_error(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

int open_udp(const FeedAddress &a, int &bound_port)
{
    sockaddr_in addr{};
    if (!resolve(a.host, a.port, addr, SOCK_DGRAM))
        throw FeedError("cannot resolve '" + a.host + "'");
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw FeedError(system_error("cannot make a UDP socket"));
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        const std::string message = system_error("cannot receive on " + a.text());
        close(fd);
        throw FeedError(message);
    }
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    bound_port = ntohs(addr.sin_port);
    return fd;
}

// The serial line in raw mode at the address's speed: bytes as they come,
// no echo, no line editing, no translation.
int open_serial(const FeedAddress &a, std::string &error)
{
    const int fd = open(a.device.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = system_error("cannot open " + a.device);
        return -1;
    }
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        error = system_error(a.device + " is not a serial line");
        close(fd);
        return -1;
    }
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&tio, termios_speed(a.baud));
    cfsetospeed(&tio, termios_speed(a.baud));
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        error = system_error("cannot set up " + a.device);
        close(fd);
        return -1;
    }
    return fd;
}

// Connects without blocking past a stop signal on `stop_fd`: a server that
// does not answer must not hold up the end of the program.
int connect_tcp(const FeedAddress &a, int stop_fd)
{
    sockaddr_in addr{};
    if (!resolve(a.host, a.port, addr, SOCK_STREAM))
        return -1;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        pollfd p[2] = {{fd, POLLOUT, 0}, {stop_fd, POLLIN, 0}};
        int error = 0;
        socklen_t len = sizeof error;
        if (errno != EINPROGRESS || poll(p, 2, -1) <= 0 || p[1].revents != 0 ||
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
            close(fd);
            return -1;
        }
    }
    return fd;
}

} // namespace

FeedReader::FeedReader(const FeedAddress &address, LineHandler handler, FeedReaderOptions options)
    : address_(address), handler_(std::move(handler)), options_(std::move(options))
{
    if (address_.kind == FeedAddress::kUdp) {
        fd_ = open_udp(address_, bound_port_);
    } else if (address_.kind == FeedAddress::kSerial) {
        std::string error;
        fd_ = open_serial(address_, error);
        if (fd_ < 0)
            throw FeedError(error);
    }
    if (pipe2(stop_pipe_, O_CLOEXEC) != 0) {
        if (fd_ >= 0)
            close(fd_);
        throw FeedError(system_error("cannot make a pipe"));
    }
    try {
        thread_ = std::thread([this] { run(); });
    } catch (...) {
        // No thread to be had (a memory or process limit): nothing is left open.
        if (fd_ >= 0)
            close(fd_);
        close(stop_pipe_[0]);
        close(stop_pipe_[1]);
        throw;
    }
}

FeedReader::~FeedReader()
{
    const char stop = 1;
    [[maybe_unused]] const ssize_t n = write(stop_pipe_[1], &stop, 1);
    thread_.join();
    if (fd_ >= 0)
        close(fd_);
    close(stop_pipe_[0]);
    close(stop_pipe_[1]);
}

// Waits up to `ms` for the stop signal; true when it came.
bool FeedReader::wait_for_stop(int ms)
{
    pollfd p{stop_pipe_[0], POLLIN, 0};
    return poll(&p, 1, ms) > 0;
}

void FeedReader::run()
{
    if (address_.kind == FeedAddress::kUdp) {
        read_datagrams();
        return;
    }
    // A stream: read until it ends, then open it again, until told to stop.
    // Attempts start at most every kRetryMs however the last one ended
    // (refused, or accepted and closed at once), so a server that hangs up
    // at once is not flooded with connections.
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> last_attempt;
    for (;;) {
        if (fd_ < 0) {
            if (last_attempt) {
                const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *last_attempt);
                if (since.count() < kRetryMs && wait_for_stop(static_cast<int>(kRetryMs - since.count())))
                    return;
            }
            last_attempt = Clock::now();
            if (!open_stream()) {
                if (wait_for_stop(0))
                    return;
                continue;
            }
        }
        read_stream();
        if (fd_ < 0) // ended: the stop signal left fd_ open
            continue;
        return;
    }
}

bool FeedReader::open_stream()
{
    std::string error;
    fd_ = address_.kind == FeedAddress::kTcp ? connect_tcp(address_, stop_pipe_[0]) : open_serial(address_, error);
    partial_.clear();
    dropping_ = false;
    if (fd_ >= 0 && address_.kind == FeedAddress::kTcp && !options_.greeting.empty() &&
        send(fd_, options_.greeting.data(), options_.greeting.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(options_.greeting.size())) {
        close(fd_);
        fd_ = -1;
    }
    return fd_ >= 0;
}

// Reads the stream until it ends (fd_ closed and set to -1) or the stop
// signal comes (fd_ left open).
void FeedReader::read_stream()
{
    char buffer[4096];
    for (;;) {
        pollfd p[2] = {{fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0 && errno != EINTR)
            break;
        if (p[1].revents != 0)
            return;
        if (p[0].revents == 0)
            continue;
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            take_bytes(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        break; // end of stream, a hang-up or an error
    }
    close(fd_);
    fd_ = -1;
}

void FeedReader::read_datagrams()
{
    char buffer[65536];
    for (;;) {
        pollfd p[2] = {{fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0 && errno != EINTR)
            return;
        if (p[1].revents != 0)
            return;
        if (p[0].revents == 0)
            continue;
        // MSG_TRUNC: the datagram's true length, however much of it fits.
        const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_TRUNC);
        if (n <= 0)
            continue;
        const size_t size = static_cast<size_t>(n);
        if (options_.whole_datagrams) {
            if (size > options_.max_line || size > sizeof buffer) {
                if (options_.on_oversize)
                    options_.on_oversize();
                continue;
            }
            handler_(std::string_view(buffer, size));
            continue;
        }
        // A datagram holds whole lines; a last line without its line feed
        // is complete too.
        take_bytes(buffer, std::min(size, sizeof buffer));
        if (!partial_.empty())
            handler_(partial_);
        partial_.clear();
        dropping_ = false;
    }
}

void FeedReader::take_bytes(const char *data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') {
            if (!partial_.empty() && !dropping_)
                handler_(partial_);
            partial_.clear();
            dropping_ = false;
        } else if (c != '\r' && !dropping_) {
            if (partial_.size() == options_.max_line) {
                drop_oversize();
                continue;
            }
            partial_.push_back(c);
        }
    }
}

void FeedReader::drop_oversize()
{
    partial_.clear();
    dropping_ = true;
    if (options_.on_oversize)
        options_.on_oversize();
}

} // namespace panelhost
