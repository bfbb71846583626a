// Running the simulator in tests: the simana program or the batch run in
// the test's own process, and the raw data file read back as numbers.
#pragma once

#include <complex>
#include <string>
#include <vector>

namespace simrun {

// One plot of a raw data file; real plots hold their values as real parts.
struct RawPlot {
    std::string name;
    bool complex = false;
    std::vector<std::string> vars;
    std::vector<std::vector<std::complex<double>>> points;

    // Index of a variable by its name, or -1.
    int var(const std::string &v) const;
    // A variable's value at a point; NaN for an unknown variable.
    std::complex<double> at(size_t point, const std::string &v) const;
};

// What a run left: its exit code, the plots of its raw data file, and its
// message and listing files.
struct SimRun {
    int exitCode = -1;
    std::vector<RawPlot> plots;
    std::string messages;
    std::string listing;

    // The first plot of that name, or NULL.
    const RawPlot *plot(const std::string &name) const;
};

// The whole file as bytes; empty when it cannot be read.
std::string slurp(const std::string &path);
// The plots of a raw data file in text form.
std::vector<RawPlot> parseRaw(const std::string &text);

// Runs the simana program at `exe` in the folder `dir` with the arguments
// `args`, split and unquoted as a shell does (its standard output dropped,
// its standard error into *errors when given); the exit code, -1 when it
// did not end normally.
int runIn(const std::string &exe, const std::string &dir, const std::string &args,
          std::string *errors = nullptr);
// Runs the simana program at `exe` on the netlist text as deck.net in the
// folder `work` (made afresh), with the raw data file deck.raw (its standard
// error into *errors when given).
SimRun runProgram(const std::string &exe, const std::string &work, const std::string &netlist,
                  std::string *errors = nullptr);
// Reads the netlist and runs it in this process, as the program's batch run
// does, after the caller has bound the front end (SIMinit); the files go to
// the folder `work` (made afresh). The exit code is 1 when the run failed.
SimRun runInProcess(const std::string &work, const std::string &netlist);

} // namespace simrun
