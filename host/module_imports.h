/*
 * module_imports.h - a module's side of the import table.
 *
 * Every gauge module compiles module_imports.cpp in: it defines the exported
 * ImportTable, whose PANELS pointer the host fills before the module's init
 * routine runs. Module code reaches the host's operations only through
 * panel_host().
 */
#ifndef MODULE_IMPORTS_H
#define MODULE_IMPORTS_H

#include "panel_abi.h"

PANEL_EXPORT PANEL_IMPORT_TABLE ImportTable;

/* The host's operations. Valid from before the module's init routine until
 * the module is unloaded; calling it before the host has filled the table is
 * a host error. */
static inline const PANELS *panel_host(void)
{
    return ImportTable.panels.pointer;
}

#endif
