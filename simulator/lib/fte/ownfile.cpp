// The run's own output files: each regular file it writes is locked while it
// runs, and a name held by another run still alive gets a file of its own.
#include "ftedefs.h"
#include "inpdefs.h"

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

namespace {

// A file the run opened for writing: its name and which file it was. The
// handler of a signal reads them: an entry is filled before it is marked
// used, and never changed after.
struct Owned {
    char path[PATH_MAX];
    dev_t dev;
    ino_t ino;
    std::atomic<bool> used;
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

FILE *ft_open_own(const char *path, const char *mode, const char **why)
{
    // A few turns at most: each finds the file another run put at the name
    // since the last.
    for (int turn = 0; turn < 8; turn++) {
        FILE *f = inp_openfile(path, mode, why, false);
        if (!f) return nullptr;
        struct stat st, now;
        if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return f;
        if (flock(fileno(f), LOCK_EX | LOCK_NB) == 0) {
            // Held, it is emptied, unless another run put a file of its own
            // at the name between the open and the lock (or the name went).
            if (stat(path, &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
                if (ftruncate(fileno(f), 0) != 0) {
                    *why = strerror(errno);
                    fclose(f);
                    return nullptr;
                }
                note_owned(path, st);
                return f;
            }
            fclose(f);
            continue;
        }
        // Held by a run still alive, if only stopped: what it writes until
        // it ends goes into the file it holds, no longer at the name. A lock
        // that cannot be taken at all (ENOLCK) says nothing of who writes
        // the file, and is never taken as nobody's.
        bool held = errno == EWOULDBLOCK;
        fclose(f);
        int made = new_file_at(path, st.st_mode);
        FILE *mine = made >= 0 ? fdopen(made, mode) : nullptr;
        if (!mine) {
            if (made >= 0) close(made);
            *why = held ? "another run still writing it holds it, and no file of this "
                          "run's own can be put at its name"
                        : "its file system takes no locks, and no file of this run's own "
                          "can be put at its name";
            return nullptr;
        }
        if (fstat(made, &st) == 0) note_owned(path, st);
        return mine;
    }
    *why = "other runs keep putting files of their own at its name";
    return nullptr;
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
