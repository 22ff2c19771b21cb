#include "fgfs_input.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "feed_reader.h"

namespace panelhost {

FgfsInput::FgfsInput(const FeedAddress &address) : text_(address.host + ":" + std::to_string(address.port))
{
    if (address.port == 0)
        throw FeedError("FlightGear's input port 0 names no port");
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    const std::string port = std::to_string(address.port);
    if (getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr)
        throw FeedError("cannot resolve FlightGear's input host '" + address.host + "'");
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // A connected socket: sends go to FlightGear alone.
    const bool connected = fd_ >= 0 && connect(fd_, found->ai_addr, found->ai_addrlen) == 0;
    const int error = errno;
    freeaddrinfo(found);
    if (!connected) {
        if (fd_ >= 0)
            close(fd_);
        throw FeedError("cannot open a socket to FlightGear's input " + text_ + ": " + std::strerror(error));
    }
}

FgfsInput::~FgfsInput()
{
    close(fd_);
}

bool FgfsInput::send_switch(bool on)
{
    const char *line = on ? "1\n" : "0\n";
    // Nobody listening yet answers with an ICMP error that a later send
    // reports: that send is lost like any datagram and sent again.
    return send(fd_, line, 2, MSG_DONTWAIT | MSG_NOSIGNAL) == 2;
}

} // namespace panelhost
