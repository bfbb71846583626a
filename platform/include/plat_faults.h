// The system calls of the window layer that a test may replace to make one
// fail, in one table that exists only in builds with the tests.
#pragma once

#include "windows.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// How long a print job waits on its PDF writer when nothing passes between
// them, in milliseconds, before it ends the writer (README, printing).
#define PLAT_WRITER_SILENCE_MS 30000

// PLAT_CALL(slot, call) names the call a site makes: the table's slot where
// the table is built, else the plain call itself. PLAT_REFUSAL(slot, ...)
// is a refusal a test may give in place of a device's answer: the slot's
// answer where it is set, else 0 (nothing refused). PLAT_BOUND(slot, value)
// is a limit a test may lower: the slot's value where the table is built,
// else the value itself.
#ifdef PKG_FAULTS
struct PlatFaultTable {
    // The move of a save's file over its target, the save's last step
    // (plat_kernel.h). A test's own may act at the temporary name first, in
    // the instant between the save's check of that name and the move.
    int (*renameat2)(int fromDir, const char *from, int toDir, const char *to,
                     unsigned flags) = ::renameat2;
    // The other steps of a save that wait on the disk: its file put on the
    // disk, and the name it is given beside the target before the move. A
    // test's own may take its time, as a slow network disk does.
    int (*fsync)(int fd) = ::fsync;
    int (*linkat)(int fromDir, const char *from, int toDir, const char *to, int flags) = ::linkat;
    // The print spooler's answer to a page being ended (EndPage): an EndPage
    // failure code (SP_OUTOFDISK, SP_OUTOFMEMORY, SP_ERROR, SP_APPABORT)
    // refuses the page, and the layer ends the job as for any failure; null
    // or 0 lets it be written.
    int (*pageRefusal)(HDC printer) = nullptr;
    // The longest the program waits on the PDF writer of a print job with
    // nothing passing between them, in milliseconds; a writer silent that
    // long is ended and its print fails.
    int writerSilenceMs = PLAT_WRITER_SILENCE_MS;
};
// One table for every library of the layer, held by the kernel library.
extern PlatFaultTable PlatFaults;
#define PLAT_CALL(slot, call) PlatFaults.slot
#define PLAT_REFUSAL(slot, ...) (PlatFaults.slot ? PlatFaults.slot(__VA_ARGS__) : 0)
#define PLAT_BOUND(slot, value) PlatFaults.slot
#else
#define PLAT_CALL(slot, call) call
#define PLAT_REFUSAL(slot, ...) 0
#define PLAT_BOUND(slot, value) value
#endif
