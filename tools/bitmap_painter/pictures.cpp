/*
 * Bundles a reduced painting with its id and labels, and picks the function that builds a module's
 * whole set by an exact, case-sensitive match on its name.
 */
#include "pictures.h"

namespace painter {

Picture finish(int id, Painting &painting, std::vector<Label> labels)
{
    return {id, to_palette(painting), std::move(labels)};
}

std::vector<Picture> pictures_for(const std::string &name)
{
    if (name == "routica_nav")
        return navigator_pictures();
    if (name == "w27_vario")
        return vario_pictures();
    if (name == "w27_turn")
        return turn_pictures();
    if (name == "w27_airspeed")
        return airspeed_pictures();
    if (name == "tavo6")
        return flashlight_pictures();
    return {};
}

} // namespace painter
