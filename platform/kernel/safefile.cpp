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
#include <ctime>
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
        if (errno != EEXIST)
            return errno == EACCES || errno == EPERM    ? SF_DENIED
                   : errno == ENOSPC || errno == EDQUOT ? SF_DISK_FULL
                                                        : SF_FAILED;
    }
    return SF_FAILED;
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
    // The file is made without a name where the file system can: it gets
    // one only in the instant before it takes the target's place, so there
    // is nothing to plant a link at or to remove meanwhile. Elsewhere it is
    // made new, never through a link, under a name chosen at random.
    int fd = open(save->folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        std::string name = namePrefix(*save) + "XXXXXX" + kSuffix;
        std::vector<char> buffer(name.begin(), name.end());
        buffer.push_back(0);
        fd = mkostemps(buffer.data(), (int)sizeof kSuffix - 1, O_CLOEXEC);
        if (fd >= 0) save->temp = buffer.data();
    }
    if (fd < 0)
        return save->result = errno == EACCES || errno == EPERM    ? SF_DENIED
                              : errno == ENOSPC || errno == EDQUOT ? SF_DISK_FULL
                                                                   : SF_FAILED;
    save->fd = fd;
    struct stat made;
    fstat(fd, &made);
    save->device = made.st_dev;
    save->inode = made.st_ino;
    // The target's permission bits, or those a new file would have.
    fchmod(fd, S_ISREG(st.st_mode) ? st.st_mode & 07777 : newFileMode());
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

SfileResult sfile_End(SfileSave *save, bool keep)
{
    if (!keep && !save->result) save->result = SF_FAILED;
    if (!save->result && save->fd < 0) save->result = SF_FAILED;
    if (!save->result && fsync(save->fd) != 0) save->result = writeFailure(errno);
    // The target is checked again: it may have changed while the bytes
    // were written.
    if (!save->result) save->result = sfile_Check(save->target.c_str(), nullptr);
    if (!save->result && save->temp.empty()) save->result = giveName(save);
    if (!save->temp.empty()) {
        // The name must still be the file this save made: what stands there
        // otherwise was put there by someone else and is left alone.
        struct stat st;
        bool ours = lstat(save->temp.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                    st.st_dev == save->device && st.st_ino == save->inode;
        if (!save->result && !ours) save->result = SF_FAILED;
        if (!save->result && rename(save->temp.c_str(), save->target.c_str()) != 0)
            save->result = errno == EACCES || errno == EPERM ? SF_DENIED : SF_FAILED;
        if (save->result && ours) unlink(save->temp.c_str());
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
