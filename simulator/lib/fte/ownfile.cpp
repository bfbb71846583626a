// The run's own output files: each regular file it writes is locked while it
// runs, and a name held by another run still alive gets a file of its own.
#include "ftedefs.h"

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

// Gives the name a new empty file with the permission bits of the one there,
// which is left to the run that holds it. Where that cannot be done (a name
// too long for the temporary one, a folder this user may not write in) the
// file stays, and is written over as it would be without another run.
void give_new_file(const char *path, mode_t mode)
{
    char real[PATH_MAX];
    if (!realpath(path, real)) return;
    std::string temp = std::string(real) + ".XXXXXX";
    int made = mkostemp(temp.data(), O_CLOEXEC);
    if (made < 0) return;
    fchmod(made, mode & 07777);
    if (rename(temp.c_str(), real) != 0) unlink(temp.c_str());
    close(made);
}

} // namespace

void ft_claim_name(const char *path)
{
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return;
    // Opened to be read, without waiting, so that a name that became a pipe
    // since the look does not hold the run.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    // A run that holds its lock is still alive, if only stopped: whatever it
    // writes until it ends goes into the file it holds, no longer at the
    // name. The probe's own lock goes with its descriptor.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) != 0 &&
        errno == EWOULDBLOCK)
        give_new_file(path, st.st_mode);
    close(fd);
}

void ft_own_file(FILE *file, const char *path)
{
    struct stat st;
    int fd = file ? fileno(file) : -1;
    if (fd < 0 || fstat(fd, &st) != 0) return;
    // The lock lasts as long as the run holds the file open (an editor that
    // finds the raw data file locked takes its results as not finished); a
    // device such as /dev/null is shared by every program and not locked.
    if (S_ISREG(st.st_mode)) flock(fd, LOCK_EX | LOCK_NB);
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
