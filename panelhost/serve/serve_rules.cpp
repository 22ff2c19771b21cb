/*
 * Decides what the server accepts, using functions that keep no state: addresses to listen on,
 * hosts, origins, paths, tokens and client messages. For a request, origin_form() splits an
 * absolute target first, host_allowed() judges the name, and the path and query helpers work on
 * what is left. Text that does not parse is refused as a whole, never repaired.
 */
#include "serve_rules.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <random>

namespace panelhost {

namespace {

std::string_view path_of(std::string_view target)
{
    const size_t q = target.find('?');
    return q == std::string_view::npos ? target : target.substr(0, q);
}

// The length limit keeps the number well within an int. The whole text must be digits, with a
// leading minus read but then held to the range: "80x" fails on the leftover, "65536" on a maximum
// of 65535. The value may be written even on failure, so it counts only when the result is true.
bool parse_int(std::string_view text, int min, int max, int &value)
{
    if (text.empty() || text.size() > 6)
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= min && value <= max;
}

} // namespace

std::optional<ServeAddress> parse_serve_address(std::string_view text, std::string &error)
{
    ServeAddress address;
    std::string_view port = text;
    // The last colon splits off the port, so "[::1]:8080" gives host "::1" and port 8080. With no
    // colon the text is all port and the default host stays.
    const size_t colon = text.rfind(':');
    if (colon != std::string_view::npos) {
        std::string_view host = text.substr(0, colon);
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        if (host.empty()) {
            error = "'" + std::string(text) + "': the address before ':' is empty";
            return std::nullopt;
        }
        address.host = std::string(host);
        port = text.substr(colon + 1);
    }
    // Parsed as an int so that 70000 is refused instead of wrapping when narrowed to 16 bits.
    int number = 0;
    if (!parse_int(port, 0, 65535, number)) {
        error = "'" + std::string(text) + "': expected [ADDRESS:]PORT with PORT 0 to 65535";
        return std::nullopt;
    }
    address.port = static_cast<uint16_t>(number);
    return address;
}

std::string_view origin_form(std::string_view target, std::string_view &authority)
{
    authority = {};
    for (std::string_view scheme : {"http://", "https://", "ws://", "wss://"}) {
        if (target.size() < scheme.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < scheme.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(target[i])) == scheme[i];
        if (!same)
            continue;
        std::string_view rest = target.substr(scheme.size());
        const size_t path = rest.find_first_of("/?");
        authority = rest.substr(0, path);
        // "http://h" and "http://h?q" name the root.
        return path == std::string_view::npos ? "/" : rest.substr(path);
    }
    return target;
}

bool host_allowed(std::string_view host, const std::vector<std::string> &own_names)
{
    // A request without a Host passes: the check is aimed at foreign names in a browser, and
    // browsers send the header.
    if (host.empty())
        return true;
    std::string name;
    if (host.front() == '[') {
        // "[v6]" or "[v6]:port"
        const size_t close = host.find(']');
        if (close == std::string_view::npos)
            return false;
        const std::string_view after = host.substr(close + 1);
        if (!after.empty() && after.front() != ':')
            return false;
        // Copied because inet_pton needs a terminated string. In "[::1]:80" the bracket closes at
        // index 4, so three characters, "::1", are taken.
        const std::string literal(host.substr(1, close - 1));
        in6_addr v6{};
        return inet_pton(AF_INET6, literal.c_str(), &v6) == 1;
    }
    // "localhost:8080" becomes "localhost"; without a colon the whole text is the name.
    name = std::string(host.substr(0, host.rfind(':')));
    if (host.find(':') != host.rfind(':'))
        return false; // a bare IPv6 literal is not a Host
    while (!name.empty() && name.back() == '.')
        name.pop_back(); // "localhost." names the same
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Any IPv4 literal passes, whether or not it is this machine's, because a rebound request
    // carries a name and not an address.
    in_addr v4{};
    if (inet_pton(AF_INET, name.c_str(), &v4) == 1 || name == "localhost")
        return true;
    return !name.empty() && std::find(own_names.begin(), own_names.end(), name) != own_names.end();
}

std::vector<std::string> own_host_names()
{
    char buffer[256] = {};
    // One byte less than the zeroed buffer is offered, so the name stays terminated even if it is
    // cut short.
    if (gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == '\0')
        return {};
    std::string full = buffer;
    std::transform(full.begin(), full.end(), full.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Lower case, as host_allowed() compares after lowering. "Panel.lan" yields "panel.lan" and
    // "panel"; a bare "panel" yields "panel" and "panel.local".
    std::vector<std::string> names{full};
    if (const size_t dot = full.find('.'); dot != std::string::npos)
        names.push_back(full.substr(0, dot));
    else
        names.push_back(full + ".local"); // as mDNS names it on the network
    return names;
}

int connection_cap(uint64_t open_file_limit, int wanted)
{
    // Files set aside for the run and for connections being told "busy". At a limit of exactly
    // twice this, both formulas below give the same room, so the cap does not jump there.
    const uint64_t kept = kFilesKeptForTheRun + kMaxTurningAway;
    // A limit too small for that keeps half of it.
    const uint64_t room = open_file_limit > 2 * kept ? open_file_limit - kept : open_file_limit / 2;
    // The result is at least 1, even for a limit of 0 or a wanted count below 1, and never more
    // than an int can hold because wanted bounds it.
    return static_cast<int>(std::max<uint64_t>(1, std::min<uint64_t>(room, static_cast<uint64_t>(std::max(wanted, 1)))));
}

bool is_page_path(std::string_view target)
{
    const std::string_view path = path_of(target);
    return path == "/" || path == "/index.html";
}

bool is_socket_path(std::string_view target)
{
    return path_of(target) == "/ws";
}

std::string query_value(std::string_view target, std::string_view name)
{
    const size_t q = target.find('?');
    if (q == std::string_view::npos)
        return "";
    std::string_view query = target.substr(q + 1);
    // The first match wins: "/ws?token=ab&token=cd" gives "ab". Pairs without "=" are skipped and
    // percent escapes are left as they are. A missing name and an empty value both give "".
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const size_t eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == name)
            return std::string(pair.substr(eq + 1));
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return "";
}

bool same_token(std::string_view a, std::string_view b)
{
    // Two empty tokens do not match, so a client that sends none cannot gain control even if the
    // server's own were empty.
    if (a.size() != b.size() || a.empty())
        return false;
    // Differences are gathered over the full length instead of stopping at the first, so the time
    // taken does not tell how many leading characters were right.
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool origin_allowed(std::string_view origin, bool has_origin, std::string_view host)
{
    // Browsers send Origin when they open a WebSocket; other programs may leave it out and are let
    // through.
    if (!has_origin)
        return true;
    constexpr std::string_view scheme = "http://";
    return !host.empty() && origin.size() == scheme.size() + host.size() && origin.substr(0, scheme.size()) == scheme &&
           origin.substr(scheme.size()) == host;
}

std::optional<ClientInput> parse_client_message(std::string_view text)
{
    if (text.size() > kMaxClientMessageBytes)
        return std::nullopt;
    if (text == "up")
        return ClientInput{ClientInput::kUp, 0, 0};
    if (text.substr(0, 5) != "down ")
        return std::nullopt;
    text.remove_prefix(5);
    const size_t space = text.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    ClientInput in{ClientInput::kDown, 0, 0};
    // "down 120 45" gives x 120 and y 45. A doubled space leaves an empty number and a third value
    // leaves trailing text, so both are refused.
    if (!parse_int(text.substr(0, space), 0, 65535, in.x) || !parse_int(text.substr(space + 1), 0, 65535, in.y))
        return std::nullopt;
    return in;
}

std::string make_control_token()
{
    std::random_device random;
    static const char digits[] = "0123456789abcdef";
    std::string token;
    // Four 32-bit values of eight hex digits each make 32 characters, lowest digit first within
    // each value. Hex digits need no escaping in a query, which suits query_value().
    for (int i = 0; i < 4; ++i) {
        uint32_t v = random();
        for (int j = 0; j < 8; ++j, v >>= 4)
            token += digits[v & 15];
    }
    return token;
}

} // namespace panelhost
