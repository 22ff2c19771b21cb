// What the panel server decides from a client's words alone.
#include <gtest/gtest.h>

#include <set>

#include "serve_rules.h"

namespace panelhost {
namespace {

TEST(ServeAddress, LoopbackUnlessAnAddressIsNamedAndBadOnesNamed)
{
    // A bare port means loopback, and the brackets around an IPv6 address are removed from the
    // host. 65535 is the highest port accepted, and signs or trailing letters are refused rather
    // than skipped.
    struct Case {
        const char *text;
        const char *host; // nullptr: rejected
        int port;
    } cases[] = {
        {"8080", "127.0.0.1", 8080},     {"0.0.0.0:8080", "0.0.0.0", 8080}, {"[::1]:9000", "::1", 9000},
        {"0", "127.0.0.1", 0},           {"65535", "127.0.0.1", 65535},     {"65536", nullptr, 0},
        {"", nullptr, 0},                {":8080", nullptr, 0},             {"host:", nullptr, 0},
        {"-1", nullptr, 0},              {"80a", nullptr, 0},               {"+80", nullptr, 0},
        {"localhost:8080", "localhost", 8080},
    };
    for (const Case &c : cases) {
        std::string error;
        const auto got = parse_serve_address(c.text, error);
        if (c.host == nullptr) {
            EXPECT_FALSE(got) << c.text;
            EXPECT_NE(error.find(c.text), std::string::npos) << "the message names what was given: " << error;
            // A rejected text has no address to look into, so the checks below must not run.
            continue;
        }
        ASSERT_TRUE(got) << c.text << ": " << error;
        EXPECT_EQ(got->host, c.host);
        EXPECT_EQ(got->port, c.port);
    }
}

TEST(ServePaths, OnlyThePageAndTheSocketAreReachable)
{
    // The query is left out of the comparison, so a page opened with a token or a gauge is still
    // the page.
    for (const char *page : {"/", "/index.html", "/?token=ab", "/?gauge=routica_nav&token=x"})
        EXPECT_TRUE(is_page_path(page)) << page;
    // Paths are matched as written: dots and percent escapes are not resolved, so "/./index.html"
    // is refused too.
    for (const char *other : {"", "//", "/../etc/passwd", "/%2e%2e/etc/passwd", "/serve/panel.html", "/index.html/",
                              "/panel.html", "index.html", "/ws", "/./index.html"})
        EXPECT_FALSE(is_page_path(other)) << other;
    EXPECT_TRUE(is_socket_path("/ws?token=1"));
    EXPECT_FALSE(is_socket_path("/ws/"));
}

TEST(ServeToken, FromTheQueryComparedWhole)
{
    EXPECT_EQ(query_value("/ws?token=abc", "token"), "abc");
    EXPECT_EQ(query_value("/ws?x=1&token=abc&y=2", "token"), "abc");
    // The key must match whole: "tokens" is not "token". A missing key gives the empty string.
    EXPECT_EQ(query_value("/ws?tokens=abc", "token"), "");
    EXPECT_EQ(query_value("/ws", "token"), "");
    EXPECT_TRUE(same_token("0123abcd", "0123abcd"));
    EXPECT_FALSE(same_token("0123abcd", "0123abce"));
    // A correct beginning is not enough; the lengths must match too.
    EXPECT_FALSE(same_token("0123abc", "0123abcd"));
    // query_value() gives "" for a request without a token, so two empty strings must not count as
    // a match.
    EXPECT_FALSE(same_token("", "")) << "no token is never the token";

    std::set<std::string> tokens;
    for (int i = 0; i < 50; ++i) {
        const std::string t = make_control_token();
        // 32 lowercase hex digits hold 128 bits, which makes a repeat among 50 tokens practically
        // impossible.
        EXPECT_EQ(t.size(), 32u);
        EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos);
        tokens.insert(t);
    }
    EXPECT_EQ(tokens.size(), 50u) << "tokens repeat";
}

TEST(ServeOrigin, OnlyThisServersOwnPages)
{
    EXPECT_TRUE(origin_allowed("http://127.0.0.1:8080", true, "127.0.0.1:8080"));
    EXPECT_TRUE(origin_allowed("", false, "127.0.0.1:8080")) << "no Origin: not a browser";
    EXPECT_FALSE(origin_allowed("http://evil.example", true, "127.0.0.1:8080"));
    EXPECT_FALSE(origin_allowed("http://127.0.0.1:8081", true, "127.0.0.1:8080"));
    // The allowed origin is a prefix of this one, so comparing only the beginning would let it in.
    EXPECT_FALSE(origin_allowed("http://127.0.0.1:8080.evil.example", true, "127.0.0.1:8080"));
    EXPECT_FALSE(origin_allowed("null", true, "127.0.0.1:8080"));
    // Nothing follows the scheme and the Host is empty too. The two being equal must not be
    // enough.
    EXPECT_FALSE(origin_allowed("http://", true, ""));
}

TEST(ServeHost, OnlyAddressesLocalhostAndThisMachinesNames)
{
    // The names are passed in, so the table gives the same result on whatever machine runs it.
    const std::vector<std::string> own = {"glider-pc", "glider-pc.local"};
    struct Case {
        const char *host;
        bool allowed;
    } cases[] = {
        {"127.0.0.1:8080", true},   {"127.0.0.1", true},         {"192.168.1.20:80", true}, {"[::1]:8080", true},
        {"[fe80::1]", true},        {"localhost:8080", true},    {"LOCALHOST", true},       {"localhost.:80", true},
        {"glider-pc:8080", true},   {"Glider-PC.local", true},   {"", true},
        {"evil.example:8080", false}, {"127.0.0.1.evil.example", false}, {"localhost.evil.example:80", false},
        {"glider-pc.evil.example", false}, {"[::1", false}, {"[::1]x", false}, {"[evil.example]:80", false},
        {"::1", false},            {":8080", false},            {"300.1.1.1", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(host_allowed(c.host, own), c.allowed) << c.host;
    // The machine's own name passes as it is told to clients.
    for (const std::string &name : own_host_names())
        EXPECT_TRUE(host_allowed(name + ":8080", own_host_names())) << name;
}

TEST(ServeTarget, AbsoluteFormIsServedAsItsPath)
{
    // An absolute target is split into authority and path, and a missing path becomes "/". What
    // lacks "://" stays unchanged with an empty authority, as "http:/x" does.
    struct Case {
        const char *target, *path, *authority;
    } cases[] = {
        {"/", "/", ""},
        {"/ws?token=ab", "/ws?token=ab", ""},
        {"http://127.0.0.1:8080/", "/", "127.0.0.1:8080"},
        {"HTTP://localhost:8080/ws?token=ab", "/ws?token=ab", "localhost:8080"},
        {"http://127.0.0.1:8080", "/", "127.0.0.1:8080"},
        {"ws://[::1]:80/ws", "/ws", "[::1]:80"},
        {"http:/x", "http:/x", ""},
        {"*", "*", ""},
    };
    for (const Case &c : cases) {
        // Starting from "unset" shows that the function clears the authority itself when the
        // target has none.
        std::string_view authority = "unset";
        EXPECT_EQ(origin_form(c.target, authority), c.path) << c.target;
        EXPECT_EQ(authority, c.authority) << c.target;
    }
}

TEST(ServeConnections, CapKeepsFilesForTheRun)
{
    // With Debian's default of 1024 files, what is kept for the run and the
    // connections turned away stays free.
    EXPECT_EQ(connection_cap(1024, 512), 512);
    // More is asked for than fits, so the file limit less both reserves decides.
    EXPECT_EQ(connection_cap(1024, 5000), 1024 - kFilesKeptForTheRun - kMaxTurningAway);
    // With files to spare, the number asked for is the ceiling.
    EXPECT_EQ(connection_cap(1 << 20, 512), 512);
    // A tiny limit keeps half of it.
    EXPECT_EQ(connection_cap(100, 512), 50);
    // Half of 1 would round down to 0, so the cap is held at one connection at least. Asking for 0
    // also gives 1.
    EXPECT_EQ(connection_cap(1, 512), 1);
    EXPECT_EQ(connection_cap(1024, 0), 1);
    // Asking for 1 << 30 makes the file limit decide, and the cap plus both reserves must then fit
    // inside it.
    for (uint64_t limit : {400u, 1024u, 4096u})
        EXPECT_LE(connection_cap(limit, 1 << 30) + kMaxTurningAway + kFilesKeptForTheRun, static_cast<int>(limit))
            << limit;
}

TEST(ClientMessage, DownAndUpOnlyEverythingElseGarbage)
{
    const auto down = parse_client_message("down 12 345");
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind, ClientInput::kDown);
    EXPECT_EQ(down->x, 12);
    EXPECT_EQ(down->y, 345);
    EXPECT_EQ(parse_client_message("up")->kind, ClientInput::kUp);
    // The form is exact: single spaces, plain decimal digits, nothing after the last number. 65536
    // is one past the largest coordinate accepted.
    for (const char *bad : {"", "up ", "UP", "down", "down 1", "down 1 2 3", "down -1 2", "down 1 +2", "down 1  2",
                            "down 65536 1", "down 1 2\n", "down 0x10 1", "down 1.5 2", "hello"})
        EXPECT_FALSE(parse_client_message(bad)) << '"' << bad << '"';
    // "down 1 2" is 8 characters, so a length of 9 keeps the zero byte in the string. It must be
    // seen as garbage, not taken as the end of the text.
    EXPECT_FALSE(parse_client_message(std::string("down 1 2\0", 9)));
    // A hundred digits overflow every built-in integer type, and the parser must reject the number
    // rather than wrap it.
    EXPECT_FALSE(parse_client_message("down " + std::string(100, '1') + " 2"));
}

} // namespace
} // namespace panelhost
