// The allocations of the editor that a test may replace to make one fail,
// in one table that exists only in builds with the tests.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

// EDITOR_CALL(slot, call) names the call a site makes: the table's slot
// where the table is built, else the plain call itself.
#ifdef PKG_FAULTS
// Each slot starts as the call it stands for; a test puts in one that fails
// when the test chooses, and puts the call back.
struct EditorFaultTable {
    // Every record the editing makes (SheetCalloc).
    void *(*sheetCalloc)(size_t count, size_t size) = std::calloc;
    // The raw data file reader's records and vectors.
    void *(*rawRealloc)(void *block, size_t size) = std::realloc;
    // The raw data file reader's bytes taken one at a time: its header
    // lines and what lies between its plots. A test counts them, or raises
    // a signal at one of them.
    int (*rawGetc)(FILE *stream) = ::getc_unlocked;
    // The pause between two tries at a lock another program holds (a
    // library's, FSLockFile; a folder of a run's files). A test that holds
    // the lock puts in one that returns at once and moves the clock below
    // on, so that the wait runs out without taking its seconds.
    int (*lockPause)(useconds_t microseconds) = ::usleep;
    // The clock that bounds every wait for a lock (a library's, the folders
    // of a run's files): a test whose pauses take no time puts in one that
    // each pause moves on, so that the wait runs out after its pauses.
    int (*lockClock)(clockid_t clock, struct timespec *now) = ::clock_gettime;
    // The room a file system has left (AvailableDiskSpace), which a save
    // checks before it writes: a test shows a full disk.
    int (*statvfs)(const char *path, struct statvfs *room) = ::statvfs;
    // The file layer's locks: a library's (FSLockFile) and the look at
    // whether a run still writes a file (FSHeldByWriter). A test shows a
    // file system without locks (ENOLCK, as on some network mounts).
    int (*flock)(int fd, int operation) = ::flock;
};
inline EditorFaultTable EditorFaults;
#define EDITOR_CALL(slot, call) EditorFaults.slot
#else
#define EDITOR_CALL(slot, call) call
#endif
