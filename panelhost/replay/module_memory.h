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

// Copying and comparing module memory word by word, unseen by the address
// sanitizer: in a sanitized build the gaps between a module's variables are
// poisoned, and a checkpoint takes the segment whole. `bytes` is any length.
void copy_module_memory(std::byte *to, const std::byte *from, size_t bytes);
bool equal_module_memory(const std::byte *a, const std::byte *b, size_t bytes);

} // namespace panelhost
