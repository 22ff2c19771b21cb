/*
 * Opens the sink an address names and moves sentences to it without waiting. TCP clients and
 * terminals each own a SentenceQueue: write() pushes a batch and flushes at once, and service()
 * retries what the kernel would not take earlier. UDP has no queue, so a batch is either sent or
 * counted as dropped. Constructors do all the set-up and throw NmeaOutError on failure, while
 * later trouble never throws from here but shows in the counts or in a client being let go.
 * Descriptors are closed by their Fd owners, also when a constructor throws halfway.
 */
#include "nmea_sinks.h"

#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace panelhost {

namespace {

// What a reader may fall behind by: a few seconds of the stream (about
// 600 bytes a second at the usual rates).
constexpr size_t kQueueBytes = 8 * 1024;
// The kernel's own buffer per TCP client, kept small so a stalled client's
// sentences are dropped here (and counted) rather than piling up unseen.
constexpr int kClientSendBuffer = 8 * 1024;
// More clients than any cockpit has; past it new ones are turned away.
constexpr int kMaxClients = 32;

std::string errno_text()
{
    return std::strerror(errno);
}

// A descriptor closed when it goes.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd &&o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Fd &operator=(Fd &&o) noexcept
    {
        if (this != &o) {
            reset();
            fd_ = o.fd_;
            // The source gives up its number, or its destructor would close the descriptor this
            // object now holds.
            o.fd_ = -1;
        }
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// The whole text must be digits of a number in range: "80x" stops before the end, "65536" fails
// the range, and a value too large for int fails in from_chars.
int parse_port(const std::string &text, const std::string &address)
{
    int port = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535)
        throw NmeaOutError("NMEA output '" + address + "': port '" + text + "' is not a number from 1 to 65535");
    return port;
}

struct HostPort {
    std::string host;
    int port;
};

// "[HOST:]PORT" (HOST required when `need_host`).
HostPort split_host_port(const std::string &rest, const std::string &address, bool need_host)
{
    // The last colon separates the port, so "panel:5000" gives host "panel" and port 5000. A bare
    // "5000" means this machine only, unless a host is required.
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos) {
        if (need_host)
            throw NmeaOutError("NMEA output '" + address + "' needs HOST:PORT");
        return {"127.0.0.1", parse_port(rest, address)};
    }
    if (colon == 0)
        throw NmeaOutError("NMEA output '" + address + "' names an empty host");
    return {rest.substr(0, colon), parse_port(rest.substr(colon + 1), address)};
}

// The caller owns the returned list and must pass it to freeaddrinfo. Only IPv4 is asked for,
// which the UDP sink relies on when it opens an AF_INET socket.
addrinfo *resolve(const HostPort &hp, int socktype, bool passive, const std::string &address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = socktype;
    hints.ai_flags = passive ? AI_PASSIVE : 0;
    addrinfo *found = nullptr;
    const int rc = getaddrinfo(hp.host.c_str(), std::to_string(hp.port).c_str(), &hints, &found);
    if (rc != 0 || found == nullptr)
        throw NmeaOutError("NMEA output '" + address + "': cannot resolve '" + hp.host + "': " + gai_strerror(rc));
    return found;
}

