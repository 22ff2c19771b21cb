// stop_signal.h - a request to stop, from SIGINT, SIGTERM or SIGHUP: the handler
// only notes the signal; drivers check it between commands and frames, so
// that the run unwinds normally (gauges killed, modules unloaded, files
// closed) instead of dying in the middle of a frame.
#pragma once

namespace panelhost {

// Catches SIGINT, SIGTERM and SIGHUP from now on. A second signal of the same kind
// ends the process at once, for a run that no longer reaches a check.
void catch_stop_signals();

// The signal that asked to stop, or 0.
int stop_signal();

// Asks to stop as if `signal_number` had arrived (0 withdraws the request).
void request_stop(int signal_number);

} // namespace panelhost
