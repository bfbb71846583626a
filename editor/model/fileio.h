// File layer: binary files opened into 25 numbered slots, read and written in
// counted blocks, with 16-bit result codes and their texts; file-name helpers.
#pragma once

#include "model/winapi.h"
#include "plat_kernel.h"
#include "runset.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

typedef int16_t OSErr;

// Result codes of the file layer; OSErrToStr gives their texts.
constexpr OSErr noErr = 0;
constexpr OSErr bdNamErr = 1; // a null path
constexpr OSErr extFSErr = 2;
constexpr OSErr fnfErr = 3; // the file does not exist
constexpr OSErr ioErr = 4;  // a stream failed, or a rename source is open
constexpr OSErr nsvErr = 5;
constexpr OSErr opWrErr = 6;  // the path is already open in a slot
constexpr OSErr tmfoErr = 7;  // all slots in use
constexpr OSErr fLckdErr = 8; // the file is read-only: a save does not replace it
constexpr OSErr permErr = 9;  // no permission to open the file
constexpr OSErr vLckdErr = 10;
constexpr OSErr wPrErr = 11;
constexpr OSErr dskFulErr = 12;
constexpr OSErr fnOpnErr = 13;   // the reference number names a free slot
constexpr OSErr eofErr = 14;     // a read stopped at the end of the file
constexpr OSErr paramErr = 15;   // a short transfer without error or end of file
constexpr OSErr rfNumErr = 16;   // the reference number is outside 0..24
constexpr OSErr fBsyErr = 17;    // the file to delete is open, or its lock is held
constexpr OSErr renameErr = 18;  // the rename itself failed
constexpr OSErr dupFNErr = 19;   // the rename target exists or is open
constexpr OSErr notFileErr = 20; // the path names a folder, a device or a pipe
constexpr OSErr pathLenErr = 21; // the path is longer than a FileReply holds
constexpr OSErr ownerErr = 22;   // a save cannot keep the file's owner or group
constexpr OSErr fTooBigErr = 23; // a write past the limit on file sizes (no full disk)
constexpr OSErr stoppedErr = 24; // a wait or a save ended by a termination signal
constexpr OSErr changedErr = 25; // another program changed the file a save would replace

constexpr int kFileSlots = 25;
constexpr int kPathMax = 256;

// A file reference: the path, NUL-terminated. A path that does not fit is
// refused where it is given, never kept cut short.
struct FileReply {
    char path[kPathMax];
};

enum class FileLastOp { none, read, write };

// A file as this editor last read or saved it: where it is and what it
// held. Two stamps of one path are of the same version when they hold the
// same bytes (length and hash). The file's identity and time of change
// cannot tell: the time is kept only to the system's clock tick, a file
// rewritten in place keeps its identity, and a version with the same
// bytes (another editor's save of the same circuit) loses nothing when it
// is overwritten.
struct FileStamp {
    bool known = false; // false: no file to compare (a new circuit)
    std::string name;   // the name the editor gave the file
    std::string path;   // its canonical path
    int64_t size = 0;
    uint64_t hash = 0; // of the bytes
};

// One open file of the slot table (FSOpen and friends).
struct FileSlot {
    FILE *stream = nullptr;
    std::string path; // canonical path of the open file
    FileLastOp last = FileLastOp::none;
    SfileSave save;  // a save's temporary file: what FSCommitTemp ends
    int failure = 0; // the system's error number of its first failed write
    // A slot of FSOpenBytes: the bytes its stream wrote, as far as flushed.
    char *memory = nullptr;
    size_t memorySize = 0;
};

// The files the editor works on, and the slot table of the open ones.
struct FilesState {
    FileReply FileName{"UNTITLED.CIR"}; // the circuit file; "UNTITLED.CIR" when new
    // The circuit file as the editor last opened or saved it: a save over a
    // file another program changed since asks first.
    FileStamp FileNameStamp;
    FileReply DeviceLibReply{"DEVICE.LIB"};
    FileReply UserLibReply{"USER.LIB"};
    FileReply ModelLib{"MODEL.DAT"};
    FileReply SubCircuitLib{};
    FileReply MacroFromLib{};
    FileReply MacroToLib{};
    FileSlot FilePtr[kFileSlots];
};
extern FilesState Files;

