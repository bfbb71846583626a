// What the junction FET and the GaAs MESFET share, checked on both from one
// table: the drain sweep of the default model along its law, and the pole
// at the gate from the small-signal capacitances.
#include <gtest/gtest.h>

#include "fetlaws.h"
#include "semibench.h"

using simtest::points;
using simtest::re;

namespace {

struct Device {
    const char *name;
    const char *type;
    double (*law)(double vds); // the default model's drain current at vgs = 0
};

const Device devices[] = {
    {"JFET", "njf", [](double vds) { return fetlaw::jfet(0.0, vds, 1e-4, -2, 0, 1, 0); }},
    {"MES", "nmf", [](double vds) { return fetlaw::mes(0.0, vds, 2.5e-3, -2, 2, 0, 0.3); }},
};

// Gate ("in") and drain ("out") driven against the grounded source: a sweep
// of the drain voltage at vgs = 0 runs through the linear region into
// saturation along the law.
TEST(FieldEffect, DcSweepOfTheDrainVoltage)
{
    for (const Device &d : devices) {
        semitest::Biased f(d.name, d.type, {"out", "in", "0"}, 0.0, 0.0, {});
        const simtest::Run *run = semitest::sweep(f.b, "vout", 0.0, 5.0, 0.25);
        ASSERT_NE(run, nullptr) << d.name;
        ASSERT_EQ(points(*run), 21u) << d.name;
        for (size_t i = 0; i < points(*run); i++) {
            double vds = run->refs[i];
            double expect = d.law(vds);
            EXPECT_NEAR(-re(*run, i, "vout#branch"), expect, 1e-9 * expect + 1e-11)
                << d.name << " " << vds;
        }
    }
}

TEST(FieldEffect, GatePole)
{
    for (const Device &d : devices)
        semitest::expectGatePole(d.name);
}

} // namespace
