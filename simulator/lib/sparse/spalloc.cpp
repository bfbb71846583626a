// Sparse matrix allocation: creating, growing and destroying matrices, the
// cell pools, the allocation ledger, the working vectors and the small queries.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "simfaults.h"
#include "smpdefs.h"
#include "spdefs.h"

static void spcFreeInternalVectors(SpMatrix *matrix);
static void spcFreeCompiled(SpMatrix *matrix);

#define SP_MODULE "spalloc"

namespace {

constexpr int MIN_SIZE = 6;      // smallest internal and external capacity
constexpr double GROWTH = 1.5;   // capacity growth factor
constexpr int LEDGER_BLOCK = 32; // ledger records per block

long allocations = 0;
std::vector<SpMatrix *> liveMatrices; // every matrix created and not destroyed

} // namespace

// ---------------------------------------------------------------------------
// Allocation and the panic stop
// ---------------------------------------------------------------------------

void *spcAlloc(std::size_t count, std::size_t size)
{
    ++allocations;
    return SIM_CALL(sparseCalloc, std::calloc)(count ? count : 1, size ? size : 1);
}

void *spcResize(void *block, std::size_t bytes)
{
    ++allocations;
    return SIM_CALL(sparseRealloc, std::realloc)(block, bytes ? bytes : 1);
}

void spcFree(void *block)
{
    std::free(block);
}

long spAllocationCount(void)
{
    return allocations;
}

void spcPanic(const char *module, int line)
{
    std::fflush(stdout);
    std::fprintf(stderr, "sparse: panic in file `%s' at line %d.\n", module, line);
    std::fflush(stderr);
    std::abort();
}

// A handle is checked against the registry before its identity is read, so a
// stale handle to a destroyed matrix stops the process instead of reading
// freed memory.
bool spcIsLive(const SpMatrix *matrix)
{
    if (!matrix) return false;
    if (std::find(liveMatrices.begin(), liveMatrices.end(), matrix) == liveMatrices.end())
        return false;
    return matrix->identity == SP_IDENTITY;
}

static void spcRegister(SpMatrix *matrix)
{
    liveMatrices.push_back(matrix);
}

static void spcUnregister(SpMatrix *matrix)
{
    auto it = std::find(liveMatrices.begin(), liveMatrices.end(), matrix);
    if (it != liveMatrices.end()) liveMatrices.erase(it);
}

// ---------------------------------------------------------------------------
// Allocation ledger
// ---------------------------------------------------------------------------

static void ledgerGrow(SpMatrix *m)
{
    auto *records = static_cast<SpAllocRecord *>(spcAlloc(LEDGER_BLOCK, sizeof(SpAllocRecord)));
    if (!records) {
        m->errorCode = SP_NO_MEMORY;
        return;
    }
    records[0].next = m->ledgerTop;
    records[0].block = records;
    for (int i = 1; i < LEDGER_BLOCK; i++)
        records[i].next = &records[i - 1];
    m->ledgerTop = &records[0];
    m->ledgerFree = LEDGER_BLOCK - 1;
}

// Records block in the ledger so that spDestroy releases it; a block that
// cannot be recorded is released at once. Returns false on failure.
static bool ledgerAdd(SpMatrix *m, void *block)
{
    if (!block) {
        m->errorCode = SP_NO_MEMORY;
        return false;
    }
    if (m->ledgerFree == 0) {
        ledgerGrow(m);
        if (m->ledgerFree == 0) {
            if (block != m) spcFree(block);
            return false;
        }
    }
    m->ledgerTop++;
    m->ledgerTop->block = block;
    m->ledgerFree--;
    return true;
}

// ---------------------------------------------------------------------------
// Cell pools
// ---------------------------------------------------------------------------

// The block table is shared by every matrix of the process; the numbers of
// released blocks are handed out again first. The table of imaginary parts
// runs beside it.
SpCell **spBlockTable = nullptr;
double **spImagTable = nullptr;

