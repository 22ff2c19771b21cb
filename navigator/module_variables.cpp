// module_variables.cpp - the host variables the navigator reads itself. The
// gauge initializes them once when it is installed; every reader calls
// lookup_var right before it takes a value.
#include "module_variables.h"

MODULE_VAR var_airspeed = {61, 0, 0.0};
MODULE_VAR var_altitude = {73, 0, 0.0};
MODULE_VAR var_vertical_speed = {65, 0, 0.0};
MODULE_VAR var_latitude = {71, 0, 0.0};
MODULE_VAR var_longitude = {72, 0, 0.0};
MODULE_VAR var_wind_speed = {343, 0, 0.0};
MODULE_VAR var_wind_direction = {344, 0, 0.0};
MODULE_VAR var_units = {335, 0, 0.0};
