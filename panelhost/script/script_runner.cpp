#include "script_runner.h"

#include <charconv>
#include <csignal>
#include <cmath>
#include <istream>
#include <limits>
#include <ostream>

#include "element_state.h"
#include "panel_commands.h"
#include "value_format.h"

namespace panelhost {

namespace {

constexpr size_t kMaxMessageChars = 1000;

const char *signal_name(int signal_number)
{
    switch (signal_number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

enum class LineRead { line, end, too_long };

// Reads one line (without its line feed) of at most `max` characters, so
// that a file without line feeds cannot fill the memory.
LineRead read_line(std::istream &in, std::string &line, size_t max)
{
    line.clear();
    std::streambuf *buffer = in.rdbuf();
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof())
            return line.empty() ? LineRead::end : LineRead::line;
        if (c == '\n')
            return LineRead::line;
        if (line.size() == max)
            return LineRead::too_long;
        line.push_back(static_cast<char>(c));
    }
}

ScriptRunner::Words split_words(const std::string &line)
{
    ScriptRunner::Words words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t')
            ++j;
        if (j > i)
            words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// The text after the first word and the blanks that follow it, as written.
std::string rest_of_line(const std::string &line)
{
    size_t i = line.find_first_not_of(" \t");
    i = line.find_first_of(" \t", i);
    i = line.find_first_not_of(" \t", i);
    return i == std::string::npos ? "" : line.substr(i);
}

bool is_decimal(const std::string &s)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t exp_digits = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i, ++exp_digits;
        if (exp_digits == 0)
            return false;
    }
    return i == s.size();
}

const char *kind_name(int32_t kind)
{
    switch (kind) {
    case ELEMENT_KIND_STATIC_IMAGE: return "static";
    case ELEMENT_KIND_NEEDLE: return "needle";
    case ELEMENT_KIND_STRING: return "string";
    case ELEMENT_KIND_SLIDER: return "slider";
    case ELEMENT_KIND_ICON: return "icon";
    case ELEMENT_KIND_SPRITE: return "sprite";
    default: return "unknown";
    }
}

} // namespace

ScriptError::ScriptError(const std::string &message)
    : std::runtime_error(printable_text(message, kMaxMessageChars))
{
}

ScriptStopped::ScriptStopped(int signal_number)
    : ScriptError(std::string("stopped by ") + signal_name(signal_number))
{
}

void expect_count(const ScriptRunner::Words &w, size_t min, size_t max, const char *usage)
{
    if (w.size() < min || w.size() > max)
        throw ScriptError(std::string(w.size() < min ? "missing argument" : "too many arguments") +
                          "; usage: " + usage);
}

int64_t parse_integer(const std::string &word, const char *what, int64_t min, int64_t max)
{
    int64_t v = 0;
    const char *end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data() + (word.starts_with('+') ? 1 : 0), end, v);
    if (ec == std::errc::result_out_of_range || (ec == std::errc() && ptr == end && (v < min || v > max)))
        throw ScriptError(std::string(what) + " '" + word + "' is out of range (" + std::to_string(min) + " to " +
                          std::to_string(max) + ")");
    if (ec != std::errc() || ptr != end || word.empty())
        throw ScriptError(std::string(what) + " '" + word + "' is not an integer");
    return v;
}

double parse_value(const std::string &word)
{
    if (word == "nan")
        return std::numeric_limits<double>::quiet_NaN();
    if (word == "inf")
        return std::numeric_limits<double>::infinity();
    if (word == "-inf")
        return -std::numeric_limits<double>::infinity();
    if (!is_decimal(word))
        throw ScriptError("value '" + word + "' is not a decimal number, nan, inf or -inf");
    double v = 0;
    const char *begin = word.data() + (word.starts_with('+') ? 1 : 0);
    auto [ptr, ec] = std::from_chars(begin, word.data() + word.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // Too large for a double: it is that infinity; too small: zero.
        const bool huge = std::strtod(word.c_str(), nullptr) != 0.0;
        v = huge ? (word.starts_with('-') ? -1 : 1) * std::numeric_limits<double>::infinity()
                 : (word.starts_with('-') ? -0.0 : 0.0);
    }
    return v;
}

ScriptRunner::ScriptRunner(Host &host, std::ostream &out)
    : own_loop_(std::make_unique<FrameLoop>(host)), loop_(*own_loop_), host_(host), out_(out)
{
    add_commands();
}

ScriptRunner::ScriptRunner(FrameLoop &loop, std::ostream &out) : loop_(loop), host_(loop.host()), out_(out)
{
    add_commands();
}

ScriptRunner::~ScriptRunner() = default;

