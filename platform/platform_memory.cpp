#include "platform_memory.h"

#include <cstdlib>

extern "C" void *platform_memory_alloc(unsigned flags, size_t bytes)
{
    (void)flags; // every block is zero-filled and stays where it is
    return std::calloc(bytes == 0 ? 1 : bytes, 1);
}

extern "C" void *platform_memory_lock(void *block)
{
    return block;
}

extern "C" void platform_memory_free(void *block)
{
    std::free(block);
}
