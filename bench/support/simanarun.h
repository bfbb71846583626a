// The batch run of the benchmarks that time whole netlists: one simana run in
// a child process, its times, and the numbers of its listing's accounting.
#pragma once

#include "ftedefs.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

inline double BenchWallSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The whole file as text; empty when it cannot be read.
inline std::string BenchSlurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The number after "key = " in a run's listing, or -1.
inline double BenchAccounted(const std::string &listing, const std::string &key)
{
    size_t at = listing.find(key + " = ");
    return at == std::string::npos ? -1 : atof(listing.c_str() + at + key.size() + 3);
}

struct BenchSimanaRun {
    int code;    // the exit code, -1 when the run did not end normally
    double wall; // seconds
    double cpu;  // user and system seconds of the run's process
};

// Waits for the child begun at wall time t0 and gives its run.
inline BenchSimanaRun BenchWaitRun(pid_t child, double t0)
{
    int status = 0;
    rusage use{};
    wait4(child, &status, 0, &use);
    BenchSimanaRun run;
    run.wall = BenchWallSeconds() - t0;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.cpu = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
              1e-6 * static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec);
    return run;
}

// Runs simana on the netlist with the raw file; the simulator runs one
// netlist per process, so each run has a child of its own.
inline BenchSimanaRun BenchRunSimana(const std::string &net, const std::string &raw)
{
    const char *args[] = {"simana", net.c_str(), raw.c_str()};
    double t0 = BenchWallSeconds();
    pid_t child = fork();
    if (child == 0) _exit(simana_main(3, args));
    return BenchWaitRun(child, t0);
}

// Runs another simana program, the executable at `program`, on the netlist
// with the raw file (its standard output dropped), as BenchRunSimana runs
// this build's: a baseline timed in turn with it.
inline BenchSimanaRun BenchRunProgram(const std::string &program, const std::string &net,
                                      const std::string &raw)
{
    const char *args[] = {program.c_str(), net.c_str(), raw.c_str(), nullptr};
    double t0 = BenchWallSeconds();
    pid_t child = fork();
    if (child == 0) {
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        execv(program.c_str(), const_cast<char *const *>(args));
        _exit(127);
    }
    return BenchWaitRun(child, t0);
}
