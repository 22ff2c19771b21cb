// nmea_sinks.h - where the NMEA output goes, one kind of address each:
//   tcp:[ADDR:]PORT   a server glide computers connect to as TCP clients
//                     (127.0.0.1 unless an address is named; several clients)
//   udp:HOST:PORT     datagrams to one host or a broadcast address
//   pty:PATH          a pseudo-terminal whose other end is linked at PATH,
//                     for programs that only open serial ports
//   /dev/NAME[:BAUD]  a serial device (raw; 115200 baud unless given)
// Nothing here ever blocks the panel: every descriptor is non-blocking,
// and each reader (a TCP client, a terminal) has a bounded queue whose
// oldest sentences are dropped, and counted, when it does not keep up.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>

namespace panelhost {

struct NmeaOutError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Sentences waiting for one reader, at most a byte budget of them.
class SentenceQueue {
public:
    explicit SentenceQueue(size_t max_bytes) : max_bytes_(max_bytes) {}
    // Queues a batch of whole sentences, dropping the oldest unsent ones
    // past the budget.
    void push(const std::string &sentences);
    // Writes what the descriptor takes now; false when it failed for good
    // (the reader went away).
    bool flush(int fd, bool socket);
    uint64_t dropped() const { return dropped_; }
    size_t queued_bytes() const { return bytes_; }

private:
    size_t max_bytes_;
    std::deque<std::string> sentences_;
    size_t sent_of_front_ = 0; // bytes of the front sentence already written
    size_t bytes_ = 0;
    uint64_t dropped_ = 0;
};

class NmeaSink {
public:
    virtual ~NmeaSink() = default;
    // Hands over a batch of sentences; never blocks.
    virtual void write(const std::string &sentences) = 0;
    // Housekeeping, a few times a second: new clients, closed ones, queued
    // bytes. write() only writes, so that many clients cost the frame a
    // send each and nothing more.
    virtual void service() {}
    // The address as the user named it.
    virtual std::string name() const = 0;
    // Readers connected now (1 for a sink without clients).
    virtual int readers() const { return 1; }
    // Sentences dropped for readers that did not keep up, or sends that failed.
    virtual uint64_t dropped() const = 0;
};

// Opens a sink for an address as above; NmeaOutError says what is wrong.
std::unique_ptr<NmeaSink> open_nmea_sink(const std::string &address);

} // namespace panelhost
