// Tests of the shipped model and subcircuit libraries: every model of
// MODEL.DAT and the op-amp of OPAMP.SUB placed on a sheet, exported, run
// through the simulator the build makes, and checked against its datasheet
// figures.
#include "analogfix.h"

#include "analog/analysis.h"
#include "analog/modeldlg.h"
#include "analog/modellib.h"
#include "plot/plotrec.h"
#include "plot/rawread.h"
#include "analog/simrun.h"
#include "model/fileio.h"
#include "schematic/nodenum.h"

#include <cmath>
#include <cstring>

namespace {

class ShippedModels : public AnalogTest {
protected:
    void SetUp() override
    {
        AnalogTest::SetUp();
        SetReplyPath(&Files.FileName, "PART.CIR");
        // Results are read only for a circuit shown in its window.
        OpenCircuitWindow();
        // The editor finds its libraries in the working directory.
        for (const char *file : {"MODEL.DAT", "OPAMP.SUB"})
            WriteText(dir + "/" + file, ReadText(ShippedFile(file)));
        SetAnalysisWord(Trailer.CircuitAnalysis, afAnalyses, amOperatingPoint);
        ground = PutGround(500, 500);
    }

    // A DC source from a node to ground.
    ObjListNode *Source(const char *desig, const char *volts)
    {
        ObjListNode *v = PutPart("DC Volts~", 0, 0, desig, volts);
        Wire(v, 2, ground, 1);
        return v;
    }

    // Runs the operating point and reads its plot; false when either failed.
    bool Run()
    {
        int result = RunCircuit();
        EXPECT_EQ(result, 1) << ReadText(dir + "/PART.ERR");
        int plots = ReadResults();
        EXPECT_EQ(plots, 1);
        return result == 1 && plots == 1;
    }

    // The operating-point voltage of a device's pin.
    double Volts(ObjListNode *d, int pin)
    {
        if (d->pins[pin] == Sheet.GndNode) return 0;
        std::string name = std::string("V(").append(std::to_string(d->pins[pin])) + ")";
        for (dvec *v = Plots.tPlot ? Plots.tPlot->pl_dvecs : nullptr; v; v = v->v_next)
            if (name == v->v_name) return v->v_realdata[0];
        ADD_FAILURE() << "no vector " << name;
        return NAN;
    }

