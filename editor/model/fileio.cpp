// File layer: binary files opened into 25 numbered slots, read and written in
// counted blocks, with 16-bit result codes and their texts; file-name helpers.
#include "model/fileio.h"

#include "model/faults.h"
#include "model/hooks.h"
#include "plat.h"
#include "plat_kernel.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

FilesState Files;

bool SetReplyPath(FileReply *reply, const char *path)
{
    if (!path) path = "";
    size_t length = std::strlen(path);
    if (length >= sizeof reply->path) return false;
    std::memcpy(reply->path, path, length + 1);
    return true;
}

/* ---------------------------------------------------------------------------
 * Slot table
 * ------------------------------------------------------------------------- */

namespace {

// The canonical form of a path, also for files that do not exist yet, so that
// two spellings of one file compare equal. Names keep their case.
std::string canonical(const char *path)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    if (ec) p = std::filesystem::absolute(path, ec);
    return ec ? std::string(path) : p.string();
}

bool pathIsOpen(const std::string &canon)
{
    for (const FileSlot &s : Files.FilePtr)
        if (s.stream && s.path == canon) return true;
    return false;
}

int freeSlot()
{
    for (int i = 0; i < kFileSlots; i++)
        if (!Files.FilePtr[i].stream) return i;
    return -1;
}

// Checks a reference number: 0 and the slot, or the code for a bad one.
OSErr slotOf(int16_t refNum, FileSlot **slot)
{
    if (refNum < 0 || refNum >= kFileSlots) return rfNumErr;
    if (!Files.FilePtr[refNum].stream) return fnOpnErr;
    *slot = &Files.FilePtr[refNum];
    return noErr;
}

// C streams need a positioning call between a write and a following read
// (and the other way round) on one stream.
void switchTo(FileSlot *s, FileLastOp op)
{
    if (s->last != FileLastOp::none && s->last != op) std::fseek(s->stream, 0, SEEK_CUR);
    s->last = op;
}

// The code of a failed write, flush or close: a file system out of room is
// a full disk, a file past the size it may grow to is too large. The slot
// keeps the system's reason, which a failed save gives in its words.
OSErr writeErrCode(FileSlot *s)
{
    int error = errno ? errno : EIO;
    if (!s->failure) s->failure = error;
    return error == ENOSPC || error == EDQUOT ? dskFulErr : error == EFBIG ? fTooBigErr : ioErr;
}

bool exists(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

} // namespace

RunSetHold FSHeldByWriter(FILE *file)
{
    return runset_hold_of(fileno(file), EDITOR_CALL(flock, ::flock));
}

