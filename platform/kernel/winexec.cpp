// Program start: another program run from an argument vector (never through
// a shell), shown normal or minimised, and waited for until it ends; the
// system's text viewer is a window of the layer.
#include "kernel_int.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <map>
#include <string>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct PexChild {
    pid_t pid;
    bool ended = false;
    int status = 0;
    uintptr_t viewer = 0; // a window of the layer's text viewer, not a process
    int errors = -1;      // the file in memory that takes its standard error
};
std::map<uintptr_t, PexChild> g_children;
uintptr_t g_nextId = 0x100; // start results of 32 and up mean success
// The last start that failed: the program file (or the name asked for when
// none was found) and the system's error number.
std::string g_failedProgram;
int g_failedErrno = 0;
const PexViewer *g_viewer = nullptr;

uintptr_t startFailed(const std::string &program, int err, uintptr_t result)
{
    g_failedProgram = program;
    g_failedErrno = err;
    return result;
}

// The exit code of a wait status: the code itself, or 128 and the signal.
int exitCodeOf(int st)
{
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
}

bool isFile(const std::string &p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string selfDir()
{
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string p(buf, (size_t)n);
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "" : p.substr(0, slash);
}

std::string lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Finds the program file. A name with a slash is taken as a path; a bare
// name is looked for beside the running program and then along PATH. Each
// place is tried with the name as written and lower-cased, so that a name
// written in capitals finds the program on a case-sensitive file system.
std::string findProgram(const std::string &name)
{
    std::vector<std::string> names{name};
    if (lower(name) != name) names.push_back(lower(name));
    if (name.find('/') != std::string::npos) {
        for (const std::string &n : names)
            if (isFile(n)) return n;
        return "";
    }
    std::vector<std::string> dirs;
    std::string self = selfDir();
    if (!self.empty()) dirs.push_back(self);
    const char *path = std::getenv("PATH");
    std::string ps = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= ps.size()) {
        size_t colon = ps.find(':', start);
        if (colon == std::string::npos) colon = ps.size();
        dirs.push_back(colon == start ? "." : ps.substr(start, colon - start));
        start = colon + 1;
    }
    for (const std::string &d : dirs)
        for (const std::string &n : names)
            if (isFile(d + "/" + n)) return d + "/" + n;
    return "";
}

// Names of the text viewer and word processor that callers start with a
// file to show: the desktop's own opener shows it. The text viewer's name
// comes here only when the layer's own viewer cannot open a window (none
// registered, or the layer not running; see pex_Start).
const struct {
    const char *name, *stand_in;
} kStandIns[] = {{"notepad", "xdg-open"}, {"write", "xdg-open"}};

// The program file for a name, also without a ".exe" ending and, for the
// viewer names above, the desktop's opener.
std::string resolveProgram(const std::string &name)
{
    std::string found = findProgram(name);
    if (!found.empty()) return found;
    std::string base = name;
    if (base.size() > 4 && lower(base.substr(base.size() - 4)) == ".exe") {
        base.resize(base.size() - 4);
        found = findProgram(base);
        if (!found.empty()) return found;
    }
    for (const auto &s : kStandIns)
        if (lower(base) == s.name) return findProgram(s.stand_in);
    return "";
}

// Whether a program name asks for the system's text viewer.
bool isViewerName(std::string name)
{
    name = lower(name);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
        name.resize(name.size() - 4);
    return name == "notepad";
}

uintptr_t newChild(const PexChild &child)
{
    uintptr_t id = g_nextId++;
    g_children[id] = child;
    return id;
}

// Opens the layer's viewer on the file the command names.
uintptr_t startViewer(const std::vector<std::string> &argv, int showCmd)
{
    std::string file = argv.size() > 1 ? argv[1] : "";
    errno = 0;
    uintptr_t window = g_viewer->open(file, showCmd);
    if (!window) return startFailed(file, errno ? errno : ENOENT, PEX_FILE_NOT_FOUND);
    PexChild child{0};
    child.viewer = window;
    return newChild(child);
}

} // namespace

void pex_SetViewer(const PexViewer *viewer)
{
    g_viewer = viewer;
}

/* ---------------------------------------------------------------------
 * Starting and waiting
 * ------------------------------------------------------------------- */

