// panel_services.cpp - the PANELS table handed to every module: C functions
// that forward each operation to the current host.
#include "panel_host.h"

namespace panelhost {

namespace {

void query(ELEMENT_HEADER *root) { Host::current().element_list_query(root); }
void install(ELEMENT_HEADER *root, PANEL_RESOURCES *r) { Host::current().element_list_install(root, r); }
void initialize(ELEMENT_HEADER *root) { Host::current().element_list_initialize(root); }
void update(ELEMENT_HEADER *root) { Host::current().element_list_update(root); }
void generate(ELEMENT_HEADER *root, int32_t phase) { Host::current().element_list_generate(root, phase); }
void plot(ELEMENT_HEADER *root) { Host::current().element_list_plot(root); }
void kill(ELEMENT_HEADER *root) { Host::current().element_list_kill(root); }

void mouse_install(MOUSERECT *list, GAUGEHDR *gauge, const PIXPOINT *size)
{
    Host::current().mouse_list_install(list, gauge, size);
}
void mouse_register(MOUSERECT *list, GAUGEHDR *gauge) { Host::current().mouse_list_register(list, gauge); }
void mouse_unregister(MOUSERECT *list, GAUGEHDR *gauge) { Host::current().mouse_list_unregister(list, gauge); }

void initialize_var(MODULE_VAR *var) { Host::current().initialize_var(var); }
void lookup_var(MODULE_VAR *var) { Host::current().lookup_var(var); }
void trigger_key_event(uint32_t id, uint32_t value) { Host::current().trigger_key_event(id, value); }

} // namespace

PANELS panels_table()
{
    PANELS t{};
    t.version = PANELS_VERSION;
    t.element_list_query = query;
    t.element_list_install = install;
    t.element_list_initialize = initialize;
    t.element_list_update = update;
    t.element_list_generate = generate;
    t.element_list_plot = plot;
    t.element_list_kill = kill;
    t.mouse_list_install = mouse_install;
    t.mouse_list_register = mouse_register;
    t.mouse_list_unregister = mouse_unregister;
    t.initialize_var = initialize_var;
    t.lookup_var = lookup_var;
    t.trigger_key_event = trigger_key_event;
    return t;
}

} // namespace panelhost
