// The run's own output files: each regular file it writes is locked while it
// runs, and a name held by another run still alive gets a file of its own.
// The raw data, listing and message files are taken as one set.
#include "ftedefs.h"
#include "inpdefs.h"
#include "runset.h"
#include "simfaults.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A file the run opened for writing: its name and which file it was. The
// handler of a signal reads them: an entry is filled before it is marked
// used, and never changed after.
struct Owned {
    char path[PATH_MAX];
    dev_t dev;
    ino_t ino;
    std::atomic<bool> used;
    // The run took the file away itself (it could not be written whole).
    std::atomic<bool> dropped;
};
constexpr int MAX_OWNED = 8;
Owned owned[MAX_OWNED];
std::atomic<int> ownedCount{0};

// strcmp, made here as a handler may call it.
bool same_text(const char *a, const char *b)
{
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return *a == *b;
}

// Notes the file the run opened at path as its own.
void note_owned(const char *path, const struct stat &st)
{
    if (strlen(path) >= sizeof owned[0].path) return;
    // A name opened again takes its entry; a new one the next free entry,
    // or, with all taken (a program that runs many decks), the oldest.
    int n = ownedCount.load(), at = -1;
    for (int i = 0; i < n && i < MAX_OWNED; i++)
        if (same_text(owned[i].path, path)) at = i;
    Owned &o = owned[at < 0 ? n % MAX_OWNED : at];
    o.used = false;
    o.dropped = false;
    if (at < 0) ownedCount = n + 1;
    strcpy(o.path, path);
    o.dev = st.st_dev;
    o.ino = st.st_ino;
    o.used = true;
}

// Puts a new empty file with the permission bits given at the name (at the
// file a link names), locked before it has the name so that no other run
// finds it unheld (unlocked on a file system without locks): its
// descriptor, or -1 where it cannot be done (a name too long for the
// temporary one, a folder this user may not write in), errno saying why.
int new_file_at(const char *path, mode_t mode)
{
    char real[PATH_MAX];
    if (!realpath(path, real)) return -1;
    std::string temp = std::string(real) + ".XXXXXX";
    int made = mkostemp(temp.data(), O_CLOEXEC);
    if (made < 0) return -1;
    flock(made, LOCK_EX | LOCK_NB);
    fchmod(made, mode & 07777);
    if (rename(temp.c_str(), real) != 0) {
        int error = errno;
        unlink(temp.c_str());
        close(made);
        errno = error;
        return -1;
    }
    return made;
}

} // namespace

void ft_lock_folders(const char *const paths[], int count, RunSetFolders *folders)
{
    // Tried every millisecond, the wait bounded by the clock however long
    // each try takes on a loaded machine.
    const RunSetWait wait = {::flock, ::clock_gettime, SIM_CALL(lockWaitMs, 20000L),
                             [](void *) {
                                 usleep(1000);
                                 return true;
                             },
                             nullptr};
    runset_lock_folders(paths, count, folders, wait);
}

const char *ft_open_set(int count, const char *const paths[], const char *mode, FILE *files[],
                        const char *whys[], int deferred)
{
    // No run takes or replaces a file at any of the names meanwhile: two
    // runs that start together find the set whole, the one or the other's.
    RunSetFolders folders;
    ft_lock_folders(paths, count, &folders);
    if (folders.state == RunSetFolderLock::busy) {
        // Another program kept a folder's lock past the wait: nothing at
        // the names is taken, and the run says so.
        static std::string folder, why;
        folder = folders.waited;
        why = "another program holds the lock of its folder " + folder;
        for (int i = 0; i < count; i++) {
            files[i] = nullptr;
            whys[i] = why.c_str();
        }
        return folder.c_str();
    }
    struct Found {
        struct stat st;
        bool regular = false;
    };
    std::vector<Found> found(static_cast<size_t>(count));
    // Whether every file of the set could be taken, and, where not, whether
    // a live run held one (else no lock could be taken at all).
    bool whole = true, held = false;
    for (int i = 0; i < count; i++) {
        files[i] = inp_openfile(paths[i], mode, &whys[i], false);
        if (!files[i]) continue;
        Found &f = found[static_cast<size_t>(i)];
        // A device such as /dev/null is shared, neither locked nor emptied.
        if (fstat(fileno(files[i]), &f.st) != 0 || !S_ISREG(f.st.st_mode)) continue;
        f.regular = true;
        struct stat now;
        RunSetHold hold = runset_lock_file(fileno(files[i]), ::flock);
        if (hold == RunSetHold::free) {
            // Another run's file put at the name between the open and the
            // lock (where the folders could not be locked) is not this one.
            if (stat(paths[i], &now) == 0 && now.st_dev == f.st.st_dev && now.st_ino == f.st.st_ino)
                continue;
            hold = RunSetHold::held;
        }
        // A lock that cannot be taken at all (ENOLCK) says nothing of who
        // writes the file, and is never taken as nobody's.
        held = held || hold == RunSetHold::held;
        whole = false;
    }
    for (int i = 0; i < count; i++) {
        const Found &f = found[static_cast<size_t>(i)];
        if (!files[i] || !f.regular) continue;
        if (whole) {
            if (i != deferred && ftruncate(fileno(files[i]), 0) != 0) {
                whys[i] = strerror(errno);
                fclose(files[i]);
                files[i] = nullptr;
                continue;
            }
            note_owned(paths[i], f.st);
            continue;
        }
        // A file of the set held by a run still alive, if only stopped, or
        // one that cannot be judged: every name of the set gets a new file
        // of this run's own, and what the other run writes until it ends
        // goes into the files it holds, no longer at the names.
        fclose(files[i]);
        int made = new_file_at(paths[i], f.st.st_mode);
        files[i] = made >= 0 ? fdopen(made, mode) : nullptr;
        struct stat st;
        if (files[i] && fstat(made, &st) == 0) note_owned(paths[i], st);
        if (files[i]) continue;
        if (made >= 0) close(made);
        whys[i] = held ? "another run still writing it holds it, and no file of this "
                         "run's own can be put at its name"
                       : "its file system takes no locks, and no file of this run's own "
                         "can be put at its name";
    }
    runset_unlock_folders(&folders);
    return nullptr;
}

FILE *ft_open_own(const char *path, const char *mode, const char **why)
{
    FILE *f = nullptr;
    ft_open_set(1, &path, mode, &f, why);
    return f;
}

namespace {

// The entry of a name the run opened, or null.
Owned *owned_at(const char *path)
{
    int n = ownedCount.load();
    for (int i = 0; i < n && i < MAX_OWNED; i++)
        if (owned[i].used.load() && same_text(owned[i].path, path)) return &owned[i];
    return nullptr;
}

} // namespace

void ft_note_dropped(const char *path)
{
    if (Owned *o = owned_at(path)) o->dropped = true;
}

bool ft_lost_name(const char *path)
{
    const Owned *o = owned_at(path);
    return o && !o->dropped.load() && !ft_owns_name(path);
}

bool ft_owns_name(const char *path)
{
    struct stat st;
    int n = ownedCount.load();
    for (int i = 0; i < n && i < MAX_OWNED; i++)
        if (owned[i].used.load() && same_text(owned[i].path, path)) {
            const Owned &o = owned[i];
            return stat(path, &st) == 0 && st.st_dev == o.dev && st.st_ino == o.ino;
        }
    // A name the run did not note (none it opened) is not taken from it.
    return true;
}
