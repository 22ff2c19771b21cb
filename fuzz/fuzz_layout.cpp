// Fuzz target: the panel layout file. A layout either reads whole, with
// every gauge's placement finite, or is refused with a message.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "panel_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const panelhost::PanelLayout layout =
            panelhost::parse_panel_layout(std::string_view(reinterpret_cast<const char *>(data), size), "fuzz.panel");
        for (const panelhost::GaugePlacement &g : layout.gauges)
            if (!std::isfinite(g.scale) || g.module.empty())
                __builtin_trap();
    } catch (const panelhost::LayoutError &e) {
        if (*e.what() == '\0')
            __builtin_trap();
    }
    return 0;
}