namespace {

constexpr std::uint32_t MAX_BLOCKS = 1u << (32 - SP_BLOCK_SHIFT);
std::uint32_t blockCapacity = 0;       // entries of spBlockTable and spImagTable
std::vector<std::uint32_t> freeBlocks; // released numbers, 0 < number < blockCapacity
double imagSink[SP_BLOCK_CELLS];       // imaginary parts of reference 0 and of no cell

// The way from an element's address to its imaginary part (spcImagAt): the
// blocks that have imaginary parts, by the granules of the address space
// their cells cover. A granule is smaller than a block, so at most two
// blocks meet in one: one that covers its start, and one that begins inside
// it. An open table keyed by the granule's number (0: a free slot, as no
// block lies at address 0) gives both.
constexpr int GRANULE_SHIFT = 9;
static_assert((std::size_t{1} << GRANULE_SHIFT) < SP_BLOCK_CELLS * sizeof(SpCell));
struct GranuleSlot {
    std::uintptr_t granule;
    std::uint32_t covering; // block that covers the granule's start, or 0
    std::uint32_t starting; // block that begins after its start, or 0
};
std::vector<std::uint32_t> imagBlocks; // numbers of the blocks with imaginary parts
GranuleSlot *granules = nullptr;       // granuleSlots long (a power of two), at most half full
std::size_t granuleSlots = 0;
std::size_t granulesUsed = 0;
int granuleBits = 0;

GranuleSlot *findGranule(std::uintptr_t granule, bool insert)
{
    std::size_t mask = granuleSlots - 1;
    std::size_t i = (granule * 0x9E3779B97F4A7C15ull) >> (64 - granuleBits);
    for (;; i = (i + 1) & mask) {
        GranuleSlot &slot = granules[i];
        if (slot.granule == granule) return &slot;
        if (slot.granule == 0) {
            if (!insert) return nullptr;
            slot.granule = granule;
            granulesUsed++;
            return &slot;
        }
    }
}

void mapBlock(std::uint32_t number)
{
    auto start = reinterpret_cast<std::uintptr_t>(spBlockTable[number]);
    std::uintptr_t end = start + SP_BLOCK_CELLS * sizeof(SpCell);
    for (std::uintptr_t g = start >> GRANULE_SHIFT; g <= (end - 1) >> GRANULE_SHIFT; g++) {
        GranuleSlot *slot = findGranule(g, true);
        if ((g << GRANULE_SHIFT) >= start)
            slot->covering = number;
        else
            slot->starting = number;
    }
}

// Makes the granule table again, twice as large as the blocks in imagBlocks
// and `more` blocks besides need; false when memory ran out.
bool remapGranules(std::size_t more)
{
    std::size_t need = 3 * (imagBlocks.size() + more), size = 64;
    int bits = 6;
    while (size < 2 * need) {
        size *= 2;
        bits++;
    }
    auto *fresh = static_cast<GranuleSlot *>(std::calloc(size, sizeof(GranuleSlot)));
    if (!fresh) return false;
    std::free(granules);
    granules = fresh;
    granuleSlots = size;
    granuleBits = bits;
    granulesUsed = 0;
    for (std::uint32_t number : imagBlocks)
        mapBlock(number);
    return true;
}

// Takes a released block out of the granule table; its granules keep their
// slots (with no block) until the table is made again.
void unmapBlock(std::uint32_t number)
{
    spImagLastBlock = 0;
    auto start = reinterpret_cast<std::uintptr_t>(spBlockTable[number]);
    std::uintptr_t end = start + SP_BLOCK_CELLS * sizeof(SpCell);
    for (std::uintptr_t g = start >> GRANULE_SHIFT; g <= (end - 1) >> GRANULE_SHIFT; g++) {
        GranuleSlot *slot = findGranule(g, false);
        if (slot && slot->covering == number) slot->covering = 0;
        if (slot && slot->starting == number) slot->starting = 0;
    }
}

// Grows both tables to grown entries; false when memory ran out.
bool growTables(std::uint32_t grown)
{
    auto *table = static_cast<SpCell **>(std::realloc(spBlockTable, grown * sizeof(SpCell *)));
    if (!table) return false;
    spBlockTable = table;
    auto *imag = static_cast<double **>(std::realloc(spImagTable, grown * sizeof(double *)));
    if (!imag) return false;
    spImagTable = imag;
    for (std::uint32_t i = grown; i-- > blockCapacity;) {
        spBlockTable[i] = nullptr;
        spImagTable[i] = nullptr;
    }
    spImagTable[0] = imagSink;
    return true;
}

// A free block number, growing the table when none is left; false when the
// table is full or memory ran out.
bool takeBlockNumber(std::uint32_t *number)
{
    if (freeBlocks.empty()) {
        if (blockCapacity == MAX_BLOCKS) return false;
        std::uint32_t grown = std::min(MAX_BLOCKS, std::max<std::uint32_t>(64, 2 * blockCapacity));
        if (!growTables(grown)) return false;
        for (std::uint32_t i = grown; i-- > blockCapacity;)
            if (i > 0) freeBlocks.push_back(i);
        blockCapacity = grown;
    }
    *number = freeBlocks.back();
    freeBlocks.pop_back();
    return true;
}

// Gives block `number` its imaginary parts, zero; false when memory ran out.
bool addImagBlock(std::uint32_t number)
{
    ++allocations;
    auto *imag =
        static_cast<double *>(SIM_CALL(sparseCalloc, std::calloc)(SP_BLOCK_CELLS, sizeof(double)));
    if (!imag) return false;
    if (2 * (granulesUsed + 3) > granuleSlots && !remapGranules(imagBlocks.size() + 1)) {
        std::free(imag);
        return false;
    }
    imagBlocks.push_back(number);
    spImagTable[number] = imag;
    mapBlock(number);
    return true;
}

} // namespace

