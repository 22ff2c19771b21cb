#include "platform_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Writes all of `bytes` from the start of `fd`; 0 or an errno value.
int write_all(int fd, const char *bytes, size_t length)
{
    size_t written = 0;
    while (written < length) {
        const ssize_t n = pwrite(fd, bytes + written, length - written, static_cast<off_t>(written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC;
        written += static_cast<size_t>(n);
    }
    return 0;
}

// A name beside `name` no other process uses: the process id and a count.
std::string temporary_name(const char *name)
{
    static unsigned count = 0;
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%ld.%u.new", static_cast<long>(getpid()), count++);
    return std::string(name) + suffix;
}

} // namespace

extern "C" int platform_file_replace(const char *name, const void *bytes, size_t length)
{
    if (name == nullptr || name[0] == '\0' || (bytes == nullptr && length != 0))
        return EINVAL;
    struct stat existing;
    if (lstat(name, &existing) == 0) {
        if (!S_ISREG(existing.st_mode))
            return EEXIST;
    } else if (errno != ENOENT) {
        return errno;
    }
    const std::string temporary = temporary_name(name);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    int error = write_all(fd, static_cast<const char *>(bytes), length);
    if (close(fd) != 0 && error == 0)
        error = errno;
    // rename() replaces a link at `name` rather than writing through it, so
    // a link planted after the check above is dropped, never followed.
    if (error == 0 && rename(temporary.c_str(), name) != 0)
        error = errno;
    if (error != 0)
        unlink(temporary.c_str());
    return error;
}
