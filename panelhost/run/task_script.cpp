#include "task_script.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "routica_writer.h"

namespace panelhost {

namespace {

constexpr char kFirstTask = 'A', kLastTask = 'J';

std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// The letters of the file's tasks, "A, B" or "none".
std::string letters_of(const RouticaFile &file)
{
    std::string out;
    for (const auto &[letter, codes] : file.tasks)
        if (letter >= kFirstTask && letter <= kLastTask)
            out += (out.empty() ? "" : ", ") + std::string(1, letter);
    return out.empty() ? "none" : out;
}

// The script's presses, keeping the flight time it has flown to.
class Presses {
public:
    void press(const char *button, double then_fly_s)
    {
        text_ += std::string("press routica_nav ") + button + "\n";
        fly(then_fly_s);
    }
    void fly(double seconds)
    {
        if (seconds <= 0)
            return;
        char line[48];
        std::snprintf(line, sizeof line, "fly %.1f\n", seconds);
        text_ += line;
        now_s_ += seconds;
    }
    void fly_until(double t_s) { fly(t_s - now_s_); }
    const std::string &text() const { return text_; }

private:
    std::string text_;
    double now_s_ = 0;
};

} // namespace

char task_letter(const std::string &choice, const RouticaFile &file, const std::vector<std::string> &cup_task_names,
                 const std::string &file_name)
{
    char letter = 0;
    const std::string wanted = upper(choice);
    if (wanted.size() == 1 && wanted[0] >= kFirstTask && wanted[0] <= kLastTask)
        letter = wanted[0];
    for (size_t i = 0; letter == 0 && i < cup_task_names.size(); ++i)
        if (upper(cup_task_names[i]) == wanted)
            letter = static_cast<char>(kFirstTask + i);
    const auto task = file.tasks.find(letter);
    if (letter == 0 || task == file.tasks.end() || task->second.size() < 2) {
        std::string named;
        for (size_t i = 0; i < cup_task_names.size(); ++i)
            named += std::string(i == 0 ? " (" : ", ") + static_cast<char>(kFirstTask + i) + " '" +
                     cup_task_names[i] + "'" + (i + 1 == cup_task_names.size() ? ")" : "");
        throw TaskChoiceError(file_name + ": --task '" + choice + "' names no task of it; its tasks: " +
                              letters_of(file) + named);
    }
    for (const std::string &code : task->second)
        if (file.point_of_code(code) == nullptr)
            throw TaskChoiceError(file_name + ": task " + std::string(1, letter) + " names the point '" + code +
                                  "', which the file does not hold");
    return letter;
}

std::vector<double> rounding_times(const RouticaFile &file, char letter, const IgcFlight &flight)
{
    std::vector<double> times;
    const auto task = file.tasks.find(letter);
    if (task == file.tasks.end() || flight.fixes.empty())
        return times;
    const double t0 = flight.fixes.front().time_s;
    size_t fix = 0;
    for (size_t n = 0; n + 1 < task->second.size(); ++n) {
        const RouticaRecord *point = file.point_of_code(task->second[n]);
        if (point == nullptr)
            break;
        bool inside = false, rounded = false;
        for (; fix < flight.fixes.size() && !rounded; ++fix) {
            const IgcFix &f = flight.fixes[fix];
            const double d = distance_km(f.latitude_deg, f.longitude_deg, point->latitude_deg, point->longitude_deg);
            if (d < kRoundedRingKm)
                inside = true;
            else if (inside) {
                times.push_back(f.time_s - t0);
                rounded = true;
            }
        }
        if (!rounded)
            break;
    }
    return times;
}

std::string task_script(const RouticaFile &file, char letter, const IgcFlight &flight, double length_s)
{
    Presses s;
    // Switched on it aims at home; right along the pages to the task
    // selection, GO there shows task A, Down steps to the letter.
    s.press("ON", 3);
    for (int page = 0; page < 6; ++page)
        s.press("RIGHT", 1.5);
    s.press("GO", 2);
    for (char l = kFirstTask; l < letter; ++l)
        s.press("DOWN", 1.5);
    // Declare (GO, Down to Yes, GO) and start it the same way.
    s.press("GO", 1);
    s.press("DOWN", 1);
    s.press("GO", 1);
    s.press("DOWN", 1);
    s.press("GO", 2);
    for (double rounded_s : rounding_times(file, letter, flight)) {
        s.fly_until(rounded_s + kAdvanceDelayS);
        s.press("RIGHT", 1);
        s.press("RIGHT", 1);
        s.press("GO", 0);
    }
    s.fly_until(length_s);
    return s.text();
}

} // namespace panelhost
