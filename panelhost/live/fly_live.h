// fly_live.h - the panel flown from its live feeds until the user stops it:
// frames in real time, the whole panel kept as a picture once a second
// (headless), the feeds' counts and any stall on the log.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace panelhost {

class ScriptRunner;
class LiveLinks;

struct FlyLiveOptions {
    double seconds = 0;  // 0: until SIGINT or SIGTERM (or keep_going says stop)
    std::string picture; // the whole panel, rewritten once a second; "" for none
    // Asked between frames' stretches of a tenth of a second (a window that
    // was closed says false); none: fly on.
    std::function<bool()> keep_going;
};

// Returns 0 when stopped as asked, 2 when the panel is empty. A picture
// that cannot be written is said on `err` once and the flight goes on.
int fly_live(ScriptRunner &runner, LiveLinks &links, const FlyLiveOptions &options, std::ostream &err);

} // namespace panelhost
