// Tests under a memory limit: the test started again alone in a child
// process, the child's address space limited, and how it ended.
#include "memlimit.h"

#include "scratch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MEMLIMIT_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MEMLIMIT_ASAN 1
#endif

#ifdef MEMLIMIT_ASAN
// The sanitizer's own new ends the process where memory cannot be had, even
// when its allocator may give null: these give what the program as shipped
// gets, std::bad_alloc from new, through the sanitizer's malloc.
void *operator new(std::size_t size)
{
    // Asks for at least 1 byte: malloc(0) may give null, which would be taken here for a lack of
    // memory.
    if (void *p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size)
{
    return operator new(size);
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return std::malloc(size ? size : 1);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return std::malloc(size ? size : 1);
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
#endif

namespace {

const char kChildVariable[] = "PKG_MEMORY_LIMIT_CHILD";

// The process's address space in bytes.
unsigned long long addressSpace()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    // Reads word by word until the label; the number after it is in KiB, so 2048 gives 2097152
    // bytes. Without the label the result is 0, which LimitMemory takes as a failure.
    while (status >> word)
        if (word == "VmSize:") {
            unsigned long long kib = 0;
            status >> kib;
            return kib * 1024;
        }
    return 0;
}

} // namespace

bool InLimitedChild()
{
    return std::getenv(kChildVariable) != nullptr;
}

bool ChildEnd::exitedWith(int code) const
{
    // The status stays -1 until waitpid fills it in, and the wait macros mean something only for a
    // real wait status, so that case is ruled out first.
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

std::string ChildEnd::describe() const
{
    std::string how;
    if (status < 0)
        how = "not started";
    else if (WIFEXITED(status))
        how = "exit code " + std::to_string(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        how = "killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
              strsignal(WTERMSIG(status)) + ")";
    return how + "; its output:\n" + output;
}

ChildEnd RunLimitedChild(const std::vector<std::string> &env)
{
    // Must be called from a running test: outside one there is no current test info to build the
    // filter from.
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    std::string filter =
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    ChildEnd end;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return end;
    pid_t pid = fork();
    if (pid == 0) {
        // Output and error share the one pipe, so describe() shows them in the order they were
        // written.
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        setenv(kChildVariable, "1", 1);
        // Set before execv because the sanitizer reads its options when the new program starts.
        // What the caller's environment already holds is kept in front.
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        asan += ":allocator_may_return_null=1:quarantine_size_mb=0:detect_leaks=0";
        setenv("ASAN_OPTIONS", asan.c_str(), 1);
        // Applied last, so an entry of env can replace the variables set just above.
        ChangeEnvironment(env);
        char self[4096];
        // readlink writes no terminating zero; one byte of the buffer is kept back for it.
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) _exit(126);
        self[n] = 0;
        // An exception no one catches ends the child as it ends the program.
        char noCatch[] = "--gtest_catch_exceptions=0";
        char *args[] = {self, filter.data(), noCatch, nullptr};
        execv(self, args);
        // Reached only when execv failed. _exit leaves the stdio buffers copied from the parent
        // unwritten and runs none of its exit handlers.
        _exit(127);
    }
    // The parent's own write end has to go, or the read below would never see the end of the
    // output.
    close(pipeEnds[1]);
    if (pid < 0) {
        close(pipeEnds[0]);
        return end;
    }
    char buffer[4096];
    ssize_t got;
    // Drained before waitpid: a child that fills the pipe blocks until someone reads, and a parent
    // already waiting for its end would wait for ever.
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0) end.output.append(buffer, (size_t)got);
    close(pipeEnds[0]);
    while (waitpid(pid, &end.status, 0) < 0 && errno == EINTR) {
    }
    return end;
}

void LimitMemory(int megabytes)
{
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
    unsigned long long now = addressSpace();
    ASSERT_GT(now, 0u);
    // Only the soft limit changes. The cast comes before the multiplication, as 2048 megabytes
    // would already overflow an int; 64 allows 67108864 bytes beyond the present size.
    limit.rlim_cur = now + (unsigned long long)megabytes * 1024 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
}
