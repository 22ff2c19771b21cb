// gauge.h - one loaded module and its gauge: what the host keeps of it and
// what the panel composes from it (its picture size, its last drawing and
// what changed in that drawing).
#pragma once

#include <memory>
#include <string>

#include "framebuffer.h"
#include "module_loader.h"
#include "panel_abi.h"
#include "region.h"

namespace panelhost {

// One loaded module and its gauge.
struct Gauge {
    std::unique_ptr<LoadedModule> module;
    bool installed = false;
    Framebuffer drawn;              // the picture of the last draw
    Region damage;                  // parts of `drawn` changed since the panel last composed it

    const std::string &name() const { return module->name(); }
    GAUGEHDR &header() const { return module->gauge(); }
    ELEMENT_HEADER *root() const { return *module->gauge().element_list; }
};

} // namespace panelhost
