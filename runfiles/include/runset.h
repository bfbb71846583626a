// A run's files as one set: the raw data, listing and message files at a
// circuit's names belong to one run together, for the simulator and the editor.
//
// The simulator takes the set before it reads its netlist and holds it (each
// regular file locked with flock) to its end; the editor removes or writes a
// file at those names only where no live run holds the set, or the files are
// those of the run it started and waited for. Both programs judge a lock's
// answer here, so that they give it one meaning, and both take the locks of
// the names' folders while they change what lies at the names, so that
// neither finds the set half taken.
//
// Who may do what to a file at a name of the set, by what lies there:
//
//                   | no file    | free        | held by a  | unknown    | a dead     | this
//                   |            |             | live run   | (ENOLCK)   | run's (1)  | editor's
//                   |            |             |            |            |            | ended run
// ------------------+------------+-------------+------------+------------+------------+-----------
// a simulator run   | take       | take, empty | replace    | replace    | take,      | take,
//                   |            |             |            |            | empty      | empty
// the editor that   | take back  | -           | -          | -          | -          | remove,
// started the run   | (2)        |             |            |            |            | replace,
//                   |            |             |            |            |            | take back
// any editor (an    | -          | remove,     | -          | -          | keep, say  | as free
// open, a save)     |            | replace (3) |            |            | so (1)     |
// other programs    | outside the rule: they take no lock of a file; one that holds a
//                   | folder's lock keeps every run and editor out of the set
//
// take: open at the name (made where there is none) and lock it; empty: cut
// a taken file to nothing (the raw data file only once the run command
// writes it); replace: put a new file at the name, locked before it has the
// name where a run puts it (a run replaces every name of the set, and what
// an older run writes goes on into files no name reaches; an editor
// replaces through a save of the whole file); remove: delete the file at
// the name; take back: put the run's own file, which the editor held open,
// back at a name that leads nowhere; keep: leave as it is; -: nothing.
// A simulator run removes only files of its own (a file it could not write
// whole, a raw data file it took and never wrote), and only while the name
// still leads to them. The editor's own run's files are known by their
// identity, as the run sent them the moment it took them (runreport.h); a
// file at a name that is not one of them is another run's, and a run whose
// names went to another run while it ran touches none. A name that leads to
// the circuit file itself (a link, or a circuit named so) is in no state
// above: the editor runs nothing and changes nothing there. Every change is made with the folders
// locked (runset_lock_folders); where another program keeps a folder's lock past the wait, nobody
// takes, empties, replaces, removes or takes back anything at the names, and each says so. (1) A
// run killed (SIGKILL) holds no lock any more: its files are free to a run, and an editor's open
// finds its raw data file unfinished, says so and keeps it; Run then runs the circuit anew into
// files of the new run's own. (2) Where no live run holds the set, and the run ended well. (3) Only
// where every file of the set is free.
#pragma once

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The lock's answers: free when a lock could be taken (or there is no file
// to hold), held when a live run holds the file locked, unknown when no
// lock can be taken at all (a file system without locks, where flock fails
// with ENOLCK): then nothing tells whether a run still writes the file.
enum class RunSetHold { free, held, unknown };

// The lock call a program makes (its fault table's slot in builds with the
// tests, else flock itself).
typedef int (*RunSetLockCall)(int fd, int operation);

// What the answer of a lock call (result, and errno where it failed) says:
// only a lock another holds says a run is there; any other failure (ENOLCK
// among them) tells nothing.
inline RunSetHold runset_answer(int result)
{
    if (result == 0) return RunSetHold::free;
    return errno == EWOULDBLOCK ? RunSetHold::held : RunSetHold::unknown;
}

// Locks the open file as a run holds each file of its set, without waiting:
// free when the caller holds it now.
inline RunSetHold runset_lock_file(int fd, RunSetLockCall lock)
{
    return runset_answer(lock(fd, LOCK_EX | LOCK_NB));
}

// Whether another process holds the open file locked, as a run holds each
// file of its set.
inline RunSetHold runset_hold_of(int fd, RunSetLockCall lock)
{
    RunSetHold hold = runset_answer(lock(fd, LOCK_SH | LOCK_NB));
    if (hold == RunSetHold::free) lock(fd, LOCK_UN);
    return hold;
}

// The hold of the set at the names: held when a live run holds any file of
// it, else unknown when any regular file there cannot be judged, else free.
// A name with no file, or something else than a file (a device, a folder),
// holds nothing.
inline RunSetHold runset_hold(const char *const paths[], int count, RunSetLockCall lock)
{
    RunSetHold hold = RunSetHold::free;
    for (int i = 0; i < count; i++) {
        if (!paths[i] || !*paths[i]) continue;
        // Opened without waiting, so that a pipe at the name cannot hold
        // the look.
        int fd = open(paths[i], O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            RunSetHold one = runset_hold_of(fd, lock);
            if (one == RunSetHold::held) hold = one;
            if (one == RunSetHold::unknown && hold == RunSetHold::free) hold = one;
        }
        close(fd);
    }
    return hold;
}

