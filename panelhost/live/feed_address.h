// feed_address.h - where a live feed's bytes come from, as the user names
// it on the command line or in a script.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace panelhost {

struct FeedAddress {
    enum Kind { kUdp, kTcp, kSerial };
    Kind kind = kUdp;
    std::string host; // UDP: the address to receive on; TCP: the server
    int port = 0;     // UDP 0 picks a free port
    std::string device;
    int baud = 0;

    // "udp:127.0.0.1:5500", "tcp:gps.local:4353", "/dev/ttyUSB0:4800".
    std::string text() const;
};

// The default baud rate of an NMEA 0183 serial line.
constexpr int kNmeaDefaultBaud = 4800;

// A FlightGear feed: "PORT" (received on 127.0.0.1) or "HOST:PORT".
// nullopt with `error` set when malformed.
std::optional<FeedAddress> parse_fgfs_address(std::string_view address_text, std::string &error);

// An NMEA feed: "udp:PORT", "udp:HOST:PORT", "tcp:HOST:PORT" or a serial
// device "/dev/NAME[:BAUD]".
std::optional<FeedAddress> parse_nmea_address(std::string_view address_text, std::string &error);

// gpsd: "" for localhost:2947, "HOST:PORT", or "PORT" on localhost.
constexpr int kGpsdDefaultPort = 2947;
std::optional<FeedAddress> parse_gpsd_address(std::string_view address_text, std::string &error);

// X-Plane: "" to find it by its beacon (host left empty), "HOST" on its
// default port 49000, or "HOST:PORT". The kind is UDP; host and port are
// X-Plane's.
std::optional<FeedAddress> parse_xplane_address(std::string_view address_text, std::string &error);

} // namespace panelhost
