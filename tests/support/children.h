// For tests of code that starts processes: the processes this one started
// that have not been waited for yet (a print job's PDF writer among them).
#pragma once

#include <fstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

inline std::vector<pid_t> UnwaitedChildren()
{
    std::ifstream list("/proc/self/task/" + std::to_string(getpid()) + "/children");
    std::vector<pid_t> pids;
    for (pid_t pid; list >> pid;)
        pids.push_back(pid);
    return pids;
}
