// A run's files as one set: the raw data, listing and message files at a
// circuit's names belong to one run together. The simulator takes the set
// before it reads its netlist and holds it (each regular file locked) to
// its end; the editor removes or writes a file at those names only where no
// live run holds the set, or the files are those of the run it started and
// waited for. Both programs judge the set here, so that they give the lock's
// answers one meaning, and both take the folders' locks while they change
// what lies at the names, so that neither finds the set half taken.
#pragma once

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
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

// Whether another process holds the open file locked, as a run holds each
// file of its set.
inline RunSetHold runset_hold_of(int fd, RunSetLockCall lock)
{
    if (lock(fd, LOCK_SH | LOCK_NB) == 0) {
        lock(fd, LOCK_UN);
        return RunSetHold::free;
    }
    // Only a lock another holds says a run is there; any other failure
    // (ENOLCK among them) tells nothing.
    return errno == EWOULDBLOCK ? RunSetHold::held : RunSetHold::unknown;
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

// The folders of a set's names, each locked: while they are, no run takes
// or replaces a file at any name of a set there, nor does another editor
// remove one. They are held only for the few calls of such a change.
struct RunSetFolders {
    int fd[4] = {-1, -1, -1, -1};
    int count = 0;
    // Whether every folder is locked (false where one cannot be: a file
    // system without locks, a folder this user may not read, or another
    // program that holds the lock past the wait).
    bool locked = false;
};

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
// each other. A folder another program holds is tried again for about
// twenty seconds (pause, in microseconds, between tries) before the lock is given
// up: folders->locked then says so, and the caller takes nothing at the
// names for certain. Release with runset_unlock_folders.
inline void runset_lock_folders(const char *const paths[], int count, RunSetFolders *folders,
                                RunSetLockCall lock, int (*pause)(useconds_t))
{
    *folders = RunSetFolders{};
    struct Found {
        int fd;
        dev_t dev;
        ino_t ino;
    } found[4];
    int n = 0;
    bool all = true;
    for (int i = 0; i < count && n < 4; i++) {
        if (!paths[i] || !*paths[i]) continue;
        int fd = open(runset_folder_of(paths[i]).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
        found[at] = {fd, st.st_dev, st.st_ino};
    }
    for (int k = 0; k < n; k++) {
        folders->fd[folders->count++] = found[k].fd;
        if (!all) continue;
        int tries = 0;
        while (lock(found[k].fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK || ++tries > 20000) {
                all = false;
                break;
            }
            pause(1000);
        }
    }
    folders->locked = all && n > 0;
}

inline void runset_unlock_folders(RunSetFolders *folders)
{
    // Closing a folder's descriptor lets its lock go.
    for (int k = 0; k < folders->count; k++)
        close(folders->fd[k]);
    *folders = RunSetFolders{};
}