    ObjListNode *ground = nullptr;
};

TEST_F(ShippedModels, EveryModelHasItsDescription)
{
    FILE *lib = OpenModelLib();
    ASSERT_NE(lib, nullptr);
    std::string line, description;
    for (const char *name : {"D1N4148", "D1N4001", "D1N4733", "D1N4742", "Q2N3904", "Q2N3906",
                             "J2N3819", "J2N5460", "MNMOS1", "MPMOS1"}) {
        std::rewind(lib);
        ASSERT_TRUE(FindModel(lib, nullptr, line, description, name)) << name;
        EXPECT_EQ(description.compare(0, 2, "* "), 0) << name;
        EXPECT_GT(description.size(), 20u) << name;
    }
    std::fclose(lib);
    // The device library's defaults name shipped models.
    for (const char *lib :
         {"Diode~", "NPN~", "PNP~", "N-JFET~", "P-JFET~", "N-MOSFET 3T~", "P-MOSFET 3T~"})
        EXPECT_NE(Lib(lib), nullptr) << lib;
}

TEST_F(ShippedModels, TheZenersAreOfferedToZenerDiodesOnly)
{
    // The model selection's list for a diode (netlist letter D) and for a
    // zener diode (d): names less their letter, in file order.
    auto offered = [](bool zener) {
        std::vector<std::string> names;
        FILE *lib = OpenModelLib();
        if (!lib) {
            ADD_FAILURE() << "no model library";
            return names;
        }
        for (const std::string &entry : ModelEntries(lib, ".MODEL", 'D', 0, zener))
            names.push_back(entry.substr(0, entry.find('\t')));
        std::fclose(lib);
        return names;
    };
    EXPECT_EQ(offered(true), (std::vector<std::string>{"1N4733", "1N4742"}));
    EXPECT_EQ(offered(false), (std::vector<std::string>{"1N4148", "1N4001"}));
}

TEST_F(ShippedModels, Diodes)
{
    // Forward: 0.62 V at 1 mA (switching diode), 0.6 V at 10 mA (rectifier).
    // Reverse: the zeners at their test currents.
    const struct {
        const char *model;
        const char *volts, *ohms;
        bool reverse;
        double low, high;
    } cases[] = {
        {"1N4148", "5", "4.38k", false, 0.58, 0.66},
        {"1N4001", "5", "440", false, 0.56, 0.64},
        {"1N4733", "12", "141", true, 5.0, 5.2},
        {"1N4742", "20", "381", true, 11.85, 12.15},
    };
    for (const auto &c : cases) {
        DisposeOfCircuit();
        ground = PutGround(500, 500);
        ObjListNode *v = Source("V1", c.volts);
        ObjListNode *r = PutPart("Resistor~", 0, 0, "R1", c.ohms);
        ObjListNode *d = PutPart("Diode~", 0, 0, "D1", c.model);
        Wire(v, 1, r, 1);
        Wire(r, 2, d, c.reverse ? 2 : 1);
        Wire(d, c.reverse ? 1 : 2, ground, 1);
        ASSERT_TRUE(Run()) << c.model;
        double across = Volts(d, c.reverse ? 2 : 1) - Volts(d, c.reverse ? 1 : 2);
        EXPECT_GT(across, c.low) << c.model;
        EXPECT_LT(across, c.high) << c.model;
    }
}

TEST_F(ShippedModels, BipolarTransistors)
{
    // Common emitter with 10 uA of base current: the current gain.
    for (const char *model : {"2N3904", "2N3906"}) {
        DisposeOfCircuit();
        ground = PutGround(500, 500);
        bool pnp = std::strcmp(model, "2N3906") == 0;
        ObjListNode *v = Source("V1", pnp ? "-10" : "10");
        ObjListNode *rb = PutPart("Resistor~", 0, 0, "R1", "930k");
        ObjListNode *rc = PutPart("Resistor~", 0, 0, "R2", "1k");
        ObjListNode *q = PutPart(pnp ? "PNP~" : "NPN~", 0, 0, "Q1", model);
        Wire(v, 1, rb, 1);
        Wire(v, 1, rc, 1);
        Wire(rb, 2, q, 2);
        Wire(rc, 2, q, 1);
        Wire(q, 3, ground, 1);
        ASSERT_TRUE(Run()) << model;
        double ib = (Volts(v, 1) - Volts(q, 2)) / 930e3, ic = (Volts(v, 1) - Volts(q, 1)) / 1e3;
        EXPECT_GT(ic / ib, pnp ? 120 : 140) << model;
        EXPECT_LT(ic / ib, pnp ? 220 : 260) << model;
    }
}

TEST_F(ShippedModels, JunctionFets)
{
    // Gate on the source: the drain carries its saturation current.
    const struct {
        const char *lib, *model, *volts;
        double low, high;
    } cases[] = {
        {"N-JFET~", "2N3819", "10", 8e-3, 12e-3},
        {"P-JFET~", "2N5460", "-10", -4e-3, -2.5e-3},
    };
    for (const auto &c : cases) {
        DisposeOfCircuit();
        ground = PutGround(500, 500);
        ObjListNode *v = Source("V1", c.volts);
        ObjListNode *rd = PutPart("Resistor~", 0, 0, "R1", "100");
        ObjListNode *j = PutPart(c.lib, 0, 0, "J1", c.model);
        Wire(v, 1, rd, 1);
        Wire(rd, 2, j, 1);
        Wire(j, 2, ground, 1);
        Wire(j, 3, ground, 1);
        ASSERT_TRUE(Run()) << c.model;
        double id = (Volts(v, 1) - Volts(j, 1)) / 100;
        EXPECT_GT(id, c.low) << c.model;
        EXPECT_LT(id, c.high) << c.model;
    }
}

TEST_F(ShippedModels, MosFets)
{
    // 10 V on the gate and on the drain through 1 ohm: the saturation
    // current of the datasheet figure.
    const struct {
        const char *lib, *model, *volts;
        double low, high;
    } cases[] = {
        {"N-MOSFET 3T~", "NMOS1", "10", 0.4, 0.65},
        {"P-MOSFET 3T~", "PMOS1", "-10", -0.35, -0.2},
    };
    for (const auto &c : cases) {
        DisposeOfCircuit();
        ground = PutGround(500, 500);
        ObjListNode *v = Source("V1", c.volts);
        ObjListNode *rd = PutPart("Resistor~", 0, 0, "R1", "1");
        ObjListNode *m = PutPart(c.lib, 0, 0, "M1", c.model);
        Wire(v, 1, rd, 1);
        Wire(v, 1, m, 2);
        Wire(rd, 2, m, 1);
        Wire(m, 3, ground, 1);
        ASSERT_TRUE(Run()) << c.model;
        double id = Volts(v, 1) - Volts(m, 1);
        EXPECT_GT(id, c.low) << c.model;
        EXPECT_LT(id, c.high) << c.model;
    }
}

TEST_F(ShippedModels, OpAmpInvertingAmplifier)
{
    // Gain -10 from 1k and 10k; a large input drives the output into its
    // clamp, within 1.5 V and a diode of the supply.
    for (const char *in : {"0.5", "-3"}) {
        DisposeOfCircuit();
        ground = PutGround(500, 500);
        ObjListNode *vp = Source("V1", "15"), *vn = Source("V2", "-15"), *vi = Source("V3", in);
        ObjListNode *r1 = PutPart("Resistor~", 0, 0, "R1", "1k");
        ObjListNode *r2 = PutPart("Resistor~", 0, 0, "R2", "10k");
        ObjListNode *rl = PutPart("Resistor~", 0, 0, "R3", "10k");
        ObjListNode *u = PutPart("Op-Amp~", 0, 0, "U1", "OPAMP1");
        ASSERT_NE(u, nullptr);
        Wire(vi, 1, r1, 1);
        Wire(r1, 2, u, 2);
        Wire(r2, 1, u, 2);
        Wire(r2, 2, u, 5);
        Wire(u, 1, ground, 1);
        Wire(vp, 1, u, 3);
        Wire(vn, 1, u, 4);
        Wire(rl, 1, u, 5);
        Wire(rl, 2, ground, 1);
        ASSERT_TRUE(Run()) << in;
        double out = Volts(u, 5);
        if (std::strcmp(in, "0.5") == 0) {
            EXPECT_NEAR(out, -5.0, 5e-3);
            EXPECT_NEAR(Volts(u, 2), 0, 1e-3);
        } else {
            EXPECT_GT(out, 12.5);
            EXPECT_LT(out, 14);
        }
    }
}

} // namespace
