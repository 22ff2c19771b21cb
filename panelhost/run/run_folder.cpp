#include "run_folder.h"

#include "working_directory.h"

namespace panelhost {

namespace fs = std::filesystem;

fs::path prepare_run_folder(const std::string &out_dir, const char *prefix, const fs::path &waypoints)
{
    const fs::path dir = fs::absolute(out_dir.empty() ? timestamped_folder_name(prefix) : out_dir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir))
        throw RunFolderError(dir.string() + ": cannot make the output folder" +
                             (ec ? ": " + ec.message() : std::string()));
    fs::copy_file(waypoints, dir / "ROUTICA.dat", fs::copy_options::overwrite_existing, ec);
    if (ec)
        throw RunFolderError((dir / "ROUTICA.dat").string() + ": cannot write: " + ec.message());
    return dir;
}

} // namespace panelhost