bool spcMakeImag(SpMatrix *matrix)
{
    SpMatrix *m = matrix;
    if (m->hasImag) return true;
    for (int i = 0; i < m->blockCount; i++) {
        if (spImagTable[m->blocks[i]]) continue;
        if (!addImagBlock(m->blocks[i])) {
            m->errorCode = SP_NO_MEMORY;
            return false;
        }
    }
    m->hasImag = 1;
    return true;
}

void spcClearImag(SpMatrix *matrix)
{
    for (int i = 0; i < matrix->blockCount; i++)
        if (double *imag = spImagTable[matrix->blocks[i]]) std::fill_n(imag, SP_BLOCK_CELLS, 0.0);
}

std::uintptr_t spImagLastBlock = 0;
double *spImagLastParts = nullptr;

double *spImagLookup(const double *element)
{
    constexpr std::uintptr_t BLOCK_BYTES = SP_BLOCK_CELLS * sizeof(SpCell);
    auto at = reinterpret_cast<std::uintptr_t>(element);
    if (!granules) return imagSink;
    const GranuleSlot *slot = findGranule(at >> GRANULE_SHIFT, false);
    if (!slot) return imagSink;
    std::uint32_t number = slot->starting;
    if (!number || at < reinterpret_cast<std::uintptr_t>(spBlockTable[number]))
        number = slot->covering;
    if (!number) return imagSink;
    auto start = reinterpret_cast<std::uintptr_t>(spBlockTable[number]);
    if (at - start >= BLOCK_BYTES || (at - start) % sizeof(SpCell) != 0) return imagSink;
    spImagLastBlock = start;
    spImagLastParts = spImagTable[number];
    return spImagLastParts + (at - start) / sizeof(SpCell);
}

// Gives m a new block of cells, recorded in the ledger and in m's list of
// block numbers; false (errorCode SP_NO_MEMORY) when memory ran out. The
// cells are not cleared: each is filled when it is handed out.
static bool newBlock(SpMatrix *m)
{
    if (m->blockCount == m->blockRoom) {
        int room = std::max(16, 2 * m->blockRoom);
        auto *grown =
            static_cast<std::uint32_t *>(spcResize(m->blocks, room * sizeof(std::uint32_t)));
        if (!grown) {
            m->errorCode = SP_NO_MEMORY;
            return false;
        }
        m->blocks = grown;
        m->blockRoom = room;
    }
    ++allocations;
    auto *block = static_cast<SpCell *>(
        SIM_CALL(sparseRealloc, std::realloc)(nullptr, SP_BLOCK_CELLS * sizeof(SpCell)));
    std::uint32_t number;
    if (!block || !takeBlockNumber(&number)) {
        std::free(block);
        m->errorCode = SP_NO_MEMORY;
        return false;
    }
    if (!ledgerAdd(m, block)) { // a block not recorded is released
        freeBlocks.push_back(number);
        return false;
    }
    spBlockTable[number] = block;
    m->blocks[m->blockCount++] = number;
    if (m->hasImag && !addImagBlock(number)) { // kept, but no cell of it is handed out
        m->errorCode = SP_NO_MEMORY;
        m->cellsLeft = 0;
        return false;
    }
    m->nextCell = number << SP_BLOCK_SHIFT;
    m->cellsLeft = SP_BLOCK_CELLS;
    return true;
}

