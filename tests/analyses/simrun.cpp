// Runs of the simana program for tests: a netlist written to a scratch
// folder, the program run on it, and its raw data and messages read back.
#include "simrun.h"

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace simrun {

int RawPlot::var(const std::string &v) const
{
    for (size_t i = 0; i < vars.size(); i++)
        if (vars[i] == v)
            return static_cast<int>(i);
    return -1;
}

// An unknown name gives NaN, but a point out of range for a known name throws std::out_of_range.
std::complex<double> RawPlot::at(size_t point, const std::string &v) const
{
    int k = var(v);
    return k < 0 ? std::complex<double>(NAN, NAN) : points.at(point).at(static_cast<size_t>(k));
}

const RawPlot *SimRun::plot(const std::string &name) const
{
    for (const RawPlot &p : plots)
        if (p.name == name)
            return &p;
    return nullptr;
}

// A file that cannot be opened reads as an empty string.
static std::string slurp(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Header lines set the counts that the later sections rely on, so the order matters: Plotname must
// come before any line that fills a plot, and both counts before their sections.
std::vector<RawPlot> parseRaw(const std::string &text)
{
    std::vector<RawPlot> plots;
    std::istringstream in(text);
    std::string line;
    long numVars = 0, numPoints = 0;
    while (std::getline(in, line)) {
        // Without this, a file with CRLF line ends would fail the exact matches on the section
        // titles below.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("Plotname: ", 0) == 0) {
            plots.emplace_back();
            plots.back().name = line.substr(10);
        } else if (line.rfind("Flags: ", 0) == 0) {
            plots.back().complex = line.find("complex") != std::string::npos;
        } else if (line.rfind("No. Variables: ", 0) == 0) {
            numVars = std::stol(line.substr(15));
        } else if (line.rfind("No. Points: ", 0) == 0) {
            numPoints = std::stol(line.substr(12));
        } else if (line == "Variables:") {
            for (long i = 0; i < numVars && std::getline(in, line); i++) {
                std::istringstream f(line);
                std::string idx, name;
                // The index and anything after the name are dropped; a variable's position in vars
                // is its column in each row.
                f >> idx >> name;
                plots.back().vars.push_back(name);
            }
        } else if (line == "Values:") {
            // Values are read by token, so line breaks within a point do not matter. The rest of
            // the last line is left for the outer getline, which matches no header and moves on.
            for (long p = 0; p < numPoints; p++) {
                std::string tok;
                in >> tok; // point index
                std::vector<std::complex<double>> row;
                for (long i = 0; i < numVars; i++) {
                    in >> tok;
                    // A complex token "1.5,-2" has its comma at 3: strtod stops there for 1.5, and
                    // the second call starts at 4 for -2. Without a comma the imaginary part is 0.
                    size_t comma = tok.find(',');
                    double re = std::strtod(tok.c_str(), nullptr);
                    double im = comma == std::string::npos ? 0.0 : std::strtod(tok.c_str() + comma + 1, nullptr);
                    row.emplace_back(re, im);
                }
                plots.back().points.push_back(row);
            }
        }
    }
    return plots;
}

SimRun run(const std::string &area, const std::string &caseName, const std::string &netlist)
{
    fs::path work = fs::path(PKG_BINARY_DIR) / "tests" / area / "work" / caseName;
    // Clearing the folder keeps output of an earlier run from being read as this one's. Two runs
    // at once must therefore differ in area or caseName.
    fs::remove_all(work);
    fs::create_directories(work);
    // The temporary stream closes at the end of this statement, so the netlist is fully written
    // before the program starts.
    std::ofstream(work / "deck.net") << netlist;
    std::string cmd = "cd '" + work.string() + "' && '" SIMANA_EXE "' deck.net deck.raw >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    SimRun run;
    // A shell that did not exit normally, or could not be started, gives -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Either file may be absent, for instance after a failed run; its field then stays empty.
    if (fs::exists(work / "deck.raw"))
        run.plots = parseRaw(slurp(work / "deck.raw"));
    if (fs::exists(work / "deck.ERR"))
        run.messages = slurp(work / "deck.ERR");
    return run;
}

} // namespace simrun
