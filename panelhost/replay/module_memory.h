// module_memory.h - the memory a loaded gauge module writes: its writable
// loaded segments (.data and .bss), less the part the dynamic loader makes
// read-only once it has relocated the module (RELRO: the GOT and constant
// tables of pointers, which never change after loading).
#pragma once

#include <cstddef>
#include <vector>

namespace panelhost {

struct MemoryRange {
    std::byte *start;
    size_t bytes;
};

// The writable ranges of the library behind a dlopen handle, in address
// order. Throws std::runtime_error when the loader does not know it.
std::vector<MemoryRange> writable_ranges(void *library);

} // namespace panelhost
