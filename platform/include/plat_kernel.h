// Kernel services that the layer's other libraries use: printer names, program
// start, directory listings, whole-file saves, the count of live global blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/* Profile ------------------------------------------------------------- */

// The virtual printer that every machine has, as WIN.INI names it.
#define PRF_PDF_PRINTER "PDF Printer"
#define PRF_PDF_DRIVER "pdf"
#define PRF_PDF_PORT "FILE:"
#define PRF_DEFAULT_DEVICE PRF_PDF_PRINTER "," PRF_PDF_DRIVER "," PRF_PDF_PORT

/* Program start --------------------------------------------------------- */

// What pex_Start does besides starting the program.
enum PexOptions {
    // What the program writes on its standard error is kept in memory (no
    // disk, which may be full, and no pipe, which may fill) for pex_Wait,
    // which also passes it on to our own standard error.
    PEX_KEEP_ERRORS = 1,
    // The program works for this one and ends with it: the system sends it
    // SIGTERM when this process ends, however it ends (a kill -9 too). A
    // program the user goes on with (a viewer, a print job) is not started
    // so.
    PEX_ENDS_WITH_US = 2,
};
// An open descriptor a started program gets from this one: at the same
// number in the program alone (no other program started meanwhile inherits
// it), and that number in its environment variable env.
struct PexPassFd {
    int fd = -1;
    const char *env = nullptr;
};
// Runs a program from an argument vector (never through a shell), leading a
// process group of its own; the result is an id of 32 or more, else an
// error code below 32. options are PexOptions or'ed together; pass (fd -1:
// none) is a descriptor the program gets.
uintptr_t pex_Start(const std::vector<std::string> &argv, int showCmd, int options = 0,
                    PexPassFd pass = {});
// Waits for a started program to end; false when id names none. errors
// gets what a program started with PEX_KEEP_ERRORS wrote on its standard error
// (the first 64 KiB), else "".
bool pex_Wait(uintptr_t id, int *exitCode, std::string *errors = nullptr);
bool pex_HaveProgram(const char *name); // found beside us or along PATH

// The layer's own text viewer: a window that shows a text file, opened where
// a program asks for the system's viewer ("notepad", also with ".exe").
// The controls library registers it at start; without it the desktop's
// opener stands in. A window counts as a started program until it closes.
struct PexViewer {
    // Whether it can open a window now (the layer runs).
    bool (*ready)();
    // Opens a window on the file (none: an empty one), shown by showCmd;
    // the window as a number, or 0 with errno set when the file cannot be
    // read.
    uintptr_t (*open)(const std::string &path, int showCmd);
    bool (*isOpen)(uintptr_t window);
    // Runs the layer's messages until the window is closed.
    void (*waitClosed)(uintptr_t window);
    void (*close)(uintptr_t window);
};
void pex_SetViewer(const PexViewer *viewer); // null: none

/* Directory listings ---------------------------------------------------- */

// DOS-style patterns (* and ?) matched without regard to case; "*.*"
// matches names without an extension too.
bool dir_Match(const std::string &name, const std::vector<std::string> &patterns);
bool dir_HasWildcards(const std::string &s);
// Sub-directories (with ".." first unless at the root) and the files that
// match, each sorted without regard to case; false when dir cannot be read.
bool dir_List(const std::string &dir, const std::vector<std::string> &patterns,
              std::vector<std::string> *dirs, std::vector<std::string> *files);

/* Saving a file whole --------------------------------------------------- */

// Every file the layer and the programs save is written to a temporary file
// of its own beside the file it replaces (the one a link names): made
// without a name where the file system allows, named only in the instant
// before the move, else made new and exclusive under a name chosen at
// random ("<name>.XXXXXX.TMP"). Two saves never share one, and nothing
// planted at a name is taken over. It takes the target's place in one step,
// only when every byte is written and on the disk: a reader sees the old
// file or the new one, never an empty or a cut one.

enum SfileResult {
    SF_OK = 0,
    SF_NOT_FILE,  // the target is a folder, a device or a pipe: not opened, kept
    SF_READ_ONLY, // the target is read-only: no write bit for anyone, or the
                  // user may not write it
    SF_DENIED,    // no permission to make the temporary file or to replace
    SF_DISK_FULL, // the file system is out of room, or the file past its limit
    SF_FAILED,    // any other failure
    SF_OWNER,     // the target's owner or group cannot be given to the new
                  // file (the system refuses this user the change): kept
    SF_STOPPED,   // the save's stop asked it to end (a termination signal):
                  // it ended before its next step, the target as it was
    SF_CHANGED,   // the save's changed said another program changed the
                  // target since its caller read it: kept
};

struct stat;

// A save in progress.
struct SfileSave {
    int fd = -1;                    // the temporary file, open for writing
    bool callerCloses = false;      // fd belongs to a stream its caller closes
    std::string folder;             // the target's folder, ending in '/'
    std::string target;             // the file replaced, links followed
    std::string temp;               // the temporary file's name, while it has one
    uint64_t device = 0, inode = 0; // the temporary file's identity
    SfileResult result = SF_OK;     // the first failure
    int reason = 0;                 // the system's error number of it, 0 where none
    // Asked before each step of sfile_End that may take long on a slow disk
    // (the flush to the disk, the naming of the file, its move into the
    // target's place): non-zero ends the save there with SF_STOPPED, the
    // target as it was. The program's check for a termination signal, filled
    // in by the caller; null asks nothing.
    int (*stop)() = nullptr;
    // Asked once the bytes are on the disk, just before the move into the
    // target's place (the last step before it): non-zero ends the save
    // there with SF_CHANGED, the target as it was. The caller's check that
    // the file at the target is still the one it last read or wrote, given
    // the target and changedArg; null asks nothing. Nothing stops another
    // program from replacing the target between this check and the move.
    int (*changed)(const char *target, void *arg) = nullptr;
    void *changedArg = nullptr;
};

// Whether target may be replaced by a save (a missing one may): SF_OK,
// SF_NOT_FILE or SF_READ_ONLY, without opening it. With found, the target's
// status (st_mode 0 when it does not exist).
SfileResult sfile_Check(const char *target, struct stat *found = nullptr);
// Starts a save: checks the target and makes its temporary file, with the
// target's owner, group and permission bits (a new file's: the folder's
// choice of owner and group, 0666 less the mask). Where the system refuses
// this user the target's owner or group, SF_OWNER before anything is
// written, and the target stays as it is.
SfileResult sfile_Begin(const char *target, SfileSave *save);
// Writes all the bytes, or records the failure; false after any failure.
bool sfile_Write(SfileSave *save, const void *bytes, size_t size);
// Ends a save: with keep and no failure the file is put on the disk and
// moved over the target; otherwise (or when that fails) nothing of it
// stays and the target is as it was. fd is closed unless callerCloses. The
// first failure, or SF_OK.
SfileResult sfile_End(SfileSave *save, bool keep);
// Saves bytes as the whole of target; the system's error number of a
// failure in *reason, when given (0 where none).
SfileResult sfile_Save(const char *target, const void *bytes, size_t size, int *reason = nullptr);
// Why a save of target ended with result (reason: the system's error number,
// 0 where none), in words for a message: "it is read-only", "its owner and
// group (nobody:nogroup) cannot be kept: Operation not permitted", ...
std::string sfile_Reason(const char *target, SfileResult result, int reason);

/* Global memory --------------------------------------------------------- */

size_t gmem_LiveCount(); // blocks allocated and not yet freed
