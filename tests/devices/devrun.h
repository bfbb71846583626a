// Netlists of the device tests run in the test's own process, and values
// read back from their raw data.
#pragma once

#include <cmath>
#include <string>

#include "ftedefs.h"
#include "scratch.h"
#include "simrun.h"

namespace devrun {

using simrun::RawPlot;
using simrun::SimRun;

// Runs the netlist as a batch run does, in the work folder of that name.
inline SimRun run(const std::string &name, const std::string &netlist)
{
    ft_init();
    return simrun::runInProcess(WorkFolder(name), netlist);
}

// The real part of a variable at a point.
inline double re(const RawPlot &p, size_t i, const std::string &v)
{
    return p.at(i, v).real();
}

// The far end of an open RC line of total resistance and capacitance with
// product rc, t after a unit step at its near end (the distributed line).
inline double rcOpenStep(double t, double rc)
{
    double v = 1.0;
    for (int k = 0; k < 200; k++) {
        double m = 2 * k + 1;
        v -=
            4.0 / M_PI * ((k % 2) ? -1.0 : 1.0) / m * std::exp(-m * m * M_PI * M_PI * t / (4 * rc));
    }
    return v;
}

} // namespace devrun