void ScriptRunner::add_commands()
{
    constexpr int64_t kMaxFrames = 1000000000;
    constexpr int64_t kMaxMs = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMaxCoord = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMinCoord = std::numeric_limits<int32_t>::min();

    add_command("load", [this](const Words &w) {
        expect_count(w, 1, 1, "load NAME");
        if (host_.find(module_display_name(w[0])) != nullptr)
            throw ScriptError("gauge '" + module_display_name(w[0]) + "' is already loaded");
        try {
            // A module named by path is a file; one named alone is looked up.
            host_.load(w[0].find('/') != std::string::npos ? file_name(w[0]) : w[0]);
        } catch (const ModuleError &e) {
            throw ScriptError("cannot load module '" + w[0] + "': " + e.what());
        }
    });
    add_command("var", [this](const Words &w) {
        expect_count(w, 2, 2, "var ID VALUE");
        const auto id = parse_integer(w[0], "variable id", std::numeric_limits<int32_t>::min(),
                                      std::numeric_limits<int32_t>::max());
        host_.variables().set(static_cast<int32_t>(id), parse_value(w[1]));
        host_.note_pilot_action();
    });
    add_command("clock", [this](const Words &w) {
        expect_count(w, 1, 1, "clock MS");
        set_clock_ms(static_cast<uint64_t>(parse_integer(w[0], "clock", 0, kMaxMs)));
    });
    add_command("advance", [this](const Words &w) {
        expect_count(w, 1, 1, "advance MS");
        const auto ms = static_cast<uint64_t>(parse_integer(w[0], "advance", 0, kMaxMs));
        if (ms > static_cast<uint64_t>(kMaxMs) - clock_ms())
            throw ScriptError("advance takes the clock past " + std::to_string(kMaxMs) + " ms");
        set_clock_ms(clock_ms() + ms);
    });
    add_command("frame", [this](const Words &w) {
        expect_count(w, 0, 1, "frame [N]");
        const int64_t n = w.empty() ? 1 : parse_integer(w[0], "frame count", 0, kMaxFrames);
        for (int64_t i = 0; i < n && loop_.frame(); ++i) {
        }
    });
    add_command("generate", [this](const Words &w) {
        expect_count(w, 1, 1, "generate NAME");
        Gauge &g = gauge(w[0]);
        if (!g.installed)
            throw ScriptError("gauge '" + w[0] + "' is not installed");
        host_.generate(g);
    });
    add_command("click", [=, this](const Words &w) {
        expect_count(w, 3, 3, "click NAME X Y");
        Gauge &g = gauge(w[0]);
        const auto x = parse_integer(w[1], "x", kMinCoord, kMaxCoord);
        const auto y = parse_integer(w[2], "y", kMinCoord, kMaxCoord);
        host_.press(g, static_cast<int>(x), static_cast<int>(y));
        host_.release();
    });
    add_command("hold", [=, this](const Words &w) {
        expect_count(w, 4, 4, "hold NAME X Y N");
        Gauge &g = gauge(w[0]);
        const int x = static_cast<int>(parse_integer(w[1], "x", kMinCoord, kMaxCoord));
        const int y = static_cast<int>(parse_integer(w[2], "y", kMinCoord, kMaxCoord));
        const int64_t n = parse_integer(w[3], "frame count", 0, kMaxFrames);
        host_.press(g, x, y);
        for (int64_t i = 0; i < n; ++i) {
            host_.repeat_held();
            if (!loop_.frame())
                break;
        }
        host_.release();
    });
    add_command("kill", [this](const Words &w) {
        expect_count(w, 1, 1, "kill NAME");
        Gauge &g = gauge(w[0]);
        if (!g.installed)
            throw ScriptError("gauge '" + w[0] + "' is not installed");
        host_.kill(g);
    });
    add_command("install", [this](const Words &w) {
        expect_count(w, 1, 1, "install NAME");
        Gauge &g = gauge(w[0]);
        if (g.installed)
            throw ScriptError("gauge '" + w[0] + "' is already installed");
        host_.install(g);
        host_.generate(g);
    });
    add_command("show", [this](const Words &w) {
        expect_count(w, 1, 1, "show NAME");
        show(gauge(w[0]));
    });
    add_command("picture", [this](const Words &w) {
        expect_count(w, 1, 2, "picture [NAME] FILE");
        if (w.size() == 1)
            return write_panel_picture(host_, file_name(w[0]));
        Gauge &g = gauge(w[0]);
        if (g.drawn.width == 0)
            throw ScriptError("gauge '" + w[0] + "' has not been drawn yet");
        std::string error;
        if (!write_png(g.drawn, file_name(w[1]), error))
            throw ScriptError("cannot write picture '" + file_name(w[1]) + "': " + error);
    });
    add_command("events", [this](const Words &w) {
        expect_count(w, 0, 0, "events");
        for (const HostEvent &e : host_.events().take())
            out_ << "event " << e.id << ' ' << e.value << '\n';
    });
    add_command("speed", [this](const Words &w) {
        expect_count(w, 1, 1, "speed X");
        const double speed = parse_value(w[0]);
        if (!(speed >= Pacer::kMinSpeed && speed <= Pacer::kMaxSpeed))
            throw ScriptError("speed '" + w[0] + "' is not a number from 0.25 to 256");
        loop_.pacer().set_speed(speed);
    });
    add_command("pause", [this](const Words &w) {
        expect_count(w, 0, 0, "pause");
        loop_.pacer().set_paused(true);
    });
    add_command("resume", [this](const Words &w) {
        expect_count(w, 0, 0, "resume");
        loop_.pacer().set_paused(false);
    });
    add_panel_commands(*this);
}

