#include "stop_signal.h"

#include <csignal>

namespace panelhost {

namespace {

volatile std::sig_atomic_t requested_signal = 0;

extern "C" void note_stop_signal(int signal_number)
{
    requested_signal = signal_number;
}

} // namespace

void catch_stop_signals()
{
    struct sigaction action = {};
    action.sa_handler = note_stop_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking read or wait returns early, so its caller
    // gets to the next check soon.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // The terminal closed (an ssh session dropped): the run ends as asked,
    // its record flushed and its summary said, not killed where it stands.
    sigaction(SIGHUP, &action, nullptr);
}

int stop_signal()
{
    return requested_signal;
}

void request_stop(int signal_number)
{
    requested_signal = signal_number;
}

} // namespace panelhost
