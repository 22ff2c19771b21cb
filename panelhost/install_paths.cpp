#include "install_paths.h"

#include <filesystem>

namespace panelhost {

std::string installed_or(const std::string &relative_to_prefix, const std::string &build_default)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return build_default;
    const fs::path candidate = exe.parent_path().parent_path() / relative_to_prefix;
    return fs::is_directory(candidate, ec) ? candidate.string() : build_default;
}

} // namespace panelhost
