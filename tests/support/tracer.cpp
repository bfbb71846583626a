// Programs that tests start as a shell does, optionally traced system call
// by system call.
#include "tracer.h"

#include "scratch.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The filter that hands the watched calls to the tracer and lets every
// other call run on.
std::vector<sock_filter> watchFilter(const std::vector<long> &calls)
{
    const size_t n = calls.size();
    std::vector<sock_filter> code;
    code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    // The i-th test jumps over the tests after it and the one that allows.
    for (size_t i = 0; i < n; i++)
        code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(calls[i]),
                                static_cast<uint8_t>(n - i), 0));
    code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
    return code;
}

// A stop at a watched call's entry, as its filter hands it to the tracer.
bool filterStop(int status)
{
    return status >> 8 == (SIGTRAP | PTRACE_EVENT_SECCOMP << 8);
}

} // namespace

bool Program::start(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                    const std::string &folder, const std::string &errors, bool trace,
                    const std::vector<long> &watched)
{
    filtered = trace && !watched.empty();
    every = !filtered;
    inCall = freed = false;
    // Made before the fork, as everything the child needs: a child of a
    // program with threads may not allocate.
    std::vector<sock_filter> filter = filtered ? watchFilter(watched) : std::vector<sock_filter>{};
    sock_fprog watch = {static_cast<unsigned short>(filter.size()), filter.data()};
    pid = fork();
    if (pid < 0) return fail("no fork");
    if (pid == 0) {
        for (int s : {SIGTERM, SIGINT, SIGHUP})
            signal(s, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int out = open("/dev/null", O_WRONLY), err = open(errors.c_str(), O_WRONLY | O_CREAT, 0644);
        if (out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(126);
        dup2(out, 1);
        dup2(err, 2);
        ChangeEnvironment(env);
        if (trace) {
            // The leak checker traces the process itself at its end,
            // which it cannot do while the test traces it.
            const char *asan = std::getenv("ASAN_OPTIONS");
            std::string options = std::string(asan ? asan : "") + ":detect_leaks=0";
            setenv("ASAN_OPTIONS", options.c_str(), 1);
            if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(125);
        }
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        // The last thing before the exec: until the tracer asks for the
        // watched calls, each of them fails.
        if (filtered && (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
                         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &watch) != 0))
            _exit(124);
        execv(args[0], args.data());
        _exit(127);
    }
    if (!trace) return true;
    // The first stop comes once the exec has loaded the program.
    if (!waitFor(&status)) return fail("lost the program before its exec");
    if (WIFEXITED(status) && WEXITSTATUS(status) == 125)
        return fail("this system does not let a test trace the program it starts");
    if (WIFEXITED(status) && WEXITSTATUS(status) == 124)
        return fail("this system does not let a test filter the calls of the program it starts");
    if (!WIFSTOPPED(status) || WSTOPSIG(status) != SIGTRAP)
        return fail("the program did not start: " + describe(status));
    traced = true;
    long options = PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL;
    if (filtered) options |= PTRACE_O_TRACESECCOMP;
    if (ptrace(PTRACE_SETOPTIONS, pid, nullptr, (void *)options) != 0)
        return fail("cannot set the tracing options");
    return true;
}

bool Program::next(CallStop *stop)
{
    int pass = 0;
    for (;;) {
        // On to the next call, or to the exit of the call it is in; one that
        // watches some calls runs on to the next of those.
        const auto how = every || inCall ? PTRACE_SYSCALL : PTRACE_CONT;
        if (ptrace(how, pid, nullptr, (void *)(long)pass) != 0 || !waitFor(&status)) return false;
        pass = 0;
        if (!WIFSTOPPED(status)) {
            pid = -1; // it ended, and is reaped
            return false;
        }
        // Stopping at every call, the filter's stop comes between the entry
        // of a watched call and its exit: the entry was the stop before.
        if (filterStop(status) && every) continue;
        if (!filterStop(status) && WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            pass = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, (void *)sizeof info, &info) <= 0) return false;
        const bool filtering = info.op == PTRACE_SYSCALL_INFO_SECCOMP;
        stop->entry = filtering || info.op == PTRACE_SYSCALL_INFO_ENTRY;
        const uint64_t *args = filtering ? info.seccomp.args : info.entry.args;
        stop->nr = !stop->entry ? -1 : filtering ? (long)info.seccomp.nr : (long)info.entry.nr;
        stop->arg0 = stop->entry ? args[0] : 0;
        stop->arg1 = stop->entry ? args[1] : 0;
        stop->result = stop->entry ? 0 : info.exit.rval;
        inCall = stop->entry;
        return true;
    }
}

void Program::watchEvery()
{
    every = true;
}

void Program::release()
{
    if (!traced || pid <= 0) return;
    if (!filtered) {
        ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
        traced = false;
        return;
    }
    // A watched call that no tracer takes fails: the program stays traced,
    // its stops passed over.
    freed = true;
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
}

void Program::passOver(int got)
{
    const bool call = filterStop(got) || WSTOPSIG(got) == (SIGTRAP | 0x80);
    ptrace(PTRACE_CONT, pid, nullptr, (void *)(long)(call ? 0 : WSTOPSIG(got)));
}

int Program::wait(int seconds)
{
    int ended = 0;
    // A program that stays traced waits at each of its stops until it is
    // looked at: it is looked at often.
    const auto pause = std::chrono::microseconds(freed ? 200 : 10000);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &ended, WNOHANG) == pid) {
            if (freed && WIFSTOPPED(ended)) {
                passOver(ended);
                continue;
            }
            pid = -1;
            return ended;
        }
        usleep(static_cast<useconds_t>(pause.count()));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &ended, 0);
    pid = -1;
    return -1;
}

Program::~Program()
{
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    int ended;
    while (waitpid(pid, &ended, 0) < 0 && errno == EINTR) {
    }
}

std::string Program::describe(int status)
{
    if (status < 0) return "still running 20 s after the signal";
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    if (WIFSTOPPED(status)) return "stopped by signal " + std::to_string(WSTOPSIG(status));
    return "status " + std::to_string(status);
}

bool Program::waitFor(int *got)
{
    for (;;) {
        pid_t r = waitpid(pid, got, 0);
        if (r == pid) return true;
        if (r < 0 && errno != EINTR) return false;
    }
}

bool Program::fail(const std::string &reason)
{
    why = reason;
    return false;
}

bool tracingAllowed()
{
    pid_t pid = fork();
    if (pid == 0) _exit(ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 ? 0 : 1);
    int status = 0;
    while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