// Gives the numbers of m's blocks back; the ledger releases their memory.
static void releaseBlockNumbers(SpMatrix *m)
{
    bool hadImag = false;
    for (int i = 0; i < m->blockCount; i++) {
        std::uint32_t number = m->blocks[i];
        if (spImagTable[number]) {
            unmapBlock(number);
            spcFree(spImagTable[number]);
            spImagTable[number] = nullptr;
            hadImag = true;
        }
        spBlockTable[number] = nullptr;
        freeBlocks.push_back(number);
    }
    if (hadImag)
        std::erase_if(imagBlocks, [](std::uint32_t number) { return !spImagTable[number]; });
    spcFree(m->blocks);
    m->blocks = nullptr;
    m->blockCount = m->blockRoom = 0;
    m->cellsLeft = 0;
}

// The next cell of the matrix's blocks, a new block when they are used up.
static SpLink takeCell(SpMatrix *matrix)
{
    if (matrix->cellsLeft == 0 && !newBlock(matrix)) return nullptr;
    matrix->cellsLeft--;
    return SpLink::of(matrix->nextCell++);
}

// Any cell made after the first fill-in but as a fill-in breaks the rule
// that the cells from the mark on are fill-ins: the matrix is then mixed,
// and spStripFills leaves it alone.
SpLink spcGetElement(SpMatrix *matrix)
{
    SpLink made = takeCell(matrix);
    if (made.reference()) matrix->fillsMixed |= matrix->fillMarked;
    return made;
}

// Fill-ins come from the same blocks as the other cells, after them; a
// fill-in dropped before is taken first.
SpLink spcGetFillin(SpMatrix *matrix)
{
    SpMatrix *m = matrix;
    if (SpCell *cell = m->freeFills) {
        SpLink taken = m->freeFills;
        m->freeFills = cell->down;
        return taken;
    }
    SpLink made = takeCell(m);
    if (made.reference() && !m->fillMarked) {
        m->fillMarked = 1;
        m->fillMarkBlock = m->blockCount - 1;
        m->fillMarkRef = made.reference();
    }
    return made;
}

bool spStripFills(SpMatrix *matrix)
{
    SP_CHECK(matrix);
    SpMatrix *m = matrix;
    if (!m->fillMarked || m->fillsMixed || m->fillinCount == 0 || m->orderStep || !m->rowListsBuilt)
        return false;
    // The place of each block of the matrix in the order they were taken.
    std::uint32_t highest = 0;
    for (int i = 0; i < m->blockCount; i++)
        highest = std::max(highest, m->blocks[i]);
    std::vector<int> place(highest + 1, -1);
    for (int i = 0; i < m->blockCount; i++)
        place[m->blocks[i]] = i;
    auto isFill = [&](SpLink link) {
        std::uint32_t ref = link.reference();
        int at = place[ref >> SP_BLOCK_SHIFT];
        return at > m->fillMarkBlock || (at == m->fillMarkBlock && ref >= m->fillMarkRef);
    };
    int dropped = 0;
    for (int r = 1; r <= m->size; r++)
        for (SpLink *link = &m->rowHead[r]; *link;) {
            if (isFill(*link))
                *link = (*link)->right;
            else
                link = &(*link)->right;
        }
    for (int c = 1; c <= m->size; c++) {
        if (m->diagCells[c] && isFill(m->diagCells[c])) m->diagCells[c] = nullptr;
        for (SpLink *link = &m->colHead[c]; *link;) {
            if (!isFill(*link)) {
                link = &(*link)->down;
                continue;
            }
            SpLink fill = *link;
            *link = fill->down;
            fill->down = m->freeFills;
            m->freeFills = fill;
            dropped++;
        }
    }
    m->cellCount -= dropped;
    m->fillinCount = 0;
    m->orderNeeded = 1;
    m->isFactored = 0;
    m->compiled.valid = 0;
    m->compiled.loadedValid = 0;
    return true;
}

// ---------------------------------------------------------------------------
// Creation and destruction
// ---------------------------------------------------------------------------

// Releases the arrays of a matrix, then every block of its ledger; the record
// itself goes with the ledger when it was recorded there.
static void releaseAll(SpMatrix *m)
{
    spcFree(m->intToExtCol);
    spcFree(m->intToExtRow);
    spcFree(m->extToIntCol);
    spcFree(m->extToIntRow);
    spcFree(m->diagCells);
    spcFree(m->rowHead);
    spcFree(m->colHead);
    spcDropColumnIndexes(m);
    spcFreeInternalVectors(m);
    spcFreeCompiled(m);
    releaseBlockNumbers(m);
    m->identity = 0;
    spcUnregister(m);
    SpAllocRecord *record = m->ledgerTop;
    while (record) {
        SpAllocRecord *next = record->next;
        if (record->block != record && record->block != m) spcFree(record->block);
        if (record->block == record) spcFree(record);
        record = next;
    }
    // The matrix record is released last, whether or not it was recorded.
    spcFree(m);
}

