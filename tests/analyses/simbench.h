// Circuit bench for the analysis and device tests: the shared test front end
// with shortcuts for passive elements, parameters by keyword and captured runs.
#pragma once

#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "testfe.h"

namespace simtest {

using Run = testfe::Plot;

// Value of a column at point i of a real or complex run.
std::complex<double> value(const Run &run, std::size_t i, const std::string &col);
inline double re(const Run &run, std::size_t i, const std::string &col)
{
    return value(run, i, col).real();
}
// Number of points of a run.
std::size_t points(const Run &run);
// The scale attribute set on the reference column (0 when none).
int refScale(const Run &run);

class Bench : public testfe::TestCircuit {
public:
    Bench();
    ~Bench();

    IFuid uid(const std::string &text) { return testfe::uid(text); }
    int eq(const std::string &name) { return node(name)->number; }

    GENinstance *R(const std::string &name, const std::string &a, const std::string &b,
                   double ohms);
    GENinstance *C(const std::string &name, const std::string &a, const std::string &b,
                   double farads);
    GENinstance *L(const std::string &name, const std::string &a, const std::string &b,
                   double henries);

    // Instance parameters by keyword, and a query by keyword (NaN on failure).
    int set(GENinstance *inst, const char *keyword, IFvalue value);
    int set(GENinstance *inst, const char *keyword, double value)
    {
        return set(inst, keyword, testfe::real(value));
    }
    double ask(GENinstance *inst, const char *keyword);

    // A job of the named analysis ("TRAN", "AC", ...), named like the analysis,
    // and its parameters by keyword.
    JOB *job(const char *type);
    int setA(JOB *job, const char *keyword, IFvalue value);
    int setA(JOB *job, const char *keyword, double value);
    int setAnode(JOB *job, const char *keyword, const std::string &nodeName);

    const Run *find(const std::string &runName) const;
    const std::vector<Run> &runs() const { return testfe::rec.plots; }
    // What the engine wrote to the listing stream.
    std::string listing();

private:
    FILE *listing_ = nullptr;
    FILE *savedOut_ = nullptr;
    char *listingBuf_ = nullptr;
    std::size_t listingSize_ = 0;
};

} // namespace simtest
