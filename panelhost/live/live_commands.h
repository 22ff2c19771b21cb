// live_commands.h - the script's live commands:
//   listen fgfs [HOST:]PORT   receive the glider-panel FlightGear protocol
//   listen nmea ADDRESS          receive NMEA 0183 (udp:PORT, tcp:HOST:PORT, /dev/TTY[:BAUD])
//   listen xplane [HOST[:PORT]]  subscribe to X-Plane (found by its beacon without a host)
//   listen condor ADDRESS [1|2|3]  Condor's NMEA (as nmea), of Condor version 2 unless named
//   listen condor-udp [HOST:]PORT  Condor 3's UDP instrument stream, with condor's position
//   listen gpsd [HOST:PORT]      gpsd's reports (localhost:2947 without an address)
//   wait SECONDS              frames in real time for that long
//   feeds                     prints each feed's counts and the age of its last data
#pragma once

namespace panelhost {

class ScriptRunner;
class LiveLinks;

void add_live_commands(ScriptRunner &runner, LiveLinks &links);

} // namespace panelhost
