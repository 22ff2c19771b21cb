#include "run_folder.h"

#include "waypoint_file.h"

namespace panelhost {

namespace fs = std::filesystem;

std::unique_ptr<OutputFolder> prepare_run_folder(const std::string &out_dir, const char *prefix, bool replace,
                                                 const std::string &routica)
{
    std::unique_ptr<OutputFolder> folder;
    try {
        folder = std::make_unique<OutputFolder>(out_dir, prefix, replace);
    } catch (const std::runtime_error &e) {
        throw RunFolderError(e.what());
    }
    // Whatever stands there, a link to a file outside too, is replaced by a
    // file of our own rather than written through; the waypoints were read
    // already, so the folder's own copy may be their source.
    const fs::path copy = folder->path() / "ROUTICA.dat";
    std::error_code ec;
    fs::remove(copy, ec);
    try {
        write_waypoint_file(copy, routica);
    } catch (const WaypointFileError &e) {
        throw RunFolderError(e.what());
    }
    return folder;
}

} // namespace panelhost
