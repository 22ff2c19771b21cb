// served_panel.h - a host's panel served to browsers: starts a
// PanelServer, prints where to open it, and once a frame hands it the
// panel's changed pixels and applies the touches it took, through the
// host's mouse router as the window does.
#pragma once

#include <chrono>
#include <iosfwd>
#include <memory>
#include <string>

#include "panel_server.h"

namespace panelhost {

class Host;

struct ServeOptions {
    std::string address;   // --serve [ADDR:]PORT; "" serves nothing
    std::string page_file; // the page, in the data folder
    std::string token;     // "" for a fresh random one
};

// The page's place in a data folder.
std::string served_page_path(const std::string &data_dir);

class ServedPanel {
public:
    // Reads the page, listens and prints the addresses to open on `out`.
    // Throws ServeError for a bad address, a port in use, a missing page.
    ServedPanel(Host &host, const ServeOptions &options, std::ostream &out);
    ~ServedPanel();

    // Once a frame, after the host's frame: composes the panel, sends
    // what changed, then applies the touches that came. `repeats`: also
    // repeat a held arrow (for drivers that do not already do it each
    // frame, as the window does). `stamp_ms`: wall-clock time of the
    // newest input the frame shows (0: now); `started_ms`: when the frame
    // began (0: unknown), both passed to the page for the latency figures.
    void after_frame(bool repeats, double stamp_ms = 0, double started_ms = 0);
    // "2 clients" for a window's title; "" with none.
    std::string status() const;
    PanelServer &server() { return *server_; }

private:
    std::string layout_members() const;

    Host &host_;
    std::unique_ptr<PanelServer> server_;
    Region changed_;
    bool holding_ = false;
};

// Wall-clock milliseconds since the epoch, the clock the page can read too;
// of a steady-clock moment, or 0 for the steady clock's epoch (no moment).
double wall_clock_ms();
double wall_clock_ms(std::chrono::steady_clock::time_point moment);

} // namespace panelhost
