#include "status_file_floor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform_files.h"

namespace benchsupport {

std::string file_bytes(const char *name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void rewrite_plain(const char *name, const std::string &bytes)
{
    platform_file_replace(name, bytes.data(), bytes.size());
}

bool check_held(const char *name)
{
    struct stat file;
    return lstat(name, &file) == 0 && S_ISREG(file.st_mode);
}

void replace_checked(const char *name, const std::string &bytes)
{
    struct stat file;
    (void)lstat(name, &file);
    if (platform_file_replace(name, bytes.data(), bytes.size()) == 0)
        (void)lstat(name, &file);
}

void rewrite_in_place(const char *name, const std::string &bytes)
{
    const int fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    if (pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()))
        (void)ftruncate(fd, static_cast<off_t>(bytes.size()));
    close(fd);
}

} // namespace benchsupport
