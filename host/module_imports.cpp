#include "module_imports.h"

PANEL_IMPORT_TABLE ImportTable = {
    {PANEL_IMPORT_PANELS_ID, nullptr},
    {0, nullptr},
};
