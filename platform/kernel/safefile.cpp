// Saving a file whole: a temporary file of its own beside the target, put in
// the target's place only when every byte is written and on the disk.
#include "plat_kernel.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The longest part of the target's name a temporary name repeats: with the
// suffix it stays within the longest name a folder entry may have.
constexpr size_t kNamePart = 200;
constexpr char kSuffix[] = ".TMP";
constexpr size_t kRandomChars = 6; // as many as the system's own temporary names

SfileResult writeFailure(int err)
{
    return err == ENOSPC || err == EDQUOT || err == EFBIG ? SF_DISK_FULL : SF_FAILED;
}

// Why a file or a name could not be made in the target's folder.
SfileResult makeFailure(int err)
{
    return err == EACCES || err == EPERM    ? SF_DENIED
           : err == ENOSPC || err == EDQUOT ? SF_DISK_FULL
                                            : SF_FAILED;
}

// The permission bits a new file gets: 0666 less the process's mask. The
// mask is read where the system shows it; otherwise it is set and put back
// under a lock, so that two saves never lose it between them.
mode_t newFileMode()
{
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[128];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found) return 0666 & ~(mode_t)mask;
    }
    static std::mutex lock;
    std::lock_guard<std::mutex> held(lock);
    mode_t mask = umask(022);
    umask(mask);
    return 0666 & ~mask;
}

// The path a save replaces: the file the target names through its links,
// or the target as given when it does not exist yet.
std::string resolved(const char *target)
{
    char real[PATH_MAX];
    return realpath(target, real) ? std::string(real) : std::string(target);
}

// The start of a temporary name beside the target: the folder and part of
// the target's name.
std::string namePrefix(const SfileSave &save)
{
    size_t slash = save.target.rfind('/');
    std::string base = save.target.substr(slash == std::string::npos ? 0 : slash + 1);
    return save.folder + base.substr(0, kNamePart) + ".";
}

// A temporary name with random letters and digits.
std::string tempName(const SfileSave &save)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kRandomChars] = {};
    if (getrandom(bytes, sizeof bytes, 0) != (ssize_t)sizeof bytes) {
        // Without the system's random bytes: the clock's nanoseconds.
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        for (size_t i = 0; i < kRandomChars; i++)
            bytes[i] = (unsigned char)(now.tv_nsec >> (i * 5));
    }
    std::string name = namePrefix(save);
    for (unsigned char b : bytes)
        name += letters[b % (sizeof letters - 1)];
    return name + kSuffix;
}

// Gives a file made without a name one of its own beside the target.
SfileResult giveName(SfileSave *save)
{
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", save->fd);
    for (int tries = 0; tries < 100; tries++) {
        std::string name = tempName(*save);
        int linked = linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT) // no /proc: the privileged way
            linked = linkat(save->fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
        if (linked == 0) {
            save->temp = name;
            return SF_OK;
        }
        if (errno != EEXIST) return makeFailure(errno);
    }
    return SF_FAILED;
}

// Makes the save's temporary file in the target's folder. The file is made
// without a name where the file system can: it gets one only in the instant
// before it takes the target's place, so there is nothing to plant a link at
// or to remove meanwhile. Elsewhere it is made new, never through a link,
// under a name chosen at random.
SfileResult makeTemp(SfileSave *save)
{
    save->temp.clear();
    int fd = open(save->folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        std::string name = namePrefix(*save) + "XXXXXX" + kSuffix;
        std::vector<char> buffer(name.begin(), name.end());
        buffer.push_back(0);
        fd = mkostemps(buffer.data(), (int)sizeof kSuffix - 1, O_CLOEXEC);
        if (fd >= 0) save->temp = buffer.data();
    }
    if (fd < 0) return makeFailure(errno);
    save->fd = fd;
    struct stat made;
    fstat(fd, &made);
    save->device = made.st_dev;
    save->inode = made.st_ino;
    return SF_OK;
}

} // namespace

SfileResult sfile_Check(const char *target, struct stat *found)
{
    struct stat st;
    if (!target || !*target) return SF_FAILED;
    if (stat(target, &st) != 0) {
        if (found) found->st_mode = 0;
        return errno == ENOENT ? SF_OK : errno == EACCES ? SF_DENIED : SF_FAILED;
    }
    if (found) *found = st;
    if (!S_ISREG(st.st_mode)) return SF_NOT_FILE;
    // A file with no write bit for anyone was made read-only on purpose,
    // and stays so also for a user whose rights would let the save go on.
    if ((st.st_mode & 0222) == 0) return SF_READ_ONLY;
    if (access(target, W_OK) != 0 && errno == EACCES) return SF_READ_ONLY;
    return SF_OK;
}

