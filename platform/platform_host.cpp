#include "platform_host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform_files.h"
#include "platform_settings.h"
#include "platform_sound.h"
#include "platform_window.h"

namespace {

// Writes the default settings file; 0, or 1 after a message.
int write_default_settings(const std::string &file, const char *data_folder)
{
    if (std::strpbrk(data_folder, "\r\n") != nullptr) {
        std::fprintf(stderr, "%s: the data folder \"%s\" cannot be written as a setting\n",
                     file.c_str(), data_folder);
        return 1;
    }
    const std::string text = std::string("# Written by panelhost at start-up; point PANELHOST_SETTINGS at a file of\n"
                                         "# your own to use other values.\n[") +
                             PLATFORM_HOST_SETTINGS_KEY + "]\nPlayerName = " + PLATFORM_HOST_PLAYER_NAME +
                             "\npath = " + data_folder + "\n";
    // Replaced whole, so hosts starting at the same time never read half a file.
    const int error = platform_file_replace(file.c_str(), text.data(), text.size());
    if (error != 0) {
        std::fprintf(stderr, "%s: cannot write: %s\n", file.c_str(),
                     error == EEXIST ? "not a regular file" : std::strerror(error));
        return 1;
    }
    return 0;
}

// The data folder when it can be written; an installed, read-only one
// (under /usr, say) has the settings in the user's configuration folder
// instead: $XDG_CONFIG_HOME/panelhost, or ~/.config/panelhost.
std::string default_settings_file(const char *data_folder)
{
    if (access(data_folder, W_OK) == 0)
        return std::string(data_folder) + "/" + PLATFORM_HOST_SETTINGS_FILE_NAME;
    const char *config = std::getenv("XDG_CONFIG_HOME");
    const char *home = std::getenv("HOME");
    std::string folder;
    if (config != nullptr && config[0] == '/')
        folder = config;
    else if (home != nullptr && home[0] == '/')
        folder = std::string(home) + "/.config";
    else
        return "";
    mkdir(folder.c_str(), 0700);
    folder += "/panelhost";
    mkdir(folder.c_str(), 0700);
    return folder + "/" + PLATFORM_HOST_SETTINGS_FILE_NAME;
}

} // namespace

extern "C" int platform_host_startup(const char *data_folder, const char *settings_file)
{
    if (platform_window_find(PLATFORM_HOST_WINDOW_CLASS) == nullptr &&
        platform_window_register(PLATFORM_HOST_WINDOW_CLASS) == nullptr) {
        std::fprintf(stderr, "platform: cannot register the main window\n");
        return 1;
    }
    if (settings_file != nullptr)
        return platform_settings_load(settings_file);
    if (data_folder == nullptr || data_folder[0] == '\0') {
        std::fprintf(stderr, "platform: no data folder for the default settings file\n");
        return 1;
    }
    // A host built without its data yet still starts (with no sound).
    if (mkdir(data_folder, 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "%s: cannot make the data folder: %s\n", data_folder, std::strerror(errno));
        return 1;
    }
    const std::string file = default_settings_file(data_folder);
    if (file.empty()) {
        std::fprintf(stderr, "%s: the data folder is read-only and there is no HOME for the settings file\n",
                     data_folder);
        return 1;
    }
    if (write_default_settings(file, data_folder) != 0)
        return 1;
    return platform_settings_load(file.c_str());
}

extern "C" void platform_host_shutdown(void)
{
    platform_sound_release_all();
    platform_settings_clear();
    platform_window_unregister(platform_window_find(PLATFORM_HOST_WINDOW_CLASS));
}
