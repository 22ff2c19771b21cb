// serve_rules.h - what the panel server decides from a client's words
// alone, apart from any socket so that it can be tested and fuzzed: the
// listening address, which file a path names, whether a token or an
// Origin is good, and what a client's WebSocket message asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace panelhost {

struct ServeAddress {
    std::string host = "127.0.0.1"; // loopback unless the user names one
    uint16_t port = 0;              // 0 picks a free port
};

// "[ADDR:]PORT": "8080", "0.0.0.0:8080", "[::1]:8080", "localhost:8080"
// (a name is resolved when the server listens). nullopt with `error` set
// when malformed.
std::optional<ServeAddress> parse_serve_address(std::string_view text, std::string &error);

// A request's target in origin form: an absolute-form target
// ("http://host:port/path?q", as proxies send) without its scheme and
// authority, which go to `authority`; any other target as it is.
std::string_view origin_form(std::string_view target, std::string_view &authority);

// A Host (or absolute target's authority) the server answers: an IP
// literal, "localhost" or one of `own_names` (this machine's names), with
// any port. Any other name may be another site's, re-pointed at this
// address (DNS rebinding), whose pages must not reach the panel. A request
// without a Host names no site and passes.
bool host_allowed(std::string_view host, const std::vector<std::string> &own_names);
// This machine's name, short and full, lower case.
std::vector<std::string> own_host_names();

// How many connections the server keeps open at once: `wanted`, but
// always below the process's open-file limit with room for the run's own
// files (recordings, pictures, feeds) and for the connections turned away.
int connection_cap(uint64_t open_file_limit, int wanted);
// Files kept for the run beside the server's connections.
constexpr int kFilesKeptForTheRun = 128;
// Connections over the cap being answered "busy" at once, at most.
constexpr int kMaxTurningAway = 64;

// The one page the server has: "/" and "/index.html" (with any query);
// every other path is not found, so no other file is ever reachable.
bool is_page_path(std::string_view target);
// The WebSocket endpoint: "/ws" with any query.
bool is_socket_path(std::string_view target);

// The value of `name` in the target's query ("/ws?token=ab&x=1"), "" when
// absent. Only plain characters: a value holding '%' or '+' is returned
// as it is (tokens never hold them).
std::string query_value(std::string_view target, std::string_view name);

// Compares in time independent of where the first difference is.
bool same_token(std::string_view a, std::string_view b);

// A browser's WebSocket is accepted only from a page of this server: its
// Origin is http://HOST where HOST is the Host the request was sent to. A
// client that sends no Origin is not a browser and cannot be tricked into
// calling by another site's page, so it passes.
bool origin_allowed(std::string_view origin, bool has_origin, std::string_view host);

// What a client may send: "down X Y" (the finger or button goes down at
// panel pixel X, Y), "up". Anything else, or more than this, is garbage.
struct ClientInput {
    enum Kind { kDown, kUp };
    Kind kind = kUp;
    int x = 0, y = 0;
};
constexpr size_t kMaxClientMessageBytes = 64;
std::optional<ClientInput> parse_client_message(std::string_view text);

// 32 hex digits from the system's random source.
std::string make_control_token();

} // namespace panelhost
