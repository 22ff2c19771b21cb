#include "run_folder.h"

#include "waypoint_file.h"
#include "working_directory.h"

namespace panelhost {

namespace fs = std::filesystem;

fs::path prepare_run_folder(const std::string &out_dir, const char *prefix, const std::string &routica)
{
    const fs::path dir = fs::absolute(out_dir.empty() ? timestamped_folder_name(prefix) : out_dir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir))
        throw RunFolderError(dir.string() + ": cannot make the output folder" +
                             (ec ? ": " + ec.message() : std::string()));
    try {
        write_waypoint_file(dir / "ROUTICA.dat", routica);
    } catch (const WaypointFileError &e) {
        throw RunFolderError(e.what());
    }
    return dir;
}

} // namespace panelhost
