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
#include <memory>
#include <string>
#include <vector>

#include "framebuffer.h"
#include "host_variables.h"
#include "module_loader.h"
#include "mouse_router.h"
#include "panel.h"
#include "panel_layout.h"
#include "panel_abi.h"

namespace panelhost {

class TextRenderer;

// What the last update produced for one element, for `show`.
struct ElementView {
    int32_t kind = 0;
    int slot_count = 0;
    double values[3] = {0, 0, 0};
    std::string text;
};

// One loaded module and its gauge.
struct Gauge {
    std::unique_ptr<LoadedModule> module;
    bool installed = false;
    std::vector<ElementView> views; // list order
    Framebuffer drawn;              // the picture of the last draw

    const std::string &name() const { return module->name(); }
    GAUGEHDR &header() const { return module->gauge(); }
    ELEMENT_HEADER *root() const { return *module->gauge().element_list; }
};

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
    // generates its gauge.
    Gauge &load(const std::string &name_or_path);
    Gauge *find(const std::string &name);
    const std::vector<std::unique_ptr<Gauge>> &gauges() const { return gauges_; }

    // Gauge life: install runs install and initialize (and, for a version
    // 700 gauge, the header's mouse list and service 2); kill runs service
    // 12 and the header's list removal for 700, then kill.
    void install(Gauge &g);
    void kill(Gauge &g);
    void generate(Gauge &g, int32_t phase = 0);

    // One panel frame: every installed gauge, in load order, updated then
    // drawn.
    void frame();

    // A mouse event at pixel x, y of the gauge's background: runs the
    // callback of the rectangle there with `flags`; with MOUSE_REPEAT in
    // `flags` only a rectangle that asks for repeats is called. Returns the
    // rectangle's own mouse flags (0 when no callback ran).
    uint32_t mouse(Gauge &g, int x, int y, uint32_t flags);

    // TEMPORARY stand-in for the screen branch's panel and mouse interface.
    Panel &panel() { return panel_; }
    void load_layout(const PanelLayout &layout);
    uint32_t press(Gauge &g, int x, int y);
    void repeat_held();
    void release();
    int32_t cursor_at(const Gauge &g, int x, int y) const;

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
    bool recording_ = false;
    std::vector<HostCall> calls_;
    std::unique_ptr<TextRenderer> text_;
    Panel panel_{gauges_};
    Gauge *held_ = nullptr;
    int held_x_ = 0, held_y_ = 0;
};

} // namespace panelhost
