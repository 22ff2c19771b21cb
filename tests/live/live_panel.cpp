#include "live_panel.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "live_commands.h"

namespace livetest {

bool wait_until(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

LivePanel::LivePanel(panelhost::LiveSettings settings)
    : host_(PANEL_MODULE_DIR), runner_(host_, out_), links_(runner_.loop(), log_, settings)
{
    std::filesystem::copy_file(EXAMPLES_DIR "/ROUTICA.dat", "ROUTICA.dat");
    panelhost::add_live_commands(runner_, links_);
}

void LivePanel::run(const std::string &script)
{
    std::istringstream in(script);
    std::ostringstream err;
    ASSERT_EQ(runner_.run(in, "test.script", err), 0) << err.str();
}

void LivePanel::command(const std::string &name, std::function<void(const panelhost::ScriptRunner::Words &)> fn)
{
    runner_.add_command(name, std::move(fn));
}

std::string LivePanel::take_output()
{
    std::string s = out_.str();
    out_.str("");
    return s;
}

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

} // namespace

UdpSender::UdpSender(int port) : fd_(socket(AF_INET, SOCK_DGRAM, 0)), port_(port) {}

UdpSender::~UdpSender()
{
    close(fd_);
}

void UdpSender::send(const std::string &datagram)
{
    const sockaddr_in to = loopback(port_);
    ASSERT_EQ(sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to),
              static_cast<ssize_t>(datagram.size()));
}

TcpServer::TcpServer() : listen_fd_(socket(AF_INET, SOCK_STREAM, 0))
{
    sockaddr_in a = loopback(0);
    bind(listen_fd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    listen(listen_fd_, 4);
    socklen_t len = sizeof a;
    getsockname(listen_fd_, reinterpret_cast<sockaddr *>(&a), &len);
    port_ = ntohs(a.sin_port);
}

TcpServer::~TcpServer()
{
    drop_client();
    close(listen_fd_);
}

bool TcpServer::accept_client()
{
    pollfd p{listen_fd_, POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0)
        return false;
    client_fd_ = accept(listen_fd_, nullptr, nullptr);
    return client_fd_ >= 0;
}

void TcpServer::send(const std::string &bytes)
{
    ASSERT_EQ(write(client_fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

void TcpServer::drop_client()
{
    if (client_fd_ >= 0)
        close(client_fd_);
    client_fd_ = -1;
}

PseudoTerminal::PseudoTerminal() : master_fd_(posix_openpt(O_RDWR | O_NOCTTY))
{
    grantpt(master_fd_);
    unlockpt(master_fd_);
    device_ = ptsname(master_fd_);
}

PseudoTerminal::~PseudoTerminal()
{
    close(master_fd_);
}

void PseudoTerminal::send(const std::string &bytes)
{
    ASSERT_EQ(write(master_fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

} // namespace livetest
