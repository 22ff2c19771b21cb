// live_commands.h - the script's live commands:
//   listen fgfs [HOST:]PORT   receive the glider-panel FlightGear protocol
//   listen nmea ADDRESS          receive NMEA 0183 (udp:PORT, tcp:HOST:PORT, /dev/TTY[:BAUD])
//   wait SECONDS              frames in real time for that long
//   feeds                     prints each feed's counts
#pragma once

namespace panelhost {

class ScriptRunner;
class LiveLinks;

void add_live_commands(ScriptRunner &runner, LiveLinks &links);

} // namespace panelhost
