#include "panel_host.h"

#include <cassert>

#include "renderer.h"

namespace panelhost {

namespace {

Host *current_host = nullptr;

} // namespace

Host::Host(std::string module_dir) : module_dir_(std::move(module_dir)), table_(panels_table())
{
    assert(current_host == nullptr && "one host per process");
    current_host = this;
}

Host::~Host()
{
    for (auto &g : gauges_)
        if (g->installed)
            kill(*g);
    // Unload in the reverse order of loading.
    while (!gauges_.empty())
        gauges_.pop_back();
    current_host = nullptr;
}

Host &Host::current()
{
    assert(current_host != nullptr);
    return *current_host;
}

Gauge &Host::load(const std::string &name_or_path)
{
    const std::string path = module_path(name_or_path, module_dir_);
    // A module's state exists once per process: a second gauge over it
    // (the same file through a link or another path) would share it.
    if (void *library = loaded_library(path); library != nullptr) {
        for (const auto &g : gauges_)
            if (g->module->library() == library)
                throw ModuleError("it is the module of gauge '" + g->name() + "', already loaded");
    }
    auto gauge = std::make_unique<Gauge>();
    gauge->module = std::make_unique<LoadedModule>(path, module_display_name(name_or_path), &table_);
    ++gauge_changes_;
    Gauge &g = *gauges_.emplace_back(std::move(gauge));
    install(g);
    generate(g);
    panel_.add(g);
    return g;
}

void Host::load_layout(const PanelLayout &layout)
{
    panel_.use_layout(layout);
    std::vector<GaugeSize> sizes;
    for (size_t i = 0; i < layout.gauges.size(); ++i) {
        const GaugePlacement &place = layout.gauges[i];
        Gauge *g = find(module_display_name(place.module));
        if (g == nullptr) {
            try {
                g = &load(place.module);
            } catch (const ModuleError &e) {
                throw LayoutError(layout.file + ':' + std::to_string(place.line) + ": cannot load module '" +
                                  place.module + "': " + e.what());
            }
        }
        const ELEMENT_HEADER *root = g->root();
        sizes.push_back(root != nullptr ? GaugeSize{root->picture_size.x, root->picture_size.y} : GaugeSize{});
        check_gauge_fits(layout, i, sizes);
    }
}

Gauge *Host::find(const std::string &name)
{
    for (auto &g : gauges_)
        if (g->name() == name)
            return g.get();
    return nullptr;
}

void Host::install(Gauge &g)
{
    ++gauge_changes_;
    GAUGEHDR &h = g.header();
    h.install(g.module->resources());
    h.initialize();
    if (h.version == GAUGE_VERSION_700) {
        if (h.mouse_list != nullptr) {
            mouse_.install(h.mouse_list, &h, g.root()->picture_size);
            mouse_.enroll(h.mouse_list, &h);
        }
        if (h.gauge_callback != nullptr)
            h.gauge_callback(&h, GAUGE_SERVICE_INSTALLED, 0);
    }
    g.installed = true;
}

void Host::kill(Gauge &g)
{
    ++gauge_changes_;
    GAUGEHDR &h = g.header();
    if (h.version == GAUGE_VERSION_700) {
        if (h.gauge_callback != nullptr)
            h.gauge_callback(&h, GAUGE_SERVICE_KILLED, 0);
        if (h.mouse_list != nullptr)
            mouse_.withdraw(h.mouse_list, &h);
    }
    h.kill();
    g.installed = false;
}

void Host::generate(Gauge &g, int32_t phase)
{
    g.header().generate(phase);
    note_pilot_action();
}

void Host::frame(bool draw)
{
    for (auto &g : gauges_) {
        if (!g->installed)
            continue;
        g->header().update();
        if (draw)
            g->header().draw();
    }
}

void Host::draw()
{
    for (auto &g : gauges_)
        if (g->installed)
            g->header().draw();
}

uint32_t Host::mouse(Gauge &g, int x, int y, uint32_t flags)
{
    const uint32_t flags_of_rect = mouse_.send(&g.header(), x, y, flags);
    note_pilot_action();
    return flags_of_rect;
}

uint32_t Host::press(Gauge &g, int x, int y)
{
    const uint32_t flags = mouse_.press(&g.header(), x, y);
    note_pilot_action();
    return flags;
}

void Host::repeat_held()
{
    if (mouse_.repeat_held())
        note_pilot_action();
}

void Host::release()
{
    mouse_.release();
}

int32_t Host::cursor_at(const Gauge &g, int x, int y) const
{
    const MOUSERECT *r = mouse_.hit(&g.header(), x, y);
    return r != nullptr && r->cursor > 0 ? r->cursor : 0;
}

std::vector<HostCall> Host::take_calls()
{
    std::vector<HostCall> out;
    out.swap(calls_);
    return out;
}

void Host::record(const char *operation, int32_t variable, PIXPOINT size)
{
    if (recording_)
        calls_.push_back({operation, variable, size});
}

Gauge *Host::gauge_of_root(const ELEMENT_HEADER *root)
{
    for (auto &g : gauges_)
        if (g->root() == root)
            return g.get();
    return nullptr;
}

void Host::mouse_list_install(MOUSERECT *list, GAUGEHDR *gauge, const PIXPOINT *size)
{
    const PIXPOINT picture = size != nullptr ? *size : PIXPOINT{0, 0};
    record("mouse_list_install", 0, picture);
    mouse_.install(list, gauge, picture);
}

void Host::mouse_list_register(MOUSERECT *list, GAUGEHDR *gauge)
{
    record("mouse_list_register");
    mouse_.enroll(list, gauge);
}

void Host::mouse_list_unregister(MOUSERECT *list, GAUGEHDR *gauge)
{
    record("mouse_list_unregister");
    mouse_.withdraw(list, gauge);
}

void Host::initialize_var(MODULE_VAR *var)
{
    record("initialize_var", var->id);
    var->host_binding = var->id;
    var->value = variables_.get(var->id);
}

void Host::lookup_var(MODULE_VAR *var)
{
    record("lookup_var", var->id);
    var->value = variables_.get(var->id);
}

void Host::trigger_key_event(uint32_t event_id, uint32_t value)
{
    record("trigger_key_event", static_cast<int32_t>(event_id));
    events_.record(event_id, value);
    if (event_id == kEventFlashlightToggle)
        variables_.set(kVarLamp, variables_.get(kVarLamp) != 0.0 ? 0.0 : 1.0);
}

} // namespace panelhost
