// panel_services.h - the PANELS table handed to every module: C functions
// that forward each operation to the current host.
#pragma once

#include "panel_abi.h"

namespace panelhost {

PANELS panels_table();

} // namespace panelhost
