// Kernel services: profile strings on our own WIN.INI, global memory blocks
// behind checked handles, starting and waiting for another program, and
// saving a file whole.
#include <gtest/gtest.h>

#include "kernel_int.h"
#include "plat_kernel.h"
#include "planter.h"
#include "scratch.h"
#include "win_kernel.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ProfileFixture : ::testing::Test {
    ScratchDir scratch{"profile"};
    fs::path dir = scratch.path();
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        prf_SetPath(nullptr);
    }
};

} // namespace

/* Profile strings ------------------------------------------------------- */

TEST_F(ProfileFixture, FreshProfileNamesThePdfPrinter)
{
    char buf[81];
    int n = GetProfileString("windows", "device", "", buf, sizeof buf);
    EXPECT_STREQ(buf, "PDF Printer,pdf,FILE:");
    EXPECT_EQ(n, (int)strlen(buf));
    EXPECT_EQ(prf_Path(), (dir / "circuitpkg/WIN.INI").string());
    EXPECT_FALSE(fs::exists(prf_Path())); // reading writes nothing
}

TEST_F(ProfileFixture, WriteReadCaseInsensitiveAndCrLf)
{
    ASSERT_TRUE(WriteProfileString("Schemtrax", "Zoom", "  150 "));
    ASSERT_TRUE(WriteProfileString("WINDOWS", "Device", "Laser,drv,LPT1:"));
    char buf[40];
    GetProfileString("schemtrax", "ZOOM", "x", buf, sizeof buf);
    EXPECT_STREQ(buf, "150");
    EXPECT_EQ(GetProfileInt("Schemtrax", "zoom", 7), 150u);
    EXPECT_EQ(GetProfileInt("Schemtrax", "missing", 7), 7u);
    GetProfileString("windows", "device", "", buf, sizeof buf);
    EXPECT_STREQ(buf, "Laser,drv,LPT1:");
    std::string text = slurp(prf_Path());
    EXPECT_NE(text.find("[windows]\r\ndevice=Laser,drv,LPT1:\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Schemtrax]\r\nZoom=150\r\n"), std::string::npos) << text;
}

TEST_F(ProfileFixture, ReadsLfFilesCommentsAndTruncates)
{
    fs::create_directories(dir / "circuitpkg");
    std::ofstream(dir / "circuitpkg/WIN.INI") << "; note\n[a]\nk1 = long value\nk2=2\n\n[b]\nq=1\n";
    char buf[6];
    EXPECT_EQ(GetProfileString("a", "k1", "", buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "long ");
    // Key and section lists: names separated by NULs, a second NUL at the end.
    char list[32];
    int n = GetProfileString("a", nullptr, "", list, sizeof list);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(std::string(list, 7), std::string("k1\0k2\0\0", 7));
    n = GetProfileString(nullptr, nullptr, "", list, sizeof list);
    EXPECT_EQ(std::string(list, n + 1), std::string("a\0b\0\0", 5));
    GetProfileString("missing", "k", "dflt", list, sizeof list);
    EXPECT_STREQ(list, "dflt");
}

TEST_F(ProfileFixture, DeletesKeysAndSectionsAndKeepsOneLine)
{
    WriteProfileString("s", "a", "1");
    WriteProfileString("s", "b", "x\r\n[evil]\r\nc=3");
    char buf[64];
    GetProfileString("evil", "c", "none", buf, sizeof buf);
    EXPECT_STREQ(buf, "none"); // a value cannot start a section
    WriteProfileString("s", "a", nullptr);
    GetProfileString("s", "a", "gone", buf, sizeof buf);
    EXPECT_STREQ(buf, "gone");
    WriteProfileString("s", nullptr, nullptr);
    GetProfileString("s", "b", "gone", buf, sizeof buf);
    EXPECT_STREQ(buf, "gone");
    // The default printer survives edits of other sections.
    GetProfileString("windows", "device", "", buf, sizeof buf);
    EXPECT_STREQ(buf, "PDF Printer,pdf,FILE:");
}

/* Global memory --------------------------------------------------------- */

TEST(GlobalMemory, AllocLockResizeFree)
{
    size_t before = gmem_LiveCount();
    uintptr_t h = gmem_Alloc(0x42, 100);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(gmem_Size(h), 100u);
    auto *p = (unsigned char *)gmem_Lock(h);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100; i++)
        EXPECT_EQ(p[i], 0) << i;
    p[0] = 7;
    p[99] = 9;
    EXPECT_EQ(gmem_Handle(p), h);
    EXPECT_EQ(gmem_Flags(h), 1u);
    EXPECT_FALSE(gmem_Unlock(h));
    h = gmem_ReAlloc(h, 5000, 0x42);
    ASSERT_NE(h, 0u);
    p = (unsigned char *)gmem_Lock(h);
    EXPECT_EQ(p[0], 7);
    EXPECT_EQ(p[99], 9);
    EXPECT_EQ(p[4999], 0); // the grown part is zeroed
    gmem_Unlock(h);
    EXPECT_EQ(gmem_ReAlloc(h, 10, GMEM_MODIFY | GMEM_DISCARDABLE), h);
    EXPECT_EQ(gmem_Size(h), 5000u) << "a flags change keeps the size";
    EXPECT_EQ(gmem_Free(h), 0u);
    EXPECT_EQ(gmem_LiveCount(), before);
}

