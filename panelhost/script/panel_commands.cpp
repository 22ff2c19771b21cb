// The script commands of the whole panel: `panel FILE` loads a layout;
// `picture FILE` (in the runner's `picture`) writes the whole panel.
#include "panel_commands.h"

namespace panelhost {

void add_panel_commands(ScriptRunner &runner)
{
    runner.add_command("panel", [&runner](const ScriptRunner::Words &w) {
        expect_count(w, 1, 1, "panel FILE");
        try {
            runner.host().load_layout(read_panel_layout(w[0]));
        } catch (const LayoutError &e) {
            // The layout's own file and line say where the fault is.
            throw ScriptError(e.what());
        }
    });
}

void write_panel_picture(Host &host, const std::string &path)
{
    if (host.panel().width() == 0 || host.panel().height() == 0)
        throw ScriptError("the panel is empty: no gauge is loaded");
    std::string error;
    if (!write_png(host.panel().compose(), path, error))
        throw ScriptError("cannot write picture '" + path + "': " + error);
}

} // namespace panelhost
