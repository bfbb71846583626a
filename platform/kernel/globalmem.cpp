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
    bool live = false;
};

// Handles are 16-bit values (callers keep them in window words and 16-bit
// record fields), handed out round-robin from GMEM_FIRST_HANDLE up, so a
// freed handle is not given again until every other value has been: a
// stale handle misses instead of reaching a newer block. The block table is
// indexed by the handle.
std::vector<GmemBlock> g_blocks;
uintptr_t g_next = GMEM_FIRST_HANDLE;
std::unordered_map<const void *, uintptr_t> g_byPointer;

uintptr_t newHandle()
{
    for (uintptr_t n = GMEM_FIRST_HANDLE; n <= GMEM_LAST_HANDLE; n++) {
        uintptr_t h = g_next;
        g_next = h == GMEM_LAST_HANDLE ? GMEM_FIRST_HANDLE : h + 1;
        if (h >= g_blocks.size()) g_blocks.resize(h + 1);
        if (!g_blocks[h].live) return h;
    }
    return 0;
}

GmemBlock *lookup(uintptr_t h)
{
    if (h < GMEM_FIRST_HANDLE || h >= g_blocks.size() || !g_blocks[h].live) return nullptr;
    return &g_blocks[h];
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
    if (size > GMEM_MAX_BLOCK) return 0;
    // Every block starts zeroed: a caller that forgets GMEM_ZEROINIT still
    // reads no stale memory.
    unsigned char *p = allocBytes(size, true);
    if (!p) return 0;
    uintptr_t h = newHandle();
    if (!h) {
        std::free(p);
        return 0;
    }
    GmemBlock &b = g_blocks[h];
    b.data = p;
    b.size = size;
    b.flags = flags;
    b.locks = 0;
    b.live = true;
    g_byPointer[p] = h;
    return h;
}

void *gmem_Lock(uintptr_t h)
{
    GmemBlock *b = lookup(h);
    if (!b) return nullptr;
    b->locks++;
    return b->data;
}

bool gmem_Unlock(uintptr_t h)
{
    GmemBlock *b = lookup(h);
    if (!b) return false;
    if (b->locks > 0) b->locks--;
    return b->locks > 0;
}

uintptr_t gmem_Free(uintptr_t h)
{
    GmemBlock *b = lookup(h);
    if (!b) return h; // not a block: returned as the failure result
    g_byPointer.erase(b->data);
    std::free(b->data);
    *b = GmemBlock{};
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
    if (!b || size > GMEM_MAX_BLOCK) return 0;
    if (flags & GMEM_MODIFY) { // only the flags change, never the size
        b->flags = flags & ~unsigned(GMEM_MODIFY);
        return h;
    }
    // A locked block keeps its address unless the caller allows a move.
    bool mayMove = b->locks == 0 || (flags & GMEM_MOVEABLE);
    if (!mayMove && size > b->size) return 0;
    unsigned char *p = allocBytes(size, true);
    if (!p) return 0;
    std::memcpy(p, b->data, std::min(size, b->size));
    g_byPointer.erase(b->data);
    std::free(b->data);
    b->data = p;
    b->size = size;
    g_byPointer[p] = h;
    return h;
}

uintptr_t gmem_Handle(const void *p)
{
    auto it = g_byPointer.find(p);
    return it == g_byPointer.end() ? 0 : it->second;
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
    uint64_t bytes = gmem_AvailableBytes();
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)bytes;
}

uint64_t gmem_AvailableBytes()
{
    std::ifstream in("/proc/meminfo");
    std::string name;
    unsigned long long kb = 0;
    while (in >> name >> kb) {
        if (name == "MemAvailable:") break;
        in.ignore(1 << 10, '\n');
        kb = 0;
    }
    return kb ? kb * 1024ull : 64ull << 20;
}