template <typename T> static bool allocArray(T *&array, int count)
{
    array = static_cast<T *>(spcAlloc(count, sizeof(T)));
    return array != nullptr;
}

SpMatrix *spCreate(int size, int complex, int *status)
{
    *status = SP_OK;
    if (size < 0) {
        *status = SP_BAD_MATRIX;
        return nullptr;
    }
    int allocSize = std::max(size, MIN_SIZE);
    auto *m = static_cast<SpMatrix *>(spcAlloc(1, sizeof(SpMatrix)));
    if (!m) {
        *status = SP_NO_MEMORY;
        return nullptr;
    }
    m->identity = SP_IDENTITY;
    m->isComplex = m->wasComplex = m->hasImag = complex ? 1 : 0;
    m->orderNeeded = 1;
    m->size = m->extSize = size;
    m->allocSize = m->allocExtSize = allocSize;
    m->relThreshold = 0.001;
    m->absThreshold = 0.0;
    spcRegister(m);

    bool selfRecorded = ledgerAdd(m, m);
    bool ok =
        selfRecorded && allocArray(m->diagCells, allocSize + 1) &&
        allocArray(m->colHead, allocSize + 1) && allocArray(m->rowHead, allocSize + 1) &&
        allocArray(m->intToExtCol, allocSize + 1) && allocArray(m->intToExtRow, allocSize + 1) &&
        allocArray(m->extToIntCol, allocSize + 1) && allocArray(m->extToIntRow, allocSize + 1);
    if (ok) {
        for (int i = 1; i <= allocSize; i++) {
            m->intToExtCol[i] = m->intToExtRow[i] = i;
            m->extToIntCol[i] = m->extToIntRow[i] = -1;
        }
    }
    if (!ok) {
        *status = SP_NO_MEMORY;
        releaseAll(m);
        return nullptr;
    }
    return m;
}

void spDestroy(SpMatrix *matrix)
{
    SP_CHECK(matrix);
    releaseAll(matrix);
}

// ---------------------------------------------------------------------------
// Growth
// ---------------------------------------------------------------------------

template <typename T> static bool resizeArray(T *&array, int count)
{
    auto *grown = static_cast<T *>(spcResize(array, sizeof(T) * count));
    if (!grown) return false;
    array = grown;
    return true;
}

// Makes room for internal numbers up to newSize. On failure the matrix keeps
// its old size and capacity, and errorCode is SP_NO_MEMORY. The working
// vectors are sized for the old size, so any growth releases them.
bool spcGrowInternal(SpMatrix *m, int newSize)
{
    if (newSize > m->size) {
        spcFreeInternalVectors(m);
        m->orderNeeded = 1; // a new row and column: the order must be made again
    }
    if (newSize <= m->allocSize) {
        m->size = newSize;
        return true;
    }
    int old = m->allocSize;
    int capacity = std::max(newSize, static_cast<int>(GROWTH * old));
    if (!resizeArray(m->intToExtCol, capacity + 1) || !resizeArray(m->intToExtRow, capacity + 1) ||
        !resizeArray(m->diagCells, capacity + 1) || !resizeArray(m->colHead, capacity + 1) ||
        !resizeArray(m->rowHead, capacity + 1)) {
        m->errorCode = SP_NO_MEMORY;
        return false;
    }
    for (int i = old + 1; i <= capacity; i++) {
        m->intToExtCol[i] = m->intToExtRow[i] = i;
        m->diagCells[i] = m->colHead[i] = m->rowHead[i] = nullptr;
    }
    // The column indexes only speed lookups up: without room for them they go.
    if (m->colIndex && !resizeArray(m->colIndex, capacity + 1)) spcDropColumnIndexes(m);
    for (int i = old + 1; m->colIndex && i <= capacity; i++)
        m->colIndex[i] = nullptr;
    m->allocSize = capacity;
    m->size = newSize;
    return true;
}

