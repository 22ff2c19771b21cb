// standard_atmosphere.h - the ICAO standard atmosphere's density, for
// turning a true airspeed into what the airspeed indicator reads. The dial
// measures dynamic pressure, so it reads IAS = TAS * sqrt(rho / rho0) (the
// compressibility of the air is negligible at glider speeds).
#pragma once

namespace panelhost {

// The density at `altitude_m` (pressure altitude) as a share of the sea
// level density: the troposphere's lapse rate up to 11 km, isothermal above.
double density_ratio(double altitude_m);

// Indicated from true airspeed at `altitude_m`, and back; any speed unit.
double indicated_from_true(double true_airspeed, double altitude_m);
double true_from_indicated(double indicated_airspeed, double altitude_m);

} // namespace panelhost
