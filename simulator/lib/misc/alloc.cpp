// Tracked allocator: zero-filled blocks recorded in a table of live blocks so
// that whatever is left at the end of a run can be released in one sweep.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <unordered_map>

#include "recpool.h"
#include "simfaults.h"
#include "simutil.h"

// The entries live in blocks of the C library that are never released, so
// that what the table records stays reachable to the end of the process.
void **MemUsed;
std::size_t *MemSize;
int LastMem;
static int memRoom; // entries the two blocks have room for

// The table keeps its shape (entries in order, NULL = free); these two
// indexes only make the searches fast for circuits of many blocks.
static std::unordered_multimap<void *, int> slotsOf; // recorded pointer -> its entries
static std::set<int> freeSlots;                      // entries below LastMem that are NULL

// ---------------------------------------------------------------------------
// The live-block table
// ---------------------------------------------------------------------------

static void recordAt(int i, void *p, std::size_t n)
{
    MemUsed[i] = p;
    MemSize[i] = n;
    slotsOf.emplace(p, i);
}

static void addMemUsed(void *p, std::size_t n)
{
    if (LastMem >= MEMTABLESIZE && !freeSlots.empty()) {
        int i = *freeSlots.begin();
        freeSlots.erase(freeSlots.begin());
        recordAt(i, p, n);
        return;
    }
    // A new entry at the end: the table's first entries in order, and later
    // one more whenever every entry is live (a block left unrecorded would
    // never be freed by the last sweep).
    if (LastMem == memRoom) {
        int room = memRoom ? 2 * memRoom : MEMTABLESIZE;
        auto *used = static_cast<void **>(std::realloc(MemUsed, sizeof(void *) * room));
        auto *size = static_cast<std::size_t *>(std::realloc(MemSize, sizeof(std::size_t) * room));
        if (used) MemUsed = used;
        if (size) MemSize = size;
        if (!used || !size) SPfatal("can't record %d blocks", room);
        memRoom = room;
    }
    recordAt(LastMem++, p, n);
}

void clearMemUsed(void *p)
{
    // The first entry that holds p (a pointer freed outside the allocator and
    // handed out again can be recorded twice).
    auto [first, last] = slotsOf.equal_range(p);
    if (first == last) return;
    auto chosen = first;
    for (auto it = first; it != last; ++it)
        if (it->second < chosen->second) chosen = it;
    int i = chosen->second;
    slotsOf.erase(chosen);
    MemUsed[i] = nullptr;
    MemSize[i] = 0;
    freeSlots.insert(i);
}

void freeMemUsed(void *)
{
    // Each recorded block is freed once; the entries are emptied as they go so
    // that a second sweep cannot free a block twice.
    for (int i = 0; i < LastMem; i++) {
        void *p = MemUsed[i];
        if (p == nullptr) continue;
        auto [first, last] = slotsOf.equal_range(p);
        for (auto it = first; it != last; ++it) {
            MemUsed[it->second] = nullptr;
            MemSize[it->second] = 0;
            freeSlots.insert(it->second);
        }
        slotsOf.erase(p);
        std::free(p);
    }
}

// ---------------------------------------------------------------------------
// Allocation
// ---------------------------------------------------------------------------

void *tmalloc(std::size_t n)
{
    if (n == 0) return nullptr;
    void *p = SIM_CALL(calloc, std::calloc)(1, n);
    if (p == nullptr) SPfatal("can't allocate %ld bytes", static_cast<long>(n));
    addMemUsed(p, n);
    return p;
}

void *trealloc(void *p, std::size_t n)
{
    if (n == 0) {
        txfree(p);
        return nullptr;
    }
    if (p == nullptr) return tmalloc(n);
    clearMemUsed(p);
    void *q = SIM_CALL(realloc, std::realloc)(p, n);
    if (q == nullptr) SPfatal("can't allocate %ld bytes", static_cast<long>(n));
    addMemUsed(q, n);
    return q;
}

void txfree(void *p)
{
    if (p == nullptr) return;
    clearMemUsed(p);
    std::free(p);
}

// ---------------------------------------------------------------------------
// Record pools
// ---------------------------------------------------------------------------

void *poolGet(RecordPool *pool, std::size_t bytes)
{
    bytes = (bytes + 7) & ~std::size_t{7};
    if (bytes > pool->freeBytes) {
        bool own = bytes > RECORD_BLOCK / 4;
        std::size_t room = pool->nextRoom ? pool->nextRoom : RECORD_BLOCK / 16;
        while (room < bytes)
            room *= 2;
        std::size_t size = sizeof(char *) + (own ? bytes : room);
        auto *block = static_cast<char *>(pool->getBlock(size));
        *reinterpret_cast<char **>(block) = pool->blocks;
        pool->blocks = block;
        if (own) return block + sizeof(char *);
        pool->free = block + sizeof(char *);
        pool->freeBytes = room;
        pool->nextRoom = std::min(RECORD_BLOCK, 2 * room);
    }
    void *record = pool->free;
    pool->free += bytes;
    pool->freeBytes -= bytes;
    return record;
}

void poolRelease(RecordPool *pool)
{
    for (char *block = pool->blocks; block;) {
        char *next = *reinterpret_cast<char **>(block);
        pool->putBlock(block);
        block = next;
    }
    pool->blocks = pool->free = nullptr;
    pool->freeBytes = 0;
    pool->nextRoom = 0;
}
