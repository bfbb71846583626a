// Tests under a memory limit: the test runs again, alone, in a child process
// of the test program started anew, which limits its own address space and
// then does what is tested; the parent looks at how the child ended.
#pragma once

#include <string>
#include <vector>

// True in the child that RunLimitedChild started.
bool InLimitedChild();

// How the child ended: its wait status, and its standard output and error.
struct ChildEnd {
    int status = -1;
    std::string output;
    // Ended by exit with this code.
    bool exitedWith(int code) const;
    // "exit code 1", "killed by signal 6 (SIGABRT)", with the output.
    std::string describe() const;
};

// Runs the running test again in a child process, with the environment
// changed by env (NAME=VALUE sets, NAME alone removes), and waits for it.
// Under the address sanitizer the child's allocator gives null where memory
// cannot be had (a failing new throws std::bad_alloc, as without it), and
// frees at once what is freed.
ChildEnd RunLimitedChild(const std::vector<std::string> &env = {});

// In the child: from now on the process can have at most megabytes more
// address space than it has.
void LimitMemory(int megabytes);
