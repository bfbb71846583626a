// Fuzz target for the analyses: a small netlist (at most 2 KB) is read,
// parsed and run as the program runs it, each analysis held to a bounded
// number of points, iterations and time; the raw data file it writes must
// hold whole plots. No input may crash, hang or write without end.
#include "ckt.h"
#include "cpdefs.h"
#include "frontend.h"
#include "ftedefs.h"
#include "inpdefs.h"
#include "fuzzload.h"
#include "noisedef.h"
#include "scratch.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t max_input = 2048;
constexpr long max_points = 1000;   // points (pause tests) of one sweep
constexpr double max_seconds = 0.1; // time of one sweep

long points = 0;
JOB *counted = nullptr;
std::chrono::steady_clock::time_point started;

bool isAnalysis(const JOB *job, const char *name)
{
    return job && !strcmp(ft_sim->analyses[job->JOBtype]->name, name);
}

// The engine asks at every point of a sweep whether to pause: a transient,
// AC or DC sweep is told to once it has used its points or its time, and
// ends there. Noise and pole-zero runs, whose own limits bound them, are
// never paused: their state does not outlive the circuit.
int boundedPause()
{
    JOB *job = ft_curckt && ft_curckt->ci_ckt ? ft_curckt->ci_ckt->CKTcurJob : nullptr;
    if (!isAnalysis(job, "TRAN") && !isAnalysis(job, "AC") && !isAnalysis(job, "DC")) return 0;
    auto now = std::chrono::steady_clock::now();
    if (job != counted) {
        counted = job;
        points = 0;
        started = now;
    }
    return ++points > max_points ||
           std::chrono::duration<double>(now - started).count() > max_seconds;
}

IFfrontEnd bounded;

// Iteration limits and stepping counts are options a netlist may raise
// without bound, and a noise sweep may ask for millions of points: the run
// keeps them small.
void boundTask(TSKtask *task)
{
    if (!task) return;
    task->TSKopt.dcMaxIter = std::clamp(task->TSKopt.dcMaxIter, 1, 100);
    task->TSKopt.dcTrcvMaxIter = std::clamp(task->TSKopt.dcTrcvMaxIter, 1, 50);
    task->TSKopt.tranMaxIter = std::clamp(task->TSKopt.tranMaxIter, 1, 20);
    task->TSKopt.numSrcSteps = std::clamp(task->TSKopt.numSrcSteps, 0, 10);
    task->TSKopt.numGminSteps = std::clamp(task->TSKopt.numGminSteps, 0, 10);
    for (JOB *job = task->jobs; job; job = job->JOBnextJob) {
        if (!isAnalysis(job, "NOISE")) continue;
        auto *noise = reinterpret_cast<NOISEAN *>(job);
        noise->NnumSteps = std::clamp(noise->NnumSteps, -1, 20);
        if (std::fabs(noise->NstopFreq) > 1e6 * std::fabs(noise->NstartFreq))
            noise->NstopFreq = 1e6 * noise->NstartFreq;
    }
}

// Every plot of the raw data file has its keyword line: as many "Values:"
// lines as "Plotname:" lines.
bool wholePlots(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return true;
    long names = 0, values = 0;
    char line[512];
    while (fgets(line, sizeof line, f)) {
        std::string l = line;
        names += l.rfind("Plotname: ", 0) == 0;
        values += l.rfind("Values:", 0) == 0;
    }
    fclose(f);
    return names == values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FILE *sink = fopen("/dev/null", "w");
    // Every run writes the one raw data file of a scratch folder, removed
    // when the process ends.
    static ScratchDir dir("run_fuzz");
    static std::string raw = dir.file("run.raw");
    if (size > max_input) return 0;
    if (!ft_sim) {
        ft_init();
        bounded = *SPfrontEnd;
        bounded.IFpauseTest = boundedPause;
        inp_limits.maxCards = 2000;
        inp_limits.maxLines = 2000;
    }
    SPfrontEnd = &bounded;
    fuzz_load(data, size, sink);
    if (ft_curckt) {
        boundTask(ft_curckt->ci_defTask);
        counted = nullptr;
        ft_dorun(raw.c_str());
        if (!wholePlots(raw)) abort();
        ft_cktcoms(false);
    }
    free_circuit(ft_curckt);
    remove(raw.c_str());
    return 0;
}