// The number of sentences (lines) in a batch.
uint64_t lines_in(const std::string &text)
{
    uint64_t n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

// A server whose every client gets the whole stream; whatever a client
// sends is read and thrown away (XCSoar may send its own sentences).
class TcpServerSink final : public NmeaSink {
public:
    TcpServerSink(const std::string &address, const HostPort &hp) : address_(address)
    {
        addrinfo *found = resolve(hp, SOCK_STREAM, true, address);
        listener_ = Fd(socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        const int yes = 1;
        // Lets a restarted panel bind the port again while connections of the previous run are
        // still in TIME_WAIT.
        setsockopt(listener_.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        const int rc = listener_.get() < 0 ? -1 : bind(listener_.get(), found->ai_addr, found->ai_addrlen);
        freeaddrinfo(found);
        if (rc != 0 || listen(listener_.get(), kMaxClients) != 0)
            throw NmeaOutError("NMEA output '" + address + "': cannot listen on " + hp.host + ":" +
                               std::to_string(hp.port) + ": " + errno_text());
    }

    void write(const std::string &sentences) override
    {
        // Each client has its own queue, so a slow one loses only its own sentences. Failed
        // clients are just marked here and removed after the loop, since erasing inside it would
        // invalidate the iteration.
        for (Client &c : clients_) {
            c.queue.push(sentences);
            c.open = c.open && c.queue.flush(c.fd.get(), true);
        }
        drop_closed();
    }

    void service() override
    {
        accept_clients();
        char scrap[512];
        for (Client &c : clients_) {
            // At most a little of what a client sends each time: a chatty
            // client costs the panel no more than this.
            const ssize_t n = recv(c.fd.get(), scrap, sizeof scrap, MSG_DONTWAIT);
            // Zero means the client closed its end. EAGAIN only means it sent nothing, the usual
            // case for a glide computer that just listens, so the client stays and its leftover
            // bytes are tried again.
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                c.open = false;
            else if (c.queue.queued_bytes() > 0)
                c.open = c.queue.flush(c.fd.get(), true);
        }
        drop_closed();
    }

    std::string name() const override { return address_; }
    int readers() const override { return static_cast<int>(clients_.size()); }
    uint64_t dropped() const override
    {
        // Starts from the drops of clients already gone, so the total does not fall when one
        // disconnects.
        uint64_t n = dropped_by_gone_;
        for (const Client &c : clients_)
            n += c.queue.dropped();
        return n;
    }

private:
    struct Client {
        Fd fd;
        SentenceQueue queue{kQueueBytes};
        bool open = true;
    };

    void accept_clients()
    {
        // Takes every waiting connection in one go; the listener is non-blocking, so accept4 fails
        // once none is left and the loop ends.
        for (;;) {
            const int fd = accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return;
            // Accepting and closing tells the client it was refused; left in the backlog it would
            // look connected and receive nothing.
            if (static_cast<int>(clients_.size()) >= kMaxClients) {
                ::close(fd);
                continue;
            }
            // Sentences are small, and Nagle's algorithm could hold them back until earlier ones
            // are acknowledged.
            const int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kClientSendBuffer, sizeof kClientSendBuffer);
            clients_.push_back(Client{Fd(fd)});
        }
    }

    void drop_closed()
    {
        std::erase_if(clients_, [this](const Client &c) {
            // The count must be saved before the client goes, because its queue is destroyed with
            // it.
            if (!c.open)
                dropped_by_gone_ += c.queue.dropped();
            return !c.open;
        });
    }

    std::string address_;
    Fd listener_;
    std::vector<Client> clients_;
    uint64_t dropped_by_gone_ = 0;
};

// Each batch one datagram (a few hundred bytes); a send the kernel refuses
// now is dropped and counted, never waited for.
class UdpSink final : public NmeaSink {
public:
    UdpSink(const std::string &address, const HostPort &hp) : address_(address)
    {
        addrinfo *found = resolve(hp, SOCK_DGRAM, false, address);
        // The address is copied out so that the resolved list can be freed; every later send uses
        // this copy, and the host name is not looked up again.
        std::memcpy(&to_, found->ai_addr, std::min<size_t>(found->ai_addrlen, sizeof to_));
        to_len_ = found->ai_addrlen;
        freeaddrinfo(found);
        socket_ = Fd(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        // Without SO_BROADCAST the kernel refuses sends to a broadcast address.
        const int yes = 1;
        if (socket_.get() < 0 || setsockopt(socket_.get(), SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes) != 0)
            throw NmeaOutError("NMEA output '" + address + "': cannot open a UDP socket: " + errno_text());
    }

    void write(const std::string &sentences) override
    {
        // One datagram carries the batch, so a refused send loses all of it: a batch of four
        // sentences adds four to the count.
        if (sendto(socket_.get(), sentences.data(), sentences.size(), MSG_DONTWAIT,
                   reinterpret_cast<const sockaddr *>(&to_), to_len_) < 0)
            dropped_ += lines_in(sentences);
    }
    std::string name() const override { return address_; }
    uint64_t dropped() const override { return dropped_; }

private:
    std::string address_;
    Fd socket_;
    sockaddr_storage to_{};
    socklen_t to_len_ = 0;
    uint64_t dropped_ = 0;
};

// A terminal: a serial device, or the master side of a pseudo-terminal.
class TerminalSink : public NmeaSink {
public:
    // service() is virtual, so on a pseudo-terminal each write also runs that class's check for a
    // line nobody reads.
    void write(const std::string &sentences) override
    {
        queue_.push(sentences);
        service();
    }
    void service() override
    {
        // Passes false because a terminal is not a socket and send() would fail on it.
        if (queue_.queued_bytes() > 0 && !queue_.flush(fd_.get(), false))
            failed_ = true;
    }
    std::string name() const override { return address_; }
    uint64_t dropped() const override { return queue_.dropped(); }

protected:
    std::string address_;
    Fd fd_;
    SentenceQueue queue_{kQueueBytes};
    bool failed_ = false;
};

// Raw mode stops the terminal from translating line ends or echoing. Speed 0 leaves the line's
// speed as it is, as a pseudo-terminal has no real one. A descriptor whose settings cannot be read
// is left unchanged.
void make_raw(int fd, speed_t speed)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return;
    cfmakeraw(&t);
    if (speed != 0) {
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
    }
    tcsetattr(fd, TCSANOW, &t);
}

class PtySink final : public TerminalSink {
public:
    PtySink(const std::string &address, const std::string &link) : link_(link)
    {
        address_ = address;
        fd_ = Fd(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        // The other end cannot be opened until grantpt and unlockpt have succeeded, so both come
        // before the open below.
        if (fd_.get() < 0 || grantpt(fd_.get()) != 0 || unlockpt(fd_.get()) != 0)
            throw NmeaOutError("NMEA output '" + address + "': cannot open a pseudo-terminal: " + errno_text());
        const char *slave = ptsname(fd_.get());
        if (slave == nullptr)
            throw NmeaOutError("NMEA output '" + address + "': no pseudo-terminal name: " + errno_text());
        // The panel holds the other end open too, so the line stays up
        // between programs that open and close it, and sets it raw: no
        // echo, no line editing, CR LF as sent.
        slave_ = Fd(::open(slave, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        if (slave_.get() < 0)
            throw NmeaOutError("NMEA output '" + address + "': cannot open " + slave + ": " + errno_text());
        make_raw(slave_.get(), 0);
        namespace fs = std::filesystem;
        std::error_code ec;
        // symlink_status looks at the link itself, so one left by an earlier run is recognised
        // even when its terminal is gone. An ordinary file or directory at the path is refused
        // rather than deleted.
        const auto status = fs::symlink_status(link_, ec);
        if (!ec && fs::exists(status) && !fs::is_symlink(status))
            throw NmeaOutError("NMEA output '" + address + "': " + link_ + " exists and is not a link; " +
                               "name a path that is free or a link the panel may replace");
        fs::remove(link_, ec);
        fs::create_symlink(slave, link_, ec);
        if (ec)
            throw NmeaOutError("NMEA output '" + address + "': cannot link " + link_ + " to " + slave + ": " +
                               ec.message());
    }
    // Runs only for a sink that was fully built, so a path the constructor refused is not removed.
    // The error code keeps a failed removal from throwing out of a destructor.
    ~PtySink() override
    {
        std::error_code ec;
        std::filesystem::remove(link_, ec);
    }

    void service() override
    {
        TerminalSink::service();
        // Nobody reading: the line's own buffer is full of old sentences;
        // throw them away so whoever opens it next starts with fresh ones.
        if (queue_.queued_bytes() > kQueueBytes / 2)
            tcflush(slave_.get(), TCIFLUSH);
    }

private:
    std::string link_;
    Fd slave_;
};

// Returns 0 for a rate not listed, which open_nmea_sink uses to reject the address before the
// device is opened.
speed_t baud_constant(int baud)
{
    switch (baud) {
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return 0;
    }
}

class SerialSink final : public TerminalSink {
public:
    SerialSink(const std::string &address, const std::string &path, int baud)
    {
        address_ = address;
        // O_NOCTTY keeps the device from becoming the panel's controlling terminal, and O_NONBLOCK
        // keeps the open from waiting for a carrier signal.
        fd_ = Fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        if (fd_.get() < 0)
            throw NmeaOutError("NMEA output '" + address + "': cannot open " + path + ": " + errno_text());
        // Checked before the settings are touched, so a path to a plain file gives a clear error
        // instead of sentences written into it.
        if (!isatty(fd_.get()))
            throw NmeaOutError("NMEA output '" + address + "': " + path + " is not a serial device");
        make_raw(fd_.get(), baud_constant(baud));
    }
};

} // namespace

void SentenceQueue::push(const std::string &sentences)
{
    size_t start = 0;
    while (start < sentences.size()) {
        // Splits after each newline so that dropping works on whole sentences; a tail without a
        // newline becomes an entry of its own.
        size_t end = sentences.find('\n', start);
        end = end == std::string::npos ? sentences.size() : end + 1;
        sentences_.emplace_back(sentences, start, end - start);
        bytes_ += end - start;
        start = end;
    }
    // The oldest go first, but never a sentence already half written: a
    // reader must not see one cut in two.
    while (bytes_ > max_bytes_ && sentences_.size() > 1) {
        auto oldest = sentences_.begin() + (sent_of_front_ > 0 ? 1 : 0);
        bytes_ -= oldest->size();
        sentences_.erase(oldest);
        ++dropped_;
    }
}

bool SentenceQueue::flush(int fd, bool socket)
{
    while (!sentences_.empty()) {
        // Several sentences in one write: one system call a batch.
        std::string chunk = sentences_.front().substr(sent_of_front_);
        // Sentences are added while the chunk is below 4096 bytes, so it can end a little above
        // that but never splits one itself.
        for (size_t i = 1; i < sentences_.size() && chunk.size() < 4096; ++i)
            chunk += sentences_[i];
        // MSG_NOSIGNAL turns a write to a departed client into an error; otherwise SIGPIPE would
        // by default end the whole process.
        const ssize_t n = socket ? send(fd, chunk.data(), chunk.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                                 : ::write(fd, chunk.data(), chunk.size());
        // A full buffer or an interrupted call is not a failure: the queue is unchanged and the
        // next flush sends the same bytes.
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        size_t written = static_cast<size_t>(n);
        bytes_ -= written;
        // Takes the written bytes off the front. With sentences of 70 and 60 bytes and 100
        // written, the first is removed, sent_of_front_ becomes 30 and bytes_ falls from 130 to
        // 30; the next flush resumes at byte 30 of the second.
        while (written > 0) {
            const size_t left = sentences_.front().size() - sent_of_front_;
            if (written >= left) {
                written -= left;
                sentences_.pop_front();
                sent_of_front_ = 0;
            } else {
                sent_of_front_ += written;
                written = 0;
            }
        }
        // A short write means the kernel has no more room now, so trying again at once would gain
        // nothing.
        if (static_cast<size_t>(n) < chunk.size())
            return true;
    }
    return true;
}

// The prefix picks the kind of sink, and the full address goes along as its name and for error
// texts. All prefixes are four characters long, hence substr(4).
std::unique_ptr<NmeaSink> open_nmea_sink(const std::string &address)
{
    if (address.starts_with("tcp:"))
        return std::make_unique<TcpServerSink>(address, split_host_port(address.substr(4), address, false));
    if (address.starts_with("udp:"))
        return std::make_unique<UdpSink>(address, split_host_port(address.substr(4), address, true));
    if (address.starts_with("pty:")) {
        if (address.size() == 4)
            throw NmeaOutError("NMEA output '" + address + "' needs the path to link the terminal at");
        return std::make_unique<PtySink>(address, address.substr(4));
    }
    if (address.starts_with("/")) {
        const size_t at = address.rfind(':');
        int baud = 115200;
        std::string path = address;
        // A colon counts as the baud separator only after the last slash, so one in a directory
        // name stays part of the path. "/dev/ttyS0:4800" gives path "/dev/ttyS0" at 4800 baud.
        if (at != std::string::npos && at > address.rfind('/')) {
            path = address.substr(0, at);
            const std::string text = address.substr(at + 1);
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), baud);
            if (ec != std::errc() || end != text.data() + text.size() || baud_constant(baud) == 0)
                throw NmeaOutError("NMEA output '" + address + "': baud rate '" + text +
                                   "' is not 4800, 9600, 19200, 38400, 57600 or 115200");
        }
        return std::make_unique<SerialSink>(address, path, baud);
    }
    throw NmeaOutError("NMEA output '" + address +
                       "' is not tcp:[ADDR:]PORT, udp:HOST:PORT, pty:PATH or a serial device path (/dev/...)");
}

} // namespace panelhost
