// Netlists of the device tests run in the test's own process, and values
// read back from their raw data.
#pragma once

#include <string>

#include "ftedefs.h"
#include "simrun.h"

namespace devrun {

using simrun::RawPlot;
using simrun::SimRun;

// Runs the netlist as a batch run does, in <build>/tests/devices/work/<name>.
inline SimRun run(const std::string &name, const std::string &netlist)
{
    ft_init();
    return simrun::runInProcess(std::string(PKG_BINARY_DIR) + "/tests/devices/work/" + name,
                                netlist);
}

// The real part of a variable at a point.
inline double re(const RawPlot &p, size_t i, const std::string &v) { return p.at(i, v).real(); }

} // namespace devrun
