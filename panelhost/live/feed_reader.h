// feed_reader.h - a thread that receives a live feed's lines: UDP
// datagrams, a TCP stream (reconnecting when the server goes away) or a
// serial line in raw mode. Each complete line goes to the handler, on the
// reader's thread.
#pragma once

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "feed_address.h"

namespace panelhost {

// The feed cannot start (a UDP port that cannot be bound, a serial device
// that cannot be opened); what() says why.
class FeedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FeedReaderOptions {
    // Sent to a TCP server on every connect (gpsd's watch command).
    std::string greeting;
    // A line longer than this is dropped whole, up to its line feed (or
    // its datagram's end), and told to on_oversize: a cut line's head
    // could read as good data, and its tail as a line of its own.
    size_t max_line = 1024;
    // UDP: each datagram goes to the handler whole, not split into lines
    // (Condor's key=value datagrams); longer than max_line is dropped whole.
    bool whole_datagrams = false;
    // Called (on the reader's thread) for each line or datagram dropped for
    // its length.
    std::function<void()> on_oversize;
};

class FeedReader {
public:
    using LineHandler = std::function<void(std::string_view line)>;
    // The longest line taken unless the options say otherwise.
    static constexpr size_t kMaxLine = 1024;
    // A lost TCP server or serial device is tried again this often.
    static constexpr int kRetryMs = 500;

    // UDP is bound and a serial device opened before this returns (throws
    // FeedError when that fails); TCP connects on the thread.
    FeedReader(const FeedAddress &address, LineHandler handler, FeedReaderOptions options = {});
    ~FeedReader();
    FeedReader(const FeedReader &) = delete;
    FeedReader &operator=(const FeedReader &) = delete;

    // The UDP port actually bound (the one asked for, or the free one
    // picked for port 0).
    int bound_port() const { return bound_port_; }

private:
    void run();
    bool open_stream();
    void read_stream();
    void read_datagrams();
    void take_bytes(const char *data, size_t size);
    // The line so far is too long: dropped, and the rest of it with it.
    void drop_oversize();
    bool wait_for_stop(int ms);

    FeedAddress address_;
    LineHandler handler_;
    FeedReaderOptions options_;
    int fd_ = -1;
    int stop_pipe_[2] = {-1, -1};
    int bound_port_ = 0;
    std::string partial_;
    bool dropping_ = false; // the rest of an oversize line is being passed over
    std::thread thread_;
};

} // namespace panelhost