// How the folders of a set's names were had.
enum class RunSetFolderLock {
    // Every folder is locked: the set may be changed.
    locked,
    // No folder lock is to be had (a file system without locks, a folder
    // this user may not read): the set is judged by its files' locks alone.
    none,
    // Another program kept a folder's lock past the wait: nothing at the
    // names may be taken or changed.
    busy,
    // The wait was ended (the program is ending): nothing may change either.
    stopped,
};

// The folders of a set's names, each locked: while they are, no run takes
// or replaces a file at any name of a set there, nor does another editor
// remove one. They are held only for the few calls of such a change.
struct RunSetFolders {
    int fd[4] = {-1, -1, -1, -1};
    int count = 0;
    RunSetFolderLock state = RunSetFolderLock::none;
    // The folder whose lock another program kept (busy).
    std::string waited;
};

// How a program waits for a folder's lock that another holds: tried again
// after each pause until waitMs have passed on the clock (CLOCK_MONOTONIC,
// read through clock: a test's fault table may put in a clock of its own).
// pause returns false to end the wait at once.
struct RunSetWait {
    RunSetLockCall lock;
    int (*clock)(clockid_t, struct timespec *);
    long waitMs;
    bool (*pause)(void *context);
    void *context;
};

// The clock's time in milliseconds.
inline long long runset_now_ms(int (*clock)(clockid_t, struct timespec *))
{
    struct timespec now {};
    clock(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// The folder a file at path lives in (where a link at the name leads).
inline std::string runset_folder_of(const char *path)
{
    char real[PATH_MAX];
    std::string p = realpath(path, real) ? std::string(real) : std::string(path);
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash ? slash : 1);
}

// Locks the folders of the names, in one order for every program (by their
// device and inode), so that two that lock the same folders never wait for
// each other. A folder another program holds is waited for as wait says.
// folders->state says how they were had; one the wait gave up on (busy,
// stopped) holds no lock, and its caller takes nothing at the names. Release
// with runset_unlock_folders.
inline void runset_lock_folders(const char *const paths[], int count, RunSetFolders *folders,
                                const RunSetWait &wait)
{
    *folders = RunSetFolders{};
    struct Found {
        int fd;
        dev_t dev;
        ino_t ino;
        std::string name;
    } found[4];
    int n = 0;
    bool all = true;
    for (int i = 0; i < count && n < 4; i++) {
        if (!paths[i] || !*paths[i]) continue;
        std::string name = runset_folder_of(paths[i]);
        int fd = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0) {
            if (fd >= 0) close(fd);
            all = false;
            continue;
        }
        bool seen = false;
        for (int k = 0; k < n; k++)
            seen = seen || (found[k].dev == st.st_dev && found[k].ino == st.st_ino);
        if (seen) {
            close(fd);
            continue;
        }
        // Kept in order as they come.
        int at = n++;
        while (at > 0 && (found[at - 1].dev > st.st_dev ||
                          (found[at - 1].dev == st.st_dev && found[at - 1].ino > st.st_ino))) {
            found[at] = found[at - 1];
            at--;
        }
        found[at] = {fd, st.st_dev, st.st_ino, name};
    }
    RunSetFolderLock state = all && n > 0 ? RunSetFolderLock::locked : RunSetFolderLock::none;
    const long long until = runset_now_ms(wait.clock) + wait.waitMs;
    for (int k = 0; k < n; k++) {
        folders->fd[folders->count++] = found[k].fd;
        while (state == RunSetFolderLock::locked) {
            int result = wait.lock(found[k].fd, LOCK_EX | LOCK_NB);
            if (result != 0 && errno == EINTR) continue;
            RunSetHold hold = runset_answer(result);
            if (hold == RunSetHold::free) break;
            if (hold == RunSetHold::unknown) {
                state = RunSetFolderLock::none;
            } else if (runset_now_ms(wait.clock) >= until) {
                state = RunSetFolderLock::busy;
                folders->waited = found[k].name;
            } else if (!wait.pause(wait.context)) {
                state = RunSetFolderLock::stopped;
            }
        }
    }
    if (state == RunSetFolderLock::busy || state == RunSetFolderLock::stopped) {
        // Given up: the locks had meanwhile go too.
        for (int k = 0; k < folders->count; k++)
            close(folders->fd[k]);
        folders->count = 0;
    }
    folders->state = state;
}

inline void runset_unlock_folders(RunSetFolders *folders)
{
    // Closing a folder's descriptor lets its lock go.
    for (int k = 0; k < folders->count; k++)
        close(folders->fd[k]);
    *folders = RunSetFolders{};
}