// Copies a path into a reply; false, and the reply unchanged, when it does
// not fit whole.
bool SetReplyPath(FileReply *reply, const char *path);

// ---- Slots and streams -----------------------------------------------------
// Creates a regular file, or empties one, without waiting on the path: a
// folder, a device or a pipe there gives notFileErr and stays as it is.
OSErr Create(const char *path);
// Opens a regular file; anything else (a folder, a device, a pipe) gives
// notFileErr without being opened.
OSErr FSOpen(const char *path, int16_t *refNum);
// Opens a regular file as a stream, as fopen does in the same mode ("r",
// "rb", "r+b", "w", "wb", "a", "ab"); a pipe, a device or a folder is not
// waited on, opened nor emptied: null with errno EINVAL. For the files the
// editor reads, writes or appends to outside the slots.
FILE *FSOpenRegular(const char *path, const char *mode);
// Whether another program holds the open file locked for writing, as the
// simulator holds each file of a run while it writes it: free when a lock
// could be taken, held when another holds one, unknown when no lock can be
// taken at all (a file system without locks): then nothing tells whether a
// run still writes the file.
RunSetHold FSHeldByWriter(FILE *file);
OSErr FSRead(int16_t refNum, int32_t count, void *buffer);
OSErr FSWrite(int16_t refNum, int32_t count, const void *buffer);
OSErr FSClose(int16_t refNum);
// Deletes a file (a link to one: the link); a folder, a pipe or a device at
// the path gives notFileErr and stays.
OSErr FSDelete(const char *path);
OSErr MacRename(const char *oldPath, const char *newPath);
OSErr GetFPos(int16_t refNum, int32_t *position);
OSErr SetFPos(int16_t refNum, int16_t mode, int32_t offset);
const char *OSErrToStr(OSErr code);

// The length of the open file in a slot (bounds checks of the readers).
OSErr GetEOF(int16_t refNum, int32_t *length);
// Flushes the slot's stream and the file's data to the disk.
OSErr FSFlush(int16_t refNum);
// Whether a path names a file that is open in a slot.
bool FSIsOpen(const char *path);
// Whether a path names a file a save does not replace as read-only (see
// FSOpenTemp).
bool FSReadOnly(const char *path);

// ---- Saving through a temporary file ----------------------------------------
// A save writes a temporary file of its own beside its target (the file a
// link names), under a name no other save shares, and puts it in the
// target's place only after every write succeeded and the bytes are on the
// disk (see sfile_Begin). A target that exists and is not a regular file
// gives notFileErr, a read-only one (no write bit for anyone, or one the
// user may not write) fLckdErr; either stays as it is. A target whose owner
// or group the system does not let this user give the new file gives
// ownerErr, one in a folder where the user may not make or replace files
// (or on a read-only file system) permErr: neither is replaced.

// A failed save gives its code and, in *reason when given, why in words:
// what the save routine found ("it is read-only", "its owner and group
// (nobody:nogroup) cannot be kept: Operation not permitted", ...) or the
// system's text of a write that failed ("File too large"); empty where the
// code says all there is, and after a save that landed.

