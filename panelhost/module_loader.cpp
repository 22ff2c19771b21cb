#include "module_loader.h"

#include <dlfcn.h>

#include <cstdio>

namespace panelhost {

namespace {

std::string dl_reason()
{
    const char *e = dlerror();
    return e != nullptr ? e : "unknown error";
}

void check_gauge(const GAUGEHDR *g)
{
    if (g->version != GAUGE_VERSION_610 && g->version != GAUGE_VERSION_700)
        throw ModuleError("gauge header version " + std::to_string(g->version) + " is not 610 or 700");
    if (g->element_list == nullptr || *g->element_list == nullptr)
        throw ModuleError("gauge header has no element list");
    if (!g->query || !g->install || !g->initialize || !g->update || !g->generate || !g->draw || !g->kill)
        throw ModuleError("gauge header lacks one of its seven routines");
}

} // namespace

LoadedModule::LoadedModule(const std::string &path, const std::string &name, const PANELS *panels)
{
    resources_.module_name = name;
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr)
        throw ModuleError(dl_reason());
    resources_.library = library_;
    try {
        linkage_ = static_cast<const PANEL_LINKAGE *>(dlsym(library_, PANEL_LINKAGE_SYMBOL));
        if (linkage_ == nullptr)
            throw ModuleError("it exports no \"" PANEL_LINKAGE_SYMBOL "\"");
        auto *imports = static_cast<PANEL_IMPORT_TABLE *>(dlsym(library_, PANEL_IMPORT_TABLE_SYMBOL));
        if (imports == nullptr)
            throw ModuleError("it exports no \"" PANEL_IMPORT_TABLE_SYMBOL "\"");
        if (linkage_->module_id != PANEL_MODULE_ID)
            throw ModuleError("Linkage module id " + std::to_string(linkage_->module_id) + " is not 0x13");
        if (imports->panels.id != PANEL_IMPORT_PANELS_ID || imports->end.id != 0)
            throw ModuleError("ImportTable does not hold the PANELS entry (0x0F) and a zero entry");
        if (linkage_->gauges == nullptr || linkage_->gauges[0] == nullptr)
            throw ModuleError("Linkage lists no gauge");
        gauge_ = linkage_->gauges[0];
        check_gauge(gauge_);
        imports->panels.pointer = panels;
        if (linkage_->module_init)
            linkage_->module_init();
    } catch (...) {
        dlclose(library_);
        throw;
    }
}

LoadedModule::~LoadedModule()
{
    if (linkage_->module_deinit)
        linkage_->module_deinit();
    dlclose(library_);
}

const PANEL_BITMAP_RESOURCE *LoadedModule::bitmap(int32_t id) const
{
    char symbol[40];
    std::snprintf(symbol, sizeof symbol, PANEL_BITMAP_SYMBOL_PREFIX "%04X", static_cast<unsigned>(id));
    return static_cast<const PANEL_BITMAP_RESOURCE *>(dlsym(library_, symbol));
}

void *loaded_library(const std::string &path)
{
    // The loader recognises a file it holds whatever the name it is given;
    // asking without loading leaves nothing behind but a count, dropped here.
    void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library != nullptr)
        dlclose(library);
    return library;
}

std::string module_path(const std::string &name_or_path, const std::string &module_dir)
{
    const bool is_path = name_or_path.find('/') != std::string::npos ||
                         (name_or_path.size() > 3 && name_or_path.ends_with(".so"));
    return is_path ? name_or_path : module_dir + "/" + name_or_path + ".so";
}

std::string module_display_name(const std::string &name_or_path)
{
    std::string name = name_or_path.substr(name_or_path.find_last_of('/') + 1);
    if (name.size() > 3 && name.ends_with(".so"))
        name.resize(name.size() - 3);
    return name;
}

} // namespace panelhost
