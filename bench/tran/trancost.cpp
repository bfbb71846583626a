// Transient and AC cost on RC ladders: time steps, Newton iterations, run
// time and the subnormal values left in the solution and state vectors for
// 100, 1,000 and 10,000 sections (or the sizes given), and a 100-point AC sweep.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ckt.h"
#include "devframe.h"
#include "devices.h"
#include "frontend.h"

namespace {

// ------------------------------------------------- a front end that counts

std::unordered_set<std::string> names;
std::unordered_map<std::string, CKTnode *> nodeNames;
long pointsOut = 0;

IFuid intern(const std::string &s)
{
    return const_cast<char *>(names.insert(s).first->c_str());
}

int newUid(CKTcircuit *, IFuid *out, IFuid old, const char *suffix, int kind, IFnode *node)
{
    std::string text = old ? std::string(old) + "#" + suffix : std::string(suffix);
    *out = intern(text);
    if (kind == UIDKIND_NODE && node) {
        auto it = nodeNames.find(text);
        if (it != nodeNames.end())
            *node = it->second;
        else
            nodeNames[text] = *node;
    }
    return 0;
}
int delUid(CKTcircuit *, IFuid, int)
{
    return 0;
}
int pauseTest()
{
    return 0;
}
// CPU time of the process: on a machine shared with other work the wall
// time of a run moves by a factor of three with the load, its CPU time far less.
double clockSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}
void error(int, const char *, IFuid *) {}
int beginPlot(CKTcircuit *, JOB *, IFuid, IFuid, int, int, IFuid *, int, IFplot *plot)
{
    *plot = &pointsOut;
    return 0;
}
int data(IFplot, IFvalue *, IFvalue *)
{
    pointsOut++;
    return 0;
}
int endPlot(IFplot)
{
    return 0;
}
int attributes(IFplot, IFuid, int, IFvalue *)
{
    return 0;
}

IFfrontEnd frontEnd = {newUid,    delUid,  pauseTest, clockSeconds, error,
                       beginPlot, data,    nullptr,   nullptr,      nullptr,
                       nullptr,   endPlot, nullptr,   nullptr,      attributes};

// --------------------------------------------------------------- circuits

int analysisIndex(const char *name)
{
    for (int i = 0; i < ANALmaxnum; i++)
        if (analInfo[i] && std::strcmp(analInfo[i]->public_.name, name) == 0) return i;
    return -1;
}

int setAnal(CKTcircuit *ckt, JOB *job, const char *keyword, IFvalue v)
{
    const IFanalysis &a = analInfo[job->JOBtype]->public_;
    for (int i = 0; i < a.numParms; i++)
        if (std::strcmp(a.analysisParms[i].keyword, keyword) == 0)
            return CKTsetAnalPm(ckt, job, a.analysisParms[i].id, &v, nullptr);
    return ERR_BAD_PARAMETER;
}

IFvalue real(double x)
{
    IFvalue v;
    v.rValue = x;
    return v;
}

IFvalue integer(int n)
{
    IFvalue v;
    v.iValue = n;
    return v;
}

GENinstance *element(CKTcircuit *ckt, const char *type, const std::string &name, CKTnode *a,
                     CKTnode *b, const char *keyword, double value)
{
    int t = CKTtypelook(type);
    GENmodel *model = nullptr;
    if (CKTmodCrt(ckt, t, &model, intern(std::string("m_") + type)) == ERR_EXISTS)
        CKTfndMod(ckt, &t, &model, intern(std::string("m_") + type));
    GENinstance *inst = nullptr;
    CKTcrtElt(ckt, model, &inst, intern(name));
    CKTbindNode(ckt, inst, 1, a);
    CKTbindNode(ckt, inst, 2, b);
    IFvalue v = real(value);
    CKTpName(keyword, &v, ckt, t, inst->GENname, &inst);
    return inst;
}

std::string numbered(const char *prefix, int i)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%d", prefix, i);
    return buf;
}

// An RC ladder of n sections (1 kOhm, 1 nF) driven at its input. With the
// independent voltage source built in, a 1 V source (AC magnitude 1) steps
// it up from 0 under uic; otherwise its capacitors start at 1 V and discharge
// into the input, which a 1 kOhm resistor ties to ground.
bool buildLadder(CKTcircuit *ckt, int n)
{
    CKTnode *gnd = nullptr;
    CKTground(ckt, &gnd, intern("0"));
    CKTnode *prev = nullptr;
    CKTnewNode(ckt, &prev, intern("in"));
    bool driven = CKTtypelook("Vsource") >= 0;
    if (driven) {
        GENinstance *v = element(ckt, "Vsource", "v1", prev, gnd, "dc", 1.0);
        IFvalue ac = real(1.0);
        CKTpName("acmag", &ac, ckt, CKTtypelook("Vsource"), v->GENname, &v);
    } else {
        element(ckt, "Resistor", "rin", prev, gnd, "resistance", 1e3);
    }
    for (int i = 1; i <= n; i++) {
        CKTnode *node = nullptr;
        CKTnewNode(ckt, &node, intern(numbered("n", i)));
        element(ckt, "Resistor", numbered("r", i), prev, node, "resistance", 1e3);
        GENinstance *c =
            element(ckt, "Capacitor", numbered("c", i), node, gnd, "capacitance", 1e-9);
        if (!driven) {
            IFvalue ic = real(1.0);
            CKTpName("ic", &ic, ckt, CKTtypelook("Capacitor"), c->GENname, &c);
        }
        prev = node;
    }
    return driven;
}

