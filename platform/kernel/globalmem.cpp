// Global memory: movable blocks behind checked handles, with lock counts,
// resizing and the free-memory figure.
#include "kernel_int.h"
#include "win_kernel.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unordered_map>

namespace {

struct GmemBlock {
    unsigned char *data = nullptr; // never null for a live block (size 0 gets 1 byte)
    size_t size = 0;
    unsigned flags = 0;
    int locks = 0;
    unsigned gen = 0;   // bumped when the slot is freed, so stale handles miss
    bool live = false;
};

std::vector<GmemBlock> g_blocks(1); // slot 0 is never used: handle 0 is none
std::vector<size_t> g_freeSlots;
std::unordered_map<const void *, size_t> g_byPointer;

const uintptr_t kSlotBits = 20;
const uintptr_t kSlotMask = (uintptr_t(1) << kSlotBits) - 1;

uintptr_t makeHandle(size_t slot)
{
    return (uintptr_t(g_blocks[slot].gen & 0x7FF) << kSlotBits) | slot;
}

GmemBlock *lookup(uintptr_t h)
{
    size_t slot = h & kSlotMask;
    if (slot == 0 || slot >= g_blocks.size())
        return nullptr;
    GmemBlock &b = g_blocks[slot];
    if (!b.live || makeHandle(slot) != h)
        return nullptr;
    return &b;
}

unsigned char *allocBytes(size_t size, bool zero)
{
    size_t n = size ? size : 1;
    return (unsigned char *)(zero ? std::calloc(n, 1) : std::malloc(n));
}

} // namespace

/* ---------------------------------------------------------------------
 * Blocks
 * ------------------------------------------------------------------- */

uintptr_t gmem_Alloc(unsigned flags, size_t size)
{
    if (size > GMEM_MAX_BLOCK)
        return 0;
    // Every block starts zeroed: a caller that forgets GMEM_ZEROINIT still
    // reads no stale memory.
    unsigned char *p = allocBytes(size, true);
    if (!p)
        return 0;
    size_t slot;
    if (!g_freeSlots.empty()) {
        slot = g_freeSlots.back();
        g_freeSlots.pop_back();
    } else {
        if (g_blocks.size() > kSlotMask) {
            std::free(p);
            return 0;
        }
        slot = g_blocks.size();
        g_blocks.emplace_back();
    }
    GmemBlock &b = g_blocks[slot];
    b.data = p;
    b.size = size;
    b.flags = flags;
    b.locks = 0;
    b.live = true;
    g_byPointer[p] = slot;
    return makeHandle(slot);
}

void *gmem_Lock(uintptr_t h)
{
    GmemBlock *b = lookup(h);
    if (!b)
        return nullptr;
    b->locks++;
    return b->data;
}

bool gmem_Unlock(uintptr_t h)
{
    GmemBlock *b = lookup(h);
    if (!b)
        return false;
    if (b->locks > 0)
        b->locks--;
    return b->locks > 0;
}

uintptr_t gmem_Free(uintptr_t h)
{
    GmemBlock *b = lookup(h);
    if (!b)
        return h; // not a block: returned as the failure result
    size_t slot = h & kSlotMask;
    g_byPointer.erase(b->data);
    std::free(b->data);
    b->data = nullptr;
    b->size = 0;
    b->live = false;
    b->gen++;
    g_freeSlots.push_back(slot);
    return 0;
}

size_t gmem_Size(uintptr_t h)
{
    GmemBlock *b = lookup(h);
    return b ? b->size : 0;
}

unsigned gmem_Flags(uintptr_t h)
{
    GmemBlock *b = lookup(h);
    return b ? (unsigned)b->locks & 0xFF : 0;
}

uintptr_t gmem_ReAlloc(uintptr_t h, size_t size, unsigned flags)
{
    GmemBlock *b = lookup(h);
    if (!b || size > GMEM_MAX_BLOCK)
        return 0;
    if (flags & GMEM_MODIFY) { // only the flags change, never the size
        b->flags = flags & ~unsigned(GMEM_MODIFY);
        return h;
    }
    // A locked block keeps its address unless the caller allows a move.
    bool mayMove = b->locks == 0 || (flags & GMEM_MOVEABLE);
    if (!mayMove && size > b->size)
        return 0;
    unsigned char *p = allocBytes(size, true);
    if (!p)
        return 0;
    std::memcpy(p, b->data, std::min(size, b->size));
    g_byPointer.erase(b->data);
    std::free(b->data);
    b->data = p;
    b->size = size;
    g_byPointer[p] = h & kSlotMask;
    return h;
}

uintptr_t gmem_Handle(const void *p)
{
    auto it = g_byPointer.find(p);
    return it == g_byPointer.end() ? 0 : makeHandle(it->second);
}

size_t gmem_LiveCount()
{
    return g_byPointer.size();
}

/* ---------------------------------------------------------------------
 * Free memory
 * ------------------------------------------------------------------- */

// The memory the system reports as available, capped to the 32 bits that
// callers print it in.
uint32_t gmem_FreeSpace()
{
    std::ifstream in("/proc/meminfo");
    std::string name;
    unsigned long long kb = 0;
    while (in >> name >> kb) {
        if (name == "MemAvailable:")
            break;
        in.ignore(1 << 10, '\n');
        kb = 0;
    }
    unsigned long long bytes = kb ? kb * 1024ull : 64ull << 20;
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)bytes;
}
