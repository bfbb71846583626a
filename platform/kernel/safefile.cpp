// Saving a file whole: a temporary file of its own beside the target, put in
// the target's place only when every byte is written and on the disk.
#include "plat_kernel.h"
#include "plat_faults.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <mutex>
#include <pwd.h>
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
        auto link = PLAT_CALL(linkat, ::linkat);
        int linked = link(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT) // no /proc: the privileged way
            linked = link(save->fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
        if (linked == 0) {
            save->temp = name;
            return SF_OK;
        }
        if (errno != EEXIST) {
            save->reason = errno;
            return makeFailure(errno);
        }
    }
    save->reason = EEXIST;
    return SF_FAILED;
}

// Gives the save's temporary file the owner, the group and the permission
// bits of the file it replaces. Only what differs is changed, so that a user
// who owns the target and may give the new file its group changes the group
// alone. The owner and the group go first: a change of owner may clear the
// set-id bits.
SfileResult takeOwner(SfileSave *save, const struct stat &target)
{
    struct stat made;
    if (fstat(save->fd, &made) != 0) {
        save->reason = errno;
        return SF_FAILED;
    }
    if (made.st_uid != target.st_uid || made.st_gid != target.st_gid) {
        uid_t owner = made.st_uid == target.st_uid ? (uid_t)-1 : target.st_uid;
        gid_t group = made.st_gid == target.st_gid ? (gid_t)-1 : target.st_gid;
        if (fchown(save->fd, owner, group) != 0) {
            save->reason = errno;
            return SF_OWNER;
        }
    }
    fchmod(save->fd, target.st_mode & 07777);
    return SF_OK;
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
    if (fd < 0) {
        save->reason = errno;
        return makeFailure(errno);
    }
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
    if (SfileResult r = sfile_Check(target, &st)) {
        if (r == SF_DENIED || (r == SF_FAILED && target && *target)) save->reason = errno;
        return save->result = r;
    }
    save->target = resolved(target);
    size_t slash = save->target.rfind('/');
    save->folder = slash == std::string::npos ? "./" : save->target.substr(0, slash + 1);
    if (SfileResult r = makeTemp(save)) return save->result = r;
    // The target's owner, group and permission bits, or the bits a new file
    // would have. A save that cannot keep them stops here, before anything
    // is written: the target is nobody else's afterwards without a word.
    if (!S_ISREG(st.st_mode)) {
        fchmod(save->fd, newFileMode());
    } else if (SfileResult r = takeOwner(save, st)) {
        save->result = r;
        int reason = save->reason;
        sfile_End(save, false);
        save->reason = reason;
        return r;
    }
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
            save->reason = put < 0 ? errno : EIO;
            save->result = put < 0 ? writeFailure(errno) : SF_FAILED;
            return false;
        }
        p += put;
        size -= (size_t)put;
    }
    return true;
}

