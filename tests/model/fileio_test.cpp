// Tests of the file layer: slots, result codes and texts, reading, writing,
// positioning, deleting and renaming, saving through a temporary file, and
// the file-name helpers.
#include "fixtures.h"
#include "model/faults.h"
#include "model/fileio.h"
#include "faultguard.h"
#include "hangguard.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FileLayer : public ::testing::Test {
protected:
    WholeFaults<EditorFaultTable> editorFaults{EditorFaults};
    std::string file(const char *name, const char *content = nullptr)
    {
        std::string p = dir + "/" + name;
        if (content) {
            FILE *f = std::fopen(p.c_str(), "wb");
            std::fputs(content, f);
            std::fclose(f);
        }
        return p;
    }
    static std::string content(const std::string &path)
    {
        std::string text;
        if (FILE *f = std::fopen(path.c_str(), "rb")) {
            for (int c; (c = std::fgetc(f)) != EOF;)
                text += (char)c;
            std::fclose(f);
        }
        return text;
    }
    ScratchDir scratch{"fileio"};
    std::string dir = scratch.path();
};

TEST(OSErrToStr, GivesEachCodeItsText)
{
    EXPECT_EQ(OSErrToStr(0), nullptr);
    EXPECT_STREQ(OSErrToStr(1), "Bad file name");
    EXPECT_STREQ(OSErrToStr(3), "File not found");
    EXPECT_STREQ(OSErrToStr(7), "Too many files");
    EXPECT_STREQ(OSErrToStr(14), "End-of-file");
    EXPECT_STREQ(OSErrToStr(19), "Duplicate file name");
    EXPECT_STREQ(OSErrToStr(20), "Not a regular file");
    EXPECT_STREQ(OSErrToStr(21), "Path too long");
    EXPECT_STREQ(OSErrToStr(22), "Owner or group cannot be kept");
    EXPECT_STREQ(OSErrToStr(23), "File too large");
    EXPECT_STREQ(OSErrToStr(24), "Stopped by a signal");
    EXPECT_STREQ(OSErrToStr(25), "Changed by another program");
    EXPECT_STREQ(OSErrToStr(26), "Undefine OS error");
    EXPECT_STREQ(OSErrToStr(-1), "Undefine OS error");
}

TEST_F(FileLayer, TwentySixthOpenFindsNoSlotUntilOneCloses)
{
    int16_t refs[kFileSlots];
    for (int i = 0; i < kFileSlots; i++) {
        std::string p = file((std::string("f").append(std::to_string(i))).c_str(), "x");
        ASSERT_EQ(FSOpen(p.c_str(), &refs[i]), noErr) << i;
    }
    int16_t extra;
    std::string last = file("last", "x");
    EXPECT_EQ(FSOpen(last.c_str(), &extra), tmfoErr);
    EXPECT_EQ(Create(last.c_str()), tmfoErr);
    EXPECT_EQ(FSClose(refs[3]), noErr);
    EXPECT_EQ(FSOpen(last.c_str(), &extra), noErr);
    EXPECT_EQ(extra, 3);
    refs[3] = extra;
    for (int16_t r : refs)
        EXPECT_EQ(FSClose(r), noErr);
}

TEST_F(FileLayer, ReadsWritesAndPositions)
{
    std::string p = file("data", "0123456789");
    int16_t ref;
    ASSERT_EQ(FSOpen(p.c_str(), &ref), noErr);
    char buf[16] = {};
    EXPECT_EQ(FSRead(ref, 6, buf), noErr);
    EXPECT_EQ(FSRead(ref, 10, buf), eofErr); // 4 were left
    int32_t pos;
    EXPECT_EQ(SetFPos(ref, 1, 2), noErr);
    EXPECT_EQ(SetFPos(ref, 5, 7), ioErr);
    EXPECT_EQ(GetFPos(ref, &pos), noErr);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(SetFPos(ref, 3, 3), noErr);
    EXPECT_EQ(GetFPos(ref, &pos), noErr);
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(SetFPos(ref, 2, -1), noErr);
    EXPECT_EQ(FSWrite(ref, 1, "Z"), noErr);
    EXPECT_EQ(SetFPos(ref, 1, 8), noErr);
    EXPECT_EQ(FSRead(ref, 2, buf), noErr);
    EXPECT_EQ(std::string(buf, 2), "8Z");
    int32_t length;
    EXPECT_EQ(GetEOF(ref, &length), noErr);
    EXPECT_EQ(length, 10);
    EXPECT_EQ(FSClose(ref), noErr);
    EXPECT_EQ(FSClose(ref), fnOpnErr);
    EXPECT_EQ(FSRead(25, 1, buf), rfNumErr);
    EXPECT_EQ(FSWrite(-1, 1, buf), rfNumErr);
}