TEST(GlobalMemory, StaleAndNullHandlesAreIgnored)
{
    uintptr_t h = gmem_Alloc(0, 8);
    gmem_Free(h);
    uintptr_t h2 = gmem_Alloc(0, 8); // reuses the slot under a new handle
    EXPECT_NE(h, h2);
    EXPECT_EQ(gmem_Lock(h), nullptr);
    EXPECT_EQ(gmem_Size(h), 0u);
    EXPECT_EQ(gmem_Free(h), h);
    EXPECT_EQ(gmem_ReAlloc(h, 10, 0), 0u);
    EXPECT_EQ(gmem_Lock(0), nullptr);
    EXPECT_EQ(gmem_Handle(nullptr), 0u);
    EXPECT_EQ(gmem_Alloc(0, GMEM_MAX_BLOCK + 1), 0u);
    EXPECT_GT(gmem_FreeSpace(), 0u);
    gmem_Free(h2);
}

/* Program start --------------------------------------------------------- */

TEST(ProgramStart, SplitsCommandLinesWithoutAShell)
{
    struct Case {
        const char *line;
        std::vector<std::string> words;
    } cases[] = {
        {"SIMANA a.net a.raw", {"SIMANA", "a.net", "a.raw"}},
        {"  x   \"a b\"  c ", {"x", "a b", "c"}},
        {"x $(rm -rf ~);ls", {"x", "$(rm", "-rf", "~);ls"}},
        {"", {}},
        {"x \"\"", {"x", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pex_SplitCommandLine(c.line), c.words) << c.line;
}

TEST(ProgramStart, RunsWaitsAndPassesArgumentsWithBlanks)
{
    ScratchDir scratch("exec");
    fs::path dir = fs::path(scratch.path()) / "with blank";
    fs::create_directories(dir);
    fs::path prog = dir / "child prog";
    fs::copy_file(EXEC_CHILD, prog, fs::copy_options::overwrite_existing);
    fs::path out = dir / "out file.txt";
    uintptr_t id = pex_Start({prog.string(), out.string(), "3", "a b", "$HOME;x"}, 7);
    ASSERT_GE(id, 32u);
    int code = -1;
    ASSERT_TRUE(pex_Wait(id, &code));
    EXPECT_EQ(code, 3);
    EXPECT_EQ(slurp(out), "show=7\n[a b]\n[$HOME;x]\n");
    EXPECT_FALSE(pex_Wait(id, &code)); // reaped once
}

TEST(ProgramStart, FindsLowerCaseNamesAndReportsMissingPrograms)
{
    ScratchDir scratch("execpath");
    fs::path dir = scratch.path();
    fs::copy_file(EXEC_CHILD, dir / "kidprog", fs::copy_options::overwrite_existing);
    std::string oldPath = getenv("PATH");
    setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    uintptr_t id = pex_Start({"KIDPROG", (dir / "o").string(), "0"}, 1);
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_GE(id, 32u);
    int code = -1;
    EXPECT_TRUE(pex_Wait(id, &code));
    EXPECT_EQ(code, 0);
    // Notepad is the desktop's own opener here, and ".exe" names find our programs.
    fs::copy_file(EXEC_CHILD, dir / "xdg-open", fs::copy_options::overwrite_existing);
    setenv("PATH", dir.c_str(), 1);
    uintptr_t np = pex_Start({"NOTEPAD", (dir / "shown").string(), "0", "amp1.err"}, 1);
    uintptr_t exe = pex_Start({"kidprog.EXE", (dir / "o2").string(), "4"}, 1);
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_GE(np, 32u);
    EXPECT_TRUE(pex_Wait(np, &code));
    EXPECT_EQ(slurp(dir / "shown"), "show=1\n[amp1.err]\n");
    ASSERT_GE(exe, 32u);
    EXPECT_TRUE(pex_Wait(exe, &code));
    EXPECT_EQ(code, 4);
    EXPECT_EQ(pex_Start({"no-such-program-here"}, 1), (uintptr_t)PEX_FILE_NOT_FOUND);
    EXPECT_EQ(pex_Start({"/no/such/dir/prog"}, 1), (uintptr_t)PEX_FILE_NOT_FOUND);
    EXPECT_EQ(pex_Start({}, 1), (uintptr_t)PEX_FILE_NOT_FOUND);
    std::ofstream(dir / "notexec") << "x";
    EXPECT_EQ(pex_Start({(dir / "notexec").string()}, 1), (uintptr_t)PEX_BAD_FORMAT);
    // A file that may be run but is no program: the system's refusal of it
    // is the start's failure, not a program that ends at once.
    std::ofstream(dir / "noprogram") << "x";
    fs::permissions(dir / "noprogram", fs::perms::owner_all);
    EXPECT_EQ(pex_Start({(dir / "noprogram").string()}, 1, PEX_KEEP_ERRORS | PEX_ENDS_WITH_US),
              (uintptr_t)PEX_BAD_FORMAT);
    std::string program;
    EXPECT_EQ(pex_LastStartError(&program), ENOEXEC);
    EXPECT_EQ(program, (dir / "noprogram").string());
}

namespace {

// The pid a started script wrote into path, once it has written it whole;
// 0 before.
pid_t writtenPid(const std::string &path)
{
    std::string text = slurp(path);
    return text.ends_with("\n") ? std::atoi(text.c_str()) : 0;
}

} // namespace

// A program started to end with its starter is sent SIGTERM when the starter
// ends, however it ends (here killed with -9 before it ever waited); one
// started without (a viewer, a print job) runs on.
TEST(ProgramStart, AProgramStartedToEndWithItsStarterEndsWithIt)
{
    ScratchDir scratch("endswith");
    fs::path dir = scratch.path();
    fs::path script = dir / "runs";
    std::ofstream(script) << "#!/bin/sh\ntrap 'echo TERM > \"$1.term\"; exit 0' TERM\n"
                             "echo $$ > \"$1.pid\"\nwhile :; do sleep 0.05; done\n";
    fs::permissions(script, fs::perms::owner_all);
    const std::string tied = (dir / "tied").string(), untied = (dir / "untied").string();
    pid_t starter = fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
        if (pex_Start({script.string(), tied}, 1, PEX_ENDS_WITH_US) < 32 ||
            pex_Start({script.string(), untied}, 1) < 32)
            _exit(1);
        for (;;)
            pause();
    }
    for (int i = 0; i < 10000 && (!writtenPid(tied + ".pid") || !writtenPid(untied + ".pid")); i++)
        usleep(1000);
    const pid_t tiedPid = writtenPid(tied + ".pid"), untiedPid = writtenPid(untied + ".pid");
    kill(starter, SIGKILL);
    waitpid(starter, nullptr, 0);
    ASSERT_GT(tiedPid, 0);
    ASSERT_GT(untiedPid, 0);
    for (int i = 0; i < 5000 && slurp(tied + ".term").empty(); i++)
        usleep(1000);
    EXPECT_EQ(slurp(tied + ".term"), "TERM\n");
    EXPECT_EQ(kill(untiedPid, 0), 0) << "the other runs on";
    EXPECT_FALSE(fs::exists(untied + ".term"));
    kill(-untiedPid, SIGKILL);
    kill(-tiedPid, SIGKILL); // where it did not end
}

/* The calls as programs use them ---------------------------------------- */

TEST(KernelCalls, WinExecWaitAndExitCode)
{
    ScratchDir scratch("winexec");
    fs::path out = scratch.file("out");
    std::string line = std::string("\"") + EXEC_CHILD + "\" \"" + out.string() + "\" 5 x";
    UINT r = WinExec(line.c_str(), SW_SHOWMINIMIZED);
    ASSERT_GE(r, 32u);
    DWORD code = 0;
    ASSERT_TRUE(WaitForProgram(r, &code));
    EXPECT_EQ(code, 5u);
    EXPECT_EQ(slurp(out), "show=2\n[x]\n");
    const char *argv[] = {"surely-not-a-program", nullptr};
    EXPECT_EQ(WinExecV(argv, SW_SHOW), 2u);
    EXPECT_FALSE(WaitForProgram(2, &code));
}

TEST(KernelCalls, AProgramLookedAtAndStoppedWithWhatItStarted)
{
    ScratchDir scratch("stopprog");
    fs::path script = scratch.file("runs");
    fs::path childPid = scratch.file("child");
    std::ofstream(script) << "#!/bin/sh\nsleep 600 &\necho $! > '" << childPid.string()
                          << "'\nwait\n";
    fs::permissions(script, fs::perms::owner_all);
    const char *argv[] = {script.c_str(), nullptr};
    UINT r = WinExecV(argv, SW_SHOW);
    ASSERT_GE(r, 32u);
    for (int i = 0; i < 1000 && slurp(childPid).empty(); i++)
        usleep(1000);
    int child = std::atoi(slurp(childPid).c_str());
    ASSERT_GT(child, 0);
    EXPECT_FALSE(ProgramEnded(r)) << "it runs";
    EXPECT_TRUE(StopProgram(r));
    EXPECT_FALSE(StopProgram(r)) << "forgotten once stopped";
    // The program's own child went with it (a killed process may take a
    // moment to go, and its zombie waits for its new parent).
    auto gone = [&] {
        std::string stat = slurp("/proc/" + std::to_string(child) + "/stat");
        size_t close = stat.rfind(')');
        return stat.empty() || (close != std::string::npos && stat[close + 2] == 'Z');
    };
    for (int i = 0; i < 2000 && !gone(); i++)
        usleep(1000);
    EXPECT_TRUE(gone());

    // A program that ends: looked at until it has, then its code.
    std::string out = scratch.file("o");
    const char *quick[] = {EXEC_CHILD, out.c_str(), "3", nullptr};
    r = WinExecV(quick, SW_SHOW);
    ASSERT_GE(r, 32u);
    while (!ProgramEnded(r))
        usleep(1000);
    DWORD code = 0;
    EXPECT_TRUE(WaitForProgram(r, &code));
    EXPECT_EQ(code, 3u);

    // A start that fails tells the program file and the system's reason.
    fs::path notExec = scratch.file("notexec");
    std::ofstream(notExec) << "x";
    const char *bad[] = {notExec.c_str(), nullptr};
    EXPECT_EQ(WinExecV(bad, SW_SHOW), 11u);
    char program[512];
    EXPECT_EQ(GetProgramStartError(program, sizeof program), EACCES);
    EXPECT_EQ(std::string(program), notExec.string());
}

TEST(KernelCalls, GlobalBlocksThroughHandles)
{
    HGLOBAL h = GlobalAlloc(GHND, 16);
    ASSERT_NE(h, nullptr);
    char *p = (char *)GlobalLock(h);
    EXPECT_EQ(GlobalHandle(p), h);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalFree(h), h); // a second free is refused
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
}

