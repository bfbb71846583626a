// Programs that tests start as a shell does, optionally traced: the test
// moves a traced program from one of its system calls to the next.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// A stop of a traced program at one of its system calls: the call's entry
// (with its first two arguments) or its exit (with its result).
struct CallStop {
    bool entry = false;
    long nr = -1;
    uint64_t arg0 = 0, arg1 = 0;
    int64_t result = 0;
};

// A started program: its process id, or -1.
//
// A traced one stops after its exec, before its first instruction, and then
// at the entry and the exit of each of its system calls, or of each of the
// calls it was started to watch: the test moves it from one stop to the
// next. Those stops are the moments the tests pick. The system reports
// each, and a program doing the same work makes the same calls in the same
// order, so the k-th stop is the same point of its work from run to run (up
// to replies from elsewhere, which may take more or fewer reads), where a
// delay after the start lands wherever the machine's load puts it.
//
// Stopping at every call costs the most where a program makes many calls
// before the moment a test waits for (a run of the simulator makes hundreds
// before its netlist's read): a program that watches a few calls runs on
// through the others (a filter of its own, set before its exec, hands only
// those to the test). That filter needs the tracer to its end, so such a
// program stays traced once let go, the stops it still makes passed over
// by wait().
struct Program {
    pid_t pid = -1;
    bool traced = false;
    int status = 0;  // once it ended while traced
    std::string why; // why start() failed

    // Starts the program in the folder with every signal at its default, as
    // from a shell, with the environment changed by `env` (NAME=VALUE sets,
    // NAME alone removes); standard output goes to /dev/null and standard
    // error to the file. Traced, it stops at the calls `watched` lists (by
    // their numbers, SYS_openat and the like), or at every call when none
    // is listed. False, with `why` said, when a traced program could not be
    // started.
    bool start(const std::vector<std::string> &argv, const std::vector<std::string> &env,
               const std::string &folder, const std::string &errors, bool trace = false,
               const std::vector<long> &watched = {});
    // Moves a traced program on to its next system-call stop; false once it
    // ended (its status kept). Signals sent to it on the way are passed on.
    bool next(CallStop *stop);
    // From the stop it is at on, a program that watched some calls stops at
    // every call, as though it had watched them all.
    void watchEvery();
    // Lets a traced program run on from the stop it is at: untraced, or,
    // where it watched some calls, traced with its stops passed over.
    void release();
    // Its status once it ended, waited for at most the seconds given; -1
    // (and the program killed) when it did not end by then.
    int wait(int seconds);
    // A program still running when the test is done with it is killed.
    ~Program();

    static std::string describe(int status);

private:
    bool filtered = false; // it watches some calls only
    bool every = true;     // it stops at every call
    bool inCall = false;   // at a watched call's entry: its exit is the next stop
    bool freed = false;    // let go while it stays traced
    bool waitFor(int *got);
    // Resumes a freed program from a stop (got, as waitpid gave it), its
    // signal passed on.
    void passOver(int got);
    bool fail(const std::string &reason);
};

// Whether this system lets a test trace the programs it starts (a
// container's rules may forbid it).
bool tracingAllowed();