TEST_F(FileLayer, OpenAndCreateRefuseAnOpenPathHoweverSpelled)
{
    std::string p = file("same", "x");
    int16_t ref, other;
    ASSERT_EQ(FSOpen(p.c_str(), &ref), noErr);
    std::string spelled = dir + "/./sub/../same";
    fs::create_directories(dir + "/sub");
    EXPECT_EQ(FSOpen(spelled.c_str(), &other), opWrErr);
    EXPECT_EQ(Create(spelled.c_str()), opWrErr);
    EXPECT_EQ(FSDelete(spelled.c_str()), fBsyErr);
    EXPECT_TRUE(fs::exists(p));
    // Names keep their case: another case is another file.
    std::string upper = file("SAME", "y");
    EXPECT_EQ(FSOpen(upper.c_str(), &other), noErr);
    EXPECT_EQ(FSClose(other), noErr);
    EXPECT_EQ(FSClose(ref), noErr);
    EXPECT_EQ(FSOpen(nullptr, &ref), bdNamErr);
    EXPECT_EQ(FSOpen(file("missing").c_str(), &ref), fnfErr);
}

TEST_F(FileLayer, DeleteAndRenameReportTheirCases)
{
    std::string a = file("a", "A"), b = file("b", "B"), c = file("c");
    EXPECT_EQ(FSDelete(nullptr), bdNamErr);
    EXPECT_EQ(FSDelete(c.c_str()), fnfErr);
    EXPECT_EQ(MacRename(nullptr, b.c_str()), bdNamErr);
    EXPECT_EQ(MacRename(c.c_str(), b.c_str()), fnfErr);
    EXPECT_EQ(MacRename(a.c_str(), nullptr), bdNamErr);
    EXPECT_EQ(MacRename(a.c_str(), b.c_str()), dupFNErr);
    int16_t ref;
    ASSERT_EQ(FSOpen(a.c_str(), &ref), noErr);
    EXPECT_EQ(MacRename(a.c_str(), c.c_str()), ioErr);
    EXPECT_EQ(FSClose(ref), noErr);
    EXPECT_EQ(MacRename(a.c_str(), c.c_str()), noErr);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(FSDelete(c.c_str()), noErr);
    EXPECT_FALSE(fs::exists(c));
}