namespace {
CATCHBUF g_catch;
void deepFailure(int depth)
{
    if (depth < 0) return;
    if (depth == 0) Throw(g_catch, 400);
    deepFailure(depth - 1);
}
BOOL testProc(HWND, UINT, WPARAM, LPARAM)
{
    return TRUE;
}
} // namespace

TEST(KernelCalls, CatchThrowAndProcInstances)
{
    volatile int passes = 0;
    int r = Catch(g_catch);
    passes = passes + 1;
    if (r == 0) deepFailure(3);
    EXPECT_EQ(r, 400);
    EXPECT_EQ(passes, 2);
    auto inst = MakeProcInstance(&testProc, nullptr);
    EXPECT_EQ(inst, &testProc);
    FreeProcInstance(inst);
}

/* Saving a file whole ---------------------------------------------------- */

namespace {

// An unprivileged user of the tests, its own group, and a group it shares
// files through; and the owner of the files it shares.
constexpr uid_t kUser = 4321;
constexpr gid_t kUserGroup = 4321, kShared = 4322;
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

struct SafeFile : ::testing::Test {
    ScratchDir scratch{"safefile"};
    std::string dir = scratch.path();
    static void put(const std::string &path, const std::string &text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    static struct stat status(const std::string &path)
    {
        struct stat st {};
        EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
        return st;
    }
};

} // namespace

// Root saving a file of another user keeps its owner, group and mode: the
// new file is not root's, and the owner can still read their own 0600
// file.
TEST_F(SafeFile, RootKeepsTheOwnerGroupAndModeOfTheFileItReplaces)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    for (mode_t mode : {0600, 02640}) {
        const std::string target = dir + "/c.cir";
        put(target, "old");
        ASSERT_EQ(chown(target.c_str(), kNobody, kNogroup), 0);
        ASSERT_EQ(chmod(target.c_str(), mode), 0);
        int reason = -1;
        EXPECT_EQ(sfile_Save(target.c_str(), "new", 3, &reason), SF_OK);
        EXPECT_EQ(reason, 0);
        struct stat st = status(target);
        EXPECT_EQ(st.st_uid, kNobody);
        EXPECT_EQ(st.st_gid, kNogroup);
        EXPECT_EQ(st.st_mode & 07777, mode) << "the set-id bit survives the change of owner";
        EXPECT_EQ(slurp(target), "new");
        EXPECT_TRUE(TemporaryFiles(dir).empty());
    }
}

