#include "gauge_skeleton.h"

#include "module_imports.h"

namespace {

ELEMENT_HEADER *root_element()
{
    return *gauge_header.element_list;
}

void module_init() {}
void module_deinit() {}

GAUGEHDR *const gauge_list[] = {&gauge_header, nullptr};

} // namespace

const PANEL_LINKAGE Linkage = {
    PANEL_MODULE_ID, module_init, module_deinit, {0, 0, 0}, gauge_list,
};

void gauge_query(void)
{
    panel_host()->element_list_query(root_element());
}

void gauge_install(PANEL_RESOURCES *resources)
{
    ELEMENT_HEADER *root = root_element();
    panel_host()->element_list_install(root, resources);
    // The mouse list comes second: its size is the background picture that
    // element_list_install has just loaded.
    if (gauge_content.own_mouse_list != nullptr) {
        panel_host()->mouse_list_install(gauge_content.own_mouse_list, &gauge_header,
                                         &root->picture_size);
        panel_host()->mouse_list_register(gauge_content.own_mouse_list, &gauge_header);
    }
}

void gauge_initialize(void)
{
    for (int32_t i = 0; i < gauge_content.module_var_count; ++i)
        panel_host()->initialize_var(gauge_content.module_vars[i]);
    panel_host()->element_list_initialize(root_element());
}

void gauge_update(void)
{
    panel_host()->element_list_update(root_element());
}

void gauge_generate(int32_t phase)
{
    panel_host()->element_list_generate(root_element(), phase);
    if (gauge_content.after_generate != nullptr)
        gauge_content.after_generate();
}

void gauge_draw(void)
{
    panel_host()->element_list_plot(root_element());
}

void gauge_kill(void)
{
    if (gauge_content.own_mouse_list != nullptr)
        panel_host()->mouse_list_unregister(gauge_content.own_mouse_list, &gauge_header);
    panel_host()->element_list_kill(root_element());
}