// A save keeps the permission bits of the file it replaces, and a new file
// gets those of any new file (0666 less the mask), though its temporary
// file is made private.
TEST_F(FileLayer, ASaveKeepsThePermissionBits)
{
    const std::string target = file("lib", "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FSSaveBytes(target.c_str(), "new", 3), noErr);
    EXPECT_EQ(fs::file_size(target), 3u);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    mode_t mask = umask(027);
    EXPECT_EQ(FSSaveBytes(file("new").c_str(), "new", 3), noErr);
    umask(mask);
    struct stat st;
    ASSERT_EQ(stat(file("new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(TemporaryFiles(dir).empty());
}

// Files created or written outside a save's temporary file: a pipe (also
// one without a reader), a folder or a device in the way is refused at once
// as no file, never waited on nor emptied; a regular file is emptied, a
// missing one made.
TEST_F(FileLayer, CreatingAndWritingRefuseWhatIsNoFile)
{
    const std::string pipe = file("pipe"), folder = dir + "/folder";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    fs::create_directory(folder);
    for (const std::string &p : {pipe, folder, std::string("/dev/null")}) {
        SCOPED_TRACE(p);
        HangGuard guard("creating " + p, 30);
        EXPECT_EQ(Create(p.c_str()), notFileErr);
        for (const char *mode : {"w", "wb", "a", "ab", "r+b"}) {
            errno = 0;
            EXPECT_EQ(FSOpenRegular(p.c_str(), mode), nullptr) << mode;
            EXPECT_EQ(errno, EINVAL) << mode;
        }
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    const std::string old = file("old", "old bytes");
    EXPECT_EQ(Create(old.c_str()), noErr);
    EXPECT_EQ(fs::file_size(old), 0u);
    EXPECT_EQ(Create(file("new").c_str()), noErr);
    EXPECT_TRUE(fs::is_regular_file(dir + "/new"));
    FILE *f = FSOpenRegular(old.c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::fputs("one", f);
    std::fclose(f);
    f = FSOpenRegular(old.c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::fputs("two", f);
    std::fclose(f);
    EXPECT_EQ(fs::file_size(old), 6u) << "appending keeps what was there";
}

// A file the user has made read-only (no write bit for anyone), also
// behind a link, is not replaced by a save, which says so (fLckdErr); it is
// left as it was, as root too. A folder, a pipe or a device is no file to
// replace.
TEST_F(FileLayer, ASaveReplacesOnlyAWritableFile)
{
    const std::string readOnly = file("ro", "kept");
    fs::permissions(readOnly,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ASSERT_EQ(symlink(readOnly.c_str(), file("link").c_str()), 0);
    const std::string pipe = file("pipe"), folder = dir + "/folder";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    fs::create_directory(folder);
    const struct {
        std::string target;
        OSErr err;
    } cases[] = {
        {readOnly, fLckdErr}, {file("link"), fLckdErr},  {pipe, notFileErr},
        {folder, notFileErr}, {"/dev/null", notFileErr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        HangGuard guard("saving over " + c.target, 30);
        bool opened = true;
        EXPECT_EQ(FSSaveBytes(c.target.c_str(), "new", 3, &opened), c.err);
        EXPECT_FALSE(opened);
        EXPECT_TRUE(FSReadOnly(c.target.c_str()) == (c.err == fLckdErr));
    }
    EXPECT_EQ(fs::file_size(readOnly), 4u);
    EXPECT_TRUE(fs::is_symlink(file("link")));
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(TemporaryFiles(dir).empty());
    EXPECT_FALSE(FSReadOnly(file("missing").c_str()));
}

// Each save gives its own reason with its code: a read-only target's save
// failing while another save is open does not lend that save its reason
// (the open save that then fails is not told "it is read-only" of a file
// it never touched), and a save that lands gives none.
TEST_F(FileLayer, EachSaveGivesItsOwnReason)
{
    const std::string readOnly = file("ro", "kept");
    fs::permissions(readOnly, fs::perms::owner_read);
    const std::string other = file("other", "old");
    int16_t ref;
    std::string openWhy = "stale", readOnlyWhy, otherWhy = "stale";
    ASSERT_EQ(FSOpenTemp(other.c_str(), &ref, &openWhy), noErr);
    EXPECT_EQ(openWhy, "");
    EXPECT_EQ(FSSaveBytes(readOnly.c_str(), "new", 3, nullptr, &readOnlyWhy), fLckdErr);
    EXPECT_EQ(readOnlyWhy, "it is read-only");
    // The open save fails of its own (its caller's write failed).
    EXPECT_EQ(FSCommitTemp(ref, ioErr, &otherWhy), ioErr);
    EXPECT_EQ(otherWhy, "I/O error");
    EXPECT_EQ(FSFailureReason(ioErr, otherWhy), "I/O error");
    EXPECT_EQ(FSFailureReason(tmfoErr, ""), "Too many files") << "the code's text where none";
    std::string landed = "stale";
    EXPECT_EQ(FSSaveBytes(other.c_str(), "new", 3, nullptr, &landed), noErr);
    EXPECT_EQ(landed, "");
    EXPECT_EQ(fs::file_size(other), 3u);
    EXPECT_EQ(fs::file_size(readOnly), 4u);
    EXPECT_TRUE(TemporaryFiles(dir).empty());
}

// A guarded save replaces its target only while the target holds the
// version expected, looked at once the save's bytes are written: a version
// another program puts there meanwhile (by a move or in place, of the same
// length) stays, and is given back; a save expecting that version then
// lands and gives the version it put in place. A target removed, or saved
// again with the same bytes, loses nothing and is replaced; a stamp of
// another file guards nothing.
TEST_F(FileLayer, AGuardedSaveKeepsAnotherProgramsVersion)
{
    const std::string target = file("c", "first"), elsewhere = file("e", "else");
    auto stampOf = [](const std::string &path) {
        int16_t ref;
        FileStamp stamp;
        EXPECT_EQ(FSOpen(path.c_str(), &ref), noErr);
        EXPECT_TRUE(FSStampOpen(ref, &stamp));
        FSClose(ref);
        return stamp;
    };
    // Saves bytes over the target with meanwhile run after they are written.
    auto save = [&](const std::string &bytes, const FileStamp &expected, FileStamp *stamp,
                    const std::function<void()> &meanwhile) {
        int16_t ref;
        EXPECT_EQ(FSOpenTemp(target.c_str(), &ref), noErr);
        EXPECT_EQ(FSWrite(ref, (int32_t)bytes.size(), bytes.data()), noErr);
        meanwhile();
        return FSCommitGuarded(ref, noErr, expected, stamp);
    };
    FileStamp read = stampOf(target), found;
    EXPECT_EQ(read.size, 5);
    EXPECT_EQ(read.path, fs::canonical(target).string());
    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace);
        EXPECT_EQ(save("mine", read, &found,
                       [&] {
                           file(inPlace ? "c" : "n", "other");
                           if (!inPlace) fs::rename(file("n"), target);
                       }),
                  changedErr);
        EXPECT_EQ(content(target), "other");
        EXPECT_EQ(found.size, 5);
        EXPECT_NE(found.hash, read.hash);
        EXPECT_TRUE(TemporaryFiles(dir).empty());
        file("c", "first");
    }
    FileStamp placed;
    EXPECT_EQ(save("mine", found, &placed, [&] { file("c", "other"); }), noErr);
    EXPECT_EQ(content(target), "mine");
    EXPECT_EQ(placed.size, 4);
    EXPECT_EQ(placed.hash, stampOf(target).hash);
    EXPECT_EQ(save("same", placed, &placed, [&] { file("c", "mine"); }), noErr);
    EXPECT_EQ(save("gone", placed, &placed, [&] { fs::remove(target); }), noErr);
    EXPECT_EQ(content(target), "gone");
    EXPECT_EQ(save("free", stampOf(elsewhere), &placed, [&] { file("c", "other"); }), noErr);
    EXPECT_EQ(content(target), "free");
}

// Deleting takes only a file (a link to one: the link); a folder (an empty
// one too), a pipe or a device at the name stays, as at a failed run's
// results' names.
TEST_F(FileLayer, DeletingTakesOnlyAFile)
{
    const std::string pipe = file("pipe"), folder = dir + "/folder", target = file("t", "x");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    fs::create_directory(folder);
    ASSERT_EQ(symlink(target.c_str(), file("link").c_str()), 0);
    for (const std::string &p : {pipe, folder})
        EXPECT_EQ(FSDelete(p.c_str()), notFileErr) << p;
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(FSDelete(file("link").c_str()), noErr);
    EXPECT_TRUE(fs::exists(target)) << "the link went, not the file";
    EXPECT_EQ(FSDelete(target.c_str()), noErr);
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(FileLayer, ReadingNeedsNoWritePermission)
{
    // A file that cannot be opened for update but can be read: a read-only
    // file for a user without override rights, or a read-only kernel file.
    std::string p = file("ro", "readable");
    fs::permissions(p, fs::perms::owner_read);
    const char *candidates[] = {p.c_str(), "/sys/kernel/uevent_seqnum"};
    const char *path = nullptr;
    for (const char *c : candidates) {
        FILE *rw = std::fopen(c, "r+b");
        FILE *ro = std::fopen(c, "rb");
        if (!rw && ro) path = c;
        if (rw) std::fclose(rw);
        if (ro) std::fclose(ro);
        if (path) break;
    }
    if (!path) GTEST_SKIP() << "no read-only file to be had here";
    int16_t ref;
    ASSERT_EQ(FSOpen(path, &ref), noErr);
    char c;
    EXPECT_EQ(FSRead(ref, 1, &c), noErr);
    EXPECT_NE(FSWrite(ref, 1, "x"), noErr);
    FSClose(ref);
}

// The lock of a rewrite: while one taker holds it, another waits and, when
// the first keeps it, is refused with the lock file named; once it is let go
// the other takes it. Two spellings of the file and a link to it share the
// one lock beside the file; a thing planted at the lock's name is neither
// followed nor taken for the lock.
TEST_F(FileLayer, ALibrarysLockIsHeldByOneRewriteAtATime)
{
    const std::string lib = file("USER.LIB", "x"), lock = lib + ".LCK";
    ASSERT_EQ(symlink(lib.c_str(), file("link.LIB").c_str()), 0);
    FSLock first, second;
    ASSERT_EQ(FSLockFile(lib.c_str(), &first), noErr);
    EXPECT_TRUE(fs::is_regular_file(lock));
    static int pauses;
    pauses = 0;
    UseTestClock();
    EditorFaults.lockPause = [](useconds_t pause) {
        pauses++;
        return PassTestClock(pause);
    };
    for (const std::string &other : {lib, dir + "/./USER.LIB", file("link.LIB")}) {
        std::string why;
        EXPECT_EQ(FSLockFile(other.c_str(), &second, &why), fBsyErr) << other;
        EXPECT_EQ(why, "another program is rewriting it and holds its lock " + lock) << other;
        EXPECT_EQ(second.fd, -1);
    }
    EXPECT_GE(pauses, 3 * 100) << "each waited before it gave up";
    FSUnlock(&first);
    EXPECT_EQ(FSLockFile(lib.c_str(), &second), noErr);
    FSUnlock(&second);

    // A link or a pipe at the lock's name.
    const std::string other = file("MODEL.DAT", "x"), target = file("elsewhere");
    ASSERT_EQ(symlink(target.c_str(), (other + ".LCK").c_str()), 0);
    const std::string pipe = file("OTHER.LIB", "x") + ".LCK";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    for (const std::string &planted : {other, file("OTHER.LIB")}) {
        std::string why;
        EXPECT_NE(FSLockFile(planted.c_str(), &first, &why), noErr) << planted;
        EXPECT_NE(why.find("its lock file " + planted + ".LCK"), std::string::npos) << why;
        EXPECT_EQ(first.fd, -1);
    }
    EXPECT_FALSE(fs::exists(target)) << "nothing made through the link";
}

namespace {

// Whether another program taking the lock of the file at path now would be
// kept waiting.
bool lockedAtName(const std::string &path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    bool held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0) close(fd);
    return held;
}

} // namespace

// A lock waited for whose file goes from its name meanwhile: the lock file
// removed by a cleanup, or the library replaced by the rewrite that held
// the lock; then that rewrite ends. The taker that waited holds the lock of
// the files at the names now (the lock file made anew), not of the lock
// file removed, so that another program's rewrite waits for it.
TEST_F(FileLayer, ALockWhoseFileGoesWhileItIsWaitedForIsTakenAtTheName)
{
    const std::string lib = file("USER.LIB", "x");
    static std::string removed;
    static FSLock first;
    for (const std::string &going : {lib + ".LCK", lib}) {
        SCOPED_TRACE(going);
        removed = going;
        ASSERT_EQ(FSLockFile(lib.c_str(), &first), noErr);
        // The holder's lock file is removed (its library replaced) and its
        // rewrite ends while the other waits.
        EditorFaults.lockPause = [](useconds_t) {
            if (first.fd < 0) return 0;
            if (removed.ends_with(".LCK")) {
                unlink(removed.c_str());
            } else {
                const std::string fresh = removed + ".new";
                std::fclose(std::fopen(fresh.c_str(), "w"));
                rename(fresh.c_str(), removed.c_str());
            }
            FSUnlock(&first);
            return 0;
        };
        FSLock second;
        EXPECT_EQ(FSLockFile(lib.c_str(), &second), noErr);
        EXPECT_TRUE(lockedAtName(lib + ".LCK"));
        EXPECT_TRUE(lockedAtName(lib));
    }
}

// Another user's lock: one in a folder the user may not write is not made
// (no save could replace the file there, and the save says why); one the
// user may only read is taken all the same; one the user may not open at
// all refuses the rewrite, naming it.
TEST_F(FileLayer, ALockAsAnotherUser)
{
    const std::string closed = dir + "/closed", shared = dir + "/shared";
    fs::create_directories(closed);
    fs::create_directories(shared);
    file("closed/USER.LIB", "x");
    file("shared/USER.LIB", "x");
    file("shared/MODEL.DAT", "x");
    file("shared/USER.LIB.LCK", "");
    file("shared/MODEL.DAT.LCK", "");
    ASSERT_EQ(chmod(closed.c_str(), 0755), 0);
    ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
    ASSERT_EQ(chmod((shared + "/USER.LIB.LCK").c_str(), 0644), 0);
    ASSERT_EQ(chmod((shared + "/MODEL.DAT.LCK").c_str(), 0600), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    int status = RunAsUser(4321, 4321, 4322, [&] {
        FSLock lock;
        std::string why;
        EXPECT_EQ(FSLockFile((closed + "/USER.LIB").c_str(), &lock, &why), noErr);
        EXPECT_EQ(lock.fd, -1);
        EXPECT_FALSE(fs::exists(closed + "/USER.LIB.LCK"));
        EXPECT_EQ(FSLockFile((shared + "/USER.LIB").c_str(), &lock, &why), noErr) << why;
        EXPECT_GE(lock.fd, 0);
        FSUnlock(&lock);
        EXPECT_EQ(FSLockFile((shared + "/MODEL.DAT").c_str(), &lock, &why), permErr);
        EXPECT_EQ(why, "its lock file " + shared +
                           "/MODEL.DAT.LCK cannot be opened: " + "Permission denied");
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    if (status < 0) GTEST_SKIP() << "only root may take another user";
    EXPECT_EQ(status, 0) << "the other user's locks met failures (above)";
}

// A name longer than the limit keeps its tail from a separator after
// "/...", so that the title of a circuit in a deep folder keeps the
// circuit's name.
TEST(FileNames, LimitKeepsTheTailFromASeparatorAndTheNameWhole)
{
    char out[kPathMax];
    const std::string folder = "/" + std::string(168, 'f');
    const struct {
        std::string path;
        int limit;
        std::string shortened;
    } cases[] = {
        // 36 characters: the search starts at 36 - limit + 4.
        {"/aaaa/bbbb/cccc/dddd/eeee/file12.cir", 30, "/.../cccc/dddd/eeee/file12.cir"},
        {"/aaaa/bbbb/cccc/dddd/eeee/file12.cir", 29, "/.../dddd/eeee/file12.cir"},
        {"/short.cir", 30, "/short.cir"},
        // A name that does not fit keeps itself whole and loses the folders.
        {folder + "/A_CIRCUIT_WITH_A_LONG_NAME.CIR", 30, "/.../A_CIRCUIT_WITH_A_LONG_NAME.CIR"},
        {"/folder/averyveryveryverylongnamewithoutseparators.cir", 20,
         "/.../averyveryveryverylongnamewithoutseparators.cir"},
        // "/..." would make it no shorter.
        {"/dir/averyveryveryverylongnamewithoutseparators.cir", 20,
         "/dir/averyveryveryverylongnamewithoutseparators.cir"},
        // Nothing to cut: the path stays as it is.
        {"/averyveryveryverylongnamewithoutseparators.cir", 20,
         "/averyveryveryverylongnamewithoutseparators.cir"},
        {"a/averyveryveryverylongname.cir", 20, "a/averyveryveryverylongname.cir"},
        {"averyveryveryverylongnamewithoutseparators.cir", 20,
         "averyveryveryverylongnamewithoutseparators.cir"},
    };
    for (const auto &c : cases) {
        limitFileName(out, c.path.c_str(), c.limit);
        EXPECT_EQ(out, c.shortened) << c.path;
    }
}

TEST(FileNames, NewExtensionReplacesOnlyTheNamesOwn)
{
    SetReplyPath(&Files.FileName, "/work/my.dir/Amp1.cir");
    EXPECT_EQ(GetFileWithNewExt(".NET"), "/work/my.dir/Amp1.NET");
    SetReplyPath(&Files.FileName, "/work/my.dir/noext");
    EXPECT_EQ(GetFileWithNewExt(".RAW"), "/work/my.dir/noext.RAW");
    // The longest path a reply keeps, without an extension: the derived
    // name is longer, and whole.
    const std::string longest = "/" + std::string(kPathMax - 2, 'n');
    ASSERT_TRUE(SetReplyPath(&Files.FileName, longest.c_str()));
    EXPECT_EQ(GetFileWithNewExt(".RAW"), longest + ".RAW");
    SetReplyPath(&Files.FileName, "UNTITLED.CIR");
}

TEST(FileNames, APathTooLongForAReplyIsRefusedNotCut)
{
    FileReply reply{"KEPT.CIR"};
    const std::string fits(kPathMax - 1, 'a'), over(kPathMax, 'a');
    EXPECT_FALSE(SetReplyPath(&reply, over.c_str()));
    EXPECT_STREQ(reply.path, "KEPT.CIR") << "the reply stays as it was";
    EXPECT_TRUE(SetReplyPath(&reply, fits.c_str()));
    EXPECT_EQ(reply.path, fits);
    EXPECT_TRUE(SetReplyPath(&reply, nullptr));
    EXPECT_STREQ(reply.path, "");
}

} // namespace
