#include "platform_memory.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace {

// The live blocks and their sizes: few and long-lived, so a map under one
// lock costs nothing that matters.
struct LiveBlocks {
    std::mutex lock;
    std::unordered_map<void *, size_t> sizes;
};

LiveBlocks &live_blocks()
{
    static LiveBlocks blocks;
    return blocks;
}

} // namespace

extern "C" void *platform_memory_alloc(unsigned flags, size_t bytes)
{
    (void)flags; // every block is zero-filled and stays where it is
    const size_t size = bytes == 0 ? 1 : bytes;
    void *block = std::calloc(size, 1);
    if (block != nullptr) {
        LiveBlocks &live = live_blocks();
        const std::lock_guard<std::mutex> hold(live.lock);
        live.sizes[block] = size;
    }
    return block;
}

extern "C" void *platform_memory_lock(void *block)
{
    return block;
}

extern "C" void platform_memory_free(void *block)
{
    if (block == nullptr)
        return;
    {
        LiveBlocks &live = live_blocks();
        const std::lock_guard<std::mutex> hold(live.lock);
        live.sizes.erase(block);
    }
    std::free(block);
}

extern "C" void platform_memory_visit(void (*visit)(void *block, size_t bytes, void *context), void *context)
{
    LiveBlocks &live = live_blocks();
    const std::lock_guard<std::mutex> hold(live.lock);
    for (const auto &[block, bytes] : live.sizes)
        visit(block, bytes, context);
}