std::vector<std::string> pex_SplitCommandLine(const char *cmd)
{
    std::vector<std::string> words;
    std::string cur;
    bool inWord = false, quoted = false;
    for (const char *p = cmd ? cmd : ""; *p; p++) {
        char c = *p;
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(cur);
            cur.clear();
            inWord = false;
        } else {
            cur += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(cur);
    return words;
}

namespace {

// The most of a program's standard error that is kept.
constexpr size_t kKeptErrors = 64 * 1024;

// Takes what the program wrote on its standard error out of its file in
// memory, passes it on to ours and closes the file.
std::string takeErrors(PexChild &c)
{
    std::string text;
    if (c.errors < 0) return text;
    char buf[4096];
    off_t at = 0;
    for (ssize_t n; (n = ::pread(c.errors, buf, sizeof buf, at)) > 0; at += n) {
        if (text.size() < kKeptErrors)
            text.append(buf, std::min((size_t)n, kKeptErrors - text.size()));
        for (ssize_t done = 0, w; done < n; done += w)
            if ((w = ::write(STDERR_FILENO, buf + done, (size_t)(n - done))) <= 0) break;
    }
    ::close(c.errors);
    c.errors = -1;
    return text;
}

// The child's side of spawn, from the fork to the program's start; only
// calls that are safe between a fork and an exec. It leads a process group
// of its own, so that stopping it also ends whatever it started in turn.
[[noreturn]] void becomeProgram(const char *prog, char *const *args, char *const *env, int errors,
                                bool endsWithUs, pid_t parent, const sigset_t &mask, int report,
                                int passFd)
{
    ::setpgid(0, 0);
    // Our handlers are not the program's: a signal that comes before it
    // starts takes the system's default action, as it would in the program.
    for (int sig = 1; sig < NSIG; sig++) {
        struct sigaction action;
        if (::sigaction(sig, nullptr, &action) != 0 || action.sa_handler == SIG_IGN ||
            action.sa_handler == SIG_DFL)
            continue;
        action = {};
        action.sa_handler = SIG_DFL;
        ::sigaction(sig, &action, nullptr);
    }
    // The system sends SIGTERM when the thread that forked ends: the
    // layer's thread, which runs main, so when this process ends, however
    // it ends. Where it ended before the request, the child has another
    // parent already, and the program is not started.
    bool tied = !endsWithUs || ::prctl(PR_SET_PDEATHSIG, SIGTERM) == 0;
    if (endsWithUs && ::getppid() != parent) ::_exit(127);
    ::sigprocmask(SIG_SETMASK, &mask, nullptr);
    if (errors == STDERR_FILENO)
        ::fcntl(errors, F_SETFD, 0);
    else if (errors >= 0)
        ::dup2(errors, STDERR_FILENO);
    // The descriptor passed on stays open across the exec, in this child
    // alone.
    if (passFd >= 0) ::fcntl(passFd, F_SETFD, 0);
    if (tied) ::execve(prog, args, env);
    int err = errno;
    ssize_t told = ::write(report, &err, sizeof err);
    (void)told;
    ::_exit(127);
}

// Starts prog in a child process; its pid, or -1 with the system's error
// number in *err. With endsWithUs the program gets SIGTERM when this
// process ends. A program that cannot be started (the exec refused) is
// told here, as the start's failure, by the pipe the exec closes.
pid_t spawn(const std::string &prog, char *const *args, char *const *env, int errors,
            bool endsWithUs, int passFd, int *err)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        *err = errno;
        return -1;
    }
    // No signal is handled in the child before its handlers are reset.
    sigset_t all, mask;
    sigfillset(&all);
    ::sigprocmask(SIG_SETMASK, &all, &mask);
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        becomeProgram(prog.c_str(), args, env, errors, endsWithUs, parent, mask, report[1], passFd);
    }
    *err = errno;
    ::sigprocmask(SIG_SETMASK, &mask, nullptr);
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        return -1;
    }
    int execError = 0;
    ssize_t n;
    do
        n = ::read(report[0], &execError, sizeof execError);
    while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n != (ssize_t)sizeof execError) return pid;
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    *err = execError;
    return -1;
}

} // namespace

