#include "feed_address.h"

#include <cctype>
#include <charconv>

namespace panelhost {

namespace {

constexpr const char *kLoopback = "127.0.0.1";
constexpr int kBaudRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400};

std::optional<int> read_int(std::string_view text, int min, int max)
{
    int v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || v < min || v > max)
        return std::nullopt;
    return v;
}

// "PORT" or "HOST:PORT" into address.host and address.port.
bool read_host_port(std::string_view address_text, bool host_required, FeedAddress &address, std::string &error)
{
    const size_t colon = address_text.rfind(':');
    std::string_view port_text = address_text;
    if (colon != std::string_view::npos) {
        address.host = std::string(address_text.substr(0, colon));
        port_text = address_text.substr(colon + 1);
        if (address.host.empty()) {
            error = "missing host before ':' in '" + std::string(address_text) + "'";
            return false;
        }
    } else if (host_required) {
        error = "expected HOST:PORT, got '" + std::string(address_text) + "'";
        return false;
    } else {
        address.host = kLoopback;
    }
    const auto port = read_int(port_text, 0, 65535);
    if (!port) {
        error = "port '" + std::string(port_text) + "' is not a number from 0 to 65535";
        return false;
    }
    address.port = *port;
    return true;
}

// A host name or IPv4 address with no port: letters, digits, '.', '-'.
bool is_host_name(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
            return false;
    return !read_int(text, 0, 65535).has_value();
}

} // namespace

std::string FeedAddress::text() const
{
    switch (kind) {
    case kUdp: return "udp:" + host + ":" + std::to_string(port);
    case kTcp: return "tcp:" + host + ":" + std::to_string(port);
    case kSerial: return device + ":" + std::to_string(baud);
    }
    return {};
}

std::optional<FeedAddress> parse_fgfs_address(std::string_view address_text, std::string &error)
{
    FeedAddress address;
    if (!read_host_port(address_text, false, address, error))
        return std::nullopt;
    return address;
}

std::optional<FeedAddress> parse_nmea_address(std::string_view address_text, std::string &error)
{
    FeedAddress address;
    if (address_text.starts_with("udp:")) {
        if (!read_host_port(address_text.substr(4), false, address, error))
            return std::nullopt;
        return address;
    }
    if (address_text.starts_with("tcp:")) {
        address.kind = FeedAddress::kTcp;
        if (!read_host_port(address_text.substr(4), true, address, error))
            return std::nullopt;
        if (address.port == 0) {
            error = "tcp port 0 names no server";
            return std::nullopt;
        }
        return address;
    }
    if (address_text.starts_with("/")) {
        address.kind = FeedAddress::kSerial;
        const size_t colon = address_text.rfind(':');
        address.device = std::string(address_text.substr(0, colon));
        address.baud = kNmeaDefaultBaud;
        if (colon != std::string_view::npos) {
            const auto baud = read_int(address_text.substr(colon + 1), 1, 1000000);
            bool known = false;
            for (int b : kBaudRates)
                known = known || (baud && *baud == b);
            if (!known) {
                error = "baud rate '" + std::string(address_text.substr(colon + 1)) + "' is not one of 1200, 2400, "
                        "4800, 9600, 19200, 38400, 57600, 115200, 230400";
                return std::nullopt;
            }
            address.baud = *baud;
        }
        return address;
    }
    error = "expected udp:PORT, udp:HOST:PORT, tcp:HOST:PORT or /dev/DEVICE[:BAUD], got '" + std::string(address_text) + "'";
    return std::nullopt;
}

std::optional<FeedAddress> parse_gpsd_address(std::string_view address_text, std::string &error)
{
    FeedAddress address;
    address.kind = FeedAddress::kTcp;
    if (address_text.empty()) {
        address.host = "localhost";
        address.port = kGpsdDefaultPort;
        return address;
    }
    if (!read_host_port(address_text, false, address, error))
        return std::nullopt;
    if (address.port == 0) {
        error = "gpsd port 0 names no server";
        return std::nullopt;
    }
    return address;
}

std::optional<FeedAddress> parse_xplane_address(std::string_view address_text, std::string &error)
{
    FeedAddress address;
    if (address_text.empty())
        return address; // found by its beacon
    if (is_host_name(address_text)) {
        address.host = std::string(address_text);
        address.port = 49000;
        return address;
    }
    if (address_text.find(':') == std::string_view::npos) {
        error = "expected HOST or HOST:PORT, got '" + std::string(address_text) + "'";
        return std::nullopt;
    }
    if (!read_host_port(address_text, true, address, error))
        return std::nullopt;
    if (address.port == 0) {
        error = "X-Plane's port 0 names no port";
        return std::nullopt;
    }
    return address;
}

} // namespace panelhost