// A user saving a file it shares through a group: the group is kept where
// the user may give it (its own file); where the owner or the group cannot
// be kept (another user's file, also in a folder that passes its group on)
// the save is refused with the reason before anything is written, and the
// file stays as it was, never given to the saving user; a folder the user
// may not write refuses with its reason.
TEST_F(SafeFile, AUserKeepsASharedGroupOrIsRefusedBeforeAnythingChanges)
{
    struct Case {
        const char *what;
        mode_t folderMode;
        gid_t folderGroup;
        uid_t owner;
        gid_t group;
        SfileResult result;
        int reason;
        std::string said;
    };
    const Case cases[] = {
        {"the user's own file, the group shared", 0775, kShared, kUser, kShared, SF_OK, 0, ""},
        {"another user's file", 0775, kShared, kNobody, kShared, SF_OWNER, EPERM,
         "its owner and group (nobody:4322) cannot be kept: Operation not permitted"},
        {"another user's file in a folder passing its group on", 02775, kShared, kNobody, kShared,
         SF_OWNER, EPERM,
         "its owner and group (nobody:4322) cannot be kept: Operation not permitted"},
        {"the user's own file in a folder it may not write", 0755, 0, kUser, kUserGroup, SF_DENIED,
         EACCES, "this user may not make or replace files in its folder: Permission denied"},
    };
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir + "/" + std::to_string(n++);
        const std::string target = folder + "/c.cir";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        if (geteuid() == 0) {
            ASSERT_EQ(chown(folder.c_str(), 0, c.folderGroup), 0);
            ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        }
        put(target, "old");
        if (geteuid() == 0) {
            ASSERT_EQ(chown(target.c_str(), c.owner, c.group), 0);
        }
        ASSERT_EQ(chmod(target.c_str(), c.owner == kUser ? 0640 : 0660), 0);
        // The child gives back the result and the error number of its save.
        int got = RunAsUser(kUser, kUserGroup, kShared, [&] {
            int reason = 0;
            SfileResult r = sfile_Save(target.c_str(), "new", 3, &reason);
            return (int)r | (reason << 3);
        });
        if (got < 0) GTEST_SKIP() << "only root may take another user";
        EXPECT_EQ(got & 7, c.result);
        EXPECT_EQ(got >> 3, c.reason) << std::strerror(got >> 3);
        EXPECT_EQ(sfile_Reason(target.c_str(), c.result, c.reason), c.said);
        struct stat st = status(target);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(slurp(target), c.result == SF_OK ? "new" : "old");
        EXPECT_TRUE(TemporaryFiles(folder).empty());
    }
}

