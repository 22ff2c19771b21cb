/*
 * Paints a module's pictures on the first request for it and keeps them in a static map, so
 * returned references stay valid; an unknown id throws.
 */
#include "picture_lookup.h"

#include <map>
#include <stdexcept>

namespace picturetest {

const painter::Picture &picture(const std::string &module, int id)
{
    static std::map<std::string, std::vector<painter::Picture>> painted;
    auto it = painted.find(module);
    if (it == painted.end())
        it = painted.emplace(module, painter::pictures_for(module)).first;
    for (const painter::Picture &p : it->second)
        if (p.id == id)
            return p;
    throw std::runtime_error(module + " has no picture " + std::to_string(id));
}

} // namespace picturetest
