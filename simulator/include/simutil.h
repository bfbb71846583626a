// Tracked allocator and utilities: the simulator's zero-filling heap with its
// table of live blocks, and the small math, string and time routines it shares.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#if defined(__x86_64__)
#include <x86intrin.h>
#endif

// ---------------------------------------------------------------------------
// What the layers below the front end need of it: the run's listing stream
// and the fatal exit. The front end points SPservices at its table once at
// start. Without a table (or a slot) the listing is standard output and the
// fatal exit writes to standard error and ends the process with exit code 1.
// ---------------------------------------------------------------------------

struct IFservices {
    // the run's listing stream
    FILE *(*listing)();
    // shows the text and ends the process with exit code 1; never returns
    void (*fatal)(const char *text);
};
extern const IFservices *SPservices;

// The listing stream through SPservices.
FILE *SPlisting();
// The allocator's end when memory runs out: formats what could not be had
// and ends the process through SPservices.
[[noreturn]] void SPfatal(const char *format, ...);

// ---------------------------------------------------------------------------
// Tracked allocator
// ---------------------------------------------------------------------------

// Live-block table: entries 0 .. LastMem-1, a NULL pointer marks a free
// entry. The first MEMTABLESIZE blocks take the entries in order; later
// blocks take the first free entry, and the table grows by one entry when
// every entry is live, so that every block is recorded and the last sweep
// frees it whatever the count.
constexpr int MEMTABLESIZE = 2048;
extern void **MemUsed;
extern std::size_t *MemSize;
extern int LastMem;

// A zeroed block of n bytes (NULL for 0); a failed allocation ends the
// program through the front end's fatal exit (SPfatal) and never returns NULL.
void *tmalloc(std::size_t n);
// Resize p to n bytes (added bytes are not cleared); n = 0 frees p.
void *trealloc(void *p, std::size_t n);
// Drop p from the table and free it; NULL does nothing.
void txfree(void *p);
// Drop p from the table without freeing it (the caller then frees it).
void clearMemUsed(void *p);
// Free every block still recorded (the front end's last sweep).
void freeMemUsed(void *unusedStream);

// Allocate a zeroed array of n records of type T through tmalloc.
template <typename T> inline T *TMALLOC(std::size_t n)
{
    return static_cast<T *>(tmalloc(sizeof(T) * n));
}

// Free a block and clear the owner's pointer.
template <typename T> inline void FREE(T *&p)
{
    txfree(p);
    p = nullptr;
}

// ---------------------------------------------------------------------------
// Math routines. They carry names of the C library but differ from
// it (logb of an exact power of two above 1 is one less, for one), so they
// live in their own namespace.
// ---------------------------------------------------------------------------

namespace sim {
// Binary exponent with the mantissa in [1, 2]; 0 gives 0.
double logb(double x);
// x * 2^n by binary exponentiation; 0 gives 0.
double scalb(double x, int n);
// Complementary error function (rational approximation, meant for x >= 0).
double erfc(double x);
} // namespace sim

// A number truncated toward zero to an integer, held within the integer
// range (NaN gives 0): counts and sizes worked out from any numbers.
int truncateToInt(double value);

// ---------------------------------------------------------------------------
// Strings (results 1 and 0 are truth values)
// ---------------------------------------------------------------------------

int prefix(const char *p, const char *s);
char *copy(const char *s);
int substring(const char *sub, const char *s);
void appendc(char *s, char c);
int scannum(const char *s);
int cieq(const char *p, const char *s);
int ciprefix(const char *p, const char *s);
void strtolower(char *s);
// Next token of *s as a new copy (NULL at the end); *s advanced past it.
char *gettok(char **s);
void zirov_qsort(void **a, int lo, int hi, int (*cmp)(void *, void *));
// Temporary file name "%s0.tmp" ("sp" for NULL) in a new block.
char *smktemp(const char *id);

// Two numbers that a message compares, as "%g" would print them but with as
// many more significant digits as it takes for different numbers to read
// differently: 2.999999e-09 against 3e-09, not 3e-09 against 3e-09. Both
// take the same count of digits, the fewest from 6 to `most` (17 tells any
// two doubles apart) at which their texts differ; equal numbers read alike,
// and so do numbers alike at `most` digits.
struct NUMapart {
    char first[32];
    char second[32];
};
NUMapart numbersApart(double first, double second, int most = 17);

// ---------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------

// A time stamp: whole seconds and milliseconds.
struct TIMEstamp {
    std::int64_t time;
    int millitm;
};

TIMEstamp TIMEnow();
// Current local date, e.g. "Sun Sep 16 01:03:52  1973"; valid until the next call.
char *datestring();
void timediff(const TIMEstamp *now, const TIMEstamp *begin, long *secs, int *msecs);
// The start of the run; the front end sets it with init_time.
extern TIMEstamp timebegin;
// Sets timebegin to now.
void init_time();
// Seconds since timebegin; the IFseconds callback.
double seconds();

// A steadily rising count for timing the short stages of a run (a load, a
// factorisation, a solve), far cheaper to read than the clock: the
// processor's time-stamp counter on x86-64, else the steady clock in
// nanoseconds. Its unit is not known; the engine turns counts into seconds
// by the clock time of the phase they fell in (CKTstatPhase).
inline std::uint64_t TIMEticks()
{
#if defined(__x86_64__)
    return __rdtsc();
#else
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

// ---------------------------------------------------------------------------
// Floating-point mode of a run
// ---------------------------------------------------------------------------

// Numbers below the smallest normal double (about 2.2e-308), such as the
// far nodes of a long RC ladder decaying towards zero, cost on some
// processors a hundred times the work of a normal number, and lie far below
// any tolerance. While a run lasts they are taken and given as zero (on
// x86-64 the flush-to-zero and denormals-are-zero bits of the SSE control
// word; elsewhere nothing changes). The constructor saves the caller's mode
// and sets them; the destructor puts the caller's mode back, so that code
// linking the simulator keeps its own arithmetic.
struct FPflushScope {
    FPflushScope();
    ~FPflushScope();
    FPflushScope(const FPflushScope &) = delete;
    FPflushScope &operator=(const FPflushScope &) = delete;
    unsigned saved; // the caller's two bits
};
// Whether both bits are set now (false where the processor has no such mode).
bool FPflushing();
