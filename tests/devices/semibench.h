// Semiconductor device tests: a device whose control and output terminals
// two voltage sources drive against the grounded common terminal.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "simbench.h"

namespace semitest {

using Params = std::vector<std::pair<std::string, IFvalue>>;

// The model "m1" of the device type with the polarity flag (e.g. "npn")
// set, one instance "x1" on the terminals given (node "in" is driven by the
// source "vin", node "out" by "vout", "0" is ground) and an OP job.
struct Biased {
    simtest::Bench b;
    GENmodel *m = nullptr;
    GENinstance *dev = nullptr;

    Biased(const char *device, const char *polarity, const std::vector<std::string> &terminals,
           double vin, double vout, Params model = {})
    {
        model.push_back({polarity, testfe::integer(1)});
        m = b.model(device, "m1", model);
        b.add("Vsource", "vin", {"in", "0"}, {{"dc", testfe::real(vin)}});
        b.add("Vsource", "vout", {"out", "0"}, {{"dc", testfe::real(vout)}});
        dev = b.add(device, "x1", terminals, {}, "m1");
        b.job("OP");
    }
    double ask(const char *what) { return b.ask(dev, what); }
    // The currents the two sources deliver into the device.
    double outCurrent() { return -simtest::re(*b.find("OP"), 0, "vout#branch"); }
    double inCurrent() { return -simtest::re(*b.find("OP"), 0, "vin#branch"); }
};

// A DC sweep of the named source's value, run; the run's points, or null.
inline const simtest::Run *sweep(simtest::Bench &b, const char *source, double start, double stop,
                                 double step)
{
    b.analysis("DC", "DC",
               {{"name1", testfe::name(source)},
                {"start1", testfe::real(start)},
                {"stop1", testfe::real(stop)},
                {"step1", testfe::real(step)}});
    return b.run() == 0 ? b.find("DC") : nullptr;
}

// The first pole of the impedance at a node (a current drive between the
// node and ground, the voltage there), or NaN when the analysis fails.
inline double firstPole(simtest::Bench &b, const char *node)
{
    JOB *pz = b.job("PZ");
    b.setAnode(pz, "nodei", node);
    b.setAnode(pz, "nodeg", "0");
    b.setAnode(pz, "nodej", node);
    b.setAnode(pz, "nodek", "0");
    b.setA(pz, "cur", 1);
    b.setA(pz, "pol", 1);
    const simtest::Run *run = b.run() == 0 ? b.find("PZ") : nullptr;
    if (!run || run->columns.empty()) return NAN;
    return simtest::value(*run, 0, run->columns[0]).real();
}

// The pole at the gate of a FET of the device type driven there through
// 1 MOhm, drain and source held: -(1/Rg + ggs + ggd) / (cgs + cgd) at the
// bias, the capacitances as the small-signal load left them in the charge
// slots.
inline void expectGatePole(const char *device)
{
    simtest::Bench b;
    b.model(device, "m1", {{"cgs", testfe::real(2e-12)}, {"cgd", testfe::real(1e-12)}});
    b.add("Vsource", "vg", {"vg", "0"}, {{"dc", testfe::real(-1.0)}});
    b.R("rg", "vg", "g", 1e6);
    b.add("Vsource", "vd", {"d", "0"}, {{"dc", testfe::real(3.0)}});
    GENinstance *x = b.add(device, "x1", {"d", "g", "0"}, {}, "m1");
    double pole = firstPole(b, "g");
    double expect =
        -(1e-6 + b.ask(x, "ggs") + b.ask(x, "ggd")) / (b.ask(x, "qgs") + b.ask(x, "qgd"));
    EXPECT_NEAR(pole, expect, 1e-6 * std::fabs(expect)) << device;
}

// A noise analysis of the voltage at node output (against ground) referred
// to the source input, one point a decade from start to stop.
inline JOB *noiseJob(simtest::Bench &b, const char *output, const char *input, double start,
                     double stop)
{
    JOB *job = b.job("NOISE");
    b.setAnode(job, "output", output);
    b.setAnode(job, "outputref", "0");
    b.setA(job, "input", testfe::name(input));
    b.setA(job, "dec", 1);
    b.setA(job, "numsteps", 1);
    b.setA(job, "start", start);
    b.setA(job, "stop", stop);
    b.setA(job, "ptspersum", 1);
    return job;
}

// The noise analysis's density run, or null.
inline const simtest::Run *noiseDensity(const simtest::Bench &b)
{
    return b.find("Noise Spectral Density Curves - (V^2 or A^2)/Hz");
}

// Whether the run was refused with exactly one message holding the text.
inline bool refused(simtest::Bench &b, const char *text)
{
    return b.run() == ERR_PARAMETER_VALUE && testfe::countMessages(text) == 1;
}

} // namespace semitest
