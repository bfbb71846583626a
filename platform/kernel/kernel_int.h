// Kernel services of the layer, internal side: profile file, global memory
// blocks and program start as plain functions the public calls wrap.
#pragma once

#include "plat_kernel.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/* Profile ------------------------------------------------------------- */

#define PRF_DIR_NAME "circuitpkg"

std::string prf_Path();             // the WIN.INI in use
void prf_SetPath(const char *path); // tests: use this file instead (null: back to normal)

/* Global memory --------------------------------------------------------- */

#define GMEM_MAX_BLOCK (size_t(1) << 30)
// Global handles are 16-bit values in this range.
#define GMEM_FIRST_HANDLE 0x100
#define GMEM_LAST_HANDLE 0xFFFF

uintptr_t gmem_Alloc(unsigned flags, size_t size);
void *gmem_Lock(uintptr_t h);
bool gmem_Unlock(uintptr_t h);    // true while still locked
uintptr_t gmem_Free(uintptr_t h); // 0 on success, else h
size_t gmem_Size(uintptr_t h);
unsigned gmem_Flags(uintptr_t h); // lock count in the low byte
uintptr_t gmem_ReAlloc(uintptr_t h, size_t size, unsigned flags);
uintptr_t gmem_Handle(const void *p); // block whose data starts at p
uint32_t gmem_FreeSpace();
uint64_t gmem_AvailableBytes(); // the system's available memory, uncapped

/* Program start --------------------------------------------------------- */

#define PEX_FILE_NOT_FOUND 2
#define PEX_OUT_OF_MEMORY 8
#define PEX_BAD_FORMAT 11
#define PEX_SHOW_ENV "PLATFORM_SHOWCMD"

std::vector<std::string> pex_SplitCommandLine(const char *cmd);
// Whether a started program has ended, without waiting; false for an id
// that is no started program.
bool pex_Ended(uintptr_t id);
// Ends a started program and its process group, and waits until it is gone.
bool pex_Stop(uintptr_t id);
// The program file and the system's error number of the last failed start.
int pex_LastStartError(std::string *program);
int pex_InitialShow(int fallback);
