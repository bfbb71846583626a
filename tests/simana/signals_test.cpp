// The simana program signalled during its run, under a limit on its CPU
// time, and with a standard error that is closed or that nobody reads any
// more: its raw data, listing and message files are left whole, and its
// exit code says what ended it. Runs that meet on the names of their files
// (a stopped run and a newer one, two started together, on a file system
// with locks or without) each write files of their own.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cpdefs.h"
#include "plot/rawread.h"
#include "scratch.h"
#include "simrun.h"
#include "tracer.h"

namespace {

// A transient of 50 million points, far more than a test waits for, and
// a transfer function behind it.
const char long_deck[] = "long transient\nv1 1 0 sin(0 1 1k)\nr1 1 2 1k\nc1 2 0 1u\n"
                         ".tran 10n 0.5 0 10n\n.tf v(2) v1\n.end\n";

std::string slurp(const std::string &path)
{
    return simrun::slurp(path);
}

long file_size(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// How the program is started besides: the standard descriptors it finds
// closed, and a limit on its CPU time in seconds (0 for none).
// the netlist and raw data file it runs on, whether its file system takes
// locks, the milliseconds it has after a signal to come to a point
// where it stops (null for the program's own time), and variables added to
// its environment (NAME=VALUE).
struct Setting {
    std::vector<int> closed;
    rlim_t cpuSeconds = 0;
    const char *netlist = "deck.net";
    const char *raw = "deck.raw";
    bool locks = true;
    const char *graceMs = nullptr;
    std::vector<std::string> env;
    // The milliseconds it waits for a folder's lock another program holds
    // (null for the program's own wait).
    const char *lockWaitMs = nullptr;
};

// From here on every lock this process and the programs it starts ask for
// fails with ENOLCK, as on a file system without locks (some network
// mounts); false where the system does not let it be so.
bool refuse_locks()
{
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_flock, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOLCK),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program = {static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Whether this system lets a test take locks away from the programs it
// starts, tried in a child of its own.
bool locksCanBeRefused()
{
    pid_t pid = fork();
    if (pid == 0) _exit(refuse_locks() && ::flock(0, LOCK_SH) != 0 && errno == ENOLCK ? 0 : 1);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The program started in the folder on deck.net and deck.raw, its standard
// error into the file or descriptor given, every signal at its default as
// from a shell.
pid_t start(const std::string &dir, int errfd, const Setting &setting = {})
{
    pid_t pid = fork();
    if (pid != 0) return pid;
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGXCPU})
        signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (out < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(out, 1);
    dup2(errfd, 2);
    for (int fd : setting.closed)
        close(fd);
    // The system sends SIGXCPU at the soft limit, and ends the process at
    // the hard one, a minute of CPU time later.
    const rlimit cpu = {setting.cpuSeconds, setting.cpuSeconds + 60};
    if (setting.cpuSeconds && setrlimit(RLIMIT_CPU, &cpu) != 0) _exit(126);
    if (!setting.locks && !refuse_locks()) _exit(126);
    if (setting.graceMs) setenv("SIMANA_FAULT_GRACE_MS", setting.graceMs, 1);
    for (const std::string &variable : setting.env)
        putenv(strdup(variable.c_str()));
    if (setting.lockWaitMs) setenv("SIMANA_FAULT_LOCK_WAIT_MS", setting.lockWaitMs, 1);
    execl(SIMANA_EXE, SIMANA_EXE, setting.netlist, setting.raw, static_cast<char *>(nullptr));
    _exit(127);
}

// Waits until the test holds: the program's state as its files show it.
// False when the program ended first, or the state was not reached within
// two minutes.
template <class Holds> bool wait_for(pid_t pid, Holds holds)
{
    for (int i = 0; i < 120000; i++) {
        if (holds()) return true;
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
        usleep(1000);
    }
    return false;
}

// The exit status, the program killed when it does not end within a minute.
int finish(pid_t pid)
{
    int status = 0;
    for (int i = 0; i < 6000; i++) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// Whether the signal is still pending for the process, as the system shows
// it in /proc (the thread's own and the process's shared pending sets): two
// signals of one kind sent before the first is taken are merged into one.
bool signal_pending(pid_t pid, int sig)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigPnd:", 0) != 0 && line.rfind("ShdPnd:", 0) != 0) continue;
        unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        if (mask & (1ull << (sig - 1))) return true;
    }
    return false;
}

bool ends_with(const std::string &s, const std::string &end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The points a raw data file's first plot holds whole, checked against the
// count its header gives: -1 when they differ or a point is cut.
long whole_points(const std::string &raw, int columns)
{
    size_t at = raw.find("No. Points: ");
    size_t values = raw.find("Values:\r\n");
    if (at == std::string::npos || values == std::string::npos) return -1;
    long claimed = std::stol(raw.substr(at + 12));
    long lines = 0;
    for (size_t i = values + 9; i < raw.size(); i++)
        if (raw[i] == '\n') lines++;
    if (!ends_with(raw, "\r\n") || lines != claimed * columns) return -1;
    return claimed;
}

// The last line of a text, less its line end.
std::string last_line(const std::string &text)
{
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r'))
        end--;
    size_t start = text.rfind('\n', end ? end - 1 : 0);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1));
}

size_t count(const std::string &text, const std::string &part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        n++;
    return n;
}

struct Folder {
    ScratchDir scratch{
        "simana_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    std::string file(const char *name) const { return scratch.file(name); }
};

// A run that a signal stopped in its transient: it ends with 128 + the
// signal, its raw data file holds whole points (more than `fewest`) and
// counts them, the analysis behind it does not run, and the message file,
// the listing and standard error say where it stopped.
void expect_stopped_in_the_transient(const Folder &f, int sig, int status, long fewest = 1000)
{
    ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    const std::string raw = slurp(f.file("deck.raw"));
    long points = whole_points(raw, 4);
    EXPECT_GT(points, fewest);
    EXPECT_EQ(raw.find("Transfer Function"), std::string::npos);
    // Where it stopped, as each file gives it.
    const std::string abbrev = std::string("SIG") + sigabbrev_np(sig);
    const std::string where = "the run was stopped by " + abbrev +
                              " in the plot Transient Analysis after " + std::to_string(points) +
                              (points == 1 ? " point" : " points") + " (time = ";
    const std::string messages = slurp(f.file("deck.ERR"));
    size_t line = messages.rfind("Error: ");
    ASSERT_NE(line, std::string::npos) << messages;
    EXPECT_EQ(messages.substr(line, 7 + where.size()), "Error: " + where) << messages;
    EXPECT_TRUE(ends_with(messages, ")\r\n")) << messages;
    const std::string listing = slurp(f.file("deck.SIM"));
    EXPECT_NE(listing.find("The run was stopped by " + abbrev + " in the plot"), std::string::npos)
        << listing;
    EXPECT_NE(listing.find("\r\nDynamic memory limit = "), std::string::npos) << listing;
    EXPECT_TRUE(ends_with(listing, ".\r\n\r\n")) << listing;
    const std::string said = slurp(f.file("stderr"));
    EXPECT_EQ(said.rfind("simana: " + where, 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

// The simana program traced, on deck.net and deck.raw in the folder, its
// standard error into the file "stderr" there: the test moves it from one
// of its system calls to the next, and finds the moments of its work by the
// files its calls open and write, as the system shows them.
struct TracedRun {
    // The calls the run stops at, those the test waits for: every call
    // where none is listed.
    std::vector<long> watched;
    Program program;
    CallStop stop;
    CallStop entered; // the entry of the call the program is in or left last

    bool start(const Folder &f, const char *netlist = "deck.net", const char *raw = "deck.raw",
               const char *errors = "stderr", const std::vector<std::string> &env = {})
    {
        return program.start({SIMANA_EXE, netlist, raw}, env, f.scratch.path(), f.file(errors),
                             true, watched);
    }

    // Moves on to the next stop; false once the program ended.
    bool next()
    {
        if (!program.next(&stop)) return false;
        if (stop.entry) entered = stop;
        return true;
    }

    // The file a descriptor of the program names, as /proc shows it.
    std::string file_of(long fd) const
    {
        char target[4096];
        std::string link = "/proc/" + std::to_string(program.pid) + "/fd/" + std::to_string(fd);
        ssize_t n = readlink(link.c_str(), target, sizeof target);
        return n > 0 ? std::string(target, static_cast<size_t>(n)) : "";
    }

    // Moves on to the exit of the call that opens the file of that name in
    // the folder: its descriptor, or -1 when the program ended first.
    long until_opened(const std::string &name)
    {
        while (next())
            if (!stop.entry && entered.nr == SYS_openat && stop.result >= 0 &&
                ends_with(file_of(stop.result), "/" + name))
                return stop.result;
        return -1;
    }

    // Moves on to the entry of the lock the program takes on the file of
    // that name in the folder that it opened to write; false when the
    // program ended first.
    bool until_lock_of_written(const std::string &name)
    {
        while (next()) {
            if (!stop.entry || stop.nr != SYS_flock) continue;
            long fd = static_cast<long>(stop.arg0);
            std::string info =
                slurp("/proc/" + std::to_string(program.pid) + "/fdinfo/" + std::to_string(fd));
            size_t at = info.find("flags:");
            long flags = at == std::string::npos ? 0 : std::stol(info.substr(at + 6), nullptr, 8);
            if ((flags & O_ACCMODE) != O_RDONLY && ends_with(file_of(fd), "/" + name)) return true;
        }
        return false;
    }

    // Moves on to the entry of the call nr on the descriptor; false when
    // the program ended first.
    bool until_call(long nr, long fd)
    {
        while (next())
            if (stop.entry && stop.nr == nr && static_cast<long>(stop.arg0) == fd) return true;
        return false;
    }

    // Moves on to the exit of the next write to the descriptor, held there
    // as a slow disk holds the program: the file on the disk ends where
    // that write ended. False when the program ended first.
    bool until_written(long fd)
    {
        if (!until_call(SYS_write, fd)) return false;
        return next() && !stop.entry;
    }
};

// A raw data file as the editor's reader reads it: the points of its one
// plot (-1 for no plot or more than one, or columns of different lengths),
// the count its header gives, how the reading went and what the reader
// said.
struct ReadBack {
    long points = -1;
    long counted = -1;
    RawReadStatus status = rawComplete;
    std::string said;
};

ReadBack read_back(const std::string &path)
{
    ReadBack r;
    const std::string text = slurp(path);
    size_t at = text.find("No. Points: ");
    if (at != std::string::npos) r.counted = std::stol(text.substr(at + 12));
    char *said = nullptr;
    size_t size = 0;
    FILE *saved = cp_err;
    cp_err = open_memstream(&said, &size);
    plot *p = raw_read(path.c_str());
    fclose(cp_err);
    cp_err = saved;
    r.said = said ? said : "";
    free(said);
    r.status = RawRead.RawStatus;
    if (p && !p->pl_next) {
        r.points = p->pl_scale ? p->pl_scale->v_length : -1;
        for (dvec *v = p->pl_dvecs; v; v = v->v_next)
            if (v->v_length != r.points) r.points = -1;
    }
    FreePlots(p);
    return r;
}

// The number that follows the words in the text, -1 where they are not in
// it.
long number_after(const std::string &text, const std::string &words)
{
    size_t at = text.find(words);
    return at == std::string::npos ? -1 : std::stol(text.substr(at + words.size()));
}

} // namespace

// SIGINT, SIGHUP, SIGTERM, SIGXCPU and a SIGPIPE sent by another process,
// once the transient has written a megabyte of points: the run ends there
// with its files whole (the raw data file ends after a whole point, its
// header counting the points, and the listing and message files are
// written).
TEST(Signals, EndTheRunWithItsFilesWhole)
{
    for (int sig : {SIGINT, SIGHUP, SIGTERM, SIGXCPU, SIGPIPE}) {
        const std::string name = strsignal(sig);
        SCOPED_TRACE(name);
        Folder f;
        std::ofstream(f.file("deck.net")) << long_deck;
        int errfd = open(f.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(errfd, 0);
        pid_t pid = start(f.scratch.path(), errfd);
        close(errfd);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(wait_for(pid, [&] { return file_size(f.file("deck.raw")) > (1 << 20); }));
        ASSERT_EQ(kill(pid, sig), 0);
        expect_stopped_in_the_transient(f, sig, finish(pid));
    }
}

// A run under a limit on its CPU time that it reaches: the SIGXCPU the
// system sends ends it as the signals above do, with exit code 152, not at
// once with a raw data file cut under a header counting no point, an empty
// message file and a listing cut.
TEST(Signals, ALimitOnCpuTimeEndsTheRunWithItsFilesWhole)
{
    Folder f;
    std::ofstream(f.file("deck.net")) << long_deck;
    int errfd = open(f.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(errfd, 0);
    pid_t pid = start(f.scratch.path(), errfd, {.cpuSeconds = 2});
    close(errfd);
    ASSERT_GT(pid, 0);
    expect_stopped_in_the_transient(f, SIGXCPU, finish(pid));
}

// A run held where a test holds it (before its netlist's read, in its
// transient with the plot's first point on the disk, once it has closed its
// files) ends on SIGTERM as a run at that moment does, not only once the
// hold is let go: before its analyses, in the plot after the points its raw
// data file holds, or at its end with its files whole and 128 + the signal
// for its exit code.
TEST(Signals, AHeldRunStillEndsOnSigterm)
{
    const char short_deck[] = "t\nv1 1 0 1\nr1 1 2 1k\nr2 2 0 3k\n.op\n.end\n";
    const struct {
        const char *variable;
        const char *deck;
    } holds[] = {
        {"SIMANA_FAULT_HOLD_READ", long_deck},
        {"SIMANA_FAULT_HOLD_TRAN", long_deck},
        {"SIMANA_FAULT_HOLD_END", short_deck},
    };
    for (const auto &hold : holds) {
        const std::string variable = hold.variable;
        SCOPED_TRACE(variable);
        Folder f;
        std::ofstream(f.file("deck.net")) << hold.deck;
        const std::string fifo = f.file("hold");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        int errfd = open(f.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(errfd, 0);
        pid_t pid = start(f.scratch.path(), errfd, {.env = {variable + "=" + fifo}});
        close(errfd);
        ASSERT_GT(pid, 0);
        // At the hold once the FIFO's writing end opens, which it does only
        // while the run reads it; kept open, it lets the run go on with a
        // byte alone.
        int writer = -1;
        ASSERT_TRUE(wait_for(pid, [&] {
            writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return writer >= 0;
        }));
        ASSERT_EQ(kill(pid, SIGTERM), 0);
        int status = finish(pid);
        close(writer);
        if (variable == "SIMANA_FAULT_HOLD_TRAN") {
            expect_stopped_in_the_transient(f, SIGTERM, status, 0);
            continue;
        }
        ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << "still held after the signal";
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
        const std::string said = slurp(f.file("stderr"));
        if (variable == "SIMANA_FAULT_HOLD_READ") {
            const std::string why = "the run was stopped by SIGTERM before its analyses";
            EXPECT_EQ(said, "simana: " + why + "\n");
            EXPECT_EQ(last_line(slurp(f.file("deck.ERR"))), "Error: " + why);
            EXPECT_EQ(file_size(f.file("deck.raw")), -1);
        } else {
            // Its files closed whole before the signal: the operating point
            // v(2) = 1 V * 3k / 4k, and a message file that tells of no stop.
            EXPECT_EQ(said, "simana: the run was stopped by SIGTERM\n");
            EXPECT_NE(slurp(f.file("deck.raw")).find("\t7.500000000000000e-001\r\n"),
                      std::string::npos);
            EXPECT_EQ(slurp(f.file("deck.ERR")).find("stopped"), std::string::npos);
            EXPECT_TRUE(ends_with(slurp(f.file("deck.SIM")), ".\r\n\r\n"));
        }
    }
}

// A chain of that many resistors from a 1 V source to ground, as deck.net:
// its last card is "rN N 0 1k".
void write_chain(const Folder &f, int resistors)
{
    std::ofstream deck(f.file("deck.net"));
    deck << "many resistors\nv1 1 0 1\n";
    for (int i = 1; i < resistors; i++)
        deck << "r" << i << " " << i << " " << i + 1 << " 1k\n";
    deck << "r" << resistors << " " << resistors << " 0 1k\n.op\n.end\n";
}

// Whether the process holds a file of that name open, as /proc shows it.
bool holds_open(pid_t pid, const std::string &name)
{
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR *dir = opendir(fds.c_str());
    if (!dir) return false;
    bool found = false;
    while (dirent *e = readdir(dir)) {
        char target[4096];
        ssize_t n = readlink((fds + "/" + e->d_name).c_str(), target, sizeof target);
        found =
            found || (n > 0 && ends_with(std::string(target, static_cast<size_t>(n)), "/" + name));
    }
    closedir(dir);
    return found;
}

// The program started on a chain of that many resistors, standard error
// into the file stderr, and sent SIGTERM while it still reads the netlist,
// where it cannot stop yet: *pid once the program has taken the signal, so
// that another sent now is not merged into it. The program has a minute to
// come to its point, where the netlist takes longer to read than its own
// time.
void signalled_while_reading(const Folder &f, int resistors, pid_t *pid)
{
    write_chain(f, resistors);
    int errfd = open(f.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(errfd, 0);
    *pid = start(f.scratch.path(), errfd, {.graceMs = "60000"});
    close(errfd);
    ASSERT_GT(*pid, 0);
    // The run holds its netlist open: its files are taken and it reads.
    ASSERT_TRUE(wait_for(*pid, [&] { return holds_open(*pid, "deck.net"); }));
    ASSERT_EQ(kill(*pid, SIGTERM), 0);
    ASSERT_TRUE(wait_for(*pid, [&] { return !signal_pending(*pid, SIGTERM); }));
}

// A second signal while the run is still reading a large netlist, where it
// cannot stop yet: one of another kind ends it at once with 128 + the first
// signal, the message file and the listing ending with the reason, and
// standard error saying it; the same signal again (as `timeout` sends it to
// the process and then to its group) is the same request, and the run
// stops before its analyses as for one.
TEST(Signals, ASecondSignalOfAnotherKindEndsARunThatCannotStopYet)
{
    const struct {
        int second;
        const char *why;
    } cases[] = {
        {SIGHUP, "the run was stopped by SIGTERM and then by SIGHUP before it came to a point "
                 "where it could stop"},
        {SIGTERM, "the run was stopped by SIGTERM before its analyses"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.second);
        Folder f;
        pid_t pid = -1;
        ASSERT_NO_FATAL_FAILURE(signalled_while_reading(f, 400000, &pid));
        ASSERT_EQ(kill(pid, c.second), 0);
        int status = finish(pid);
        ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
        const std::string why = c.why;
        const std::string messages = slurp(f.file("deck.ERR"));
        EXPECT_EQ(last_line(messages), "Error: " + why) << messages;
        EXPECT_EQ(count(messages, "stopped"), 1u) << messages;
        const std::string listing = slurp(f.file("deck.SIM"));
        if (c.second == SIGTERM)
            EXPECT_NE(listing.find("\r\nT" + why.substr(1) + "\r\n"), std::string::npos) << listing;
        else
            EXPECT_TRUE(ends_with(listing, why + "\r\n")) << listing;
        EXPECT_EQ(slurp(f.file("stderr")), "simana: " + why + "\n");
        EXPECT_EQ(file_size(f.file("deck.raw")), -1);
    }
}

// The state letter of a process as the system shows it ('T' stopped, 'R'
// running, ...); 0 when it is gone.
char state_of(pid_t pid)
{
    std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// A run stopped (SIGSTOP) mid-run, and a newer run of the circuit made and
// ended while it is stopped: the old run, continued and ended by SIGTERM
// (as when its editor has gone), writes nothing over the newer run's files,
// which keep every byte, nor takes away its raw data file. So on a file
// system without locks (the stopped run's SIGTERM pending as it is
// continued), where whether the old run still writes its files cannot be
// told: the newer run writes files of its own all the same.
TEST(Signals, AStoppedRunLeavesTheFilesOfANewerRunAlone)
{
    for (bool locks : {true, false}) {
        SCOPED_TRACE(locks ? "locks" : "no locks");
        if (!locks && !locksCanBeRefused()) {
            std::cerr << "this system does not let a test take locks away; case left out\n";
            continue;
        }
        Folder f;
        std::ofstream(f.file("deck.net")) << long_deck;
        int errfd = open(f.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(errfd, 0);
        pid_t old = start(f.scratch.path(), errfd, {.locks = locks});
        ASSERT_GT(old, 0);
        ASSERT_TRUE(wait_for(old, [&] { return file_size(f.file("deck.raw")) > 100000; }));
        ASSERT_EQ(kill(old, SIGSTOP), 0);
        ASSERT_TRUE(wait_for(old, [&] { return state_of(old) == 'T'; }));
        if (!locks) {
            ASSERT_EQ(kill(old, SIGTERM), 0);
        }

        std::ofstream(f.file("deck.net"), std::ios::trunc)
            << "newer\nv1 1 0 1\nr1 1 2 1k\nr2 2 0 3k\n.op\n.end\n";
        pid_t newer = start(f.scratch.path(), errfd, {.locks = locks});
        close(errfd);
        ASSERT_GT(newer, 0);
        int status = finish(newer);
        ASSERT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const std::string raw = slurp(f.file("deck.raw")), listing = slurp(f.file("deck.SIM")),
                          messages = slurp(f.file("deck.ERR"));
        // The newer run's operating point: v(2) = 1 V * 3k / 4k.
        ASSERT_NE(raw.find("\t7.500000000000000e-001\r\n"), std::string::npos) << raw;
        EXPECT_EQ(raw.find("Transient"), std::string::npos) << raw;

        if (locks) {
            ASSERT_EQ(kill(old, SIGTERM), 0);
        }
        ASSERT_EQ(kill(old, SIGCONT), 0);
        status = finish(old);
        ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
        // Compared whole, the sizes shown: the old run's late writes would
        // land at its own offsets, far past the newer run's ends.
        for (auto [name, bytes] :
             {std::pair{"deck.raw", &raw}, {"deck.SIM", &listing}, {"deck.ERR", &messages}}) {
            const std::string now = slurp(f.file(name));
            EXPECT_TRUE(now == *bytes)
                << name << ": " << bytes->size() << " bytes became " << now.size();
        }
    }
}

// A run stopped (SIGSTOP) after a signal came and before it reached a point
// where it could stop, kept stopped past the time it has to reach one, then
// continued: the time stopped counts for nothing, and the run stops at its
// point as any run a signal stops, its files saying where, not that it came
// to no point in time. The time is shortened to a second, far more than the
// rest of the netlist takes once the run goes on; the signal comes as the
// netlist is read, and the run is stopped as its handler has started the
// time.
TEST(Signals, TimeStoppedIsNoneOfTheTimeToReachAPoint)
{
    if (!tracingAllowed()) GTEST_SKIP() << "this system does not let a test trace a program";
    Folder f;
    write_chain(f, 2000);
    // Stopped at every call: one that watched a few would stay traced once
    // let go, and its SIGSTOP would stop it for the tracer, not as a job.
    TracedRun run;
    ASSERT_TRUE(run.start(f, "deck.net", "deck.raw", "stderr", {"SIMANA_FAULT_GRACE_MS=1000"}))
        << run.program.why;
    const pid_t pid = run.program.pid;
    long netlist = run.until_opened("deck.net");
    ASSERT_GE(netlist, 0);
    ASSERT_TRUE(run.until_call(SYS_read, netlist));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_TRUE(run.until_call(SYS_setitimer, ITIMER_REAL));
    ASSERT_TRUE(run.next());
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    run.program.release();
    ASSERT_TRUE(wait_for(pid, [&] { return state_of(pid) == 'T'; }));
    // Its time runs out while it is stopped: the alarm waits for it.
    ASSERT_TRUE(wait_for(pid, [&] { return signal_pending(pid, SIGALRM); }));
    ASSERT_EQ(slurp(f.file("deck.ERR")).find("stopped"), std::string::npos);
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    int status = run.program.wait(60);
    ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << Program::describe(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    const std::string why = "the run was stopped by SIGTERM before its analyses";
    EXPECT_EQ(last_line(slurp(f.file("deck.ERR"))), "Error: " + why);
    EXPECT_EQ(slurp(f.file("stderr")), "simana: " + why + "\n");
}

// A ladder of RC sections whose every point takes long (some 50 ms), into
// deck.net: a pulse into 50,000 sections, 101 columns saved (time and
// every 500th node), so that points reach the disk a few at a time.
void write_ladder(const Folder &f)
{
    std::ofstream deck(f.file("deck.net"));
    deck << "rc ladder\nv1 1 0 pulse(0 1 0 1u 1u 1m 2m)\n";
    for (int i = 1; i <= 50000; i++)
        deck << "r" << i << " " << i << " " << i + 1 << " 1\nc" << i << " " << i + 1 << " 0 1n\n";
    deck << ".save";
    for (int i = 1; i <= 50000; i += 500)
        deck << " v(" << i + 1 << ")";
    deck << "\n.tran 1u 10m\n.end\n";
}

// One stop sent twice during a slow point, as `timeout` sends its signal to
// the process and then to its group, or with the run stopped and continued
// between (SIGTERM, SIGSTOP, SIGTERM, SIGCONT): one request, and the run
// stops at its next point with its raw data file whole. Two signals of
// different kinds (SIGHUP and SIGTERM, delivered together as the run is
// continued) end it at once: its raw data file is cut after its last whole
// point and counts the points it keeps, and its files say so.
TEST(Signals, OneStopSentTwiceIsOneRequest)
{
    enum Way { TermTwice, TermStopTermCont, HupAndTermTogether };
    for (Way way : {TermTwice, TermStopTermCont, HupAndTermTogether}) {
        SCOPED_TRACE(way);
        Folder f;
        write_ladder(f);
        int errfd = open(f.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(errfd, 0);
        pid_t pid = start(f.scratch.path(), errfd);
        close(errfd);
        ASSERT_GT(pid, 0);
        // The tenth point has begun on the disk.
        ASSERT_TRUE(wait_for(
            pid, [&] { return slurp(f.file("deck.raw")).find("\r\n9\t") != std::string::npos; }));
        if (way == HupAndTermTogether) {
            ASSERT_EQ(kill(pid, SIGSTOP), 0);
            ASSERT_TRUE(wait_for(pid, [&] { return state_of(pid) == 'T'; }));
            ASSERT_EQ(kill(pid, SIGHUP), 0);
            ASSERT_EQ(kill(pid, SIGTERM), 0);
            ASSERT_EQ(kill(pid, SIGCONT), 0);
        } else {
            ASSERT_EQ(kill(pid, SIGTERM), 0);
            ASSERT_TRUE(wait_for(pid, [&] { return !signal_pending(pid, SIGTERM); }));
            if (way == TermStopTermCont) {
                ASSERT_EQ(kill(pid, SIGSTOP), 0);
            }
            ASSERT_EQ(kill(pid, SIGTERM), 0);
            if (way == TermStopTermCont) {
                ASSERT_EQ(kill(pid, SIGCONT), 0);
            }
        }
        int status = finish(pid);
        ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << status;
        const std::string raw = slurp(f.file("deck.raw"));
        long points = whole_points(raw, 101);
        EXPECT_GE(points, 9) << raw.size() << " bytes";
        const std::string messages = slurp(f.file("deck.ERR")), said = slurp(f.file("stderr"));
        if (way == HupAndTermTogether) {
            EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
            const std::string why = "the run was stopped by SIGHUP and then by SIGTERM before it "
                                    "came to a point where it could stop; its raw data file keeps "
                                    "the first " +
                                    std::to_string(points) + " points of its last plot";
            EXPECT_EQ(last_line(messages), "Error: " + why);
            EXPECT_EQ(last_line(slurp(f.file("deck.SIM"))), why);
            EXPECT_EQ(said, "simana: " + why + "\n");
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
            const std::string why = "the run was stopped by SIGTERM in the plot Transient "
                                    "Analysis after " +
                                    std::to_string(points) + " points (time = ";
            EXPECT_EQ(last_line(messages).rfind("Error: " + why, 0), 0u) << messages;
            EXPECT_EQ(said.rfind("simana: " + why, 0), 0u) << said;
        }
    }
}

// The run held after one of its writes of the raw data file, as a slow disk
// holds it, the file on the disk ending wherever that write ended (inside
// the plot's header, or inside a point: in its number, a value, a line
// end); then SIGTERM and, once its handler has taken it, SIGHUP, which ends
// the run there. At every moment the file keeps each point that is whole
// on the disk, its header counts them, and the editor's reader reads them
// all; with no point whole the file goes. The message file, the listing and
// standard error say so in one line each. Moments are taken write by write
// until the file has ended inside a point's number and inside a value.
TEST(Signals, ACutAtAnyMomentOfASlowDiskKeepsEveryWholePointCounted)
{
    if (!tracingAllowed()) GTEST_SKIP() << "this system does not let a test trace a program";
    const long columns = 4; // time, V(1), V(2), v1#branch
    bool inNumber = false, inValue = false;
    for (int k = 1; k <= 30 || !(inNumber && inValue); k++) {
        SCOPED_TRACE(k);
        ASSERT_LE(k, 300) << "no write ended inside a point's number and inside a value";
        Folder f;
        std::ofstream(f.file("deck.net")) << long_deck;
        TracedRun run{{SYS_openat, SYS_write, SYS_setitimer}};
        ASSERT_TRUE(run.start(f)) << run.program.why;
        long raw = run.until_opened("deck.raw");
        ASSERT_GE(raw, 0);
        for (int i = 0; i < k; i++) {
            ASSERT_TRUE(run.until_written(raw));
        }
        // What the disk holds now: the points whole on it, and where it ends.
        const std::string held = slurp(f.file("deck.raw"));
        size_t values = held.find("Values:\r\n");
        long whole = 0;
        if (values != std::string::npos) {
            whole = static_cast<long>(count(held.substr(values + 9), "\n")) / columns;
            const std::string tail = held.substr(held.rfind('\n') + 1);
            inNumber = inNumber ||
                       (!tail.empty() && tail.find_first_not_of("0123456789") == std::string::npos);
            inValue = inValue || (tail.size() > 1 && tail[0] == '\t');
        }
        ASSERT_EQ(kill(run.program.pid, SIGTERM), 0);
        ASSERT_TRUE(run.until_call(SYS_setitimer, ITIMER_REAL));
        ASSERT_EQ(kill(run.program.pid, SIGHUP), 0);
        run.program.release();
        int status = run.program.wait(60);
        ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << Program::describe(status);
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
        std::string why = "the run was stopped by SIGTERM and then by SIGHUP before it came to a "
                          "point where it could stop; its raw data file ";
        if (whole == 0) {
            why += "was removed";
            EXPECT_EQ(file_size(f.file("deck.raw")), -1);
        } else {
            why += "keeps the first " + std::to_string(whole) +
                   (whole == 1 ? " point" : " points") + " of its last plot";
            const ReadBack back = read_back(f.file("deck.raw"));
            EXPECT_EQ(back.counted, whole);
            EXPECT_EQ(back.points, whole);
            EXPECT_EQ(back.status, rawComplete) << back.said;
        }
        EXPECT_EQ(slurp(f.file("stderr")), "simana: " + why + "\n");
        EXPECT_EQ(last_line(slurp(f.file("deck.ERR"))), "Error: " + why);
        EXPECT_EQ(last_line(slurp(f.file("deck.SIM"))), why);
    }
}

// SIGHUP as the transient writes its points, then SIGTERM at each of the
// run's calls from there to its end: with the first, as the run comes to
// its point, finishes its raw data file, writes its message file, standard
// error and its listing, and closes them. Wherever the second lands, one
// line gives the run's one ending: the message file and the listing have
// it once, standard error has it as its only line, and the points it
// counts (where it stopped, or what the cut kept) are those the raw data
// file holds and counts, as the editor's reader reads them.
TEST(Signals, ASecondSignalAsARunStopsLeavesOneLineThatAgreesWithTheFile)
{
    if (!tracingAllowed()) GTEST_SKIP() << "this system does not let a test trace a program";
    const std::string stopped = "he run was stopped by ";
    bool cut = false, atItsPoint = false, sayingIt = false;
    for (int j = 0, last = -1; last < 0 || j <= last; j++) {
        SCOPED_TRACE(j);
        ASSERT_LT(j, 5000) << "the run never ended";
        Folder f;
        std::ofstream(f.file("deck.net")) << long_deck;
        TracedRun run{{SYS_openat, SYS_write}};
        ASSERT_TRUE(run.start(f)) << run.program.why;
        long raw = run.until_opened("deck.raw");
        ASSERT_GE(raw, 0);
        for (int i = 0; i < 3; i++) {
            ASSERT_TRUE(run.until_written(raw));
        }
        ASSERT_EQ(kill(run.program.pid, SIGHUP), 0);
        // The last moment is the last stop before the program ends, at any
        // of its calls.
        run.program.watchEvery();
        for (int i = 0; i < j; i++)
            if (!run.next()) {
                last = j - 1;
                break;
            }
        if (j > last && last >= 0) break;
        // Held at the run's own line on standard error.
        sayingIt = sayingIt || (j > 0 && run.entered.nr == SYS_write && run.entered.arg0 == 2);
        ASSERT_EQ(kill(run.program.pid, SIGTERM), 0);
        run.program.release();
        int status = run.program.wait(60);
        ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << Program::describe(status);
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
        const std::string said = slurp(f.file("stderr"));
        ASSERT_EQ(said.rfind("simana: t" + stopped + "SIGHUP", 0), 0u) << said;
        ASSERT_EQ(said.find('\n'), said.size() - 1) << said;
        const std::string why = said.substr(8, said.size() - 9);
        const std::string messages = slurp(f.file("deck.ERR")), listing = slurp(f.file("deck.SIM"));
        EXPECT_EQ(count(messages, stopped), 1u) << messages;
        EXPECT_EQ(last_line(messages), "Error: " + why);
        EXPECT_EQ(count(listing, stopped), 1u) << listing;
        EXPECT_NE(listing.find(why.substr(1)), std::string::npos) << listing;
        long points = number_after(why, "keeps the first ");
        cut = cut || points >= 0;
        if (points < 0) points = number_after(why, " after ");
        atItsPoint = atItsPoint || why.find(" after ") != std::string::npos;
        ASSERT_GT(points, 0) << why;
        const ReadBack back = read_back(f.file("deck.raw"));
        EXPECT_EQ(back.counted, points);
        EXPECT_EQ(back.points, points);
        EXPECT_EQ(back.status, rawComplete) << back.said;
    }
    EXPECT_TRUE(cut && atItsPoint && sayingIt);
}

// Two runs started together on one raw data file name, each with its own
// netlist, the first held (by the test) between its open of the file and
// its lock, with the folders of its names locked: the second waits for the
// folder rather than take any file meanwhile. The first, let go, takes its
// set and is held again before it reads its netlist; the second then finds
// the file held and puts a file of its own at the name, which holds its
// results alone (by hand: v(2) = 2 V * 1k / 2k = 1 V at every point, where
// the first run's is 0.75 V). The first, given up to it, ends with exit
// code 1, its message file and standard error saying that its results are
// at no name.
TEST(Signals, TwoRunsStartedTogetherWriteAFileEach)
{
    if (!tracingAllowed()) GTEST_SKIP() << "this system does not let a test trace a program";
    Folder f;
    std::ofstream(f.file("a.net"))
        << "run a\nv1 1 0 1\nr1 1 2 1k\nr2 2 0 3k\n.op\n.tran 1m 20m\n.end\n";
    std::ofstream(f.file("b.net"))
        << "run b\nv1 1 0 2\nr1 1 2 1k\nr2 2 0 1k\n.op\n.tran 1m 20m\n.end\n";
    const std::string hold = f.file("hold");
    ASSERT_EQ(mkfifo(hold.c_str(), 0600), 0);
    TracedRun a{{SYS_flock, SYS_write}}, b{{SYS_flock, SYS_write}};
    ASSERT_TRUE(a.start(f, "a.net", "out.raw", "a.stderr", {"SIMANA_FAULT_HOLD_READ=" + hold}))
        << a.program.why;
    ASSERT_TRUE(a.until_lock_of_written("out.raw"));
    ASSERT_TRUE(b.start(f, "b.net", "out.raw", "b.stderr")) << b.program.why;
    // The second finds the folder's lock held, and tries again.
    bool waited = false;
    while (!waited && b.next())
        waited = !b.stop.entry && b.entered.nr == SYS_flock && b.stop.result == -EWOULDBLOCK;
    ASSERT_TRUE(waited);
    a.program.release();
    b.program.release();
    int status = b.program.wait(60);
    ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << Program::describe(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << slurp(f.file("b.stderr"));
    int fifo = open(hold.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fifo, 0);
    ASSERT_EQ(write(fifo, "x", 1), 1);
    close(fifo);
    status = a.program.wait(60);
    ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << Program::describe(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);

    const std::string raw = slurp(f.file("out.raw"));
    EXPECT_EQ(count(raw, "Title: run b\r\n"), 2u) << raw;
    EXPECT_EQ(count(raw, "Plotname: "), 2u) << raw;
    const auto plots = simrun::parseRaw(raw);
    ASSERT_EQ(plots.size(), 2u);
    for (const auto &plot : plots) {
        SCOPED_TRACE(plot.name);
        ASSERT_GT(plot.points.size(), 0u);
        for (size_t i = 0; i < plot.points.size(); i++)
            EXPECT_NEAR(plot.at(i, "V(2)").real(), 1.0, 1e-9) << i;
    }
    EXPECT_EQ(slurp(f.file("b.stderr")), "");
    const std::string why = "the raw data file out.raw went to a newer run while this one wrote "
                            "it; this run's results are in no file at that name";
    EXPECT_EQ(last_line(slurp(f.file("a.ERR"))), "Error: " + why);
    EXPECT_EQ(slurp(f.file("a.stderr")), "simana: " + why + "\n");
}

// Two runs of one netlist started together, again and again: the run
// takes its raw data, listing and message files as one set before it reads
// its netlist, so one of them keeps all three names and the other says that
// all three went to a newer run (or, where the first had ended before the
// second began, both end well). Never does each end with some of the names,
// both failing; the files at the names are one run's, whole. The count is
// modest so the suite stays fast; SIMANA_TOGETHER_TRIES runs more by hand.
TEST(Signals, TwoRunsOfOneNetlistStartedTogetherKeepOneRunsSet)
{
    const char *more = std::getenv("SIMANA_TOGETHER_TRIES");
    const int tries = more && std::atoi(more) > 0 ? std::atoi(more) : 25;
    Folder f;
    std::ofstream(f.file("deck.net"))
        << "t\nv1 1 0 1\nr1 1 2 1k\nr2 2 0 3k\n.op\n.tran 1m 20m\n.end\n";
    const std::string all = "the raw data file deck.raw and the listing file deck.SIM and the "
                            "message file deck.ERR went to a newer run while this one wrote them; "
                            "this run's results are in no file at those names";
    int lost = 0;
    for (int i = 0; i < tries; i++) {
        SCOPED_TRACE(i);
        pid_t pids[2];
        for (int k = 0; k < 2; k++) {
            int errfd = open(f.file(k ? "b.stderr" : "a.stderr").c_str(),
                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(errfd, 0);
            pids[k] = start(f.scratch.path(), errfd);
            close(errfd);
            ASSERT_GT(pids[k], 0);
        }
        int codes[2];
        for (int k = 0; k < 2; k++) {
            int status = finish(pids[k]);
            ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << status;
            codes[k] = WEXITSTATUS(status);
        }
        ASSERT_NE(codes[0] + codes[1], 2) << "both runs failed: the names were split";
        for (int k = 0; k < 2; k++) {
            const std::string said = slurp(f.file(k ? "b.stderr" : "a.stderr"));
            if (codes[k] == 0) {
                EXPECT_EQ(said, "");
                continue;
            }
            lost++;
            EXPECT_EQ(codes[k], 1);
            EXPECT_EQ(said, "simana: " + all + "\n");
        }
        // The set at the names is one run's, whole: both plots, every
        // point counted and read, v(2) = 1 V * 3k / 4k at each.
        const auto plots = simrun::parseRaw(slurp(f.file("deck.raw")));
        ASSERT_EQ(plots.size(), 2u);
        for (const auto &plot : plots) {
            ASSERT_GT(plot.points.size(), 0u) << plot.name;
            for (size_t p = 0; p < plot.points.size(); p++)
                EXPECT_NEAR(plot.at(p, "V(2)").real(), 0.75, 1e-9) << plot.name << " " << p;
        }
        EXPECT_EQ(slurp(f.file("deck.ERR")).find("newer run"), std::string::npos);
        EXPECT_NE(slurp(f.file("deck.SIM")).find("Dynamic memory limit"), std::string::npos);
    }
    std::cerr << lost << " of " << tries << " pairs met on the names\n";
}

// A raw data file the run cannot take: one another process holds locked
// (as a run still writing it does), or, on a file system without locks, any
// file, as whether a run still writes it cannot be told. The run puts a
// file of its own at the name, and the file it found (linked here under
// another name, as a run still writing it would hold it) keeps every byte.
// Where no file can be put beside it (a name too long for the temporary
// one), the run refuses the name with a word, and writes nothing into the
// file there.
TEST(Signals, AFileTheRunCannotTakeGetsOneOfItsOwnOrIsRefused)
{
    const std::string longName = std::string(250, 'x');
    for (bool locks : {true, false}) {
        SCOPED_TRACE(locks ? "held" : "no locks");
        if (!locks && !locksCanBeRefused()) {
            std::cerr << "this system does not let a test take locks away; case left out\n";
            continue;
        }
        for (const std::string &name : {std::string("deck.raw"), longName}) {
            SCOPED_TRACE(name.size());
            Folder f;
            std::ofstream(f.file("deck.net")) << "t\nv1 1 0 1\nr1 1 2 1k\nr2 2 0 3k\n.op\n.end\n";
            std::ofstream(f.file(name.c_str())) << "an earlier run's bytes\n";
            ASSERT_EQ(link(f.file(name.c_str()).c_str(), f.file("held").c_str()), 0);
            int holder = open(f.file("held").c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(holder, 0);
            if (locks) {
                ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
            }
            int errfd = open(f.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(errfd, 0);
            pid_t pid = start(f.scratch.path(), errfd, {.raw = name.c_str(), .locks = locks});
            close(errfd);
            int status = finish(pid);
            close(holder);
            ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << status;
            EXPECT_EQ(slurp(f.file("held")), "an earlier run's bytes\n");
            const std::string raw = slurp(f.file(name.c_str()));
            if (name == longName) {
                EXPECT_EQ(WEXITSTATUS(status), 1);
                EXPECT_EQ(raw, "an earlier run's bytes\n");
                const std::string why = locks ? "another run still writing it holds it"
                                              : "its file system takes no locks";
                EXPECT_EQ(slurp(f.file("stderr")),
                          "simana: cannot write the raw data file " + name + ": " + why +
                              ", and no file of this run's own can be put at its name\n");
            } else {
                EXPECT_EQ(WEXITSTATUS(status), 0) << slurp(f.file("stderr"));
                EXPECT_NE(raw.find("\t7.500000000000000e-001\r\n"), std::string::npos) << raw;
            }
        }
    }
}

// Another program holds the lock of the folder of the run's files (flock on
// the folder, as `flock -x FOLDER ...` does) past the run's wait, shortened
// here to 200 ms on the clock: the run takes nothing and runs nothing, says
// so on standard error naming the folder, and ends with exit code 1; the
// files an earlier run left there keep every byte, and no file is made.
// Once the lock is let go the same run takes them.
TEST(Signals, AFolderAnotherProgramKeepsLockedKeepsTheRunOut)
{
    Folder f;
    char real[PATH_MAX];
    ASSERT_NE(realpath(f.scratch.path().c_str(), real), nullptr);
    const std::string folder = real;
    std::ofstream(f.file("deck.net")) << "t\nv1 1 0 1\nr1 1 2 1k\nr2 2 0 3k\n.op\n.end\n";
    const char *const names[] = {"deck.raw", "deck.SIM", "deck.ERR"};
    for (const char *name : names)
        std::ofstream(f.file(name)) << "an earlier run's " << name << "\n";
    int errfd = open(f.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(errfd, 0);
    auto listing = [&] {
        std::vector<std::string> all;
        DIR *d = opendir(folder.c_str());
        while (dirent *e = d ? readdir(d) : nullptr)
            all.push_back(e->d_name);
        if (d) closedir(d);
        std::sort(all.begin(), all.end());
        return all;
    };
    const std::vector<std::string> before = listing();
    int holder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    int status = finish(start(f.scratch.path(), errfd, {.lockWaitMs = "200"}));
    close(errfd);
    ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(slurp(f.file("stderr")),
              "simana: cannot take this run's files: another program holds the lock of their "
              "folder " +
                  folder + "; nothing was run\n");
    for (const char *name : names)
        EXPECT_EQ(slurp(f.file(name)), std::string("an earlier run's ") + name + "\n") << name;
    EXPECT_EQ(listing(), before) << "no file made or removed";
    close(holder);
    errfd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    status = finish(start(f.scratch.path(), errfd, {.lockWaitMs = "200"}));
    close(errfd);
    ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(slurp(f.file("deck.raw")).find("\t7.500000000000000e-001\r\n"), std::string::npos);
}

// SIGTERM while the netlist is read: the run stops before its analyses,
// and the message file, the listing and standard error say so alike however
// slowly its listing is written, each case a moment the program's own calls
// give. A first write of the listing, or its close, held until the time the
// run has after a signal to come to a point where it stops has run out (the
// SIGALRM that ends that time sent while the call is held, as the system
// sends it after the grace) leaves both files whole; a second signal as the
// listing's cards are written (SIGHUP) ends the run there, with the reason on a line
// of its own as the last line of both files, never glued to a card.
TEST(Signals, ASignalWhileTheNetlistIsReadIsSaidAlikeHoweverSlowTheListing)
{
    if (!tracingAllowed()) GTEST_SKIP() << "this system does not let a test trace a program";
    enum Case { FirstWriteSlow, CloseSlow, SecondSignalAmidTheCards };
    const std::string why = "the run was stopped by SIGTERM before its analyses";
    for (Case c : {FirstWriteSlow, CloseSlow, SecondSignalAmidTheCards}) {
        SCOPED_TRACE(c);
        Folder f;
        write_chain(f, 2000);
        TracedRun run{{SYS_openat, SYS_read, SYS_write, SYS_close}};
        ASSERT_TRUE(run.start(f)) << run.program.why;
        long listing = run.until_opened("deck.SIM");
        ASSERT_GE(listing, 0);
        long netlist = run.until_opened("deck.net");
        ASSERT_GE(netlist, 0);
        ASSERT_TRUE(run.until_call(SYS_read, netlist));
        ASSERT_EQ(kill(run.program.pid, SIGTERM), 0);
        ASSERT_TRUE(run.until_call(c == CloseSlow ? SYS_close : SYS_write, listing));
        // The second signal, of another kind, comes amid the cards, with
        // the listing's next piece of text.
        if (c == SecondSignalAmidTheCards) {
            ASSERT_TRUE(run.until_call(SYS_write, listing));
        }
        ASSERT_EQ(kill(run.program.pid, c == SecondSignalAmidTheCards ? SIGHUP : SIGALRM), 0);
        run.program.release();
        int status = run.program.wait(60);
        ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << Program::describe(status);
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
        EXPECT_EQ(slurp(f.file("stderr")), "simana: " + why + "\n");
        const std::string messages = slurp(f.file("deck.ERR"));
        EXPECT_EQ(last_line(messages), "Error: " + why) << messages;
        EXPECT_TRUE(ends_with(messages, "\r\n")) << messages;
        EXPECT_EQ(count(messages, why), 1u) << messages;
        const std::string text = slurp(f.file("deck.SIM"));
        EXPECT_EQ(text.rfind("\r\nCircuit: many resistors\r\n", 0), 0u) << text;
        if (c == SecondSignalAmidTheCards) {
            EXPECT_TRUE(ends_with(text, "\r\n" + why + "\r\n")) << text;
            EXPECT_EQ(count(text, "stopped"), 1u) << text;
        } else {
            EXPECT_NE(text.find("\r\nr2000 2000 0 1k\r\n"), std::string::npos) << text;
            EXPECT_NE(text.find("\r\nT" + why.substr(1) + "\r\n"), std::string::npos) << text;
            EXPECT_TRUE(ends_with(text, ".\r\n\r\n")) << text;
        }
        EXPECT_EQ(file_size(f.file("deck.raw")), -1);
    }
}

// SIGTERM at each of the program's calls from the run command's taking of
// the raw data file (it empties the file the run took with its set) to just
// past its first write (the head of the transient's plot):
// the message file, the listing and standard error say alike where the run
// stood, before the plot began (the raw data file then holds nothing) or
// in it after the points the raw data file holds, never "the run was
// stopped by SIGTERM" alone.
TEST(Signals, ASignalAsTheRawDataFileIsOpenedSaysWhereTheRunStood)
{
    if (!tracingAllowed()) GTEST_SKIP() << "this system does not let a test trace a program";
    const std::string stopped = "the run was stopped by SIGTERM ";
    bool before = false, in = false;
    // The k-th stop after the opening; the last is two past the first
    // write's end.
    for (int k = 0, last = 1000; k <= last; k++) {
        SCOPED_TRACE(k);
        ASSERT_LT(k, 1000) << "the raw data file was never written";
        Folder f;
        std::ofstream(f.file("deck.net")) << long_deck;
        TracedRun run{{SYS_openat, SYS_ftruncate}};
        ASSERT_TRUE(run.start(f)) << run.program.why;
        long raw = run.until_opened("deck.raw");
        ASSERT_GE(raw, 0);
        ASSERT_TRUE(run.until_call(SYS_ftruncate, raw));
        // From here every call is a moment.
        run.program.watchEvery();
        for (int i = 0; i < k; i++) {
            ASSERT_TRUE(run.next());
            if (last == 1000 && !run.stop.entry && run.entered.nr == SYS_write &&
                static_cast<long>(run.entered.arg0) == raw)
                last = i + 1 + 2;
        }
        ASSERT_EQ(kill(run.program.pid, SIGTERM), 0);
        run.program.release();
        int status = run.program.wait(60);
        ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << Program::describe(status);
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
        const std::string said = slurp(f.file("stderr"));
        ASSERT_EQ(said.rfind("simana: " + stopped, 0), 0u) << said;
        const std::string why = said.substr(8, said.size() - 9);
        EXPECT_EQ(last_line(slurp(f.file("deck.ERR"))), "Error: " + why);
        EXPECT_NE(slurp(f.file("deck.SIM")).find("\r\nT" + why.substr(1) + "\r\n"),
                  std::string::npos);
        const std::string data = slurp(f.file("deck.raw"));
        if (why == stopped + "before the plot Transient Analysis") {
            before = true;
            EXPECT_EQ(data, "");
        } else {
            in = true;
            long points = whole_points(data, 4);
            ASSERT_GE(points, 0) << data;
            EXPECT_EQ(why.rfind(stopped + "in the plot Transient Analysis after " +
                                    std::to_string(points) + " point",
                                0),
                      0u)
                << why;
        }
    }
    EXPECT_TRUE(before && in);
}

// A failed run whose standard error is a pipe nobody reads any more, or is
// closed (with standard output too), writes the same listing and message
// files as one whose standard error is a file, and ends with exit code 1:
// its one line there ends it by no SIGPIPE, and with standard error (and
// standard output) closed neither file takes the descriptor and the line.
TEST(Signals, AStandardErrorClosedOrUnreadChangesNoFile)
{
    const char deck[] = "t\nv1 1 0 sin(0 5 1k)\nr1 1 2 1k\nd1 2 0 dmod\n.model dmod d\n"
                        ".options itl4=1\n.tran 10u 1m\n.end\n";
    enum Kind { File, DeadPipe, Closed };
    const struct {
        const char *what;
        Kind kind;
        std::vector<int> closed;
    } ways[] = {
        {"a file", File, {}},
        {"a pipe nobody reads", DeadPipe, {}},
        {"closed", Closed, {2}},
        {"closed with standard output", Closed, {1, 2}},
    };
    std::string reference[2];
    for (const auto &way : ways) {
        SCOPED_TRACE(way.what);
        Folder f;
        std::ofstream(f.file("deck.net")) << deck;
        int errfd = -1;
        if (way.kind == DeadPipe) {
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            close(ends[0]);
            errfd = ends[1];
        } else if (way.kind == File) {
            errfd = open(f.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(errfd, 0);
        }
        pid_t pid = start(f.scratch.path(), errfd, {.closed = way.closed});
        if (errfd >= 0) close(errfd);
        int status = finish(pid);
        ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 1);
        std::string files[2] = {slurp(f.file("deck.ERR")), ""};
        // The listing less its date, times and memory figures, which
        // change from run to run.
        const std::string listing = slurp(f.file("deck.SIM"));
        EXPECT_TRUE(ends_with(listing, ".\r\n\r\n")) << listing;
        size_t start = 0;
        for (size_t end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = listing.substr(start, end + 1 - start);
            bool varies = false;
            for (const char *word : {"Date: ", "elapsed", "Total elapsed", "Current dynamic"})
                varies = varies || line.rfind(word, 0) == 0;
            if (!varies) files[1] += line;
        }
        if (way.kind == File) {
            EXPECT_NE(files[0].find("run simulation(s) aborted\r\n"), std::string::npos)
                << files[0];
            EXPECT_EQ(slurp(f.file("stderr")).rfind("simana: ", 0), 0u);
            reference[0] = files[0];
            reference[1] = files[1];
            continue;
        }
        EXPECT_EQ(files[0], reference[0]);
        EXPECT_EQ(files[1], reference[1]);
    }
}
