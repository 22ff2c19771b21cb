// live_panel.h - a real host with the live links, run in this process so
// that a test can feed it over loopback while its script waits, and the
// loopback ends a test talks through.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "live_links.h"
#include "panel_host.h"
#include "script_runner.h"
#include "temp_folder.h"

namespace livetest {

// Polls `done` until it holds or `timeout` passes; true when it held.
bool wait_until(const std::function<bool()> &done, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The four gauges in a working folder with the example waypoint file.
class LivePanel {
public:
    explicit LivePanel(panelhost::LiveSettings settings = {});

    // Runs script lines; fails the test on a script error.
    void run(const std::string &script);
    // Adds a script command for the test's own steps.
    void command(const std::string &name, std::function<void(const panelhost::ScriptRunner::Words &)> fn);

    panelhost::Host &host() { return host_; }
    panelhost::ScriptRunner &runner() { return runner_; }
    panelhost::LiveLinks &links() { return links_; }
    std::string log() const { return log_.str(); }
    // What the script printed since the last take.
    std::string take_output();

private:
    testsupport::WorkingFolder folder_;
    panelhost::Host host_;
    std::ostringstream out_, log_;
    panelhost::ScriptRunner runner_;
    panelhost::LiveLinks links_;
};

// Loopback senders.
class UdpSender {
public:
    explicit UdpSender(int port);
    ~UdpSender();
    void send(const std::string &datagram);

private:
    int fd_;
    int port_;
};

// A TCP server on a free loopback port that takes one client at a time.
class TcpServer {
public:
    TcpServer();
    ~TcpServer();
    int port() const { return port_; }
    // Waits for the next client (failing the test after a timeout).
    bool accept_client();
    void send(const std::string &bytes);
    void drop_client();

private:
    int listen_fd_ = -1;
    int client_fd_ = -1;
    int port_ = 0;
};

// A pseudo-terminal pair: the panel reads the serial end, the test writes
// the other.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    const std::string &serial_device() const { return device_; }
    void send(const std::string &bytes);

private:
    int master_fd_ = -1;
    std::string device_;
};

} // namespace livetest