// Makes and opens the temporary file for target. Closing the slot with
// FSClose abandons the save.
OSErr FSOpenTemp(const char *target, int16_t *refNum, std::string *reason = nullptr);
// Ends a save through a temporary file: when err is 0 the file is flushed,
// closed and moved over its target; otherwise (or when that fails) it is
// closed and deleted, and the target stays as it was. A termination signal
// ends it before its next step that waits on the disk (putting the bytes on
// the disk, naming the file, moving it), with stoppedErr and the target as
// it was. The first error, or 0.
OSErr FSCommitTemp(int16_t refNum, OSErr err, std::string *reason = nullptr);
// FSCommitTemp that replaces the target only while it holds the version of
// expected (when that is known and of the target's path) or none is there:
// the last look comes after the bytes are on the disk, just before the move,
// and another program's file there gives changedErr with the target as it
// was and the version found in *stamp. A save that landed gives the stamp of
// the file it put in place (named as expected is, or after the target).
// Nothing makes the look and the move one step: a file another program
// moves to the name between the two is replaced.
OSErr FSCommitGuarded(int16_t refNum, OSErr err, const FileStamp &expected, FileStamp *stamp,
                      std::string *reason = nullptr);
// The stamp of the file open at refNum, read through its own descriptor
// (the slot's position stays); false where it cannot be read.
bool FSStampOpen(int16_t refNum, FileStamp *stamp);
// Writes bytes as the whole of the temporary file open at refNum (FSOpenTemp)
// and ends the save (FSCommitTemp). The first error, or 0.
OSErr FSCommitBytes(int16_t refNum, const void *bytes, size_t size, std::string *reason = nullptr);
// Saves bytes as the whole of target through its temporary file (see
// FSOpenTemp and FSCommitBytes). The first error, or 0; opened (when given)
// tells whether the temporary file could be made at all.
OSErr FSSaveBytes(const char *target, const void *bytes, size_t size, bool *opened = nullptr,
                  std::string *reason = nullptr);
// Why a save failed with err, in words: the reason it gave, or err's own
// text where it gave none.
std::string FSFailureReason(OSErr err, const std::string &reason);
// Whether a save's error is a refusal of the target's own state (read-only,
// an owner or group that cannot be kept, a folder the user may not write):
// the file stays as it was, and the user may save under another name.
bool FSSaveRefused(OSErr err);

// ---- A file put together in memory ------------------------------------------
// A slot whose writes go to bytes in memory, for a file put together whole
// before it is saved (FSSaveBytes). It is written from its start to its end
// (GetFPos tells where an entry starts) and not positioned back.
OSErr FSOpenBytes(int16_t *refNum);
// Closes a slot FSOpenBytes opened: 0 with what was written in *bytes, or
// the code of a write that failed (memory ran out).
OSErr FSCloseBytes(int16_t refNum, std::string *bytes);

// ---- Rewriting a file other programs may rewrite too -----------------------
// A library that several editors share (two editors started in one folder
// share their model and macro libraries) is rewritten from what it holds at
// the time: read, changed by the one change the user made, and saved, all
// while its lock is held, so that two rewrites never pass at once and
// neither drops what the other wrote. The lock is an advisory lock on the
// file "<name>.LCK" beside the file (the one a link names), made by the
// first rewrite and left there for the next, and one on the file itself
// where it is there; each is taken on the file at its name at that moment,
// so that neither a lock file removed nor a file replaced while another
// program held it lets two rewrites pass at once.

// A lock taken; closing it (FSUnlock, or its end) lets the next rewrite on.
struct FSLock {
    int fd = -1;     // the lock file
    int fileFd = -1; // the file itself, where there is one
    FSLock() = default;
    FSLock(const FSLock &) = delete;
    FSLock &operator=(const FSLock &) = delete;
    ~FSLock();
};
// Takes the lock of target, waiting some seconds at most for another
// program's rewrite to end: 0, or fBsyErr (another program holds it still),
// stoppedErr (a termination signal came: the editor is ending) or the code
// of a lock that could not be taken, with why in words in *reason when
// given. Where the folder lets no file be made, nothing is
// locked and 0 is given: no rewrite can replace the file there, and the
// save says why.
OSErr FSLockFile(const char *target, FSLock *lock, std::string *reason = nullptr);
void FSUnlock(FSLock *lock);