void ScriptRunner::check_stopped()
{
    switch (loop_.stop_reason()) {
    case StopReason::signal: throw ScriptStopped(loop_.stop_signal_number());
    case StopReason::budget: throw ScriptError("this run may run no more frames");
    default: break;
    }
}

void ScriptRunner::add_command(const std::string &name, Command command)
{
    commands_[name] = std::move(command);
}

Gauge &ScriptRunner::gauge(const std::string &name)
{
    Gauge *g = host_.find(name);
    if (g == nullptr)
        throw ScriptError("gauge '" + name + "' is not loaded");
    return *g;
}

void ScriptRunner::show(Gauge &g)
{
    // What the last update left in each element's host state; a gauge
    // killed since shows its elements' kinds with zeros and empty texts.
    size_t index = 0;
    walk_elements(g.root(), [&](ELEMENT_HEADER *e) {
        static const PANEL_ELEMENT_STATE kNothingYet{};
        const PANEL_ELEMENT_STATE &state = e->host_state != nullptr ? *e->host_state : kNothingYet;
        out_ << g.name() << ' ' << index++ << ' ' << kind_name(e->kind);
        if (e->kind == ELEMENT_KIND_STRING) {
            out_ << ' ' << quote_text(state.text);
        } else {
            const int slots = element_slots(e).count;
            for (int s = 0; s < slots; ++s)
                out_ << ' ' << format_value(state.values[s]);
        }
        out_ << '\n';
    });
}

std::string ScriptRunner::file_name(const std::string &name) const
{
    const std::filesystem::path path(name);
    return file_folder_.empty() || path.is_absolute() ? name : (file_folder_ / path).string();
}

void ScriptRunner::execute(const Words &words)
{
    const auto it = commands_.find(words[0]);
    if (it == commands_.end())
        throw ScriptError("unknown command '" + words[0] + "'");
    // No argument can hold a NUL: a file name would end at it, and the
    // command would act on a file the user did not name.
    for (size_t i = 1; i < words.size(); ++i)
        if (words[i].find('\0') != std::string::npos)
            throw ScriptError("a NUL byte in '" + words[i] + "'");
    it->second(Words(words.begin() + 1, words.end()));
}

int ScriptRunner::run(std::istream &in, const std::string &file_name, std::ostream &err)
{
    set_clock_ms(0);
    return run_lines(in, file_name, err);
}

int ScriptRunner::run_lines(std::istream &in, const std::string &file_name, std::ostream &err)
{
    std::string line;
    long line_number = 0;
    auto fail = [&](const ScriptError &e) {
        out_.flush();
        err << file_name << ':' << line_number << ": " << e.what() << '\n';
        return loop_.stop_reason() == StopReason::signal ? 128 + loop_.stop_signal_number() : 2;
    };
    for (;;) {
        const LineRead got = read_line(in, line, kMaxLineChars);
        if (got == LineRead::end)
            break;
        ++line_number;
        try {
            if (got == LineRead::too_long)
                throw ScriptError("line longer than " + std::to_string(kMaxLineChars) + " characters");
            check_stopped();
            if (loop_.stop_reason() == StopReason::closed)
                break;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const Words words = split_words(line);
            if (words.empty() || words[0][0] == '#')
                continue;
            if (words[0] == "echo")
                out_ << rest_of_line(line) << '\n';
            else
                execute(words);
            check_stopped();
        } catch (const ScriptError &e) {
            return fail(e);
        }
    }
    // A signal that broke off a read of the script.
    if (loop_.stop_reason() == StopReason::signal)
        return fail(ScriptStopped(loop_.stop_signal_number()));
    out_.flush();
    return 0;
}

} // namespace panelhost
