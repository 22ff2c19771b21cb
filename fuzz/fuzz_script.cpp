// Fuzz target: the script language, run against the real gauge modules.
// Each input is a script for a fresh host; runs are capped (a dozen
// frames in all, whatever counts or times the script asks for), modules
// load by name only (never a file named by the input), `panel` lays out
// only the default panel ("panel default"), and pictures go to /dev/null. The modules stay mapped between inputs, so that their
// coverage counters are registered once; each input still loads,
// initializes and unloads them through the host as a user's script does.
#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>

#include "panel_commands.h"
#include "panel_host.h"
#include "panel_layout.h"
#include "platform_host.h"
#include "script_runner.h"

namespace {

constexpr uint64_t kFramesPerInput = 12;
constexpr const char *kModules[] = {"routica_nav", "w27_vario", "w27_turn", "w27_airspeed", "tavo6"};

class DiscardBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char *, std::streamsize n) override { return n; }
};

void set_up_once()
{
    // Sound is not what this target explores: OpenAL writes nothing.
    setenv("ALSOFT_DRIVERS", "null", 1);
    char folder[] = "/tmp/script-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0)
        std::abort();
    if (platform_host_startup(folder, nullptr) != 0)
        std::abort();
    for (const char *name : kModules) {
        const std::string path = std::string(PANEL_FUZZ_MODULE_DIR) + "/" + name + ".so";
        if (dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE) == nullptr)
            std::abort();
    }
}

bool is_module_name(const std::string &word)
{
    for (const char *name : kModules)
        if (word == name)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = (set_up_once(), true);
    (void)ready;
    static DiscardBuffer discard;
    std::ostream out(&discard);

    panelhost::Host host(PANEL_FUZZ_MODULE_DIR);
    panelhost::ScriptRunner runner(host, out);
    runner.loop().set_frame_budget(kFramesPerInput);
    runner.add_command("load", [&](const panelhost::ScriptRunner::Words &w) {
        panelhost::expect_count(w, 1, 1, "load NAME");
        if (!is_module_name(w[0]))
            throw panelhost::ScriptError("fuzzing loads modules by name only");
        if (host.find(w[0]) != nullptr)
            throw panelhost::ScriptError("gauge '" + w[0] + "' is already loaded");
        host.load(w[0]);
    });
    runner.add_command("picture", [&](const panelhost::ScriptRunner::Words &w) {
        panelhost::expect_count(w, 1, 2, "picture [NAME] FILE");
        if (w.size() == 1)
            return panelhost::write_panel_picture(host, "/dev/null");
        panelhost::Gauge *g = host.find(w[0]);
        if (g == nullptr || g->drawn.width == 0)
            throw panelhost::ScriptError("no picture");
        std::string error;
        panelhost::write_png(g->drawn, "/dev/null", error);
    });
    runner.add_command("panel", [&](const panelhost::ScriptRunner::Words &w) {
        panelhost::expect_count(w, 1, 1, "panel FILE");
        if (w[0] != "default")
            throw panelhost::ScriptError("fuzzing lays out the default panel only");
        host.load_layout(panelhost::read_panel_layout(panelhost::default_layout_path()));
    });
    std::istringstream script(std::string(reinterpret_cast<const char *>(data), size));
    runner.run(script, "fuzz.script", out);
    return 0;
}
