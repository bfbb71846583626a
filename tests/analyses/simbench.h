// Circuit fixture for the analysis and device tests: builds circuits through
// the engine's database calls and captures every output run in memory.
#pragma once

#include <complex>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ckt.h"
#include "devframe.h"
#include "frontend.h"

namespace simtest {

// One captured output run.
struct OutRun {
    std::string name;
    std::string refName;              // empty: no reference column
    int dataType = 0;                 // PARM_REAL or PARM_COMPLEX
    std::vector<std::string> columns;
    std::vector<double> refs;         // reference values (real part)
    std::vector<std::vector<std::complex<double>>> points;
    std::vector<int> refAttributes;   // SCALE_* set on the reference column
    bool ended = false;

    int column(const std::string &col) const;
    // Value of a column at point i (real part for real runs).
    std::complex<double> at(size_t i, const std::string &col) const;
    double re(size_t i, const std::string &col) const { return at(i, col).real(); }
};

// The in-memory front end; one per test.
class Bench {
public:
    Bench();
    ~Bench();
    Bench(const Bench &) = delete;
    Bench &operator=(const Bench &) = delete;

    CKTcircuit *ckt = nullptr;
    TSKtask *task = nullptr;

    // A stable uid for a text.
    IFuid uid(const std::string &text);
    // Node by name; "0" is ground.
    CKTnode *node(const std::string &name);
    int eq(const std::string &name) { return node(name)->number; }

    // A device of the named type (e.g. "Capacitor") on the given nodes, under
    // the type's default model (or the named one).
    GENinstance *add(const char *type, const std::string &name, std::vector<std::string> nodes,
                     const std::string &model = "");
    GENmodel *model(const char *type, const std::string &name);
    // Instance and model parameters by keyword.
    int set(GENinstance *inst, const char *keyword, double value);
    int setFlag(GENinstance *inst, const char *keyword, int value = 1);
    int setName(GENinstance *inst, const char *keyword, const std::string &name);
    int setModel(GENmodel *model, const char *keyword, double value);
    double ask(GENinstance *inst, const char *keyword);

    // Convenience elements.
    GENinstance *R(const std::string &name, const std::string &a, const std::string &b, double ohms);
    GENinstance *C(const std::string &name, const std::string &a, const std::string &b, double farads);
    GENinstance *L(const std::string &name, const std::string &a, const std::string &b, double henries);

    // A job of the named analysis ("TRAN", "AC", ...).
    JOB *analysis(const char *type, const std::string &name = "");
    int setA(JOB *job, const char *keyword, double value);
    int setAint(JOB *job, const char *keyword, int value);
    int setAnode(JOB *job, const char *keyword, const std::string &nodeName);
    int setAuid(JOB *job, const char *keyword, const std::string &name);
    int option(const char *keyword, IFvalue value);

    int run();

    const OutRun *find(const std::string &runName) const;
    std::vector<std::unique_ptr<OutRun>> runs;
    std::vector<std::string> messages;
    std::string listing() const;

    // Front-end callbacks.
    static int newUid(CKTcircuit *, IFuid *out, IFuid old, const char *suffix, int kind, IFnode *node);
    static int delUid(CKTcircuit *, IFuid, int);
    static int pauseTest();
    static double secondsNow();
    static void error(int flags, const char *format, IFuid *names);
    static int beginPlot(CKTcircuit *, JOB *, IFuid runName, IFuid refName, int refType, int numNames,
                         IFuid *names, int dataType, IFplot *plot);
    static int data(IFplot plot, IFvalue *ref, IFvalue *values);
    static int endPlot(IFplot plot);
    static int attributes(IFplot plot, IFuid column, int attribute, IFvalue *value);

private:
    std::set<std::string> names_;
    std::map<std::string, CKTnode *> nodes_;
    std::map<std::string, GENmodel *> defaultModels_;
    FILE *listing_ = nullptr;
    char *listingBuf_ = nullptr;
    size_t listingSize_ = 0;
};

int typeOf(const char *name);

} // namespace simtest