uintptr_t pex_Start(const std::vector<std::string> &argv, int showCmd, int options, PexPassFd pass)
{
    if (argv.empty() || argv[0].empty()) return startFailed("", ENOENT, PEX_FILE_NOT_FOUND);
    if (g_viewer && g_viewer->ready() && isViewerName(argv[0])) return startViewer(argv, showCmd);
    std::string prog = resolveProgram(argv[0]);
    if (prog.empty()) return startFailed(argv[0], ENOENT, PEX_FILE_NOT_FOUND);
    if (::access(prog.c_str(), X_OK) != 0) return startFailed(prog, errno, PEX_BAD_FORMAT);

    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    // The child learns how its first window is to be shown from the
    // environment; our own programs read it at start.
    // A descriptor passed on is named in its variable, which no other
    // value of ours overrides.
    const std::string passName = pass.fd >= 0 && pass.env ? std::string(pass.env) + "=" : "";
    std::vector<std::string> envStore;
    for (char **e = environ; e && *e; e++)
        if (std::strncmp(*e, PEX_SHOW_ENV "=", sizeof PEX_SHOW_ENV) != 0 &&
            (passName.empty() || std::strncmp(*e, passName.c_str(), passName.size()) != 0))
            envStore.push_back(*e);
    envStore.push_back(std::string(PEX_SHOW_ENV "=") + std::to_string(showCmd));
    if (!passName.empty()) envStore.push_back(passName + std::to_string(pass.fd));
    std::vector<char *> env;
    for (std::string &e : envStore)
        env.push_back(e.data());
    env.push_back(nullptr);

    // Its standard error kept, where asked, in a file in memory: a full
    // disk cannot refuse it, and the program never waits on it as on a
    // pipe nobody reads while it runs.
    int errors = options & PEX_KEEP_ERRORS ? ::memfd_create("standard error", MFD_CLOEXEC) : -1;
    int rc = 0;
    pid_t pid =
        spawn(prog, args.data(), env.data(), errors, options & PEX_ENDS_WITH_US, pass.fd, &rc);
    if (pid < 0 && errors >= 0) ::close(errors);
    if (pid < 0)
        return startFailed(prog, rc,
                           rc == ENOENT   ? PEX_FILE_NOT_FOUND
                           : rc == ENOMEM ? PEX_OUT_OF_MEMORY
                                          : PEX_BAD_FORMAT);
    PexChild child{pid};
    child.errors = errors;
    return newChild(child);
}

namespace {

// Takes the child's end when it has come (or waits for it when block is
// set); false while it runs.
bool reap(PexChild &c, bool block)
{
    if (c.ended) return true;
    if (c.viewer) {
        if (block && g_viewer) g_viewer->waitClosed(c.viewer);
        c.ended = !g_viewer || !g_viewer->isOpen(c.viewer);
        return c.ended;
    }
    int st = 0;
    pid_t r;
    do
        r = ::waitpid(c.pid, &st, block ? 0 : WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == 0) return false;
    // A child that can no longer be waited for has ended all the same.
    c.ended = true;
    c.status = r == c.pid ? exitCodeOf(st) : 128;
    return true;
}

} // namespace

bool pex_Wait(uintptr_t id, int *exitCode, std::string *errors)
{
    auto it = g_children.find(id);
    if (it == g_children.end()) return false;
    reap(it->second, true);
    if (exitCode) *exitCode = it->second.status;
    std::string said = takeErrors(it->second);
    if (errors) *errors = std::move(said);
    g_children.erase(it);
    return true;
}

bool pex_Ended(uintptr_t id)
{
    auto it = g_children.find(id);
    return it != g_children.end() && reap(it->second, false);
}

bool pex_Stop(uintptr_t id)
{
    auto it = g_children.find(id);
    if (it == g_children.end()) return false;
    PexChild &c = it->second;
    if (c.viewer) {
        if (!reap(c, false)) g_viewer->close(c.viewer);
    } else if (!reap(c, false)) {
        // The whole group: the program and whatever it started.
        ::kill(-c.pid, SIGKILL);
        ::kill(c.pid, SIGKILL);
        reap(c, true);
    }
    takeErrors(c);
    g_children.erase(it);
    return true;
}

int pex_LastStartError(std::string *program)
{
    if (program) *program = g_failedProgram;
    return g_failedErrno;
}

int pex_InitialShow(int fallback)
{
    const char *v = std::getenv(PEX_SHOW_ENV);
    if (!v || !*v) return fallback;
    char *end = nullptr;
    long n = std::strtol(v, &end, 10);
    return (*end || n < 0 || n > 11) ? fallback : (int)n;
}

bool pex_HaveProgram(const char *name)
{
    return name && !findProgram(name).empty();
}
