// io_faults.h - file-system faults on demand, for tests of the code that
// writes files. The test program itself defines open and pwrite (and their
// 64-bit names), which the code linked into it then calls; each passes the
// call on to the C library unless a fault is armed.
#pragma once

namespace iofaults {

enum class Fault {
    none,
    interrupted_once,   // the next pwrite fails with EINTR, then all succeed
    short_writes,       // every pwrite writes at most 3 bytes
    io_error,           // every pwrite fails with EIO
    full_after_a_piece, // the first pwrite writes 3 bytes, the rest fail with ENOSPC
    read_only_folder,   // an open that would create a file fails with EACCES
    read_only_files,    // an open for writing fails with EROFS
};

// Arms `fault` for the calls from now on (none disarms).
void inject(Fault fault);

// pwrite calls seen since the last inject.
int pwrite_calls();

// Arms a fault for the life of the object.
class Injected {
public:
    explicit Injected(Fault fault) { inject(fault); }
    ~Injected() { inject(Fault::none); }
    Injected(const Injected &) = delete;
    Injected &operator=(const Injected &) = delete;
};

} // namespace iofaults
