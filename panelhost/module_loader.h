// module_loader.h - opening a gauge module, checking its exports and
// connecting it to the host's PANELS table.
#pragma once

#include <stdexcept>
#include <string>

#include "panel_abi.h"

// How the host finds a module's pictures: handed to the gauge's install
// routine and back to element_list_install.
struct PANEL_RESOURCES {
    void *library;
    std::string module_name;
};

namespace panelhost {

class ModuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One loaded module library. Loading checks the exports and their versions,
// plugs in `panels` and runs the module's init routine; destruction runs its
// deinit routine and closes the library.
class LoadedModule {
public:
    // Throws ModuleError with the reason.
    LoadedModule(const std::string &path, const std::string &name, const PANELS *panels);
    ~LoadedModule();
    LoadedModule(const LoadedModule &) = delete;
    LoadedModule &operator=(const LoadedModule &) = delete;

    const std::string &name() const { return resources_.module_name; }
    GAUGEHDR &gauge() const { return *gauge_; }
    PANEL_RESOURCES *resources() { return &resources_; }

    // The library as the dynamic loader knows it: the same for every path
    // that leads to the same file.
    void *library() const { return library_; }

    // The module's exported picture with this id, or nullptr.
    const PANEL_BITMAP_RESOURCE *bitmap(int32_t id) const;

private:
    void *library_ = nullptr;
    const PANEL_LINKAGE *linkage_ = nullptr;
    GAUGEHDR *gauge_ = nullptr;
    PANEL_RESOURCES resources_;
};

// The file a module name stands for: a path (anything with a '/' or ending
// in ".so") as it is, otherwise NAME.so in `module_dir`.
std::string module_path(const std::string &name_or_path, const std::string &module_dir);

// The library at `path` if the process has it loaded already (under any
// path leading to the same file), or nullptr.
void *loaded_library(const std::string &path);

// The gauge name a module is known by in scripts: the file name without its
// folder and ".so".
std::string module_display_name(const std::string &name_or_path);

} // namespace panelhost