SfileResult sfile_Begin(const char *target, SfileSave *save)
{
    *save = SfileSave{};
    struct stat st;
    if (SfileResult r = sfile_Check(target, &st)) return save->result = r;
    save->target = resolved(target);
    size_t slash = save->target.rfind('/');
    save->folder = slash == std::string::npos ? "./" : save->target.substr(0, slash + 1);
    if (SfileResult r = makeTemp(save)) return save->result = r;
    // The target's permission bits, or those a new file would have.
    fchmod(save->fd, S_ISREG(st.st_mode) ? st.st_mode & 07777 : newFileMode());
    return SF_OK;
}

bool sfile_Write(SfileSave *save, const void *bytes, size_t size)
{
    if (save->result) return false;
    if (save->fd < 0) {
        save->result = SF_FAILED;
        return false;
    }
    const char *p = (const char *)bytes;
    while (size > 0) {
        ssize_t put = write(save->fd, p, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            save->result = put < 0 ? writeFailure(errno) : SF_FAILED;
            return false;
        }
        p += put;
        size -= (size_t)put;
    }
    return true;
}

namespace {

// Whether the name holds the file this save made (not a link, not another's).
bool holdsOurs(const SfileSave &save, const std::string &name)
{
    struct stat st;
    return lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == save.device &&
           st.st_ino == save.inode;
}

// Copies the save's bytes into a new temporary file that takes the place of
// the one whose name was taken from it (a file that lost its last name can
// get no other). The new file keeps the old one's descriptor number, so a
// stream the caller still holds closes it.
SfileResult renewTemp(SfileSave *save)
{
    struct stat old;
    if (fstat(save->fd, &old) != 0) return SF_FAILED;
    SfileSave fresh;
    fresh.folder = save->folder;
    fresh.target = save->target;
    if (SfileResult r = makeTemp(&fresh)) return r;
    fchmod(fresh.fd, old.st_mode & 07777);
    std::vector<char> buffer(1 << 16);
    SfileResult r = SF_OK;
    for (off_t at = 0; !r;) {
        ssize_t got = pread(save->fd, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) r = SF_FAILED;
        if (got <= 0) break;
        if (sfile_Write(&fresh, buffer.data(), (size_t)got))
            at += got;
        else
            r = fresh.result;
    }
    if (!r && fsync(fresh.fd) != 0) r = writeFailure(errno);
    if (!r && dup2(fresh.fd, save->fd) < 0) r = SF_FAILED;
    if (r && !fresh.temp.empty()) unlink(fresh.temp.c_str());
    close(fresh.fd);
    if (r) return r;
    save->temp = fresh.temp;
    save->device = fresh.device;
    save->inode = fresh.inode;
    return SF_OK;
}

// Moves the file this save made into the target's place. Between the
// check of the temporary name and the move, someone with the folder's
// rights may put a link of their own at that name, and the move then
// carries the link into the target's place: the target is looked at after
// the move, and while it is no regular file the bytes go into a new
// temporary file that is moved in turn. A regular file there is this
// save's, or that of a save which came just after it (another editor's).
SfileResult putInPlace(SfileSave *save)
{
    constexpr int kTries = 16;
    for (int tries = 0; tries < kTries; tries++) {
        if (tries > 0)
            if (SfileResult r = renewTemp(save)) return r;
        if (save->temp.empty())
            if (SfileResult r = giveName(save)) return r;
        // What stands at the name otherwise was put there by someone else
        // and is left alone.
        bool ours = holdsOurs(*save, save->temp);
        if (ours && rename(save->temp.c_str(), save->target.c_str()) != 0) {
            SfileResult r = errno == EACCES || errno == EPERM ? SF_DENIED : SF_FAILED;
            if (holdsOurs(*save, save->temp)) unlink(save->temp.c_str());
            save->temp.clear();
            return r;
        }
        save->temp.clear();
        struct stat st;
        if (ours && lstat(save->target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return SF_OK;
    }
    return SF_FAILED;
}

} // namespace

SfileResult sfile_End(SfileSave *save, bool keep)
{
    if (!keep && !save->result) save->result = SF_FAILED;
    if (!save->result && save->fd < 0) save->result = SF_FAILED;
    if (!save->result && fsync(save->fd) != 0) save->result = writeFailure(errno);
    // The target is checked again: it may have changed while the bytes
    // were written.
    if (!save->result) save->result = sfile_Check(save->target.c_str(), nullptr);
    if (!save->result) save->result = putInPlace(save);
    if (!save->temp.empty()) {
        // A failed save removes its temporary file, but only its own.
        if (holdsOurs(*save, save->temp)) unlink(save->temp.c_str());
        save->temp.clear();
    }
    if (save->fd >= 0 && !save->callerCloses && close(save->fd) != 0 && !save->result)
        save->result = writeFailure(errno);
    save->fd = -1;
    return save->result;
}

SfileResult sfile_Save(const char *target, const void *bytes, size_t size)
{
    SfileSave save;
    if (SfileResult r = sfile_Begin(target, &save)) return r;
    sfile_Write(&save, bytes, size);
    return sfile_End(&save, true);
}
