// pictures.h - the bitmaps each gauge module carries, by module name, with
// the texts each one shows and where they landed.
#pragma once

#include <string>
#include <vector>

#include "palette_picture.h"

namespace painter {

struct Picture {
    int id;
    PalettePicture image;
    std::vector<Label> labels;
};

// Reduces a finished painting to the module picture `id`.
Picture finish(int id, Painting &painting, std::vector<Label> labels = {});

std::vector<Picture> navigator_pictures();
std::vector<Picture> vario_pictures();
std::vector<Picture> turn_pictures();
std::vector<Picture> airspeed_pictures();
std::vector<Picture> flashlight_pictures();

// The pictures of module `name`; empty for an unknown name.
std::vector<Picture> pictures_for(const std::string &name);

} // namespace painter
