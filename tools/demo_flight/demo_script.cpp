/*
 * Turns a flight's event list into a text script of button presses and waits. The waits, including
 * those after presses, advance one running clock, and each event's wait is its time minus what the
 * script has already spent. The events therefore have to come in time order, and the setup presses
 * have to fit in before take-off.
 */
#include "demo_script.h"

#include <cstdio>
#include <ostream>
#include <string>

namespace demoflight {

namespace {

// Writes the script while keeping the flight time it has flown to.
class ScriptWriter {
public:
    explicit ScriptWriter(std::ostream &out) : out_(out) {}

    void comment(const std::string &text) { out_ << "# " << text << '\n'; }
    void press(const char *button, double then_fly_s = 1)
    {
        out_ << "press routica_nav " << button << '\n';
        fly(then_fly_s);
    }
    void fly(double seconds)
    {
        // A target time already passed gives a negative wait, which writes nothing and leaves the
        // clock where it is.
        if (seconds <= 0)
            return;
        char text[32];
        std::snprintf(text, sizeof text, "fly %.1f\n", seconds);
        out_ << text;
        now_s_ += seconds;
    }
    void fly_until(double t_s) { fly(t_s - now_s_); }

private:
    std::ostream &out_;
    double now_s_ = 0;
};

// How long after passing a turn point the pilot turns to the next one: the
// unit recomputes every 2 s, so by then it has shown "Arrival!".
constexpr double kAdvanceDelay = 8;

} // namespace

// For task A with three turn points the setup uses 3 + 9 + 2 + 4.5 + 6 = 24.5 s, so a take-off at
// 60 s leaves a wait of 35.5 s.
void write_demo_script(std::ostream &out, const TaskRoute &route, char letter, const DemoFlight &flight)
{
    ScriptWriter s(out);
    s.comment("The demo flight: made by demo_flight with the flight it belongs to.");
    s.comment("panelhost run loads the panel and the flight, then runs this script.");
    s.comment("Switch the navigator on: it aims at the home field.");
    s.press("ON", 3);
    s.comment("Right along the pages to the task selection (page 26).");
    for (int i = 0; i < 6; ++i)
        s.press("RIGHT", 1.5);
    s.comment(std::string("GO shows task A") + (letter > 'A' ? std::string("; Down steps to task ") + letter : "") +
              "; Right browses its turn points.");
    s.press("GO", 2);
    for (char l = 'A'; l < letter; ++l)
        s.press("DOWN", 1.5);
    for (size_t i = 0; i < route.points.size(); ++i)
        s.press("RIGHT", 1.5);
    s.comment("Declare it (GO, Down to Yes, GO) and start it the same way.");
    s.press("GO");
    s.press("DOWN");
    s.press("GO");
    s.press("DOWN");
    s.press("GO", 2);
    for (const FlightEvent &e : flight.events) {
        if (e.kind == FlightEvent::TakeOff) {
            s.comment("On the ground until the take-off.");
            s.fly_until(e.t_s);
        } else if (e.kind == FlightEvent::Release) {
            s.comment("The aerotow, up to the release.");
            s.fly_until(e.t_s);
        } else if (e.kind == FlightEvent::TurnPointReached &&
                   static_cast<size_t>(e.turn_point) + 1 < route.points.size()) {
            s.comment("To turn point " + std::to_string(e.turn_point) + ", " + e.name +
                      "; past it, on to the next one (Right twice to the task page, GO).");
            // A point reached at 600 s is left at 608 s. The two RIGHT presses bring the clock to
            // 610 s and GO adds no wait, so the next event is timed from there.
            s.fly_until(e.t_s + kAdvanceDelay);
            s.press("RIGHT");
            s.press("RIGHT");
            s.press("GO", 0);
        } else if (e.kind == FlightEvent::TurnPointReached) {
            s.comment("The last leg, to the finish at " + e.name + " (\"Arrival!\").");
            // The finish has no next point, so nothing is pressed here. Landed and Stopped events
            // match no branch.
            s.fly_until(e.t_s);
        }
    }
    s.comment("The circuit, the landing, and the flight's last fix.");
    // Without samples the target is 0, which adds no wait.
    s.fly_until(flight.samples.empty() ? 0 : flight.samples.back().t_s);
}

} // namespace demoflight