namespace {

// Whether the save is to end before its next step: its stop asks it to.
// The target is then as it was.
bool stopped(SfileSave *save)
{
    if (save->result || !save->stop || !save->stop()) return false;
    save->result = SF_STOPPED;
    save->reason = 0;
    return true;
}

// Whether the name holds the file this save made (not a link, not another's).
bool holdsOurs(const SfileSave &save, const std::string &name)
{
    struct stat st;
    return lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == save.device &&
           st.st_ino == save.inode;
}

// Copies the save's bytes into a new temporary file that takes the place of
// the one whose name was taken from it (a file that lost its last name can
// get no other), with its owner, group and permission bits. The new file
// keeps the old one's descriptor number, so a stream the caller still holds
// closes it.
SfileResult renewTemp(SfileSave *save)
{
    struct stat old;
    if (fstat(save->fd, &old) != 0) {
        save->reason = errno;
        return SF_FAILED;
    }
    SfileSave fresh;
    fresh.folder = save->folder;
    fresh.target = save->target;
    SfileResult r = makeTemp(&fresh);
    if (!r) r = takeOwner(&fresh, old);
    std::vector<char> buffer(1 << 16);
    for (off_t at = 0; !r;) {
        ssize_t got = pread(save->fd, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            fresh.reason = errno;
            r = SF_FAILED;
        }
        if (got <= 0) break;
        if (sfile_Write(&fresh, buffer.data(), (size_t)got))
            at += got;
        else
            r = fresh.result;
    }
    if (!r && PLAT_CALL(fsync, ::fsync)(fresh.fd) != 0) {
        fresh.reason = errno;
        r = writeFailure(errno);
    }
    if (!r && dup2(fresh.fd, save->fd) < 0) {
        fresh.reason = errno;
        r = SF_FAILED;
    }
    if (r && !fresh.temp.empty()) unlink(fresh.temp.c_str());
    if (fresh.fd >= 0) close(fresh.fd);
    if (r) {
        save->reason = fresh.reason;
        return r;
    }
    save->temp = fresh.temp;
    save->device = fresh.device;
    save->inode = fresh.inode;
    return SF_OK;
}

// Moves from over to. Where the file system can, the two are exchanged in
// one step: what stood at to is then at from, and can be put back. Else a
// plain move, after which what stood at to is gone. exchanged tells which.
int moveOver(const std::string &from, const std::string &to, bool *exchanged)
{
    *exchanged = PLAT_CALL(renameat2, renameat2)(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                                                 RENAME_EXCHANGE) == 0;
    if (*exchanged) return 0;
    // A target that does not exist (yet) is not exchanged, nor on a file
    // system without the exchange.
    if (errno != ENOENT && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
        errno != EXDEV)
        return -1;
    return rename(from.c_str(), to.c_str());
}

bool isRegular(const std::string &name)
{
    struct stat st;
    return lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Moves the file this save made into the target's place. Between the check
// of the temporary name and the move, someone with the folder's rights may
// put something of their own at that name, and the move then carries it
// into the target's place: only the save's own file at the target ends the
// save. Anything else there that is no regular file (a link, a pipe, a
// folder) is put back where it came from in exchange for the file it
// displaced. A regular file there may be another editor's save of the same
// file that came just after this one: it stays, and this save's bytes go
// into a new temporary file that is moved in turn, while the file first
// displaced is kept under the temporary name. A save that gives up puts
// that file back, so that the old file stays in place. All this where the
// file system can exchange two names; elsewhere what a move displaced is
// gone, and what was carried in stays, as no file of this save's.
SfileResult putInPlace(SfileSave *save)
{
    constexpr int kTries = 16;
    std::string kept; // the file the target held, while something else is there
    // The save's stop is asked before each step that waits on the disk: a
    // save that ends there puts back the file first displaced.
    auto stopHere = [&]() {
        if (!stopped(save)) return false;
        if (!kept.empty()) rename(kept.c_str(), save->target.c_str());
        return true;
    };
    for (int tries = 0; tries < kTries; tries++) {
        if (tries > 0 && stopHere()) return SF_STOPPED;
        if (tries > 0)
            if (SfileResult r = renewTemp(save)) return r;
        if (save->temp.empty() && stopHere()) return SF_STOPPED;
        if (save->temp.empty())
            if (SfileResult r = giveName(save)) return r;
        if (stopHere()) return SF_STOPPED;
        // What stands at the name otherwise was put there by someone else
        // and is left alone.
        if (!holdsOurs(*save, save->temp)) {
            save->temp.clear();
            continue;
        }
        bool exchanged;
        if (moveOver(save->temp, save->target, &exchanged) != 0) {
            save->reason = errno;
            SfileResult r = errno == EACCES || errno == EPERM ? SF_DENIED : SF_FAILED;
            if (holdsOurs(*save, save->temp)) unlink(save->temp.c_str());
            save->temp.clear();
            if (!kept.empty()) rename(kept.c_str(), save->target.c_str());
            return r;
        }
        const std::string displaced = exchanged ? save->temp : std::string();
        save->temp.clear();
        bool placed = holdsOurs(*save, save->target);
        if (exchanged && !placed && !isRegular(save->target))
            renameat2(AT_FDCWD, displaced.c_str(), AT_FDCWD, save->target.c_str(), RENAME_EXCHANGE);
        else if (exchanged && !placed && kept.empty())
            kept = displaced;
        else if (exchanged)
            unlink(displaced.c_str()); // the file replaced, or one carried in before
        if (placed) {
            if (!kept.empty()) unlink(kept.c_str());
            return SF_OK;
        }
    }
    if (!kept.empty()) rename(kept.c_str(), save->target.c_str());
    save->reason = EAGAIN;
    return SF_FAILED;
}

} // namespace

SfileResult sfile_End(SfileSave *save, bool keep)
{
    if (!keep && !save->result) save->result = SF_FAILED;
    if (!save->result && save->fd < 0) save->result = SF_FAILED;
    if (!stopped(save) && !save->result && PLAT_CALL(fsync, ::fsync)(save->fd) != 0) {
        save->reason = errno;
        save->result = writeFailure(errno);
    }
    // The target is checked again: it may have changed while the bytes
    // were written, and a file that came meanwhile (or got another owner)
    // gives its owner, group and permission bits.
    struct stat st;
    if (!save->result) {
        save->result = sfile_Check(save->target.c_str(), &st);
        if (save->result == SF_DENIED || save->result == SF_FAILED) save->reason = errno;
    }
    if (!save->result && S_ISREG(st.st_mode)) save->result = takeOwner(save, st);
    // The caller's last look at the target, as close to the move as it can
    // be: a target another program changed meanwhile stays as it is.
    if (!stopped(save) && !save->result && save->changed &&
        save->changed(save->target.c_str(), save->changedArg))
        save->result = SF_CHANGED;
    if (!stopped(save) && !save->result) save->result = putInPlace(save);
    if (!save->temp.empty()) {
        // A failed save removes its temporary file, but only its own.
        if (holdsOurs(*save, save->temp)) unlink(save->temp.c_str());
        save->temp.clear();
    }
    if (save->fd >= 0 && !save->callerCloses && close(save->fd) != 0 && !save->result) {
        save->reason = errno;
        save->result = writeFailure(errno);
    }
    save->fd = -1;
    return save->result;
}

SfileResult sfile_Save(const char *target, const void *bytes, size_t size, int *reason)
{
    SfileSave save;
    if (!sfile_Begin(target, &save)) {
        sfile_Write(&save, bytes, size);
        sfile_End(&save, true);
    }
    if (reason) *reason = save.result ? save.reason : 0;
    return save.result;
}

namespace {

// A user's or a group's name, or its number where it has none.
std::string ownerName(uid_t uid)
{
    struct passwd entry, *found = nullptr;
    char buffer[1024];
    if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found) return found->pw_name;
    return std::to_string(uid);
}

std::string groupName(gid_t gid)
{
    struct group entry, *found = nullptr;
    char buffer[4096];
    if (getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) == 0 && found) return found->gr_name;
    return std::to_string(gid);
}

} // namespace

std::string sfile_Reason(const char *target, SfileResult result, int reason)
{
    std::string why = reason ? std::strerror(reason) : "";
    auto with = [&why](std::string text) { return why.empty() ? text : text + ": " + why; };
    struct stat st;
    switch (result) {
    case SF_OK: return "";
    case SF_NOT_FILE: return "it is not a regular file";
    case SF_READ_ONLY: return "it is read-only";
    case SF_DENIED: return with("this user may not make or replace files in its folder");
    case SF_OWNER:
        if (target && stat(target, &st) == 0)
            return with("its owner and group (" + ownerName(st.st_uid) + ":" +
                        groupName(st.st_gid) + ") cannot be kept");
        return with("its owner and group cannot be kept");
    case SF_DISK_FULL: return why.empty() ? "the disk is full" : why;
    case SF_STOPPED: return "a termination signal ended the save";
    case SF_CHANGED: return "another program changed it since it was read";
    default: return why.empty() ? "it could not be written" : why;
    }
}
