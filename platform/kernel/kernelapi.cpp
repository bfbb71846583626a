// Kernel calls over the internal services: global memory handles, program
// start and the free-memory figure.
#include "kernel_int.h"
#include "win_kernel.h"

#include <cstdio>

namespace {

// A handle is a small number carried in a pointer type, from 0x100 to 0xFFFF, not an address;
// callers reach the data through GlobalLock.
uintptr_t id(HGLOBAL h)
{
    return (uintptr_t)h;
}
HGLOBAL handle(uintptr_t v)
{
    return (HGLOBAL)v;
}

} // namespace

/* ---------------------------------------------------------------------
 * Global memory
 * ------------------------------------------------------------------- */

HGLOBAL GlobalAlloc(UINT flags, DWORD size)
{
    return handle(gmem_Alloc(flags, size));
}
HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD size, UINT flags)
{
    return handle(gmem_ReAlloc(id(h), size, flags));
}
LPVOID GlobalLock(HGLOBAL h)
{
    return gmem_Lock(id(h));
}
BOOL GlobalUnlock(HGLOBAL h)
{
    return gmem_Unlock(id(h));
}
HGLOBAL GlobalFree(HGLOBAL h)
{
    // Null here means the block was freed; getting h back means it was not.
    return handle(gmem_Free(id(h)));
}
DWORD GlobalSize(HGLOBAL h)
{
    return (DWORD)gmem_Size(id(h));
}
UINT GlobalFlags(HGLOBAL h)
{
    return gmem_Flags(id(h));
}
HGLOBAL GlobalHandle(const void *p)
{
    return handle(gmem_Handle(p));
}
DWORD GetFreeSpace(UINT)
{
    return gmem_FreeSpace();
}
uint64_t GetAvailableMemory()
{
    return gmem_AvailableBytes();
}

/* ---------------------------------------------------------------------
 * Program start
 * ------------------------------------------------------------------- */

UINT WinExec(LPCSTR cmdLine, UINT show)
{
    // The text is split into arguments here, while WinExecV takes them ready made, so a blank
    // inside one of its arguments cannot divide it.
    return (UINT)pex_Start(pex_SplitCommandLine(cmdLine), (int)show);
}

namespace {

UINT startArgs(const char *const *argv, UINT show, int options, PexPassFd pass = {})
{
    std::vector<std::string> args;
    // The array must end with a null pointer; a null argv gives an empty list.
    for (const char *const *a = argv; a && *a; a++)
        args.push_back(*a);
    return (UINT)pex_Start(args, (int)show, options, pass);
}

} // namespace

UINT WinExecV(const char *const *argv, UINT show)
{
    return startArgs(argv, show, 0);
}

UINT WinExecVChild(const char *const *argv, UINT show, int passFd, const char *passEnv)
{
    // The braces fill PexPassFd in order, so passFd must stay before passEnv.
    return startArgs(argv, show, PEX_KEEP_ERRORS | PEX_ENDS_WITH_US, {passFd, passEnv});
}

BOOL WaitForProgram(UINT started, DWORD *exitCode)
{
    return WaitForProgramErrors(started, exitCode, nullptr, 0);
}

BOOL WaitForProgramErrors(UINT started, DWORD *exitCode, char *errors, int size)
{
    int code = 0;
    std::string said;
    // On failure neither exitCode nor errors is written, so the caller's old values remain.
    if (!pex_Wait(started, &code, &said)) return FALSE;
    if (exitCode) *exitCode = (DWORD)code;
    // Text that does not fit is cut and still terminated: with size 4, "error" becomes "err".
    if (errors && size > 0) std::snprintf(errors, (size_t)size, "%s", said.c_str());
    return TRUE;
}

BOOL ProgramEnded(UINT started)
{
    // False covers both a running program and an unknown id, so it does not prove that one is
    // running.
    return pex_Ended(started);
}

BOOL StopProgram(UINT started)
{
    return pex_Stop(started);
}

int GetProgramStartError(char *program, int size)
{
    std::string path;
    int err = pex_LastStartError(&path);
    // A null or empty buffer skips only the path; the error number is returned either way.
    if (program && size > 0) std::snprintf(program, (size_t)size, "%s", path.c_str());
    return err;
}

int plat_start_show(int fallback)
{
    return pex_InitialShow(fallback);
}