// What a rewrite of a library came to. Each library's rewrite takes the
// library's path and, while it holds the lock, reads the library, puts the
// new one together in memory and writes it whole through its temporary file
// (FSCommitBytes); it asks the user nothing while the lock is held. problem is 0 when the library
// was replaced, else the library's own code of what went wrong, with library naming the file and
// reason saying why in words where there is a why.
struct LibraryRewrite {
    int problem = 0;
    std::string library, reason;
};

// ---- File names ------------------------------------------------------------
// The path (the host's name) shown in the program's character set and
// shortened to about limit characters for a title or a field: "/..." takes
// the place of the leading folders; the file's name stays whole (dest holds
// at least the path's length and its terminator).
void limitFileName(char *dest, const char *path, int limit);
// The circuit file's path with its extension replaced by ext (".NET",
// ".RAW", ...), whole however long.
std::string GetFileWithNewExt(const char *ext);

// ---- A run's files -----------------------------------------------------------
// The circuit's raw data, listing and message files (CIRCUIT.RAW, .SIM,
// .ERR) are one run's set (runset.h). The editor removes, moves or writes a
// file at those names only where one rule allows it (RunFileMayChange):
// the file is one of the run this editor started, which has ended, known by
// the file's identity, not its name; or no live run holds the set.
enum RunFile { rfRaw, rfListing, rfMessages, rfCount };
// A file's identity as the system gives it.
struct RunFileId {
    bool known = false;
    dev_t dev = 0;
    ino_t ino = 0;
};
// The run this editor started, as the rule needs it.
struct OwnRun {
    // It has ended: its files no longer change but by this editor.
    bool ended = false;
    // It said that its names went to another run while it wrote: no file
    // at them is its own.
    bool lost = false;
    // The files it took, as it sent them to the editor when it took its
    // set (not known where it took none).
    RunFileId files[rfCount];
};
// The circuit's set taken for a change: its folders locked (no run takes or
// replaces a file at its names meanwhile, nor does another editor remove
// one), how a live run holds it, and the editor's own run (null for none:
// an open, a save).
struct RunSetChange {
    std::string paths[rfCount];
    RunSetFolders folders;
    RunSetHold hold = RunSetHold::free;
    OwnRun *own = nullptr;
};
// The path of a file of the circuit's set.
std::string RunFilePath(RunFile which);
// How a live run holds the circuit's set now.
RunSetHold RunSetHoldNow();
// Takes the circuit's set for a change; EndRunSetChange lets it go. A
// folder of the set whose lock another program holds is waited for about
// twenty seconds on the clock, the hourglass showing and the windows
// repainted, and a termination signal ends the wait at once. A wait that
// gives up takes nothing: the set is not taken (RunSetTaken), the rule lets
// nothing change, and folders.waited names the folder another program held
// (SayRunFolderLocked tells the user).
void BeginRunSetChange(RunSetChange *change, OwnRun *own = nullptr);
void EndRunSetChange(RunSetChange *change);
// Whether the set's folders were had for the change: false where another
// program kept a folder's lock past the wait, or a termination signal ended
// the wait.
bool RunSetTaken(const RunSetChange &change);
// The rule: whether the editor may remove, move or write the file at the
// name of the set. A name that leads to the circuit file itself (a link, or
// a circuit file named so) is never changed.
bool RunFileMayChange(const RunSetChange &change, RunFile which);
// The name of a file of a run of the circuit (its netlist, raw data, listing
// or message file) that leads to the circuit file itself, through a symbolic
// or a hard link or as the circuit's own name: a run would write over the
// circuit there. Empty where none does.
std::string RunFileAtCircuit();
// The identity of the file at a path now (not known where there is none).
RunFileId RunFileIdOf(const char *path);
// Removes the circuit's raw data and message files, results of a state of
// the circuit that is gone, where the rule allows it: the folder another
// program kept locked past the wait, where nothing was removed (else "").
std::string DeleteSimFiles();
// Free bytes on the file system holding path (or its directory).
uint32_t AvailableDiskSpace(const char *path);
// Makes a relative path absolute against the working directory.
void MakePathAbsolute(FileReply *reply);