struct Circuit {
    CKTcircuit *ckt = nullptr;
    TSKtask *task = nullptr;
    Circuit()
    {
        CKTinit(&ckt);
        CKTnewTask(ckt, &task, intern("task"));
    }
    ~Circuit()
    {
        CKTdelTask(task);
        CKTdestroy(ckt);
        names.clear();
        nodeNames.clear();
    }
    JOB *job(const char *type)
    {
        JOB *j = nullptr;
        CKTnewAnal(ckt, analysisIndex(type), intern(type), &j, task);
        return j;
    }
};

// Each case runs three times; the fastest run is reported, since the machine
// is shared and slower runs measure the neighbours.
constexpr int kRepeats = 3;

// The subnormal numbers (below about 2.2e-308, slow on some processors) in
// the last solution and the state vectors the run used.
long subnormals(const CKTcircuit *ckt)
{
    long count = 0;
    auto tally = [&](const double *v, int n) {
        for (int i = 0; v && i < n; i++)
            count += std::fpclassify(v[i]) == FP_SUBNORMAL;
    };
    tally(ckt->CKTrhsOld, ckt->CKTvecSize + 1);
    for (const double *states : ckt->CKTstates)
        tally(states, ckt->CKTnumStates);
    return count;
}

double stopTime = 1e-5; // the transient's end, "--stop SECONDS"

void transientOnce(int sections, bool last, double *best)
{
    Circuit c;
    bool driven = buildLadder(c.ckt, sections);
    JOB *tran = c.job("TRAN");
    setAnal(c.ckt, tran, "tstep", real(1e-7));
    setAnal(c.ckt, tran, "tstop", real(stopTime));
    setAnal(c.ckt, tran, "uic", integer(1));
    pointsOut = 0;
    double start = clockSeconds();
    int code = CKTdoJob(c.ckt, 1, c.task);
    double elapsed = std::min(clockSeconds() - start, *best);
    *best = elapsed;
    if (!last) return;
    STATistics *st = c.ckt->CKTstat;
    std::printf("| %6d | %s | %5ld | %4ld | %6ld | %8.3f | %8.1f | %6.2f | %ld | %d |\n", sections,
                driven ? "step" : "discharge", st->STATaccepted, st->STATrejected, st->STATtranIter,
                elapsed, 1e6 * elapsed / static_cast<double>(st->STATaccepted),
                1e9 * elapsed / static_cast<double>(st->STATaccepted) / sections, subnormals(c.ckt),
                code);
}

void transient(int sections)
{
    double best = 1e300;
    for (int i = 0; i < kRepeats; i++)
        transientOnce(sections, i == kRepeats - 1, &best);
}

void acSweepOnce(int sections, bool last, double *best)
{
    Circuit c;
    buildLadder(c.ckt, sections);
    JOB *ac = c.job("AC");
    setAnal(c.ckt, ac, "lin", integer(1));
    setAnal(c.ckt, ac, "numsteps", integer(100));
    setAnal(c.ckt, ac, "start", real(1e3));
    setAnal(c.ckt, ac, "stop", real(1e5));
    pointsOut = 0;
    double start = clockSeconds();
    int code = CKTdoJob(c.ckt, 1, c.task);
    double elapsed = std::min(clockSeconds() - start, *best);
    *best = elapsed;
    if (!last) return;
    std::printf("| %6d | %ld | %8.3f | %8.1f | %d |\n", sections, pointsOut, elapsed,
                1e6 * elapsed / static_cast<double>(pointsOut ? pointsOut : 1), code);
}

void acSweep(int sections)
{
    double best = 1e300;
    for (int i = 0; i < kRepeats; i++)
        acSweepOnce(sections, i == kRepeats - 1, &best);
}

} // namespace

// Arguments: the ladders' section counts (default 100, 1,000 and 10,000);
// "--stop SECONDS" the transient's end (default 10 us); "--no-ac" leaves out
// the AC sweep.
int main(int argc, char **argv)
{
    std::vector<int> sizes;
    bool ac = true;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--no-ac") == 0)
            ac = false;
        else if (std::strcmp(argv[i], "--stop") == 0 && i + 1 < argc)
            stopTime = std::atof(argv[++i]);
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) sizes = {100, 1000, 10000};
    IFsimulator *sim = nullptr;
    SIMinit(&frontEnd, &sim);
    init_time();
    std::printf(
        "Transient of an RC ladder (1 kOhm, 1 nF per section) to %g us, tstep 0.1 us, uic\n\n",
        stopTime * 1e6);
    std::printf(
        "| sections | drive | accepted | rejected | Newton iterations | run time (s) | "
        "per accepted step (us) | per step and section (ns) | subnormals left | result |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (int n : sizes)
        transient(n);
    if (!ac) return 0;
    std::printf("\nAC sweep, lin 100 points from 1 kHz to 100 kHz\n\n");
    std::printf(
        "| sections | points | run time (s) | per point (us) | result |\n|---|---|---|---|---|\n");
    acSweep(10000);
    return 0;
}
