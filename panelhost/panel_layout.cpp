// TEMPORARY stand-in, see panel_layout.h.
#include "panel_layout.h"

#include <fstream>
#include <sstream>

namespace panelhost {

PanelLayout parse_panel_layout(std::string_view text, const std::string &file_name)
{
    PanelLayout layout;
    std::istringstream in{std::string(text)};
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] == '#')
            continue;
        if (word == "panel") {
            words >> layout.width >> layout.height;
        } else if (word == "gauge") {
            GaugePlacement g;
            g.line = n;
            words >> g.module >> g.x >> g.y;
            layout.gauges.push_back(g);
        } else {
            throw LayoutError(file_name + ":" + std::to_string(n) + ": unknown statement '" + word + "'");
        }
    }
    return layout;
}

PanelLayout read_panel_layout(const std::string &path)
{
    std::ifstream in(path);
    if (!in)
        throw LayoutError(path + ": cannot open");
    std::ostringstream s;
    s << in.rdbuf();
    return parse_panel_layout(s.str(), path);
}

std::string default_layout_path()
{
    return PANELHOST_DEFAULT_LAYOUT;
}

} // namespace panelhost
