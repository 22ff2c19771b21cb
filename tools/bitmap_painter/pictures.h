// pictures.h - the bitmaps each gauge module carries, by module name.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"

namespace painter {

struct Picture {
    int id;
    Canvas canvas;
};

std::vector<Picture> navigator_pictures();
std::vector<Picture> vario_pictures();
std::vector<Picture> turn_pictures();
std::vector<Picture> airspeed_pictures();
std::vector<Picture> flashlight_pictures();

// The pictures of module `name`; empty for an unknown name.
std::vector<Picture> pictures_for(const std::string &name);

} // namespace painter