FILE *FSOpenRegular(const char *path, const char *mode)
{
    // Opened without waiting, so that a pipe with no writer (or no reader)
    // cannot hold the open; only a regular file is kept and given back as a
    // stream. A file opened for writing is emptied only once it is known to
    // be one.
    int access = std::strchr(mode, '+') ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY;
    int flags = access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (mode[0] == 'w' || mode[0] == 'a') flags |= O_CREAT;
    if (mode[0] == 'a') flags |= O_APPEND;
    int fd = open(path, flags, 0666);
    if (fd < 0) {
        // A folder opened for writing, or a pipe without a reader: no file.
        if (errno == EISDIR || errno == ENXIO) errno = EINVAL;
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    if (mode[0] == 'w' && ftruncate(fd, 0) != 0) {
        int err = errno;
        close(fd);
        errno = err;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE *f = fdopen(fd, mode);
    if (!f) close(fd);
    return f;
}

bool FSIsOpen(const char *path)
{
    return path && pathIsOpen(canonical(path));
}

bool FSReadOnly(const char *path)
{
    return path && sfile_Check(path) == SF_READ_ONLY;
}

namespace {

// The code of a failed FSOpenRegular.
OSErr openErrCode()
{
    return errno == EACCES ? permErr : errno == EINVAL ? notFileErr : ioErr;
}

// Puts an open stream into a free slot.
OSErr takeSlot(FILE *f, std::string canon, int16_t *refNum)
{
    int slot = freeSlot();
    if (slot < 0) {
        std::fclose(f);
        return tmfoErr;
    }
    Files.FilePtr[slot].stream = f;
    Files.FilePtr[slot].path = std::move(canon);
    Files.FilePtr[slot].last = FileLastOp::none;
    *refNum = (int16_t)slot;
    return noErr;
}

} // namespace

OSErr Create(const char *path)
{
    if (!path) return bdNamErr;
    if (pathIsOpen(canonical(path))) return opWrErr;
    if (freeSlot() < 0) return tmfoErr;
    FILE *f = FSOpenRegular(path, "wb");
    if (!f) return openErrCode();
    return std::fclose(f) == 0 ? noErr : ioErr;
}

OSErr FSOpen(const char *path, int16_t *refNum)
{
    if (!path) return bdNamErr;
    std::string canon = canonical(path);
    if (pathIsOpen(canon)) return opWrErr;
    if (freeSlot() < 0) return tmfoErr;
    struct stat st;
    if (stat(path, &st) != 0) return errno == EACCES ? permErr : fnfErr;
    if (!S_ISREG(st.st_mode)) return notFileErr;
    // Reading needs no write permission: a file that cannot be opened for
    // update is opened for reading only, and writes to it fail.
    FILE *f = FSOpenRegular(path, "r+b");
    if (!f && (errno == EACCES || errno == EROFS || errno == EPERM)) f = FSOpenRegular(path, "rb");
    if (!f) return openErrCode();
    return takeSlot(f, canon, refNum);
}

OSErr FSRead(int16_t refNum, int32_t count, void *buffer)
{
    FileSlot *s;
    if (OSErr err = slotOf(refNum, &s)) return err;
    if (count < 0) return paramErr;
    if (count == 0) return noErr;
    switchTo(s, FileLastOp::read);
    size_t got = std::fread(buffer, 1, (size_t)count, s->stream);
    if (got == (size_t)count) return noErr;
    if (std::feof(s->stream)) return eofErr;
    if (std::ferror(s->stream)) return ioErr;
    return paramErr;
}

OSErr FSWrite(int16_t refNum, int32_t count, const void *buffer)
{
    FileSlot *s;
    if (OSErr err = slotOf(refNum, &s)) return err;
    if (count < 0) return paramErr;
    if (count == 0) return noErr;
    switchTo(s, FileLastOp::write);
    errno = 0;
    size_t put = std::fwrite(buffer, 1, (size_t)count, s->stream);
    if (put == (size_t)count) return noErr;
    return std::ferror(s->stream) ? writeErrCode(s) : paramErr;
}

OSErr FSClose(int16_t refNum)
{
    FileSlot *s;
    if (OSErr err = slotOf(refNum, &s)) return err;
    errno = 0;
    int rc = std::fclose(s->stream);
    OSErr err = rc == 0 ? noErr : writeErrCode(s);
    s->stream = nullptr;
    s->failure = 0;
    s->path.clear();
    s->last = FileLastOp::none;
    // A save's temporary file closed without FSCommitTemp is abandoned.
    if (s->save.fd >= 0) sfile_End(&s->save, false);
    s->save = SfileSave{};
    std::free(s->memory);
    s->memory = nullptr;
    s->memorySize = 0;
    return err;
}

OSErr FSOpenBytes(int16_t *refNum)
{
    int slot = freeSlot();
    if (slot < 0) return tmfoErr;
    FileSlot &s = Files.FilePtr[slot];
    s.stream = open_memstream(&s.memory, &s.memorySize);
    if (!s.stream) {
        std::free(s.memory);
        s.memory = nullptr;
        return ioErr;
    }
    s.last = FileLastOp::none;
    *refNum = (int16_t)slot;
    return noErr;
}

OSErr FSCloseBytes(int16_t refNum, std::string *bytes)
{
    FileSlot *s;
    if (OSErr err = slotOf(refNum, &s)) return err;
    errno = 0;
    OSErr err = std::fflush(s->stream) != 0 || std::ferror(s->stream) ? writeErrCode(s) : noErr;
    if (!err && s->memory) bytes->assign(s->memory, s->memorySize);
    OSErr closeErr = FSClose(refNum);
    return err ? err : closeErr;
}

OSErr FSFlush(int16_t refNum)
{
    FileSlot *s;
    if (OSErr err = slotOf(refNum, &s)) return err;
    errno = 0;
    if (std::fflush(s->stream) != 0 || std::ferror(s->stream)) return writeErrCode(s);
    return fsync(fileno(s->stream)) == 0 || errno == EINVAL ? noErr : writeErrCode(s);
}

OSErr FSDelete(const char *path)
{
    if (!path) return bdNamErr;
    if (pathIsOpen(canonical(path))) return fBsyErr;
    struct stat st;
    if (stat(path, &st) != 0) return fnfErr;
    // Only a file goes (a link to one: the link): a folder, a pipe or a
    // device at the name is none of the editor's, and stays.
    if (!S_ISREG(st.st_mode)) return notFileErr;
    return unlink(path) == 0 ? noErr : ioErr;
}

OSErr MacRename(const char *oldPath, const char *newPath)
{
    if (!oldPath) return bdNamErr;
    if (pathIsOpen(canonical(oldPath))) return ioErr;
    if (!exists(oldPath)) return fnfErr;
    if (!newPath) return bdNamErr;
    if (pathIsOpen(canonical(newPath)) || exists(newPath)) return dupFNErr;
    return std::rename(oldPath, newPath) == 0 ? noErr : renameErr;
}

OSErr GetFPos(int16_t refNum, int32_t *position)
{
    FileSlot *s;
    if (OSErr err = slotOf(refNum, &s)) return err;
    long pos = std::ftell(s->stream);
    if (pos < 0 || pos > INT32_MAX) return ioErr;
    *position = (int32_t)pos;
    return noErr;
}

OSErr SetFPos(int16_t refNum, int16_t mode, int32_t offset)
{
    FileSlot *s;
    if (OSErr err = slotOf(refNum, &s)) return err;
    int whence;
    switch (mode) {
    case 0: return noErr;
    case 1: whence = SEEK_SET; break;
    case 2: whence = SEEK_END; break;
    case 3: whence = SEEK_CUR; break;
    default: return ioErr;
    }
    if (std::fseek(s->stream, offset, whence) != 0) return ioErr;
    s->last = FileLastOp::none;
    return noErr;
}

OSErr GetEOF(int16_t refNum, int32_t *length)
{
    FileSlot *s;
    if (OSErr err = slotOf(refNum, &s)) return err;
    if (s->last == FileLastOp::write) std::fflush(s->stream);
    struct stat st;
    if (fstat(fileno(s->stream), &st) != 0 || st.st_size > INT32_MAX) return ioErr;
    *length = (int32_t)st.st_size;
    return noErr;
}

const char *OSErrToStr(OSErr code)
{
    static const char *const texts[] = {
        nullptr,
        "Bad file name",
        "External file error",
        "File not found",
        "I/O error",
        "No such volume",
        "File open for writing",
        "Too many files",
        "File locked",
        "File permission error",
        "Software volume lock",
        "Hardware volume lock",
        "Disk full",
        "File open error",
        "End-of-file",
        "Bad file parameter",
        "Bad reference number",
        "File busy",
        "Problem during rename",
        "Duplicate file name",
        "Not a regular file",
        "Path too long",
        "Owner or group cannot be kept",
        "File too large",
        "Stopped by a signal",
        "Changed by another program",
    };
    if (code >= 0 && code < (OSErr)(sizeof texts / sizeof texts[0])) return texts[code];
    return "Undefine OS error";
}

/* ---------------------------------------------------------------------------
 * Saving through a temporary file
 * ------------------------------------------------------------------------- */

namespace {

// The code of a save's failure, with the system's error number of it. A
// file past the limit on file sizes is too large, not a full disk; a
// read-only file system is a place the user may not write, as a folder the
// user may not write in is.
OSErr saveErrCode(SfileResult result, int system)
{
    switch (result) {
    case SF_OK: return noErr;
    case SF_NOT_FILE: return notFileErr;
    case SF_READ_ONLY: return fLckdErr;
    case SF_DENIED: return permErr;
    case SF_DISK_FULL: return system == EFBIG ? fTooBigErr : dskFulErr;
    case SF_OWNER: return ownerErr;
    case SF_STOPPED: return stoppedErr;
    case SF_CHANGED: return changedErr;
    default: return system == EROFS ? permErr : ioErr;
    }
}

// The code of a save's failure; why it failed, in words, in *reason when
// given (nothing when it did not).
OSErr saveFailed(const std::string &target, SfileResult result, int system, std::string *reason)
{
    if (result && reason) *reason = sfile_Reason(target.c_str(), result, system);
    return saveErrCode(result, system);
}

} // namespace

std::string FSFailureReason(OSErr err, const std::string &reason)
{
    return reason.empty() ? OSErrToStr(err) : reason;
}

bool FSSaveRefused(OSErr err)
{
    return err == fLckdErr || err == ownerErr || err == permErr;
}

OSErr FSOpenTemp(const char *target, int16_t *refNum, std::string *reason)
{
    if (reason) reason->clear();
    if (!target) return bdNamErr;
    if (freeSlot() < 0) return tmfoErr;
    SfileSave save;
    if (SfileResult r = sfile_Begin(target, &save))
        return saveFailed(target, r, save.reason, reason);
    FILE *f = fdopen(save.fd, "w+b");
    if (!f) {
        sfile_End(&save, false);
        return ioErr;
    }
    save.callerCloses = true; // the stream closes it
    // A termination signal ends the save before its next step that waits on
    // the disk: the editor ends then, not once a slow disk has taken it all.
    save.stop = plat_termination_signal;
    int16_t ref;
    std::string canon = save.temp.empty() ? std::string() : canonical(save.temp.c_str());
    if (OSErr err = takeSlot(f, canon, &ref)) { // closes the stream
        sfile_End(&save, false);
        return err;
    }
    Files.FilePtr[ref].save = std::move(save);
    *refNum = ref;
    return noErr;
}

namespace {

// Reads the whole of the file open at fd, from its start, into a stamp's
// length and hash (64-bit FNV-1a); false where it cannot be read.
bool stampBytes(int fd, FileStamp *stamp)
{
    uint64_t hash = 14695981039346656037ull;
    int64_t size = 0;
    unsigned char buffer[16384];
    for (;;) {
        ssize_t got = pread(fd, buffer, sizeof buffer, size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        for (ssize_t i = 0; i < got; i++)
            hash = (hash ^ buffer[i]) * 1099511628211ull;
        size += got;
    }
    stamp->known = true;
    stamp->size = size;
    stamp->hash = hash;
    return true;
}

// The version of the file at path now: not known where none is there (a
// removed file has nothing to lose). One that cannot be read matches no
// version.
FileStamp stampAt(const std::string &path)
{
    FileStamp now;
    now.path = path;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) return now;
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !stampBytes(fd, &now)) {
        now.known = true;
        now.size = -1;
    }
    if (fd >= 0) close(fd);
    return now;
}

// A guarded save's last look at its target (SfileSave::changed): whether
// another version than the expected one stands there, which it then gives.
struct Guard {
    const FileStamp *expected;
    FileStamp found;
};

int changedSince(const char *target, void *arg)
{
    Guard *guard = static_cast<Guard *>(arg);
    FileStamp now = stampAt(target);
    if (!now.known || (now.size == guard->expected->size && now.hash == guard->expected->hash))
        return 0;
    guard->found = now;
    return 1;
}

OSErr commitTemp(int16_t refNum, OSErr err, const FileStamp *expected, FileStamp *stamp,
                 std::string *reason)
{
    if (reason) reason->clear();
    FileSlot *s;
    if (OSErr bad = slotOf(refNum, &s)) return bad;
    if (s->save.fd < 0) {
        FSClose(refNum);
        return err ? err : ioErr; // not a save's temporary file
    }
    // The stream's bytes go to the file; sfile_End puts them on the disk.
    errno = 0;
    if (!err && (std::fflush(s->stream) != 0 || std::ferror(s->stream))) err = writeErrCode(s);
    if (!err && FSIsOpen(s->save.target.c_str())) err = dupFNErr; // the target is in use
    // The file is moved while its stream is still open, then closed.
    SfileSave save = std::move(s->save);
    s->save = SfileSave{};
    const std::string target = canonical(save.target.c_str());
    Guard guard{expected, {}};
    if (expected && expected->known && expected->path == target) {
        save.changed = changedSince;
        save.changedArg = &guard;
    }
    // The version the save puts in place: its bytes are all written.
    FileStamp written;
    if (stamp && !err) stampBytes(save.fd, &written);
    written.path = target;
    SfileResult result = sfile_End(&save, !err);
    if (stamp && result == SF_CHANGED) *stamp = guard.found;
    if (stamp && result == SF_OK && !err) *stamp = written;
    std::string why;
    OSErr placed = err ? noErr : saveFailed(save.target, result, save.reason, &why);
    // A write that failed gives the system's reason ("File too large" under
    // a limit on file sizes, "Input/output error"), not only its code's.
    const int failure = s->failure;
    OSErr closeErr = FSClose(refNum);
    if (!err) err = placed;
    if (!err) err = closeErr;
    if (err && reason) *reason = !why.empty() ? why : failure ? strerror(failure) : OSErrToStr(err);
    return err;
}

} // namespace

OSErr FSCommitTemp(int16_t refNum, OSErr err, std::string *reason)
{
    return commitTemp(refNum, err, nullptr, nullptr, reason);
}

OSErr FSCommitGuarded(int16_t refNum, OSErr err, const FileStamp &expected, FileStamp *stamp,
                      std::string *reason)
{
    return commitTemp(refNum, err, &expected, stamp, reason);
}

bool FSStampOpen(int16_t refNum, FileStamp *stamp)
{
    FileSlot *s;
    if (slotOf(refNum, &s)) return false;
    if (s->last == FileLastOp::write && std::fflush(s->stream) != 0) return false;
    *stamp = FileStamp{};
    stamp->path = s->path;
    return stampBytes(fileno(s->stream), stamp);
}

OSErr FSSaveBytes(const char *target, const void *bytes, size_t size, bool *opened,
                  std::string *reason)
{
    int16_t ref;
    OSErr openErr = FSOpenTemp(target, &ref, reason);
    if (opened) *opened = !openErr;
    if (openErr) return openErr;
    return FSCommitBytes(ref, bytes, size, reason);
}

OSErr FSCommitBytes(int16_t ref, const void *bytes, size_t size, std::string *reason)
{
    OSErr err = noErr;
    const char *p = (const char *)bytes;
    for (size_t done = 0; done < size && !err;) {
        int32_t part = (int32_t)std::min<size_t>(size - done, 1 << 20);
        err = FSWrite(ref, part, p + done);
        done += (size_t)part;
    }
    return FSCommitTemp(ref, err, reason);
}

/* ---------------------------------------------------------------------------
 * Rewriting a file other programs may rewrite too
 * ------------------------------------------------------------------------- */

namespace {

// A rewrite takes a fraction of a second: a wait of ten seconds on the
// clock, tried again every 25 ms, waits for a long one and still ends when
// another program keeps the lock. A termination signal ends the wait at
// once: it cuts a pause short, and is looked for before each try.
constexpr long kLockWaitMs = 10000;
constexpr useconds_t kLockPause = 25000;

// A wait for a lock another program holds, which goes on in the window's
// thread: the hourglass shows from its first pause to its end, and the
// windows are repainted in each pause (a window uncovered meanwhile is drawn
// again), so that the editor is seen waiting rather than hung. Input waits
// in the queue. Its length is measured on the clock (CLOCK_MONOTONIC), not
// by a count of tries, however long each try takes.
struct LockWait {
    long long until;
    bool shown = false;
    explicit LockWait(long waitMs = kLockWaitMs)
        : until(runset_now_ms(EDITOR_CALL(lockClock, ::clock_gettime)) + waitMs)
    {
    }
    bool over() const { return runset_now_ms(EDITOR_CALL(lockClock, ::clock_gettime)) >= until; }
    void pause()
    {
        MSG m;
        for (int i = 0; i < 64 && PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); i++)
            DispatchMessage(&m);
        // After the paints, which may set a cursor of their own.
        ModelHooks.app.beginWaitCursor();
        shown = true;
        EDITOR_CALL(lockPause, ::usleep)(kLockPause);
    }
    ~LockWait()
    {
        if (shown) ModelHooks.app.endWaitCursor();
    }
    LockWait(const LockWait &) = delete;
    LockWait &operator=(const LockWait &) = delete;
};

// Opens the lock file at path (made where it is not there yet): 0 with the
// descriptor in *fd, the code of a lock file that cannot be used with why in
// *reason, or 0 with *fd -1 where the folder lets no file be made.
OSErr openLockFile(const std::string &path, int *fd, std::string *reason)
{
    *fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    int error = errno;
    const bool refused = *fd < 0 && (error == EACCES || error == EROFS || error == EPERM);
    // A lock file this user may only read (another user's) locks as well.
    if (refused && exists(path.c_str())) {
        *fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        error = errno;
    } else if (refused) {
        // A folder that lets no file be made lets no save replace the file
        // either: the save refuses with its own reason.
        return noErr;
    }
    if (*fd < 0) {
        if (reason) *reason = "its lock file " + path + " cannot be opened: " + strerror(error);
        return error == EACCES ? permErr : ioErr;
    }
    struct stat st;
    if (fstat(*fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(*fd);
        *fd = -1;
        if (reason) *reason = "its lock file " + path + " is not a regular file";
        return notFileErr;
    }
    return noErr;
}

// Opens the file itself for its lock: -1 where there is no regular file
// this user may read at path (a library the rewrite makes), which is then
// locked by its lock file alone.
OSErr openTheFile(const std::string &path, int *fd, std::string *)
{
    *fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (*fd >= 0 && (fstat(*fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(*fd);
        *fd = -1;
    }
    return noErr;
}

// Whether the file open at fd is the one at path now.
bool stillAtName(int fd, const std::string &path)
{
    struct stat held, named;
    return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Takes the lock of the file at path as opener opens it, in the rewrite's
// wait: 0 with the descriptor in *fd (-1 where opener found
// nothing to lock), else the code and why. A file removed or replaced while
// its lock was waited for is no longer the one another program's rewrite
// would lock: the one at the name now is taken in its place.
OSErr lockAtName(const std::string &path,
                 OSErr (*opener)(const std::string &, int *, std::string *),
                 const std::string &lockName, LockWait *wait, int *fd, std::string *reason)
{
    *fd = -1;
    for (;;) {
        // The editor is ending: the file is left as it is.
        if (plat_termination_signal()) {
            if (*fd >= 0) close(*fd);
            *fd = -1;
            if (reason) *reason = "a termination signal ended the wait for its lock " + lockName;
            return stoppedErr;
        }
        if (*fd < 0) {
            if (OSErr err = opener(path, fd, reason)) return err;
            if (*fd < 0) return noErr;
        }
        int error = 0;
        if (EDITOR_CALL(flock, ::flock)(*fd, LOCK_EX | LOCK_NB) != 0) {
            error = errno;
            if (error == EINTR) continue;
        } else if (stillAtName(*fd, path)) {
            return noErr;
        } else {
            close(*fd);
            *fd = -1;
            error = EWOULDBLOCK;
        }
        if (error != EWOULDBLOCK || wait->over()) {
            if (*fd >= 0) close(*fd);
            *fd = -1;
            if (reason)
                *reason =
                    error == EWOULDBLOCK
                        ? "another program is rewriting it and holds its lock " + lockName
                        : "its lock file " + lockName + " cannot be locked: " + strerror(error);
            return error == EWOULDBLOCK ? fBsyErr : ioErr;
        }
        if (*fd >= 0) wait->pause();
    }
}

} // namespace

FSLock::~FSLock()
{
    FSUnlock(this);
}

void FSUnlock(FSLock *lock)
{
    // Closing a locked file's last descriptor lets its lock go.
    for (int *fd : {&lock->fileFd, &lock->fd}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

OSErr FSLockFile(const char *target, FSLock *lock, std::string *reason)
{
    if (reason) reason->clear();
    FSUnlock(lock);
    if (!target) return bdNamErr;
    // Beside the file a link names, so that editors reaching one library
    // by different links or spellings share its lock.
    const std::string file = canonical(target), path = file + ".LCK";
    LockWait wait;
    if (OSErr err = lockAtName(path, openLockFile, path, &wait, &lock->fd, reason)) return err;
    if (lock->fd < 0) return noErr; // no file can be made there
    // The file itself is locked too: a lock file that a cleanup removes
    // while it is held lets another program make a new one and lock that,
    // but not lock the file the rewrite replaces. Each rewrite puts a new
    // file in its place, whose lock is free for the next.
    if (OSErr err = lockAtName(file, openTheFile, path, &wait, &lock->fileFd, reason)) {
        FSUnlock(lock);
        return err;
    }
    return noErr;
}

/* ---------------------------------------------------------------------------
 * File names
 * ------------------------------------------------------------------------- */

void limitFileName(char *dest, const char *hostPath, int limit)
{
    // Shown in the program's character set, never longer than the host's
    // spelling (each character one byte).
    const std::string shown = plat_program_text(hostPath);
    const char *path = shown.c_str();
    int length = (int)shown.size();
    if (length <= limit) {
        std::memmove(dest, path, (size_t)length + 1);
        return;
    }
    // "/..." and the tail that starts at the first separator far enough on to
    // keep the whole within the limit. The file's own name is never cut: a
    // name longer than that keeps its last separator and loses the folders
    // alone, and a path that has none to lose stays whole.
    int from = length - limit + 4;
    const char *tail = from >= 0 && from < length ? std::strchr(path + from, '/') : nullptr;
    if (!tail) tail = std::strrchr(path, '/');
    std::string out = std::string("/...") + (tail ? tail : "");
    if (!tail || (int)out.size() >= length) out = path;
    std::memcpy(dest, out.c_str(), out.size() + 1);
}

std::string GetFileWithNewExt(const char *ext)
{
    std::string path = Files.FileName.path;
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
    return path + ext;
}

std::string RunFilePath(RunFile which)
{
    static const char *const exts[rfCount] = {".RAW", ".SIM", ".ERR"};
    return GetFileWithNewExt(exts[which]);
}

namespace {

// How a live run holds the set at the paths.
RunSetHold holdOf(const std::string (&paths)[rfCount])
{
    const char *names[rfCount];
    for (int i = 0; i < rfCount; i++)
        names[i] = paths[i].c_str();
    return runset_hold(names, rfCount, EDITOR_CALL(flock, ::flock));
}

} // namespace

RunSetHold RunSetHoldNow()
{
    std::string paths[rfCount];
    for (int i = 0; i < rfCount; i++)
        paths[i] = RunFilePath(RunFile(i));
    return holdOf(paths);
}

namespace {

// A run holds the folders of its set for the few calls of its taking; the
// editor waits as long for another program that keeps one (about twenty
// seconds, as the simulator waits), tried again after each pause of a
// library's wait.
constexpr long kRunSetWaitMs = 20000;

// A pause of the wait for the set's folders: false, ending the wait at
// once, when a termination signal has come (the editor is ending).
bool runSetPause(void *context)
{
    if (plat_termination_signal()) return false;
    static_cast<LockWait *>(context)->pause();
    return !plat_termination_signal();
}

// Takes the circuit's set for a change, waiting up to waitMs for a folder
// another program holds.
void beginChange(RunSetChange *change, OwnRun *own, long waitMs)
{
    const char *paths[rfCount];
    for (int i = 0; i < rfCount; i++) {
        change->paths[i] = RunFilePath(RunFile(i));
        paths[i] = change->paths[i].c_str();
    }
    change->own = own;
    LockWait wait(waitMs);
    const RunSetWait how = {EDITOR_CALL(flock, ::flock), EDITOR_CALL(lockClock, ::clock_gettime),
                            waitMs, runSetPause, &wait};
    runset_lock_folders(paths, rfCount, &change->folders, how);
    change->hold = holdOf(change->paths);
}

} // namespace

void BeginRunSetChange(RunSetChange *change, OwnRun *own)
{
    beginChange(change, own, kRunSetWaitMs);
}

bool RunSetTaken(const RunSetChange &change)
{
    return change.folders.state != RunSetFolderLock::busy &&
           change.folders.state != RunSetFolderLock::stopped;
}

void EndRunSetChange(RunSetChange *change)
{
    runset_unlock_folders(&change->folders);
}

RunFileId RunFileIdOf(const char *path)
{
    RunFileId id;
    struct stat st;
    if (stat(path, &st) == 0) id = {true, st.st_dev, st.st_ino};
    return id;
}

namespace {

// Whether the file a path leads to is the circuit file, by its identity.
bool isCircuitFile(const std::string &path)
{
    RunFileId circuit = RunFileIdOf(Files.FileName.path), at = RunFileIdOf(path.c_str());
    return circuit.known && at.known && circuit.dev == at.dev && circuit.ino == at.ino;
}

} // namespace

std::string RunFileAtCircuit()
{
    const std::string names[] = {GetFileWithNewExt(".NET"), RunFilePath(rfRaw),
                                 RunFilePath(rfListing), RunFilePath(rfMessages)};
    for (const std::string &name : names)
        if (isCircuitFile(name)) return name;
    return "";
}

bool RunFileMayChange(const RunSetChange &change, RunFile which)
{
    // Nothing changes without the folders' locks where another program
    // holds them, nor once the editor is ending.
    if (!RunSetTaken(change)) return false;
    // Nothing of a run's goes into the circuit, whatever leads there.
    if (isCircuitFile(change.paths[which])) return false;
    const OwnRun *own = change.own;
    if (own && own->ended) {
        // Its names went to another run: what lies there is that run's.
        if (own->lost) return false;
        RunFileId now = RunFileIdOf(change.paths[which].c_str());
        if (!now.known) return true;
        const RunFileId &mine = own->files[which];
        if (mine.known) return mine.dev == now.dev && mine.ino == now.ino;
        // A file the run did not send (it never took one there): what
        // lies at the name is its own unless a newer run holds it now.
        return change.hold != RunSetHold::held;
    }
    return change.hold == RunSetHold::free;
}

std::string DeleteSimFiles()
{
    RunSetChange change;
    BeginRunSetChange(&change);
    for (RunFile f : {rfRaw, rfMessages})
        if (RunFileMayChange(change, f)) FSDelete(change.paths[f].c_str());
    EndRunSetChange(&change);
    return change.folders.waited;
}

uint32_t AvailableDiskSpace(const char *path)
{
    std::string dir = path && *path ? path : ".";
    struct statvfs vfs;
    while (EDITOR_CALL(statvfs, ::statvfs)(dir.c_str(), &vfs) != 0) {
        size_t slash = dir.rfind('/');
        if (slash == std::string::npos) {
            if (EDITOR_CALL(statvfs, ::statvfs)(".", &vfs) != 0) return 0;
            break;
        }
        dir.erase(slash == 0 ? 1 : slash);
    }
    unsigned long long bytes = (unsigned long long)vfs.f_bavail * vfs.f_frsize;
    return bytes > UINT32_MAX ? UINT32_MAX : (uint32_t)bytes;
}

void MakePathAbsolute(FileReply *reply)
{
    if (reply->path[0] == '/') return;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return;
    std::string full = cwd;
    if (full.empty() || full.back() != '/') full += '/';
    full += reply->path;
    SetReplyPath(reply, full.c_str());
}
