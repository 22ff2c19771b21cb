/*
 * Defines pwrite, pwrite64, open and open64 in front of the C library's, so that a chosen fault
 * meets the file calls that reach them. inject arms one fault and restarts the count of writes;
 * each wrapper then hands the real function to faulty_pwrite or faulty_open, which fails, shortens
 * or forwards the call. The armed fault and the count are plain globals without locking.
 */
#include "io_faults.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

namespace iofaults {
namespace {

Fault armed = Fault::none;
int calls = 0;

// RTLD_NEXT looks past the object holding this code; a plain lookup could find the wrapper itself
// and recurse.
template <typename Function>
Function next_definition(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using PwriteFunction = ssize_t (*)(int, const void *, size_t, off_t);
using OpenFunction = int (*)(const char *, int, ...);

ssize_t faulty_pwrite(PwriteFunction real, int fd, const void *bytes, size_t count, off_t offset)
{
    ++calls;
    switch (armed) {
    case Fault::interrupted_once:
        // Disarmed before returning, so the caller's retry goes through.
        armed = Fault::none;
        errno = EINTR;
        return -1;
    case Fault::short_writes:
        // Passes on at most 3 bytes, so writing 10 takes four calls.
        return real(fd, bytes, count < 3 ? count : 3, offset);
    case Fault::io_error:
        errno = EIO;
        return -1;
    case Fault::full_after_a_piece:
        // The count already includes this call, so 1 means the first write since inject.
        if (calls == 1)
            return real(fd, bytes, count < 3 ? count : 3, offset);
        errno = ENOSPC;
        return -1;
    default:
        return real(fd, bytes, count, offset);
    }
}

int faulty_open(OpenFunction real, const char *path, int flags, mode_t mode)
{
    // Opening an existing file without O_CREAT still works under this fault.
    if (armed == Fault::read_only_folder && (flags & O_CREAT) != 0) {
        errno = EACCES;
        return -1;
    }
    if (armed == Fault::read_only_files && (flags & O_ACCMODE) != O_RDONLY) {
        errno = EROFS;
        return -1;
    }
    return real(path, flags, mode);
}

mode_t mode_argument(int flags, va_list arguments)
{
    // Reading a variadic argument that was not passed is undefined, so the flags decide whether to
    // fetch one.
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

} // namespace

void inject(Fault fault)
{
    armed = fault;
    calls = 0;
}

int pwrite_calls()
{
    return calls;
}

} // namespace iofaults

extern "C" ssize_t pwrite(int fd, const void *bytes, size_t count, off_t offset)
{
    static const auto real = iofaults::next_definition<iofaults::PwriteFunction>("pwrite");
    return iofaults::faulty_pwrite(real, fd, bytes, count, offset);
}

extern "C" ssize_t pwrite64(int fd, const void *bytes, size_t count, off_t offset)
{
    static const auto real = iofaults::next_definition<iofaults::PwriteFunction>("pwrite64");
    return iofaults::faulty_pwrite(real, fd, bytes, count, offset);
}

extern "C" int open(const char *path, int flags, ...)
{
    static const auto real = iofaults::next_definition<iofaults::OpenFunction>("open");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = iofaults::mode_argument(flags, arguments);
    va_end(arguments);
    return iofaults::faulty_open(real, path, flags, mode);
}

extern "C" int open64(const char *path, int flags, ...)
{
    static const auto real = iofaults::next_definition<iofaults::OpenFunction>("open64");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = iofaults::mode_argument(flags, arguments);
    va_end(arguments);
    return iofaults::faulty_open(real, path, flags, mode);
}
