// module_variables.h - the host variables the navigator reads itself, in the
// order the gauge initializes them.
#pragma once

#include "panel_abi.h"

extern MODULE_VAR var_airspeed;        // 61, declared, never read
extern MODULE_VAR var_altitude;        // 73
extern MODULE_VAR var_vertical_speed;  // 65, declared, never read
extern MODULE_VAR var_latitude;        // 71
extern MODULE_VAR var_longitude;       // 72
extern MODULE_VAR var_wind_speed;      // 343
extern MODULE_VAR var_wind_direction;  // 344
extern MODULE_VAR var_units;           // 335