// Something put at the temporary name the save really uses, in the instant
// between its check and its move, is never taken for the save: a link put
// there once is put back and the save's bytes land in a new file; a save
// that meets one at every try gives up and leaves the old file in place,
// never the link; a regular file put there is not taken as the save's
// either.
TEST_F(SafeFile, WhatIsPutAtTheTemporaryNameIsNeverTakenForTheSave)
{
    const std::string target = dir + "/c.cir", elsewhere = dir + "/elsewhere";
    for (bool link : {true, false})
        for (int times : {1, 1000}) {
            SCOPED_TRACE(std::string(link ? "a link" : "a file") + " put " + std::to_string(times) +
                         " times");
            put(target, "old");
            std::string at;
            {
                Planter planter(link, times, elsewhere);
                EXPECT_EQ(sfile_Save(target.c_str(), "new", 3), times == 1 ? SF_OK : SF_FAILED);
                EXPECT_GT(planter.planted, 0);
                at = planter.at;
            }
            struct stat st = status(target);
            EXPECT_TRUE(S_ISREG(st.st_mode)) << "the target is a file, never the link";
            EXPECT_EQ(slurp(target), times == 1 ? "new" : "old");
            EXPECT_FALSE(fs::exists(elsewhere)) << "nothing was written through the link";
            if (link) {
                EXPECT_TRUE(fs::is_symlink(at)) << "what was put there stays";
            }
            for (const std::string &name : TemporaryFiles(dir))
                fs::remove(dir + "/" + name);
        }
}
