// Kernel calls of the layer: profile strings, global memory, program start,
// procedure instances and the non-local exit used by printing.
#pragma once

#include "windows.h"

#include <csetjmp>

// ============================================================================
// Profile strings (our own WIN.INI in the user's configuration directory)
// ============================================================================

// With a null key the buffer gets the section's key names, with a null
// section the section names: each NUL-terminated, a second NUL at the end.
int GetProfileString(LPCSTR app, LPCSTR key, LPCSTR def, LPSTR buf, int size);
UINT GetProfileInt(LPCSTR app, LPCSTR key, int def);
// A null value deletes the key, a null key the whole section.
BOOL WriteProfileString(LPCSTR app, LPCSTR key, LPCSTR value);

// ============================================================================
// Global memory
// ============================================================================

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GMEM_LOCKCOUNT 0x00FF

// Blocks are always zero-filled; handles are checked, so a stale or null
// handle is refused rather than used.
HGLOBAL GlobalAlloc(UINT flags, DWORD size);
HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD size, UINT flags);
LPVOID GlobalLock(HGLOBAL h);
BOOL GlobalUnlock(HGLOBAL h);  // TRUE while the block stays locked
HGLOBAL GlobalFree(HGLOBAL h); // null on success
DWORD GlobalSize(HGLOBAL h);
UINT GlobalFlags(HGLOBAL h);
HGLOBAL GlobalHandle(const void *p); // the block whose data p points at
DWORD GetFreeSpace(UINT flags);
uint64_t GetAvailableMemory(); // what the system can still give the program, in bytes

// ============================================================================
// Program start
// ============================================================================

// Start results below 32 are errors: 2 the program file was not found, 8 not
// enough memory, 11 not an executable program. A name without a slash is
// looked for beside the running program, then along PATH, as written and
// in lower case, also without a ".exe" ending. "NOTEPAD file" opens the
// layer's own text viewer, a window that shows the file and counts as a
// started program until it is closed (exit code 0); a file it cannot read
// fails the start with 2. "write" is the desktop's own opener (xdg-open).
//
// WinExec splits its command line at blanks (double quotes group words); no
// shell sees it. WinExecV takes the argument vector itself (null-ended), so
// paths with blanks need no quoting. The show command is handed to the
// started program (our programs read it through plat_start_show).
UINT WinExec(LPCSTR cmdLine, UINT show);
UINT WinExecV(const char *const *argv, UINT show);
// As WinExecV, for a program that works for this one: what it writes on its
// standard error is kept for WaitForProgramErrors (it still reaches ours
// when the program ends), and it is sent SIGTERM when this program ends,
// however this one ends. passFd (when not -1) is an open descriptor the
// program gets at the same number, told in its environment variable
// passEnv; no other program started meanwhile gets it.
UINT WinExecVChild(const char *const *argv, UINT show, int passFd = -1,
                   const char *passEnv = nullptr);
// Waits until a program started by WinExec or WinExecV ends; its exit code
// goes to *exitCode. FALSE for a result that is not a started program.
BOOL WaitForProgram(UINT started, DWORD *exitCode);
// As WaitForProgram; errors (size bytes, ended by a zero) gets the start of
// what a program started by WinExecVChild wrote on its standard error,
// "" for another.
BOOL WaitForProgramErrors(UINT started, DWORD *exitCode, char *errors, int size);
// Whether a started program has ended, without waiting (WaitForProgram then
// gives its exit code at once); FALSE while it runs or for a result that is
// not a started program.
BOOL ProgramEnded(UINT started);
// Ends a started program together with every process it started (it leads a
// process group of its own) and waits until it is gone; the program is then
// forgotten. FALSE for a result that is not a started program.
BOOL StopProgram(UINT started);
// After a start failed: the program file it tried (the name asked for when
// none was found) in program, and the system's error number as result.
int GetProgramStartError(char *program, int size);
// The show command this program was started with, or fallback.
int plat_start_show(int fallback);

// ============================================================================
// Procedure instances
// ============================================================================

// Procedures are called directly: an instance is the procedure itself.
template <class Proc> inline Proc MakeProcInstance(Proc proc, HINSTANCE)
{
    return proc;
}
template <class Proc> inline void FreeProcInstance(Proc) {}

// ============================================================================
// Catch and Throw
// ============================================================================

// Catch returns 0 when it marks the place and the thrown value when Throw
// comes back to it. Frames left by Throw run no destructors, so code between
// the two keeps to plain data, as the print routines do.
typedef std::jmp_buf CATCHBUF;
typedef std::jmp_buf &LPCATCHBUF;
#define Catch(buf) setjmp(buf)
[[noreturn]] inline void Throw(CATCHBUF buf, int value)
{
    std::longjmp(buf, value);
}
