// Semiconductor device tests: a device whose control and output terminals
// two voltage sources drive against the grounded common terminal.
#pragma once

#include <string>
#include <utility>
#include <vector>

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

// Whether the run was refused with exactly one message holding the text.
inline bool refused(simtest::Bench &b, const char *text)
{
    return b.run() == ERR_PARAMETER_VALUE && testfe::countMessages(text) == 1;
}

} // namespace semitest
