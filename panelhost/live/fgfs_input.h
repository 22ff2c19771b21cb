// fgfs_input.h - the panel's side of the FlightGear generic input protocol
// (examples/fgfs/Protocol/glider-panel-in.xml): one line per datagram, the
// state the panel wants its switch in ("1\n" on, "0\n" off), sent over UDP
// to the port FlightGear reads that protocol on.
#pragma once

#include <string>

#include "feed_address.h"

namespace panelhost {

class FgfsInput {
public:
    // FlightGear's host and input port. Throws FeedError for a host that
    // does not resolve, a port 0 or no socket.
    explicit FgfsInput(const FeedAddress &address);
    ~FgfsInput();
    FgfsInput(const FgfsInput &) = delete;
    FgfsInput &operator=(const FgfsInput &) = delete;

    // Sends the switch state without blocking; false when it did not go
    // out (the caller sends again).
    bool send_switch(bool on);
    std::string text() const { return text_; }

private:
    int fd_ = -1;
    std::string text_;
};

} // namespace panelhost
