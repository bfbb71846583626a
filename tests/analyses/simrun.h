// Runs of the simana program for tests: a netlist written to a scratch
// folder, the program run on it, and its raw data and messages read back.
#pragma once

#include <complex>
#include <string>
#include <vector>

namespace simrun {

struct RawPlot {
    std::string name;
    bool complex = false;
    std::vector<std::string> vars;
    std::vector<std::vector<std::complex<double>>> points;

    // Index of a variable by name, or -1.
    int var(const std::string &v) const;
    // Value of a variable at a point (NaN for an unknown variable).
    std::complex<double> at(size_t point, const std::string &v) const;
    double re(size_t point, const std::string &v) const { return at(point, v).real(); }
};

struct SimRun {
    int exitCode = -1;
    std::vector<RawPlot> plots;
    std::string messages;   // the message file

    const RawPlot *plot(const std::string &name) const;
};

// Runs simana on the netlist in <build>/tests/<area>/work/<caseName>.
SimRun run(const std::string &area, const std::string &caseName, const std::string &netlist);

// The plots of a raw data file's text.
std::vector<RawPlot> parseRaw(const std::string &text);

} // namespace simrun
