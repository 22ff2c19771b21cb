// panel_host.h - the panel host: the modules it has loaded, the simulation
// variables it feeds them, and the frame that updates and draws them.
//
// One frame, from the clock tick to the pixels: the driver (script, replay)
// sets the clock and the variables, then frame() calls every installed
// gauge's update routine, whose element_list_update walks the element tree
// filling each slot from its variable and running its callback, and then its
// draw routine, whose element_list_plot hands the tree to the renderer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framebuffer.h"
#include "gauge.h"
#include "host_variables.h"
#include "module_loader.h"
#include "mouse_router.h"
#include "panel.h"
#include "panel_abi.h"
#include "region.h"

namespace panelhost {

class Renderer;

// A host operation a module called, for tests that watch the calls.
struct HostCall {
    std::string operation;
    int32_t variable = 0; // initialize_var / lookup_var: the variable's id
    PIXPOINT size{0, 0};  // mouse_list_install: the size passed
};

class Host {
public:
    explicit Host(std::string module_dir);
    ~Host();
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    // The host whose PANELS table the modules are using (one per process).
    static Host &current();

    HostVariables &variables() { return variables_; }
    EventLog &events() { return events_; }
    const std::string &module_dir() const { return module_dir_; }

    // Loads a module (throws ModuleError) and installs, initializes and
    // generates its gauge; the panel places it (see Panel::add).
    Gauge &load(const std::string &name_or_path);
    // Takes the layout's panel size and places, then loads every gauge of
    // the layout in order as `load` does (a gauge already loaded just
    // moves). Throws LayoutError naming the layout line of a module that
    // cannot be loaded or a gauge that does not fit.
    void load_layout(const PanelLayout &layout);
    Panel &panel() { return panel_; }
    Gauge *find(const std::string &name);
    const std::vector<std::unique_ptr<Gauge>> &gauges() const { return gauges_; }

    // Gauge life: install runs install and initialize (and, for a version
    // 700 gauge, the header's mouse list and service 2); kill runs service
    // 12 and the header's list removal for 700, then kill.
    void install(Gauge &g);
    void kill(Gauge &g);
    void generate(Gauge &g, int32_t phase = 0);

    // One panel frame: every installed gauge, in load order, updated then
    // drawn. Without `draw` the gauges are only updated: a headless frame
    // whose picture nobody looks at (drawing changes no gauge state, so the
    // next drawn frame shows the same as if every frame had been drawn).
    void frame(bool draw = true);
    // Draws every installed gauge as its last update left it: a headless
    // driver does this before it takes a picture of frames it did not draw.
    void draw();

    // A mouse event at pixel x, y of the gauge's background: runs the
    // callback of the rectangle there with `flags`; with MOUSE_REPEAT in
    // `flags` only a rectangle that asks for repeats is called. Returns the
    // rectangle's own mouse flags (0 when no callback ran).
    uint32_t mouse(Gauge &g, int x, int y, uint32_t flags);
    // The gauge's clickable rectangles, in mouse list order.
    std::vector<const MOUSERECT *> buttons(const Gauge &g) const { return mouse_.buttons(&g.header()); }

    // The left button, as a window or a script works it: press goes down at
    // the gauge's pixel x, y (one click to the rectangle there, which it
    // remembers; returns its mouse flags, 0 for none); repeat_held, before
    // each frame while the button stays down, repeats to that rectangle if
    // it asks for repeats; release lets go.
    uint32_t press(Gauge &g, int x, int y);
    void repeat_held();
    void release();
    // The cursor code of the rectangle at the gauge's pixel x, y (its
    // MOUSERECT cursor field), 0 for none.
    int32_t cursor_at(const Gauge &g, int x, int y) const;

    // Off: every gauge drawing starts from nothing and every glyph is
    // rasterized anew (the pictures must not change; for tests).
    void set_drawing_caches(bool on)
    {
        drawing_caches_ = on;
        panel_.set_caching(on);
    }

    // What changes the panel other than a frame, for the replay's
    // checkpoints. A pilot action (a click, a repeat of a held button, a
    // generate, a variable set by hand) changes the flight's course from
    // then on; `watch` is called after each (nullptr: nobody watches). A
    // change of the gauges (load, install, kill) changes what the host and
    // the modules point at, so no state saved before it can be put back.
    void watch_pilot_actions(std::function<void()> watch) { pilot_action_watch_ = std::move(watch); }
    void note_pilot_action()
    {
        if (pilot_action_watch_)
            pilot_action_watch_();
    }
    uint64_t gauge_changes() const { return gauge_changes_; }

    // Host calls made by the modules, when recording is on.
    void record_calls(bool on) { recording_ = on; }
    std::vector<HostCall> take_calls();

    // The PANELS operations, reached through the table's C trampolines.
    void element_list_query(ELEMENT_HEADER *root);
    void element_list_install(ELEMENT_HEADER *root, PANEL_RESOURCES *resources);
    void element_list_initialize(ELEMENT_HEADER *root);
    void element_list_update(ELEMENT_HEADER *root);
    void element_list_generate(ELEMENT_HEADER *root, int32_t phase);
    void element_list_plot(ELEMENT_HEADER *root);
    void element_list_kill(ELEMENT_HEADER *root);
    void mouse_list_install(MOUSERECT *list, GAUGEHDR *gauge, const PIXPOINT *size);
    void mouse_list_register(MOUSERECT *list, GAUGEHDR *gauge);
    void mouse_list_unregister(MOUSERECT *list, GAUGEHDR *gauge);
    void initialize_var(MODULE_VAR *var);
    void lookup_var(MODULE_VAR *var);
    void trigger_key_event(uint32_t event_id, uint32_t value);

private:
    void record(const char *operation, int32_t variable = 0, PIXPOINT size = {0, 0});
    Gauge *gauge_of_root(const ELEMENT_HEADER *root);
    void load_pictures(ELEMENT_HEADER *element, PANEL_ELEMENT_STATE &state, const LoadedModule *module);

    std::string module_dir_;
    PANELS table_{};
    HostVariables variables_;
    EventLog events_;
    MouseRouter mouse_;
    std::vector<std::unique_ptr<Gauge>> gauges_;
    Panel panel_;
    bool recording_ = false;
    std::vector<HostCall> calls_;
    std::unique_ptr<Renderer> renderer_;
    bool drawing_caches_ = true;
    std::function<void()> pilot_action_watch_;
    uint64_t gauge_changes_ = 0;
    std::vector<ELEMENT_STRING *> texts_; // the update's string elements, reused
};

// The PANELS table handed to every module: C functions that forward each
// operation to the current host (panel_services.cpp).
PANELS panels_table();

} // namespace panelhost
