// Programs that tests start as a shell does, optionally traced system call
// by system call.
#include "tracer.h"

#include "scratch.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

bool Program::start(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                    const std::string &folder, const std::string &errors, bool trace)
{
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
        execv(args[0], args.data());
        _exit(127);
    }
    if (!trace) return true;
    // The first stop comes once the exec has loaded the program.
    if (!waitFor(&status)) return fail("lost the program before its exec");
    if (WIFEXITED(status) && WEXITSTATUS(status) == 125)
        return fail("this system does not let a test trace the program it starts");
    if (!WIFSTOPPED(status) || WSTOPSIG(status) != SIGTRAP)
        return fail("the program did not start: " + describe(status));
    traced = true;
    if (ptrace(PTRACE_SETOPTIONS, pid, nullptr,
               (void *)(long)(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)) != 0)
        return fail("cannot set the tracing options");
    return true;
}

bool Program::next(CallStop *stop)
{
    int pass = 0;
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, pid, nullptr, (void *)(long)pass) != 0 || !waitFor(&status))
            return false;
        if (!WIFSTOPPED(status)) {
            pid = -1; // it ended, and is reaped
            return false;
        }
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            pass = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, (void *)sizeof info, &info) <= 0) return false;
        stop->entry = info.op == PTRACE_SYSCALL_INFO_ENTRY;
        stop->nr = stop->entry ? (long)info.entry.nr : -1;
        stop->arg0 = stop->entry ? info.entry.args[0] : 0;
        stop->arg1 = stop->entry ? info.entry.args[1] : 0;
        stop->result = stop->entry ? 0 : info.exit.rval;
        return true;
    }
}

void Program::release()
{
    if (traced && pid > 0) ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
    traced = false;
}

int Program::wait(int seconds)
{
    int ended = 0;
    for (int i = 0; i < seconds * 100; i++) {
        if (waitpid(pid, &ended, WNOHANG) == pid) {
            pid = -1;
            return ended;
        }
        usleep(10000);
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
