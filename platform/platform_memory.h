/*
 * platform_memory.h - memory blocks with the global-memory meaning.
 *
 * A block is allocated with flags, used through its handle (a fixed block)
 * or through the pointer that locking gives (a movable block), and freed.
 * Blocks never move here, so a movable block's lock gives the block itself;
 * every block comes zero-filled whatever the flags, so that no caller ever
 * reads bytes that nobody wrote.
 *
 * Any thread; a block belongs to its caller until freed. The layer keeps a
 * list of the live blocks (see platform_memory_visit).
 */
#ifndef PLATFORM_MEMORY_H
#define PLATFORM_MEMORY_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PLATFORM_MEMORY_FIXED 0x0000u
#define PLATFORM_MEMORY_MOVEABLE 0x0002u
#define PLATFORM_MEMORY_ZEROINIT 0x0040u

/* A block of `bytes` bytes (a zero-byte request still gives a block), or
 * NULL when there is no memory. */
void *platform_memory_alloc(unsigned flags, size_t bytes);

/* The usable address of a block (the block itself); NULL for NULL. */
void *platform_memory_lock(void *block);

/* Frees a block; NULL does nothing. */
void platform_memory_free(void *block);

/* Host side: calls `visit` with each block not yet freed and its size in
 * bytes, in no set order, so that the host can save and put back what the
 * modules keep in them (the replay's checkpoints). `visit` must not
 * allocate or free blocks. */
void platform_memory_visit(void (*visit)(void *block, size_t bytes, void *context), void *context);

#ifdef __cplusplus
}
#endif

#endif