// Makes room in the external maps for numbers up to newSize.
bool spcGrowExternal(SpMatrix *m, int newSize)
{
    if (newSize <= m->allocExtSize) {
        m->extSize = std::max(m->extSize, newSize);
        return true;
    }
    int old = m->allocExtSize;
    int capacity = std::max(newSize, static_cast<int>(GROWTH * old));
    if (!resizeArray(m->extToIntRow, capacity + 1) || !resizeArray(m->extToIntCol, capacity + 1)) {
        m->errorCode = SP_NO_MEMORY;
        return false;
    }
    for (int i = old + 1; i <= capacity; i++)
        m->extToIntRow[i] = m->extToIntCol[i] = -1;
    m->allocExtSize = capacity;
    m->extSize = std::max(m->extSize, newSize);
    return true;
}

// ---------------------------------------------------------------------------
// Working vectors
// ---------------------------------------------------------------------------

void spcCreateInternalVectors(SpMatrix *matrix)
{
    SpMatrix *m = matrix;
    int n = m->size;
    bool ok = true;
    if (!m->realDirect) ok = allocArray(m->realDirect, n + 1) && ok;
    if (!m->cplxDirect) ok = allocArray(m->cplxDirect, n + 1) && ok;
    if (!m->workVector) ok = allocArray(m->workVector, 2 * (n + 1)) && ok;
    if (!m->workPos) ok = allocArray(m->workPos, n + 1) && ok;
    if (ok)
        m->workReady = 1;
    else
        m->errorCode = SP_NO_MEMORY;
}

// Releases the Markowitz, partition and scratch vectors (workReady = 0).
static void spcFreeInternalVectors(SpMatrix *matrix)
{
    spcFreeOrderingVectors(matrix);
    spcFree(matrix->realDirect);
    spcFree(matrix->cplxDirect);
    spcFree(matrix->workVector);
    spcFree(matrix->workPos);
    matrix->workPos = nullptr;
    matrix->orderStep = 0;
    matrix->realDirect = matrix->cplxDirect = nullptr;
    matrix->workVector = nullptr;
    matrix->workReady = 0;
}

bool spcCreateOrderingVectors(SpMatrix *matrix)
{
    SpMatrix *m = matrix;
    int n = m->size;
    bool ok = (m->rowCount || allocArray(m->rowCount, n + 1)) &&
              (m->colCount || allocArray(m->colCount, n + 1)) &&
              (m->cost || allocArray(m->cost, n + 2)) &&
              (m->rowCell || allocArray(m->rowCell, n + 1));
    if (!ok) {
        spcFreeOrderingVectors(m);
        m->errorCode = SP_NO_MEMORY;
    }
    return ok;
}

void spcFreeOrderingVectors(SpMatrix *matrix)
{
    spcFree(matrix->rowCount);
    spcFree(matrix->colCount);
    spcFree(matrix->cost);
    spcFree(matrix->rowCell);
    matrix->rowCount = nullptr;
    matrix->colCount = nullptr;
    matrix->cost = nullptr;
    matrix->rowCell = nullptr;
}

// Releases the contiguous factor layout.
static void spcFreeCompiled(SpMatrix *matrix)
{
    SpCompiled &c = matrix->compiled;
    spcFree(c.colStart);
    spcFree(c.diagPos);
    spcFree(c.rows);
    spcFree(c.cells);
    spcFree(c.links);
    spcFree(c.values);
    spcFree(c.loaded);
    spcFree(c.upperStart);
    spcFree(c.upperPos);
    spcFree(c.upperCol);
    spcFree(c.targets);
    c = SpCompiled{};
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

int spGetSize(SpMatrix *matrix, int external)
{
    SP_CHECK(matrix);
    return external ? matrix->extSize : matrix->size;
}

int spElementCount(SpMatrix *matrix)
{
    SP_CHECK(matrix);
    return matrix->cellCount;
}

int spFillinCount(SpMatrix *matrix)
{
    SP_CHECK(matrix);
    return matrix->fillinCount;
}

int SP_Error(SpMatrix *matrix)
{
    if (!matrix) return SP_NO_MEMORY;
    SP_CHECK(matrix);
    return matrix->errorCode;
}

void spWhereSingular(SpMatrix *matrix, int *row, int *col)
{
    SP_CHECK(matrix);
    if (matrix->errorCode == SP_SINGULAR) {
        *row = matrix->singularRow;
        *col = matrix->singularCol;
    } else {
        *row = *col = 0;
    }
}

int spcMarkSingular(SpMatrix *matrix, int step)
{
    matrix->singularRow = matrix->intToExtRow[step];
    matrix->singularCol = matrix->intToExtCol[step];
    matrix->errorCode = SP_SINGULAR;
    return SP_SINGULAR;
}
