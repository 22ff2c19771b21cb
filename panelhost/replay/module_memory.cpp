#include "module_memory.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace panelhost {

namespace {

struct Search {
    ElfW(Addr) base;
    const char *name;
    std::vector<MemoryRange> ranges;
    bool found = false;
};

int visit_object(dl_phdr_info *info, size_t, void *data)
{
    auto &search = *static_cast<Search *>(data);
    if (info->dlpi_addr != search.base || std::strcmp(info->dlpi_name, search.name) != 0)
        return 0;
    search.found = true;
    // The loader protects the RELRO range rounded down to whole pages at
    // both ends; what lies past its last whole page stays writable.
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t relro_start = 0, relro_end = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &h = info->dlpi_phdr[i];
        if (h.p_type == PT_GNU_RELRO) {
            relro_start = (info->dlpi_addr + h.p_vaddr) & ~(page - 1);
            relro_end = (info->dlpi_addr + h.p_vaddr + h.p_memsz) & ~(page - 1);
        }
    }
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &h = info->dlpi_phdr[i];
        if (h.p_type != PT_LOAD || (h.p_flags & PF_W) == 0 || h.p_memsz == 0)
            continue;
        uintptr_t start = info->dlpi_addr + h.p_vaddr;
        const uintptr_t end = start + h.p_memsz;
        if (relro_start < relro_end && relro_start <= start && start < relro_end)
            start = std::min(relro_end, end);
        if (start < end)
            search.ranges.push_back({reinterpret_cast<std::byte *>(start), end - start});
    }
    return 1;
}

} // namespace

std::vector<MemoryRange> writable_ranges(void *library)
{
    link_map *map = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
        throw std::runtime_error(std::string("the loader does not know the module: ") + dlerror());
    Search search{map->l_addr, map->l_name, {}};
    dl_iterate_phdr(visit_object, &search);
    if (!search.found)
        throw std::runtime_error(std::string("no loaded object ") + map->l_name);
    std::sort(search.ranges.begin(), search.ranges.end(),
              [](const MemoryRange &a, const MemoryRange &b) { return a.start < b.start; });
    return search.ranges;
}

// Volatile accesses keep the compiler from turning the loops into memcpy
// and memcmp calls, which the sanitizer checks whatever the caller.
__attribute__((no_sanitize("address"))) void copy_module_memory(std::byte *to, const std::byte *from, size_t bytes)
{
    size_t i = 0;
    if (reinterpret_cast<uintptr_t>(to) % 8 == reinterpret_cast<uintptr_t>(from) % 8) {
        for (; i < bytes && reinterpret_cast<uintptr_t>(to + i) % 8 != 0; ++i)
            *static_cast<volatile std::byte *>(to + i) = *static_cast<const volatile std::byte *>(from + i);
        for (; i + 8 <= bytes; i += 8)
            *reinterpret_cast<volatile uint64_t *>(to + i) = *reinterpret_cast<const volatile uint64_t *>(from + i);
    }
    for (; i < bytes; ++i)
        *static_cast<volatile std::byte *>(to + i) = *static_cast<const volatile std::byte *>(from + i);
}

__attribute__((no_sanitize("address"))) bool equal_module_memory(const std::byte *a, const std::byte *b, size_t bytes)
{
    size_t i = 0;
    if (reinterpret_cast<uintptr_t>(a) % 8 == reinterpret_cast<uintptr_t>(b) % 8) {
        for (; i < bytes && reinterpret_cast<uintptr_t>(a + i) % 8 != 0; ++i)
            if (*static_cast<const volatile std::byte *>(a + i) != *static_cast<const volatile std::byte *>(b + i))
                return false;
        for (; i + 8 <= bytes; i += 8)
            if (*reinterpret_cast<const volatile uint64_t *>(a + i) != *reinterpret_cast<const volatile uint64_t *>(b + i))
                return false;
    }
    for (; i < bytes; ++i)
        if (*static_cast<const volatile std::byte *>(a + i) != *static_cast<const volatile std::byte *>(b + i))
            return false;
    return true;
}

} // namespace panelhost
