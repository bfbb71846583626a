// The allocations and system calls of the simulator that a test may replace
// to make one fail, in one table that exists only in builds with the tests.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

// SIM_CALL(slot, call) names the call a site makes: the table's slot where
// the table is built, else the plain call itself.
#ifdef PKG_FAULTS
// The grace a test of the program gives it, in milliseconds (1 to 60000);
// 5000 when none is given.
inline unsigned sim_fault_grace_ms()
{
    const char *text = std::getenv("SIMANA_FAULT_GRACE_MS");
    char *end = nullptr;
    unsigned long ms = text && *text ? std::strtoul(text, &end, 10) : 0;
    return end && !*end && ms > 0 && ms <= 60000 ? static_cast<unsigned>(ms) : 5000;
}
// How long a test of the program lets it wait for the lock of a folder of
// its files that another program holds, in milliseconds (0 to 60000, given
// in SIMANA_FAULT_LOCK_WAIT_MS); the program's own 20000 when none is given.
inline long sim_fault_lock_wait_ms()
{
    const char *text = std::getenv("SIMANA_FAULT_LOCK_WAIT_MS");
    char *end = nullptr;
    unsigned long ms = text && *text ? std::strtoul(text, &end, 10) : 20000;
    return end && !*end && ms <= 60000 ? static_cast<long>(ms) : 20000;
}
// Each slot starts as the call it stands for; a test puts in one that fails
// when the test chooses, and puts the call back.
struct SimFaultTable {
    // The tracked allocator's blocks (tmalloc, trealloc), whose failure ends
    // the program through the fatal exit.
    void *(*calloc)(std::size_t count, std::size_t size) = std::calloc;
    void *(*realloc)(void *block, std::size_t size) = std::realloc;
    // The sparse package's arrays (spcAlloc, spcResize) and its blocks of
    // cells (taken as realloc of null) and of their imaginary parts, whose
    // failure the matrix records as SP_NO_MEMORY.
    void *(*sparseCalloc)(std::size_t count, std::size_t size) = std::calloc;
    void *(*sparseRealloc)(void *block, std::size_t size) = std::realloc;
    // The command layer's blocks (cp_alloc), whose failure runs out as an
    // allocation of the C++ library does (std::bad_alloc).
    void *(*commandCalloc)(std::size_t count, std::size_t size) = std::calloc;
    // The opening of the netlist, its .include files and the run's own
    // files (inp_openfile).
    int (*open)(const char *path, int flags, ...) = ::open;
    // The milliseconds a run has after a signal to come to a point where it
    // can stop (signals.cpp): 5000, or what a test of the program gives in
    // SIMANA_FAULT_GRACE_MS, which only a build with this table reads.
    unsigned stopGraceMs = sim_fault_grace_ms();
    // The milliseconds a run waits for the lock of a folder of its files
    // that another program holds (runset.h) before it gives up: 20000, or
    // what a test of the program gives in SIMANA_FAULT_LOCK_WAIT_MS.
    long lockWaitMs = sim_fault_lock_wait_ms();
    // The FIFOs a test of the program names to hold the run at a moment of
    // its work until a byte can be read from the FIFO, or a signal asks the
    // run to end (ft_fault_hold); null for none. Only a build with this
    // table reads them. SIMANA_FAULT_HOLD_READ holds the run before its
    // netlist is read, its files taken.
    const char *holdNetlistRead = std::getenv("SIMANA_FAULT_HOLD_READ");
    // The FIFO named in SIMANA_FAULT_HOLD_END, which holds the run once it
    // has closed its files, before it ends, as the moment between them
    // holds it on a loaded machine; null for none.
    const char *holdEnd = std::getenv("SIMANA_FAULT_HOLD_END");
    // The FIFO named in SIMANA_FAULT_HOLD_TRAN, which holds the run in its
    // transient once the first point of its plot is on the disk, as a long
    // transient holds it while it writes its raw data file; null for none.
    const char *holdTran = std::getenv("SIMANA_FAULT_HOLD_TRAN");
};
inline SimFaultTable SimFaults;
#define SIM_CALL(slot, call) SimFaults.slot
#else
#define SIM_CALL(slot, call) call
#endif
