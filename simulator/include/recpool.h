// Record pools: many small records of one owner cut from large blocks and
// released together, the blocks coming from the owner's allocator.
#pragma once

#include <cstddef>

// Blocks that many small records of one owner are cut from, all released
// together: a record is never freed on its own. Each block is one block of
// the owner's allocator (tmalloc, or another that zero-fills and ends the
// program when memory runs out), so records come zero-filled. Records are
// aligned for pointers and doubles, the largest fields they hold.
struct RecordPool {
    void *(*getBlock)(std::size_t);
    void (*putBlock)(void *);
    char *blocks;          // every block, each beginning with the next one's address
    char *free;            // free room of the current block ...
    std::size_t freeBytes; // ... and its size
    std::size_t nextRoom;  // room of the next block; 0 before the first
};
// The first block holds RECORD_BLOCK / 16 bytes of records and each next one
// twice as many up to RECORD_BLOCK, so that a small circuit touches (and
// fills with zeros) a few pages only.
constexpr std::size_t RECORD_BLOCK = 64 * 1024; // larger than a quarter: a block of its own

void *poolGet(RecordPool *pool, std::size_t bytes);
// Releases every block; the pool can be used again.
void poolRelease(RecordPool *pool);
