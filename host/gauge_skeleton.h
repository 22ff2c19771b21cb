/*
 * gauge_skeleton.h - the seven standard routines every gauge module shares.
 *
 * A module defines `gauge_header` (naming the routines below) and
 * `gauge_content` (what the routines work on); gauge_skeleton.cpp supplies
 * the routines, the empty module init and deinit, and the exported Linkage
 * that lists the one gauge.
 *
 * Library entry: a Windows gauge DLL has an entry routine that returns 1 for
 * process and thread attach and detach and does nothing else. A Linux shared
 * library needs no such routine: loading and unloading run no module code
 * (the modules use no static constructors with effects and no
 * __attribute__((constructor))), which is the same "succeed and do nothing".
 */
#ifndef GAUGE_SKELETON_H
#define GAUGE_SKELETON_H

#include "panel_abi.h"

/* What one module's routines work on. */
typedef struct GAUGE_CONTENT {
    /* The module's own mouse list, installed and registered by install and
     * unregistered by kill; NULL for a gauge without one (and for a version
     * 700 gauge, whose list the host installs from the header). */
    MOUSERECT *own_mouse_list;
    /* Module variables, initialized in this order by initialize. */
    MODULE_VAR *const *module_vars;
    int32_t module_var_count;
    /* Runs after element_list_generate; NULL for none. */
    void (*after_generate)(void);
} GAUGE_CONTENT;

/* Defined by the module. */
extern GAUGEHDR gauge_header;
extern const GAUGE_CONTENT gauge_content;

/* The seven standard routines, for the module's gauge_header. */
void gauge_query(void);
void gauge_install(PANEL_RESOURCES *resources);
void gauge_initialize(void);
void gauge_update(void);
void gauge_generate(int32_t phase);
void gauge_draw(void);
void gauge_kill(void);

#ifdef __cplusplus
/* The gauge header of a module built on this skeleton: its version, name,
 * root variable and default width, the seven routines above, and for a
 * version 700 gauge its mouse list and gauge callback. */
constexpr GAUGEHDR standard_gauge_header(int32_t version, const char *name, ELEMENT_HEADER *const *root,
                                         int32_t default_width, MOUSERECT *mouse_list = nullptr,
                                         GAUGE_CALLBACK gauge_callback = nullptr)
{
    return GAUGEHDR{.version = version,
                    .name = name,
                    .element_list = root,
                    .query = gauge_query,
                    .install = gauge_install,
                    .initialize = gauge_initialize,
                    .update = gauge_update,
                    .generate = gauge_generate,
                    .draw = gauge_draw,
                    .kill = gauge_kill,
                    .default_size = {default_width, 0},
                    .mouse_list = mouse_list,
                    .gauge_callback = gauge_callback};
}
#endif

/* Exported module descriptor listing gauge_header. */
PANEL_EXPORT const PANEL_LINKAGE Linkage;

#endif
