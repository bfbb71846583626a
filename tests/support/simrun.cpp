// Running the simulator in tests: the simana program or the batch run in
// the test's own process, and the raw data file read back as numbers.
#include "simrun.h"

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cpdefs.h"
#include "frontend.h"
#include "ftedefs.h"
#include "inpdefs.h"

namespace fs = std::filesystem;

namespace simrun {

int RawPlot::var(const std::string &v) const
{
    for (size_t i = 0; i < vars.size(); i++)
        if (vars[i] == v) return static_cast<int>(i);
    return -1;
}

std::complex<double> RawPlot::at(size_t point, const std::string &v) const
{
    int k = var(v);
    // An unknown variable gives NaN whatever the point; for a known one, a point out of range
    // throws std::out_of_range.
    return k < 0 ? std::complex<double>(NAN, NAN) : points.at(point).at(static_cast<size_t>(k));
}

const RawPlot *SimRun::plot(const std::string &name) const
{
    for (const RawPlot &p : plots)
        if (p.name == name) return &p;
    return nullptr;
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One point's values: "index value value ..." with "re,im" in complex plots.
static std::vector<std::complex<double>> readPoint(std::istream &in, long numVars)
{
    // Read by words, not lines, so a point may be spread over several lines.
    std::string tok;
    in >> tok; // point index
    std::vector<std::complex<double>> row;
    for (long i = 0; i < numVars; i++) {
        in >> tok;
        size_t comma = tok.find(',');
        // strtod stops at the comma: "1.5,-2" gives 1.5 and -2, while a plain "3" gives 3 and 0.
        double re = std::strtod(tok.c_str(), nullptr);
        double im =
            comma == std::string::npos ? 0.0 : std::strtod(tok.c_str() + comma + 1, nullptr);
        row.emplace_back(re, im);
    }
    return row;
}

std::vector<RawPlot> parseRaw(const std::string &text)
{
    std::vector<RawPlot> plots;
    std::istringstream in(text);
    std::string line;
    // Both counts come from the header lines and must be read before the "Variables:" and
    // "Values:" sections that use them.
    long numVars = 0, numPoints = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // rfind from position 0 tests for a prefix only; the number given to substr is that
        // prefix's length, here 10.
        if (line.rfind("Plotname: ", 0) == 0) {
            plots.emplace_back();
            plots.back().name = line.substr(10);
        } else if (plots.empty()) {
            // Lines before the first plot name are skipped, so plots.back() below has a plot to
            // refer to.
            continue;
        } else if (line.rfind("Flags: ", 0) == 0) {
            plots.back().complex = line.find("complex") != std::string::npos;
        } else if (line.rfind("No. Variables: ", 0) == 0) {
            numVars = std::stol(line.substr(15));
        } else if (line.rfind("No. Points: ", 0) == 0) {
            numPoints = std::stol(line.substr(12));
        } else if (line == "Variables:") {
            for (long i = 0; i < numVars && std::getline(in, line); i++) {
                // Only the first two words count: "1 v(2) voltage" gives the name "v(2)".
                std::istringstream f(line);
                std::string idx, name;
                f >> idx >> name;
                plots.back().vars.push_back(name);
            }
        } else if (line == "Values:") {
            // The words leave the last line's end unread; the next getline gives an empty line,
            // which matches nothing.
            for (long p = 0; p < numPoints; p++)
                plots.back().points.push_back(readPoint(in, numVars));
        }
    }
    return plots;
}

// The files a run left in its folder.
static void collect(SimRun &run, const fs::path &work)
{
    // A run that wrote no raw data file leaves plots empty; missing message and listing files
    // likewise give empty strings.
    if (fs::exists(work / "deck.raw")) run.plots = parseRaw(slurp(work / "deck.raw"));
    run.messages = slurp(work / "deck.ERR");
    run.listing = slurp(work / "deck.SIM");
}

static fs::path freshFolder(const std::string &work, const std::string &netlist)
{
    fs::path dir(work);
    // Results of an earlier run must go, or a run that fails early would seem to have left them.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "deck.net", std::ios::binary) << netlist;
    return dir;
}

int runIn(const std::string &exe, const std::string &dir, const std::string &args,
          std::string *errors)
{
    // The shell enters dir before it opens this file, so dir should be absolute: a relative one
    // would be looked for inside itself. A single quote in dir or exe would end the quoting.
    std::string errfile = (fs::path(dir) / ".stderr").string();
    std::string cmd =
        "cd '" + dir + "' && '" + exe + "' " + args + " >/dev/null 2>'" + errfile + "'";
    int status = std::system(cmd.c_str());
    // Read before it is removed, so that the folder is left with the run's own files only.
    if (errors) *errors = slurp(errfile);
    fs::remove(errfile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

SimRun runProgram(const std::string &exe, const std::string &work, const std::string &netlist,
                  std::string *errors)
{
    fs::path dir = freshFolder(work, netlist);
    SimRun run;
    run.exitCode = runIn(exe, dir.string(), "deck.net deck.raw", errors);
    collect(run, dir);
    return run;
}

SimRun runInProcess(const std::string &work, const std::string &netlist)
{
    fs::path dir = freshFolder(work, netlist);
    std::string deck = (dir / "deck.net").string();
    FILE *listing = ft_fopen_text((dir / "deck.SIM").string().c_str(), "w");
    FILE *messages = ft_fopen_text((dir / "deck.ERR").string().c_str(), "w");
    // The front end writes through global streams. They point at this run's files until the run is
    // over and are put back before the files are closed, so nothing is left pointing at a closed
    // stream.
    FILE *oldOut = cp_out, *oldErr = cp_err;
    cp_out = cp_curout = listing;
    cp_err = cp_curerr = messages;
    init_time();
    init_rlimits();
    SimRun run;
    FILE *fp = fopen(deck.c_str(), "r");
    inp_spsource(fp, false, deck.c_str());
    ft_dotsaves();
    int err = ft_dorun((dir / "deck.raw").string().c_str());
    // Called even when the run failed; a nonzero result from either makes the exit code 1.
    int listed = ft_cktcoms(false);
    run.exitCode = err || listed ? 1 : 0;
    free_circuit(ft_curckt);
    // Cleared so that the global does not go on pointing at the freed circuit.
    ft_curckt = nullptr;
    cp_out = cp_curout = oldOut;
    cp_err = cp_curerr = oldErr;
    // Closing writes out what is still buffered; collect reads the files by name and would
    // otherwise miss their ends.
    fclose(listing);
    fclose(messages);
    collect(run, dir);
    return run;
}

} // namespace simrun
