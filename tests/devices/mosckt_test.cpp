// MOSFET circuits from netlists: the model card's level picks the device
// type, CMOS inverters switch where hand analysis puts them, rings of five
// oscillate at the estimated period, rings of 101 and 91 from their balance
// in the fundamental mode, the pole of an amplifier, operating points with
// nodesets at a balance, and operating points that only the retry with
// adaptive source steps or the relaxation finds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "devrun.h"

using devrun::re;
using simrun::RawPlot;
using simrun::SimRun;

namespace {

SimRun simana(const std::string &caseName, const std::string &netlist)
{
    SimRun r = devrun::run("mos_" + caseName, netlist);
    std::erase(r.messages, '\r');
    return r;
}

// A matched pair: kp 2e-5 at W/L 10 gives Beta 2e-4, thresholds of 1 V.
// Level 3 has no lambda: its output conductance comes from the doping.
std::string models(int level, double knRatio = 1)
{
    std::string common = std::string(" level=").append(std::to_string(level)) +
                         (level == 3 ? " nsub=1e15 kappa=0.2 vto=" : " lambda=0.02 vto=");
    return ".model n nmos" + common + "1 kp=" + std::to_string(2e-5 * knRatio) + "\n.model p pmos" +
           common + "-1 kp=2e-5\n";
}

const char *inverter = "mn out in 0 0 n w=100u l=10u\n"
                       "mp out in vdd vdd p w=100u l=10u\n";

// The input voltage where the transfer curve crosses out = in.
double switchingVoltage(const RawPlot &p)
{
    for (size_t i = 1; i < p.points.size(); i++) {
        double a = re(p, i - 1, "out") - re(p, i - 1, "in");
        double b = re(p, i, "out") - re(p, i, "in");
        if (a >= 0 && b < 0) {
            double x0 = re(p, i - 1, "in"), x1 = re(p, i, "in");
            return x0 + (x1 - x0) * a / (a - b);
        }
    }
    return NAN;
}

// A ring of five inverters on the models n and p, 1 pF on every node; the
// operating point holds the nodes where the start needs them (one stage off
// its logic level) and lets go at the first time step.
std::string ring(const std::string &models, const std::string &geometry = "w=100u l=10u",
                 const std::string &stop = "100n")
{
    std::string net = "ring\nvdd vdd 0 5\n";
    for (int i = 1; i <= 5; i++) {
        std::string in = std::to_string(i), out = std::to_string(i % 5 + 1);
        net += "mn" + in + " " + out + " " + in + " 0 0 n " + geometry + "\n";
        net += "mp" + in + " " + out + " " + in + " vdd vdd p " + geometry + "\n";
        net += "c" + in + " " + out + " 0 1p\n";
    }
    return net + models + ".ic v(1)=0 v(2)=5 v(3)=0 v(4)=5 v(5)=5\n.tran 0.05n " + stop +
           "\n.end\n";
}

// The times a node rises through 2.5 V (half the 5 V supply).
std::vector<double> rises(const RawPlot &p, const std::string &node)
{
    std::vector<double> up;
    for (size_t i = 1; i < p.points.size(); i++) {
        double a = re(p, i - 1, node) - 2.5, b = re(p, i, node) - 2.5;
        if (a < 0 && b >= 0) {
            double t0 = re(p, i - 1, "time"), t1 = re(p, i, "time");
            up.push_back(t0 + (t1 - t0) * -a / (b - a));
        }
    }
    return up;
}

// The mean period of node 1 rising through VDD / 2, the first rise left
// out; 0 with fewer than three rises.
double period(const RawPlot &p)
{
    std::vector<double> up = rises(p, "V(1)");
    return up.size() < 3 ? 0 : (up.back() - up[1]) / (up.size() - 2);
}

// The lowest and highest value of node 3 over the second half of the run.
void swing(const RawPlot &p, double *lo, double *hi)
{
    *lo = 5;
    *hi = 0;
    for (size_t i = p.points.size() / 2; i < p.points.size(); i++) {
        *lo = std::fmin(*lo, re(p, i, "V(3)"));
        *hi = std::fmax(*hi, re(p, i, "V(3)"));
    }
}

TEST(MosCircuits, ModelCardLevelPicksTheDeviceType)
{
    // eta belongs to level 3 only: the level 1 card says it does not know it.
    SimRun r = simana("levels", "levels\nvd d 0 5\nvg g 0 3\n"
                                "m1 d g 0 0 one w=100u l=10u\n"
                                "m3 d g 0 0 three w=100u l=10u\n"
                                ".model one nmos level=1 kp=2e-5 vto=1 eta=1\n"
                                ".model three nmos level=3 kp=2e-5 vto=1 eta=1\n"
                                ".op\n.end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    EXPECT_NE(r.messages.find("unrecognized parameter (eta) - ignored"), std::string::npos)
        << r.messages;
    EXPECT_EQ(r.messages.find("level=3 kp=2e-5 vto=1 eta=1\n\t"), std::string::npos) << r.messages;
    const RawPlot *op = r.plot("Operating Point");
    ASSERT_NE(op, nullptr);
    // Level 1: 0.4 mA; level 3 with static feedback conducts more.
    double i = -re(*op, 0, "vd#branch");
    EXPECT_GT(i, 2 * 4.0e-4);
}

TEST(MosCircuits, Level2TakesUtraAndLeavesTheCurrentAsIs)
{
    // utra, the transverse-field coefficient of the mobility, is a level 2
    // model parameter that no formula uses: the card takes it without a
    // message, and the drain current is the one without it.
    double current[2];
    for (int withUtra = 0; withUtra < 2; withUtra++) {
        SimRun r = simana(std::string("utra").append(std::to_string(withUtra)),
                          std::string("utra\nvd d 0 5\nvg g 0 3\nm1 d g 0 0 two w=10u l=10u\n"
                                      ".model two nmos level=2 vto=1 kp=2e-5") +
                              (withUtra ? " utra=.3" : "") + "\n.op\n.end\n");
        ASSERT_EQ(r.exitCode, 0) << r.messages;
        EXPECT_EQ(r.messages.find("unrecognized"), std::string::npos) << r.messages;
        const RawPlot *op = r.plot("Operating Point");
        ASSERT_NE(op, nullptr);
        current[withUtra] = -re(*op, 0, "vd#branch");
    }
    // Saturation, Beta 2e-5 at W/L 1: about Beta/2 (vgs - vto)^2 = 40 uA.
    EXPECT_NEAR(current[0], 4e-5, 1e-5);
    EXPECT_EQ(current[1], current[0]);
}

TEST(MosCircuits, Level3LogicWithAFloatingNodeRunsHot)
{
    // Level 3 CMOS: inverters, a transmission gate that leaves its node
    // floating while the enable is low (the gate overlaps couple it above
    // the supply, forward-biasing its junctions past fc pb), an inverter and
    // a NAND behind it. Away from tnom the junction charge's extension above
    // fc pb was formed with the model's pb while the switch-over sat at the
    // temperature's: the charge jumped there and the run stopped "Timestep
    // too small" at 75 and 125 C.
    const char *deck =
        "vdd vdd 0 5\nvin in 0 pulse(0 5 2n 1n 1n 20n 40n)\nven en 0 pulse(0 5 10n 1n 1n 15n 40n)\n"
        "mp1 inb in vdd vdd p w=20u l=2u ad=40p as=40p pd=24u ps=24u\n"
        "mn1 inb in 0 0 n w=10u l=2u ad=20p as=20p pd=14u ps=14u\n"
        "mp2 enb en vdd vdd p w=20u l=2u ad=40p as=40p pd=24u ps=24u\n"
        "mn2 enb en 0 0 n w=10u l=2u ad=20p as=20p pd=14u ps=14u\n"
        "mn3 dyn en inb 0 n w=10u l=2u ad=20p as=20p pd=14u ps=14u\n"
        "mp3 dyn enb inb vdd p w=20u l=2u ad=40p as=40p pd=24u ps=24u\n"
        "mp4 out dyn vdd vdd p w=20u l=2u ad=40p as=40p pd=24u ps=24u\n"
        "mn4 out dyn 0 0 n w=10u l=2u ad=20p as=20p pd=14u ps=14u\n"
        "mp5 nd out vdd vdd p w=20u l=2u ad=40p as=40p pd=24u ps=24u\n"
        "mp6 nd en vdd vdd p w=20u l=2u ad=40p as=40p pd=24u ps=24u\n"
        "mn5 nd out x 0 n w=10u l=2u ad=20p as=20p pd=14u ps=14u\n"
        "mn6 x en 0 0 n w=10u l=2u ad=20p as=20p pd=14u ps=14u\n"
        ".model n nmos level=3 vto=0.8 kp=50u gamma=0.5 phi=0.7 tox=2e-8 nsub=1e16 theta=0.05\n"
        "+ eta=0.02 kappa=0.2 vmax=1e5 cgso=2e-10 cgdo=2e-10 cj=3e-4 cjsw=3e-10 js=1e-4 is=1e-14\n"
        ".model p pmos level=3 vto=-0.8 kp=20u gamma=0.5 phi=0.7 tox=2e-8 nsub=1e16 theta=0.05\n"
        "+ eta=0.02 kappa=0.2 vmax=1e5 cgso=2e-10 cgdo=2e-10 cj=3e-4 cjsw=3e-10 js=1e-4 is=1e-14\n"
        ".tran 0.2n 80n\n.end\n";
    for (int temp : {27, 75, 125}) {
        SCOPED_TRACE(temp);
        SimRun r = simana("hot" + std::to_string(temp),
                          "level 3 logic\n.options temp=" + std::to_string(temp) + "\n" + deck);
        ASSERT_EQ(r.exitCode, 0) << r.messages;
        const RawPlot *p = r.plot("Transient Analysis");
        ASSERT_NE(p, nullptr);
        size_t last = p->points.size() - 1;
        EXPECT_DOUBLE_EQ(re(*p, last, "time"), 80e-9);
        auto at = [&](double t, const char *v) {
            size_t k = 0;
            while (k < last && re(*p, k, "time") < t)
                k++;
            return re(*p, k, v);
        };
        // Enabled with the input high: the floating node low, out high, the
        // NAND low; later, input low and the gate closed: out stays low.
        EXPECT_GT(at(15e-9, "out"), 4.5);
        EXPECT_LT(at(15e-9, "nd"), 0.5);
        EXPECT_LT(at(50e-9, "out"), 0.5);
        EXPECT_GT(at(50e-9, "nd"), 4.5);
    }
}

// A latch of level-2 transistors: a cross-coupled PMOS pair bridged by two
// NMOS whose gates are held up only by leakage, and chains of nodes held
// only by leakage (c2, c3 and the drain of off transistors). Its operating
// point is found at every supply from 3.0 to 3.6 V. From 3.28 to 3.36 V the
// direct attempt cycles (the node between the bridging pair, held by their
// subthreshold currents alone, jumps by hundreds of volts while their drain
// limiters swing between 2 and 4 V) and gmin stepping finds it; there the
// leakage nodes settle to 0 V through 1e-300 V and less, where the doping's
// lambda must not turn the level-2 current into NaN. Hand values at every
// supply: the on PMOS mp9 and mp12, with nothing else at their sources,
// put q at the supply and d1 at vw's 3 V; the inverter (mn10, mp11) then
// puts gl at 0 V.
TEST(MosCircuits, LatchWithLeakageNodesAtEverySupply)
{
    const std::string latch =
        ".model nch nmos level=2 vto=0.6 kp=60u gamma=0.45 phi=0.7 tox=17.5n nsub=1.4e17\n"
        "+ nfs=2.5e3 xj=2n ld=40n vmax=1.25e5 neff=1.2 delta=3\n"
        ".model pch pmos level=2 vto=-0.6 kp=24u gamma=0.8 phi=1 tox=17.5n nsub=3.4e15\n"
        "+ nfs=1e11 xj=7n ld=40n uexp=0.1 vmax=1.3e5 neff=21 delta=6\n"
        "vw w 0 3\nvz z 0 0\n"
        "mp1 1 b a 1 pch l=0.8u w=7u\nmp2 b a 1 1 pch l=0.8u w=7u\n"
        "mn1 m ga a 0 nch l=0.8u w=2.4u\nmn2 b gb m 0 nch l=0.8u w=2.4u\n"
        "mp3 1 ha ga 1 pch l=0.8u w=6.4u\nmp4 1 hb gb 1 pch l=0.8u w=6.4u\n"
        "mp5 w 1 ha 1 pch l=0.8u w=3u\nmp6 w 1 hb 1 pch l=0.8u w=3u\n"
        "mn7 c1 z c2 0 nch l=0.8u w=2.2u\nmn8 c3 c2 0 0 nch l=0.8u w=4u\n"
        "mp9 1 c3 q 1 pch l=0.8u w=4u\nmn10 gl q 0 0 nch l=0.8u w=4.4u\n"
        "mp11 1 q gl 1 pch l=0.8u w=9u\nmp12 w gl d1 1 pch l=0.8u w=3u\n.op\n.end\n";
    for (int mv = 3000; mv <= 3600; mv += 10) {
        double vdd = mv / 1000.0;
        char supply[16];
        std::snprintf(supply, sizeof supply, "%.2f", vdd);
        SimRun r = simana("latch_" + std::to_string(mv),
                          std::string("latch\nvdd 1 0 ") + supply + "\n" + latch);
        ASSERT_EQ(r.exitCode, 0) << supply << "\n" << r.messages;
        ASSERT_EQ(r.plots.size(), 1u) << supply;
        const RawPlot &p = r.plots[0];
        EXPECT_NEAR(re(p, 0, "V(1)"), vdd, 1e-12) << supply;
        EXPECT_NEAR(re(p, 0, "q"), vdd, 1e-6) << supply;
        EXPECT_NEAR(re(p, 0, "d1"), 3, 1e-6) << supply;
        EXPECT_NEAR(re(p, 0, "gl"), 0, 1e-6) << supply;
    }
}

TEST(MosCircuits, RefusedModelOnItsCard)
{
    SimRun r = simana("refused", "refused\nvd d 0 5\nm1 d d 0 0 bad\n"
                                 ".model bad nmos level=2 tox=0\n.op\n.end\n");
    EXPECT_NE(r.messages.find("model bad: tox = 0 must be positive; model refused"),
              std::string::npos)
        << r.messages;
}

TEST(MosCircuits, RingOfFiveOscillates)
{
    // Five inverters of Beta 2e-4 and thresholds of 0.5 V at 5 V, 1 pF on
    // every node and no device capacitances. By hand: a step discharges C
    // from VDD to VDD/2 in tstep = C / (Beta Vov) (2 Vt / Vov + ln(4 Vov /
    // VDD - 1)) = 1.309 ns (Vov = VDD - Vt) and from 90 % to 10 % in
    // tf = C / (Beta Vov) ln(17) = 3.148 ns; an input as slow as that output
    // gives tp = sqrt(tstep^2 + (tf / 2)^2) = 2.047 ns, and five stages
    // oscillate with the period 10 tp.
    SimRun r = simana("ring", ring(".model n nmos kp=2e-5 vto=0.5\n"
                                   ".model p pmos kp=2e-5 vto=-0.5\n"));
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("Transient Analysis");
    ASSERT_NE(p, nullptr);
    double vov = 4.5, scale = 1e-12 / (2e-4 * vov);
    double tstep = scale * (2 * 0.5 / vov + std::log(4 * vov / 5 - 1));
    double tf = scale * std::log(17.0);
    double estimate = 10 * std::sqrt(tstep * tstep + tf * tf / 4);
    EXPECT_NEAR(estimate, 20.47e-9, 0.01e-9);
    EXPECT_NEAR(period(*p), estimate, 0.2 * estimate);
    double lo, hi;
    swing(*p, &lo, &hi);
    EXPECT_LT(lo, 0.05);
    EXPECT_GT(hi, 4.95);
}

// Seventy transistors of one model, each with a gate pulse and a drain
// resistor of its own and one of seven widths, against the same seventy
// each on a model of its own. The load takes a model's instances in runs
// (of 64) step by step, and instances of one width share their constants;
// the second deck makes runs of one, as the load of one instance at a time.
// No element of the matrix has two transistors in it, so every value of the
// transient must agree bit for bit.
TEST(MosCircuits, AModelsInstancesLoadTogetherAsEachAlone)
{
    const int count = 70;
    const std::string card = " nmos level=1 vto=0.7 kp=1.1e-4 lambda=0.05 tox=2e-8 cgso=3e-10 "
                             "cgdo=3e-10 cj=5e-4 cjsw=2e-10\n";
    auto deck = [&](bool ownModels) {
        std::string d = "one model or seventy\nvdd vdd 0 3.3\n";
        for (int k = 1; k <= count; k++) {
            std::string n = std::to_string(k);
            std::string model = ownModels ? "n" + n : "n";
            d += "vg" + n + " g" + n + " 0 pulse(0 3.3 " + std::to_string(0.05 * k) +
                 "n 0.2n 0.2n 2n 10n)\nr" + n + " vdd d" + n + " " +
                 std::to_string(5000 + 100 * k) + "\nm" + n + " d" + n + " g" + n + " 0 0 " +
                 model + " w=" + std::to_string(1 + 0.1 * (k % 7)) +
                 "u l=1u ad=4p as=4p pd=6u ps=6u\n";
            if (ownModels) d += ".model " + model + card;
        }
        if (!ownModels) d += ".model n" + card;
        return d + ".tran 0.05n 6n\n.end\n";
    };
    SimRun together = simana("runs", deck(false));
    SimRun alone = simana("alone", deck(true));
    ASSERT_EQ(together.exitCode, 0) << together.messages;
    ASSERT_EQ(alone.exitCode, 0) << alone.messages;
    const RawPlot *p = together.plot("Transient Analysis");
    const RawPlot *q = alone.plot("Transient Analysis");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(p->vars, q->vars);
    ASSERT_EQ(p->points.size(), q->points.size());
    for (size_t i = 0; i < p->points.size(); i++)
        for (size_t v = 0; v < p->vars.size(); v++)
            ASSERT_EQ(p->points[i][v], q->points[i][v]) << p->vars[v] << " at point " << i;
    // The transistors switched: the last one's drain fell well below the
    // supply while its gate was high.
    double lowest = 3.3;
    for (size_t i = 0; i < p->points.size(); i++)
        lowest = std::fmin(lowest, re(*p, i, "d70"));
    EXPECT_LT(lowest, 1.0);
}

TEST(MosCircuits, AmplifierPoleFromItsOutputResistance)
{
    // Common source into 10 kOhm with 10 pF: the pole at -1 / (Rout C),
    // Rout = 10k || 1 / gds, gds = lambda Id / (1 + lambda Vds).
    SimRun r = simana("pole", "pole\nvdd dd 0 5\nrl dd d 10k\ncl d 0 10p\n"
                              "vg g 0 dc 2 ac 1\nm1 d g 0 0 n w=100u l=10u\n"
                              ".model n nmos kp=2e-5 vto=1 lambda=0.02\n"
                              ".pz g 0 d 0 vol pol\n.op\n.end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *op = r.plot("Operating Point");
    ASSERT_NE(op, nullptr);
    double vds = re(*op, 0, "d");
    double id = (5 - vds) / 10e3;
    double gds = 0.02 * id / (1 + 0.02 * vds);
    double rout = 1 / (1 / 10e3 + gds);
    const RawPlot *pz = r.plot("Pole-Zero Analysis");
    ASSERT_NE(pz, nullptr) << r.messages;
    ASSERT_EQ(pz->vars.size(), 1u);
    EXPECT_NEAR(pz->at(0, pz->vars[0]).real(), -1 / (rout * 10e-12), 1e-6 / (rout * 10e-12));
    EXPECT_EQ(pz->at(0, pz->vars[0]).imag(), 0);
}

// Two clusters held by leakage (11 level 2 MOSFETs): the direct attempt
// cycles and both fixed steppings fail; the retry with adaptive source steps
// finds the point. By hand: node 54 high turns m182 on and m165 off, so 51
// sits at 0 V; 51 low turns m159 on, so 52 is at the 3.3 V supply, and m162
// (gate 3 V, vgs -0.3 V, under its threshold of -0.59 V) charges 54 by its
// weak-inversion current against the leakage of m181 and m168, a few tens
// of millivolts below the supply.
TEST(MosCircuits, LeakageHeldLatchFindsItsOperatingPoint)
{
    SimRun r = simana(
        "latch",
        "latch\n"
        ".model nenh nmos level=2 vto=0.59 gamma=0.4 phi=0.7 nfs=2556.07 ld=4e-08\n"
        ".model penh pmos level=2 vto=-0.59379 kp=2e-05 gamma=0.81466 tox=1.8e-08 nsub=3e+15 "
        "nfs=1e+11 xj=7e-09 ld=4e-08 uexp=0.1 vmax=1.3e+05 neff=2e+01 delta=6\n"
        "vdd 1 0 3.3\nva 4 0 0\nvb 8 0 3\nvc 11 0 3\nvd 17 0 0\n"
        "m128 4 44 42 0 nenh l=8e-07 w=1e-05\nm129 44 43 1 1 penh l=8e-07 w=8e-06\n"
        "m142 44 4 45 0 nenh l=8e-07 w=2.2e-06\nm147 0 45 43 0 nenh l=8e-07 w=9e-06\n"
        "m157 52 51 0 0 nenh l=8e-07 w=2.2e-06\nm159 1 51 52 1 penh l=8e-07 w=8e-06\n"
        "m162 54 8 52 1 penh l=8e-07 w=2.2e-06\nm165 51 54 1 1 penh l=8e-07 w=8e-06\n"
        "m168 55 11 54 1 penh l=8e-07 w=2.2e-06\nm181 55 17 54 0 nenh l=8e-07 w=2.2e-06\n"
        "m182 0 54 51 0 nenh l=8e-07 w=9e-06\n.op\n.end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    EXPECT_NE(r.messages.find("source stepping failed"), std::string::npos) << r.messages;
    const RawPlot *op = r.plot("Operating Point");
    ASSERT_NE(op, nullptr);
    EXPECT_NEAR(re(*op, 0, "V(51)"), 0, 1e-3);
    EXPECT_NEAR(re(*op, 0, "V(52)"), 3.3, 1e-3);
    EXPECT_GT(re(*op, 0, "V(54)"), 3.2);
    EXPECT_LT(re(*op, 0, "V(54)"), 3.3);
}

// A sense latch whose one input hangs on a bit line held only by the
// junction leakage of an off precharge transistor (level 2, with vmax and
// no nsub: no channel-length modulation). At 3.3 V its one operating point
// is balanced: the bit line 143 at the supply, 249 and 250 equal. The fixed
// steppings carry the latch tipped over (250 high) to where that branch
// ends, at the edge of saturation of the load m711, whose output
// conductance jumps there; Newton's method cycles from there, and source
// stepping with adaptive steps stalls at the same edge. The relaxation
// crosses over. With gmin 1e-10 source stepping stays on the balanced
// branch and finds the same point. By hand from the solution: each branch
// carries the current through its series resistances (154 ohm at the p
// loads, 85 ohm at the n inputs), the same in the load and the input and
// half the supply's.
TEST(MosCircuits, SenseLatchOnALeakageHeldBitLineFindsItsBalance)
{
    const std::string latch =
        "latch\n"
        ".model nenh nmos level=2 vto=0.59073 kp=6.12449e-05 rsh=85 ld=4e-08 delta=3.02002\n"
        ".model penh pmos level=2 vto=-0.59379 kp=2.35643e-05 gamma=0.81466 phi=1 rsh=154 "
        "vmax=132350\n"
        "m710 1 250 249 1 penh l=8e-07 w=6.8e-06\nm711 250 249 1 1 penh l=8e-07 w=6.8e-06\n"
        "m714 0 1 249 0 nenh l=8e-07 w=2.4e-06\nm715 250 143 0 0 nenh l=8e-07 w=2.4e-06\n"
        "m746 264 0 1 1 penh l=8e-07 w=3e-06\nm753 1 264 143 1 penh l=8e-07 w=6.4e-06\n"
        "vdd 1 0 3.3\n";
    const struct {
        const char *name, *options, *foundBy;
    } cases[] = {{"default", "", "operating point found by relaxation"},
                 {"gmin", ".options gmin=1e-10\n", "Source stepping completed"}};
    double balance[2] = {};
    for (int k = 0; k < 2; k++) {
        const auto &c = cases[k];
        SimRun r = simana(std::string("sense_") + c.name, latch + c.options + ".op\n.end\n");
        ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.messages;
        EXPECT_NE(r.messages.find(c.foundBy), std::string::npos) << c.name << "\n" << r.messages;
        const RawPlot *op = r.plot("Operating Point");
        ASSERT_NE(op, nullptr) << c.name;
        double v250 = re(*op, 0, "V(250)"), v249 = re(*op, 0, "V(249)");
        EXPECT_NEAR(re(*op, 0, "V(143)"), 3.3, 1e-4) << c.name;
        EXPECT_NEAR(v249, v250, 1e-5) << c.name;
        EXPECT_NEAR(v250, 0.6455, 1e-3) << c.name;
        double load = (re(*op, 0, "m711#internal#drain") - v250) / 154;
        double input = (v250 - re(*op, 0, "m715#internal#drain")) / 85;
        double supply = -re(*op, 0, "vdd#branch");
        EXPECT_NEAR(input, load, 1e-3 * load) << c.name;
        EXPECT_NEAR(supply, 2 * load, 1e-3 * supply) << c.name;
        EXPECT_NEAR(load, 2.594e-4, 1e-6) << c.name;
        balance[k] = v250;
    }
    EXPECT_NEAR(balance[0], balance[1], 1e-5);
}

// A static RAM array: rows x cols six-transistor cells (the n pull-down of
// one half of each cell sized by a fixed pattern, within 20 %), per column a
// bit-line pair with precharge and equaliser, a sense latch behind p
// isolation gates and a column select onto a data-line pair, and a bit-line
// stub behind a pass gate of row 0. Every word line, the precharge, the
// sense enable, the isolation and the column select are off: bit lines,
// latch tails, data lines and stubs are held only by leakage.
std::string staticRam(int rows, int cols, const char *n, const char *p)
{
    std::string net = "static ram\n"
                      ".model nenh nmos level=2 vto=0.59 gamma=0.4 phi=0.7 nfs=2556.07 ld=4e-08\n"
                      ".model penh pmos level=2 vto=-0.59379 kp=2e-05 gamma=0.81466 tox=1.8e-08 "
                      "nsub=3e+15 nfs=1e+11 xj=7e-09 ld=4e-08 uexp=0.1 vmax=1.3e+05 neff=2e+01 "
                      "delta=6\n"
                      ".model n1 nmos level=1 vto=0.59 kp=5e-5 gamma=0.4 phi=0.7 lambda=0.02\n"
                      ".model p1 pmos level=1 vto=-0.59 kp=2e-5 gamma=0.8 phi=0.7 lambda=0.02\n"
                      "vdd 1 0 3.3\nvpc pc 0 3.3\nvwe we 0 0\nvsae sae 0 0\nvsaeb saeb 0 3.3\n"
                      "viso iso 0 3.3\n";
    const std::string N = std::string(" ") + n + " l=0.8u w=",
                      P = std::string(" ") + p + " l=0.8u w=";
    for (int i = 0; i < rows; i++)
        net += "vw" + std::to_string(i) + " wl" + std::to_string(i) + " 0 0\n";
    for (int j = 0; j < cols; j++) {
        std::string c = std::to_string(j), bl = " bl" + c, blb = " blb" + c, sa = " sa" + c,
                    sab = " sab" + c;
        net += "mpa" + c + bl + " pc 1 1" + P + "8u\nmpb" + c + blb + " pc 1 1" + P + "8u\n";
        net += "mpe" + c + bl + " pc" + blb + " 1" + P + "8u\n";
        net += "mca" + c + bl + " we dl 0" + N + "2.2u\nmcb" + c + blb + " we dlb 0" + N + "2.2u\n";
        net += "msa1" + c + sa + sab + " tl" + c + " 0" + N + "4.4u\n";
        net += "msa2" + c + sab + sa + " tl" + c + " 0" + N + "4.4u\n";
        net += "mtl" + c + " tl" + c + " sae 0 0" + N + "8u\n";
        net += "msp1" + c + sa + sab + " pt" + c + " 1" + P + "4.4u\n";
        net += "msp2" + c + sab + sa + " pt" + c + " 1" + P + "4.4u\n";
        net += "mpt" + c + " pt" + c + " saeb 1 1" + P + "8u\n";
        net += "mi1" + c + bl + " iso" + sa + " 1" + P + "4.4u\nmi2" + c + blb + " iso" + sab +
               " 1" + P + "4.4u\n";
        net += "mst" + c + " stub" + c + " wl0" + bl + " 0" + N + "2.2u\n";
    }
    net += "mdl dl we 0 0" + N + "2.2u\nmdlb dlb we 1 0" + N + "2.2u\n";
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < cols; j++) {
            std::string c = std::to_string(i) + "_" + std::to_string(j), q = " q" + c,
                        qb = " qb" + c, wl = " wl" + std::to_string(i);
            char w[32];
            std::snprintf(w, sizeof w, "%.4fu", 4.4 * (1 + 0.04 * ((i * cols + j) * 7 % 11 - 5)));
            net += "mn1_" + c + q + qb + " 0 0" + N + w + "\nmp1_" + c + q + qb + " 1 1" + P +
                   "2.2u\n";
            net += "mn2_" + c + qb + q + " 0 0" + N + "4.4u\nmp2_" + c + qb + q + " 1 1" + P +
                   "2.2u\n";
            net += "ma_" + c + " bl" + std::to_string(j) + wl + q + " 0" + N + "2.2u\n";
            net += "mb_" + c + " blb" + std::to_string(j) + wl + qb + " 0" + N + "2.2u\n";
        }
    return net + ".op\n.end\n";
}

// The 8 x 8 array (498 MOSFETs) of level 1, level 2, and level 1 n with
// level 2 p devices finds its operating point at the first attempt: each
// cell at the balance of its two inverters. By hand for level 1: the
// unchanged inverter (mn2, mp2) holds q at its switching voltage, where
// beta_n (Vm - 0.59)^2 = beta_p (3.3 - Vm - 0.59)^2 with beta_n / beta_p = 5
// gives Vm = 1.245 V (lambda moves it by millivolts); its gain takes up the
// other inverter's mismatch in qb.
TEST(MosCircuits, StaticRamArrayHeldByLeakageFindsItsOperatingPoint)
{
    struct {
        const char *n, *p;
    } cases[] = {{"n1", "p1"}, {"nenh", "penh"}, {"n1", "penh"}};
    for (const auto &k : cases) {
        std::string name = std::string(k.n) + "_" + k.p;
        SimRun r = simana("sram_" + name, staticRam(8, 8, k.n, k.p));
        ASSERT_EQ(r.exitCode, 0) << name << "\n" << r.messages;
        EXPECT_EQ(r.messages.find("stepping"), std::string::npos) << name << "\n" << r.messages;
        const RawPlot *op = r.plot("Operating Point");
        ASSERT_NE(op, nullptr) << name;
        for (const std::string &v : op->vars)
            if (v.find("#branch") == std::string::npos) {
                EXPECT_GT(re(*op, 0, v), -1e-3) << name << " " << v;
                EXPECT_LT(re(*op, 0, v), 3.3 + 1e-3) << name << " " << v;
            }
        if (std::string(k.n) == "n1" && std::string(k.p) == "p1") {
            for (int i = 0; i < 8; i++)
                for (int j = 0; j < 8; j++)
                    EXPECT_NEAR(re(*op, 0, "q" + std::to_string(i) + "_" + std::to_string(j)),
                                1.245, 0.02)
                        << i << " " << j;
        }
    }
}

// Forty of the clusters above, each with its own gate voltage for m162
// (2.9 to 3.1 V) and widths within 10 % of the cluster's, by a fixed
// pattern: 440 MOSFETs. Source stepping with adaptive steps reaches supplies
// where a cluster's latch tips over (its solution turns back as the supply
// rises) and no step is short enough; a long run a little past it follows
// the latch over. Each cluster settles as the one above (51 within a few
// millivolts of 0 V, as its widths let m165 leak against m182).
TEST(MosCircuits, ArrayOfLeakageHeldLatchesFindsItsOperatingPoint)
{
    const struct {
        const char *name, *d, *g, *s, *b, *model;
        double w;
    } devices[] = {
        {"m128", "4", "44", "42", "0", "nenh", 1e-5},
        {"m129", "44", "43", "1", "1", "penh", 8e-6},
        {"m142", "44", "4", "45", "0", "nenh", 2.2e-6},
        {"m147", "0", "45", "43", "0", "nenh", 9e-6},
        {"m157", "52", "51", "0", "0", "nenh", 2.2e-6},
        {"m159", "1", "51", "52", "1", "penh", 8e-6},
        {"m162", "54", "8", "52", "1", "penh", 2.2e-6},
        {"m165", "51", "54", "1", "1", "penh", 8e-6},
        {"m168", "55", "11", "54", "1", "penh", 2.2e-6},
        {"m181", "55", "17", "54", "0", "nenh", 2.2e-6},
        {"m182", "0", "54", "51", "0", "nenh", 9e-6},
    };
    auto node = [](const std::string &n, const std::string &k) {
        return n == "0" || n == "1" || n == "4" || n == "11" || n == "17" ? n : n + "_" + k;
    };
    std::string net =
        "latches\n"
        ".model nenh nmos level=2 vto=0.59 gamma=0.4 phi=0.7 nfs=2556.07 ld=4e-08\n"
        ".model penh pmos level=2 vto=-0.59379 kp=2e-05 gamma=0.81466 tox=1.8e-08 nsub=3e+15 "
        "nfs=1e+11 xj=7e-09 ld=4e-08 uexp=0.1 vmax=1.3e+05 neff=2e+01 delta=6\n"
        "vdd 1 0 3.3\nva 4 0 0\nvc 11 0 3\nvd 17 0 0\n";
    const int clusters = 40;
    for (int k = 0; k < clusters; k++) {
        std::string c = std::to_string(k);
        char line[160];
        std::snprintf(line, sizeof line, "vb_%d 8_%d 0 %.6g\n", k, k,
                      2.9 + 0.2 * (k * 53 % 97) / 96);
        net += line;
        for (int i = 0; i < 11; i++) {
            const auto &m = devices[i];
            double w = m.w * (1 + 0.2 * ((k * 11 + i) * 37 % 101 / 100.0 - 0.5));
            std::snprintf(line, sizeof line, "%s_%d %s %s %s %s %s l=8e-07 w=%.6g\n", m.name, k,
                          node(m.d, c).c_str(), node(m.g, c).c_str(), node(m.s, c).c_str(),
                          node(m.b, c).c_str(), m.model, w);
            net += line;
        }
    }
    SimRun r = simana("latches", net + ".op\n.end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    EXPECT_NE(r.messages.find("found by source stepping with adaptive steps"), std::string::npos)
        << r.messages;
    const RawPlot *op = r.plot("Operating Point");
    ASSERT_NE(op, nullptr);
    for (int k = 0; k < clusters; k++) {
        std::string c = "_" + std::to_string(k) + ")";
        EXPECT_NEAR(re(*op, 0, "V(51" + c), 0, 0.02) << k;
        EXPECT_NEAR(re(*op, 0, "V(52" + c), 3.3, 1e-3) << k;
        EXPECT_GT(re(*op, 0, "V(54" + c), 2.5) << k;
        EXPECT_LT(re(*op, 0, "V(54" + c), 3.3) << k;
    }
}

// A ring of 101 inverters whose n and p devices match (equal kp W / L,
// threshold and lambda): its one operating point has every node at half
// the 5 V supply. The fixed source steps fail where the supply passes twice
// the threshold (both devices of every stage leave cut-off with a gain
// that has no bound); the retry's finer steps, each with a fresh pivot
// order, pass it.
TEST(MosCircuits, RingOf101InvertersFindsItsOperatingPoint)
{
    std::string net = "ring\nvdd vdd 0 5\n";
    for (int i = 1; i <= 101; i++) {
        std::string in = std::to_string(i), out = std::to_string(i % 101 + 1);
        net += "mn" + in + " " + out + " " + in + " 0 0 n w=10u l=2u\n";
        net += "mp" + in + " " + out + " " + in + " vdd vdd p w=20u l=2u\n";
        net += "c" + in + " " + out + " 0 0.1p\n";
    }
    net += ".model n nmos level=1 vto=0.8 kp=4e-5 lambda=0.02\n"
           ".model p pmos level=1 vto=-0.8 kp=2e-5 lambda=0.02\n.op\n.end\n";
    SimRun r = simana("ring101", net);
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    EXPECT_NE(r.messages.find("source stepping failed"), std::string::npos) << r.messages;
    const RawPlot *op = r.plot("Operating Point");
    ASSERT_NE(op, nullptr);
    for (int i = 1; i <= 101; i++)
        EXPECT_NEAR(re(*op, 0, "V(" + std::to_string(i) + ")"), 2.5, 1e-6) << i;
}

// A ring of n level-1 inverters, node i driving node i + 1 (mod n), 20 fF
// on every node; from the operating point (every node at the switching
// point, 2.5 V) unless uic, which starts every node at 0 V.
std::string balancedRing(int n, const std::string &stop, bool uic)
{
    std::string net = "ring\n.model nm nmos level=1 vto=0.7 kp=50u gamma=0.4 lambda=0.02\n"
                      ".model pm pmos level=1 vto=-0.7 kp=20u gamma=0.4 lambda=0.02\nvdd 1 0 5\n";
    for (int i = 0; i < n; i++) {
        std::string k = std::to_string(i), a = "n" + k, b = "n" + std::to_string((i + 1) % n);
        net += "mp" + k + " " + b + " " + a + " 1 1 pm w=5u l=1u\n";
        net += "mn" + k + " " + b + " " + a + " 0 0 nm w=2u l=1u\n";
        net += "c" + k + " " + b + " 0 20f\n";
    }
    return net + ".tran 0.1n " + stop + (uic ? " uic" : "") + "\n.end\n";
}

// Rings of 101 and 91 inverters from their operating point. The first
// time step's pivot search once found, at that balance point, the gains
// where the operating point's searches had left the diagonal and took them
// as pivots: the factors grew without bound and the run stopped at time 0
// ("Timestep too small"), or ran slowly and seeded the third mode (three
// waves round the ring, a third of the period). The ring leaves its
// balance by the rounding of its steps and must then oscillate in its
// fundamental mode: one wave round the ring, the period of the same ring
// started from 0 V. By hand, a stage's delay is about C / gm at the
// switching point (gm = 360 uS for both devices): 56 ps, so the period
// 2 n C / gm lies near 11 ns at 101 stages; the stages' full swing makes it
// longer, but well above the third mode's.
TEST(MosCircuits, BalancedRingsRunFromTheirOperatingPointInTheFundamentalMode)
{
    for (int n : {101, 91}) {
        SimRun fromOp = simana("balanced" + std::to_string(n), balancedRing(n, "64n", false));
        ASSERT_EQ(fromOp.exitCode, 0) << fromOp.messages;
        SimRun fromZero = simana("balanced_uic" + std::to_string(n), balancedRing(n, "64n", true));
        ASSERT_EQ(fromZero.exitCode, 0) << fromZero.messages;
        const RawPlot *op = fromOp.plot("Transient Analysis");
        const RawPlot *zero = fromZero.plot("Transient Analysis");
        ASSERT_NE(op, nullptr);
        ASSERT_NE(zero, nullptr);
        EXPECT_NEAR(re(*op, op->points.size() - 1, "time"), 64e-9, 1e-15);
        EXPECT_NEAR(re(*op, 0, "n0"), 2.5, 1e-6);
        std::vector<double> upOp = rises(*op, "n0"), upZero = rises(*zero, "n0");
        ASSERT_GE(upOp.size(), 3u) << n;
        ASSERT_GE(upZero.size(), 3u) << n;
        double periodOp = upOp.back() - upOp[upOp.size() - 2];
        double periodZero = upZero.back() - upZero[upZero.size() - 2];
        EXPECT_GT(periodZero, 2 * n * 20e-15 / 360e-6) << n;
        EXPECT_NEAR(periodOp, periodZero, 0.05 * periodZero) << n;
    }
}

// The ring of 101 with a nodeset of every node at its operating point. The
// first iterations hold the nodes there, and the order searched then pivots
// on the devices' output conductances; released, the nodes met gains 55
// times those conductances, the factors overflowed in that order (and in
// any the usual threshold lets a new search take), and every way to the
// operating point failed ("Iteration limit reached"). Found now directly.
TEST(MosCircuits, BalancedRingWithNodesetsAtItsOperatingPointFindsIt)
{
    std::string net = balancedRing(101, "1n", false);
    std::string nodesets;
    for (int i = 0; i < 101; i++)
        nodesets += ".nodeset v(n" + std::to_string(i) + ")=2.5\n";
    net.replace(net.find(".tran"), std::string::npos, nodesets + ".op\n.end\n");
    SimRun r = simana("balanced_nodesets", net);
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    EXPECT_EQ(r.messages.find("stepping"), std::string::npos) << r.messages;
    const RawPlot *op = r.plot("Operating Point");
    ASSERT_NE(op, nullptr);
    for (int i = 0; i < 101; i++)
        EXPECT_NEAR(re(*op, 0, "n" + std::to_string(i)), 2.5, 1e-6) << i;
}

// Two n-channel transistors with the body effect stacked under a 10 kOhm
// load, both gates on one pulse that is high from 6 to 51 ns: node 13
// between them, the output 7.
std::string stackWithBodyEffect(const std::string &level, const char *method, const char *gamma,
                                const char *vto, const char *nfs)
{
    return "stacked NMOS with body effect\n.model nn nmos level=" + level + " vto=" + vto +
           " kp=50u gamma=" + gamma + " nfs=" + nfs + " tox=50n\n.options method=" + method +
           "\nvdd 10 0 5\nvin 5 0 pulse(0 5 1n 5n 5n 45n 100n)\nrl 10 7 10k\n"
           "mn3 13 5 0 0 nn w=10u l=1u\nmn4 7 5 13 0 nn w=10u l=1u\n.tran 0.5n 100n\n.end\n";
}

// The level-2 stack with body effect whose middle node went to 26 V (see
// StackedPairWithBodyEffectRunsThroughTheFallingEdgeWithinTheRails), with
// the input back at 0 for good: its transistors off, node 13 has nothing
// but its gate capacitances' floor, and it ends where its transistors'
// currents balance, at its operating point with the input at 0 (the run's
// first point, 11 mV).
TEST(MosCircuits, StackNodeWithoutCapacitanceEndsAtItsOperatingPoint)
{
    for (const char *method : {"gear", "trap"}) {
        SimRun r = simana(std::string("stackop_") + method,
                          stackWithBodyEffect("2", method, "0.5", "0.5", "1e11"));
        ASSERT_EQ(r.exitCode, 0) << method << "\n" << r.messages;
        const RawPlot *p = r.plot("Transient Analysis");
        ASSERT_NE(p, nullptr) << method;
        size_t last = p->points.size() - 1;
        double start = re(*p, 0, "V(13)");
        EXPECT_NEAR(start, 0.0113, 0.0005) << method;
        EXPECT_NEAR(re(*p, last, "V(13)"), start, 1e-4) << method;
        double top = 0;
        for (size_t i = 0; i <= last; i++)
            top = std::fmax(top, re(*p, i, "V(13)"));
        EXPECT_LT(top, 1) << method;
    }
}

// The p-channel mirror of the stack above: the transistors from the supply,
// the load to ground, the input falling from 5 V from 6 to 51 ns. Its middle
// node went below ground where the gates' capacitances fell to 0 (to
// -21.2 V with Gear's formulas and gamma 0.5, -6.4 V with the trapezoidal
// rule and gamma 0.3) and its output below ground by 27 mV. Node 13 stays
// within the gate charge's kick above the supply and the output within the
// rails.
TEST(MosCircuits, PChannelStackStaysWithinTheRails)
{
    for (const char *method : {"gear", "trap"})
        for (const char *gamma : {"0.3", "0.5"}) {
            std::string name = std::string(method) + "_" + gamma;
            SimRun r = simana("pstack_" + name,
                              std::string("stacked PMOS with body effect\n"
                                          ".model pp pmos level=2 vto=-0.5 kp=50u gamma=") +
                                  gamma + " nfs=1e11 tox=50n\n.options method=" + method +
                                  "\nvdd 10 0 5\nvin 5 0 pulse(5 0 1n 5n 5n 45n 100n)\n"
                                  "rl 7 0 10k\nmp3 13 5 10 10 pp w=10u l=1u\n"
                                  "mp4 7 5 13 10 pp w=10u l=1u\n.tran 0.5n 100n\n.end\n");
            ASSERT_EQ(r.exitCode, 0) << name << "\n" << r.messages;
            const RawPlot *p = r.plot("Transient Analysis");
            ASSERT_NE(p, nullptr) << name;
            double low13 = 5, high13 = 5, low7 = 0, high7 = 0;
            for (size_t i = 0; i < p->points.size(); i++) {
                double v13 = re(*p, i, "V(13)"), v7 = re(*p, i, "V(7)");
                low13 = std::fmin(low13, v13);
                high13 = std::fmax(high13, v13);
                low7 = std::fmin(low7, v7);
                high7 = std::fmax(high7, v7);
            }
            EXPECT_GT(low13, 3.5) << name;
            EXPECT_LT(high13, 5.8) << name;
            EXPECT_GT(low7, -0.01) << name;
            EXPECT_LT(high7, 5) << name;
        }
}

// A level 2 transistor without weak inversion swept through von in steps
// of 0.1 mV: its drain current rises from 0, so no step of the sweep
// changes it by more than the last step, where the slope is steepest. With
// the bulk forward-biased it jumped by 1.66 uA at von (at 0.3 V; the last
// step moves it by 6 nA); reverse-biased or at 0 it never did.
TEST(MosCircuits, Level2DrainCurrentIsContinuousAtVonWhateverTheBulkBias)
{
    const char *simple = "vto=1.2 kp=50u gamma=0.5 nfs=0 tox=50n";
    const struct {
        const char *model;
        double vb, from, to;
    } cases[] = {
        {simple, 0.3, 1.05, 1.15},
        {simple, 0.45, 1.05, 1.15},
        {simple, 0, 1.15, 1.25},
        {simple, -1, 1.4, 1.5},
    };
    for (const auto &c : cases) {
        char deck[512];
        std::snprintf(deck, sizeof deck,
                      "level 2 NMOS through von\n.model nn nmos level=2 %s\nvd d 0 1\nvg g 0 1\n"
                      "vb b 0 %g\nm1 d g 0 b nn w=10u l=1u\n.dc vg %g %g 0.0001\n.end\n",
                      c.model, c.vb, c.from, c.to);
        SCOPED_TRACE(deck);
        SimRun r = simana("von", deck);
        ASSERT_EQ(r.exitCode, 0) << r.messages;
        const RawPlot *p = r.plot("DC transfer characteristic");
        ASSERT_NE(p, nullptr);
        size_t last = p->points.size() - 1;
        ASSERT_GT(last, 900u);
        // The source vd's current is minus the drain current.
        double top = -re(*p, last, "vd#branch");
        double lastStep = top + re(*p, last - 1, "vd#branch");
        EXPECT_GT(top, 1e-7);
        EXPECT_GT(-re(*p, 0, "vd#branch"), -1e-11); // below von only leakage
        EXPECT_LT(-re(*p, 0, "vd#branch"), 1e-11);
        double largest = 0;
        for (size_t i = 1; i <= last; i++)
            largest =
                std::fmax(largest, std::fabs(re(*p, i, "vd#branch") - re(*p, i - 1, "vd#branch")));
        EXPECT_LE(largest, lastStep * (1 + 1e-6));
    }
}

// Eight level 2 transistors of a benchmark circuit with its own models
// (velocity saturation, no weak inversion) at a clock fall: the clocked
// inverter's nodes overshoot the rails by millivolts, forward-biasing its
// bulks near von. The run stopped "Timestep too small" at 26.3 ns; it runs
// to its end: the clock turns m4165 on, which pulls the inverter's input
// 1685 up to the supply, and its output 1684 falls to 0.
TEST(MosCircuits, EightLevel2TransistorsAtAClockFallRunToTheirEnd)
{
    const char *deck =
        "eight level-2 MOSFETs at a clock fall\n"
        ".model nenh nmos level=2 vto=0.6 pb=0.7 cgso=1.5e-10 cgdo=1.5e-10 rsh=28 cj=0.000175 "
        "mj=0.65 cjsw=4e-10 mjsw=0.3 tox=3.5e-08 nsub=7e+15 xj=2e-07 ld=2.5e-07 uo=700 "
        "ucrit=70000 uexp=0.13 vmax=50000 neff=3 delta=1.5\n"
        ".model penh pmos level=2 vto=-0.6 pb=0.7 cgso=1.3e-10 cgdo=1.3e-10 rsh=92 cj=0.000225 "
        "mj=0.5 cjsw=3e-10 mjsw=0.3 tox=3.5e-08 nsub=5e+15 xj=1e-07 ld=2.5e-07 uo=270 "
        "ucrit=90000 uexp=0.35 vmax=30000 neff=1.5 delta=1\n"
        "vvdd 1 0 5\nvphi 1686 0 pwl(0 5 25n 5 26n 0)\nvinbar 1705 0 0\nrin 1 3 0.001\n"
        "m4164 1684 1685 3 3 penh l=2e-06 w=2.9e-05\nm4165 3 1686 1685 3 penh l=4e-06 w=2.9e-05\n"
        "m4166 1684 1685 0 0 nenh l=2e-06 w=2.1e-05\nm4172 1687 1688 3 3 penh l=2e-06 w=9.5e-05\n"
        "m4229 3 1705 1704 3 penh l=4e-06 w=2.9e-05\nm4235 159 1706 3 3 penh l=2e-06 w=6.2e-05\n"
        "m4236 3 1707 1706 3 penh l=2e-06 w=6.2e-05\n"
        "rs159 159 0 1e9\nrs1684 1684 0 1e9\nrs1685 1685 0 1e9\nrs1687 1687 0 1e9\n"
        "rs1688 1688 0 1e9\nrs1704 1704 0 1e9\nrs1706 1706 0 1e9\nrs1707 1707 0 1e9\n"
        "rs3 3 0 1e9\n.tran 1n 60n\n.end\n";
    SimRun r = simana("eight", deck);
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("Transient Analysis");
    ASSERT_NE(p, nullptr);
    size_t last = p->points.size() - 1;
    EXPECT_DOUBLE_EQ(re(*p, last, "time"), 60e-9);
    EXPECT_NEAR(re(*p, last, "V(1685)"), 5, 0.01);
    EXPECT_NEAR(re(*p, last, "V(1684)"), 0, 0.01);
}

class MosLevel : public ::testing::TestWithParam<int> {};

// Two transistors stacked under a 10 kOhm load, both gates on one pulse,
// with the body effect. As the input falls, the gate charge pulls the node
// between them below the bulk, and both transistors sit at von with a
// forward-biased bulk, where at level 2 the node needs a current just above
// 0 (it had none while the current jumped there). Every variant runs to its
// end with either method, and the stack's output follows the input: low
// while it is high, back at the supply once it is low again. Neither node
// leaves the rails by more than the gate charge's kick below ground: where
// the last gate capacitance of the middle node (or of the output) fell to 0
// the node took the current that capacitance had carried, and went to 26 V
// (level 2, gear, gamma 0.5, vto 0.5, nfs 1e11), 51.8 V (level 2, gear,
// gamma 1.2, vto 0.8), 17.8 V (level 1, trap, gamma 1.2, vto 0.8) or 18.4 V
// (level 3, gear, gamma 0.8, vto 0.5, nfs 1e11), the output to 5.05 V.
TEST_P(MosLevel, StackedPairWithBodyEffectRunsThroughTheFallingEdgeWithinTheRails)
{
    const std::string level = std::to_string(GetParam());
    for (const char *method : {"trap", "gear"})
        for (const char *gamma : {"0.3", "0.5", "0.8", "1.2"})
            for (const char *vto : {"0.5", "0.8", "1.2"})
                for (const char *nfs : {"0", "1e11"}) {
                    std::string name = level + "_" + method + "_" + gamma + "_" + vto + "_" + nfs;
                    SimRun r =
                        simana("stack" + name, stackWithBodyEffect(level, method, gamma, vto, nfs));
                    ASSERT_EQ(r.exitCode, 0) << name << "\n" << r.messages;
                    const RawPlot *p = r.plot("Transient Analysis");
                    ASSERT_NE(p, nullptr) << name;
                    size_t last = p->points.size() - 1;
                    // The end counts as reached within 5e-5 of the largest
                    // step, 0.5 ns.
                    EXPECT_NEAR(re(*p, last, "time"), 100e-9, 2.5e-14) << name;
                    double highest = 0; // while the input is high
                    double low13 = 0, high13 = 0, low7 = 5, high7 = 5;
                    for (size_t i = 0; i <= last; i++) {
                        double t = re(*p, i, "time"), v13 = re(*p, i, "V(13)");
                        double v7 = re(*p, i, "V(7)");
                        if (t > 20e-9 && t < 50e-9) highest = std::fmax(highest, v7);
                        low13 = std::fmin(low13, v13);
                        high13 = std::fmax(high13, v13);
                        low7 = std::fmin(low7, v7);
                        high7 = std::fmax(high7, v7);
                    }
                    EXPECT_LT(highest, 1.5) << name;
                    EXPECT_NEAR(re(*p, last, "V(7)"), 5, 0.05) << name;
                    EXPECT_GT(low13, -0.8) << name;
                    EXPECT_LT(high13, 1.5) << name;
                    EXPECT_GT(low7, 0) << name;
                    EXPECT_LT(high7, 5.01) << name;
                }
}

TEST_P(MosLevel, InverterSwitchesAtTheHandComputedInput)
{
    // Matched devices switch at VDD / 2; a fourfold stronger n-channel
    // device at (VDD + vtp + vtn sqrt(kn/kp)) / (1 + sqrt(kn/kp)) = 2 V.
    struct {
        double ratio, vm, tol;
    } cases[] = {{1, 2.5, 1e-5}, {4, 2.0, 0.02}};
    for (const auto &k : cases) {
        SimRun r = simana(std::string("vtc").append(std::to_string(GetParam())),
                          "inverter\nvdd vdd 0 5\nvin in 0 0\n" + std::string(inverter) +
                              models(GetParam(), k.ratio) + ".dc vin 0 5 0.01\n.end\n");
        ASSERT_EQ(r.exitCode, 0) << r.messages;
        const RawPlot *p = r.plot("DC transfer characteristic");
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->points.size(), 501u);
        EXPECT_NEAR(re(*p, 0, "out"), 5, 1e-6);
        EXPECT_NEAR(re(*p, 500, "out"), 0, 1e-6);
        for (size_t i = 1; i < p->points.size(); i++)
            EXPECT_LE(re(*p, i, "out"), re(*p, i - 1, "out") + 1e-9) << i;
        EXPECT_NEAR(switchingVoltage(*p), k.vm, k.tol) << k.ratio;
    }
}

TEST_P(MosLevel, RingWithDeviceCapacitancesOscillates)
{
    // Gate charges, overlaps and junctions of every level in a transient:
    // they slow the ring down and it keeps its full swing.
    std::string lv = std::string(" level=").append(std::to_string(GetParam()));
    std::string caps = " tox=5e-8 cgso=2e-10 cgdo=2e-10 cj=2e-4 cjsw=5e-10 js=1e-4";
    std::string net = ring(".model n nmos" + lv + " kp=2e-5 vto=0.5" + caps + "\n.model p pmos" +
                               lv + " kp=2e-5 vto=-0.5" + caps + "\n",
                           "w=100u l=10u ad=200p as=200p pd=60u ps=60u", "250n");
    SimRun r = simana(std::string("ringcaps").append(std::to_string(GetParam())), net);
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("Transient Analysis");
    ASSERT_NE(p, nullptr);
    EXPECT_GT(period(*p), 21e-9);
    double lo, hi;
    swing(*p, &lo, &hi);
    EXPECT_LT(lo, 0.1);
    EXPECT_GT(hi, 4.9);
}

TEST_P(MosLevel, StaticDrainOnALargeJunctionStaysAtItsRail)
{
    // An off transistor whose drain sits at the supply through 100 Ohm,
    // with a bulk-drain junction of 54 nF or 1 pF: nothing moves, so every
    // point holds the rail and the run ends in its ordinary hundred-odd
    // points. The junction's C/h times the rounding of a 10 V node is far
    // above abstol; a drain stepped 0 to 4 V by the limiter must not pass
    // as converged with abstol 1e-10 either (its charge would start from 4 V
    // and pull the drain down at the first step).
    struct Case {
        const char *cbd;
        double vdd;
        const char *options;
    };
    const Case cases[] = {
        {"5.43e-8", 10, ""}, {"5.43e-8", 10, ".options abstol=1e-10\n"},
        {"5.43e-8", 20, ""}, {"5.43e-8", 20, ".options abstol=1e-10\n"},
        {"1e-12", 10, ""},   {"1e-12", 10, ".options abstol=1e-10\n"},
        {"1e-12", 20, ""},   {"1e-12", 20, ".options abstol=1e-10\n"},
    };
    int n = 0;
    for (const Case &c : cases) {
        std::string net = std::string("static drain\n.model n1 nmos level=") +
                          std::to_string(GetParam()) + " vto=0 kp=20u cbd=" + c.cbd + "\nvdd 1 0 " +
                          std::to_string(c.vdd) +
                          "\nrl 1 d 100\nm1 d 0 0 b n1 w=100u l=4u\nrb b 0 .1\n" + c.options +
                          ".tran 2ns 200ns\n.end\n";
        SCOPED_TRACE(net);
        SimRun r = simana("rail" + std::to_string(GetParam()) + "_" + std::to_string(n++), net);
        ASSERT_EQ(r.exitCode, 0) << r.messages;
        const RawPlot *p = r.plot("Transient Analysis");
        ASSERT_NE(p, nullptr);
        ASSERT_FALSE(p->points.empty());
        EXPECT_LT(p->points.size(), 200u);
        EXPECT_DOUBLE_EQ(re(*p, p->points.size() - 1, "time"), 200e-9);
        // The drain is the supply less 100 Ohm times the junction's leakage.
        for (size_t i = 0; i < p->points.size(); i++)
            ASSERT_NEAR(re(*p, i, "d"), c.vdd, 1e-6) << "point " << i;
    }
}

// The value of a variable at time t, interpolated between the points around it.
double valueAt(const RawPlot &p, double t, const char *v)
{
    size_t k = 1;
    while (k + 1 < p.points.size() && re(p, k, "time") < t)
        k++;
    double t0 = re(p, k - 1, "time"), t1 = re(p, k, "time");
    double x0 = re(p, k - 1, v), x1 = re(p, k, v);
    return t1 > t0 ? x0 + (x1 - x0) * (t - t0) / (t1 - t0) : x1;
}

TEST_P(MosLevel, StackOfTwoWithOnlyMeyerCapacitancesRunsToItsEnd)
{
    // Two stacked n-channel transistors under 10k, the gates ramped 0 -> 5 V
    // and back. Node 13 between them has no junction or overlap capacitance:
    // only the Meyer gate capacitances, which cut-off sets to 0. Where they
    // switched on (the input through von - phi / 2) the iteration jumped
    // between two voltages for good; where they switched off (the end of the
    // falling edge, node 13 half a volt below ground) the node had to jump
    // back through its forward junctions by a thermal voltage an iteration.
    // Either stopped the run "Timestep too small", at every level and with
    // either method.
    // By hand (level-1 square law; no body effect, so levels 2 and 3 agree):
    // with the input high, the two equal transistors in the linear region are
    // one of twice the length, (5 - v7) / 10k = Beta / 2 (4.2 v7 - v7^2 / 2);
    // at W/L = 10 (Beta 5e-4) v7 = 0.45754 V, and the lower transistor alone
    // gives v13 = 0.22219 V. At W = L the load's 10k meets the gates' 7 pF:
    // by 50 ns the output is on its way down, above its final 2.9808 V but
    // well below the supply. With the input low the output is the supply,
    // and no more: where the gates' capacitances fell to 0 at the falling
    // edge the output took the current they had carried and rose to 5.05 V
    // (6.75 V at W = L, trapezoidal, with 1 MOhm on node 13).
    struct Case {
        const char *method, *geometry, *extra;
    };
    // 1 MOhm from node 13 to ground did not help: it stays far below what
    // the gates' capacitances conduct at the edges.
    const Case cases[] = {{"trap", " w=10u l=1u", ""},
                          {"gear", " w=10u l=1u", ""},
                          {"trap", "", ""},
                          {"gear", "", ""},
                          {"trap", "", "r13 13 0 1meg\n"},
                          {"gear", "", "r13 13 0 1meg\n"}};
    // The output's root of (Beta R / 4) v^2 - (2.1 Beta R + 1) v + 5 = 0.
    auto output = [](double beta) {
        double a = beta * 1e4 / 4, b = -(2.1 * beta * 1e4 + 1);
        return (-b - std::sqrt(b * b - 4 * a * 5)) / (2 * a);
    };
    const double v7 = output(5e-4), v7Square = output(5e-5);
    const double v13 = 4.2 - std::sqrt(4.2 * 4.2 - 2 * (5 - v7) / 1e4 / 5e-4);
    EXPECT_NEAR(v7, 0.45754, 1e-5);
    EXPECT_NEAR(v13, 0.22219, 1e-5);
    EXPECT_NEAR(v7Square, 2.9808, 1e-4);
    int n = 0;
    for (const Case &c : cases) {
        std::string net = std::string("two stacked\n.model nn nmos level=") +
                          std::to_string(GetParam()) +
                          " vto=0.8 kp=50u tox=50n\n.options method=" + c.method +
                          "\nvdd 10 0 5\nvin 5 0 pulse(0 5 1n 5n 5n 45n 100n)\n" +
                          "rl 10 7 10k\nmn3 13 5 0 0 nn" + c.geometry + "\nmn4 7 5 13 0 nn" +
                          c.geometry + "\n" + c.extra + ".tran 0.5n 100n\n.end\n";
        SCOPED_TRACE(net);
        SimRun r = simana("stack" + std::to_string(GetParam()) + "_" + std::to_string(n++), net);
        EXPECT_EQ(r.exitCode, 0) << r.messages;
        const RawPlot *p = r.plot("Transient Analysis");
        if (r.exitCode != 0 || !p || p->points.size() < 2) continue;
        EXPECT_DOUBLE_EQ(re(*p, p->points.size() - 1, "time"), 100e-9);
        if (*c.geometry) {
            EXPECT_NEAR(valueAt(*p, 50e-9, "V(7)"), v7, 1e-4);
            EXPECT_NEAR(valueAt(*p, 50e-9, "V(13)"), v13, 1e-4);
        } else {
            EXPECT_GT(valueAt(*p, 50e-9, "V(7)"), v7Square);
            EXPECT_LT(valueAt(*p, 50e-9, "V(7)"), 4.0);
        }
        EXPECT_NEAR(valueAt(*p, 100e-9, "V(7)"), 5, 1e-3);
        double top = 0;
        for (size_t i = 0; i < p->points.size(); i++)
            top = std::fmax(top, re(*p, i, "V(7)"));
        EXPECT_LT(top, 5.01);
    }
}

// An island: drain, source and bulk of a transistor touch nothing else, and
// a 54 nF bulk-source junction joins two of them. The gate falls 10 V from
// 10 to 20 ns; the island, held to ground by nothing but gmin, keeps its
// charge and follows it by hand: 0 V before the edge, -5 V half way, -10 V
// after it. Under a largest step of 10 ps or 1 ps the junction's 2C/h
// (1e4 S, 1e5 S) times the roundings of the island's 3 V put some 5e-12 A
// into the gate's source at every iteration: its current never settled
// within abstol, and the run stopped "Timestep too small" at 11 to 14 ns, at
// every level and with either method. A smaller largest step must not turn
// a run that ends into one that stops, nor change its answer.
TEST_P(MosLevel, FloatingIslandFollowsItsGateUnderASmallLargestStep)
{
    const std::string level = std::to_string(GetParam());
    const std::string tox = GetParam() == 1 ? " tox=1e-7" : "";
    for (const char *method : {"trap", "gear"}) {
        std::vector<SimRun> runs;
        for (const char *tmax : {"", " 0 10p", " 0 1p"}) {
            std::string net = "floating island\n.model nn nmos level=" + level + " cbs=5.43e-8" +
                              tox + "\n.options method=" + method +
                              "\nvg g 0 pulse(10 0 10n 10n 10n 1u 2u)\nrg g 10 2k\n"
                              "mn d 10 s b nn w=28.7u l=4.4u\n.tran 2n 30n" +
                              tmax + "\n.end\n";
            SCOPED_TRACE(net);
            runs.push_back(simana("island" + level + method + std::to_string(runs.size()), net));
            const SimRun &r = runs.back();
            ASSERT_EQ(r.exitCode, 0) << r.messages;
            const RawPlot *p = r.plot("Transient Analysis");
            ASSERT_NE(p, nullptr);
            EXPECT_DOUBLE_EQ(re(*p, p->points.size() - 1, "time"), 30e-9);
            const struct {
                double t, v;
            } hand[] = {{5e-9, 0}, {15e-9, -5}, {20e-9, -10}, {30e-9, -10}};
            for (auto h : hand)
                for (const char *node : {"d", "s", "b"})
                    EXPECT_NEAR(valueAt(*p, h.t, node), h.v, 0.01) << node << " at " << h.t;
        }
        // The runs under a largest step agree with the one without.
        const RawPlot *free = runs[0].plot("Transient Analysis");
        for (size_t k = 1; k < runs.size(); k++) {
            const RawPlot *p = runs[k].plot("Transient Analysis");
            for (double t = 11e-9; t < 20e-9; t += 1e-9)
                EXPECT_NEAR(valueAt(*p, t, "s"), valueAt(*free, t, "s"), 0.01) << t;
        }
    }
}

// Level-2 CMOS logic at 125 C with nothing but the Meyer gate capacitances:
// an inverter (x = not vin), a NAND of x and b (y) and an inverter behind it
// (z = x and b). The NAND's middle node m has no other capacitance. As b
// rose with x low, the lower transistor reached its threshold with m a few
// millivolts above ground, where its gate-drain capacitance falls from a
// quarter of cox to 0 within as many millivolts: m alone held by it, the
// iteration jumped between the two sides for good and the run stopped
// "Timestep too small" at 3.5 ns with either method (at 10 ns at 27 C, and
// "trouble with node vin#branch" once m kept a floor). By hand z is high
// while both x and b are: from 24 to 41 ns and from 71 to 82 ns.
TEST(MosCircuits, Level2NandWithOnlyMeyerCapacitancesRunsHot)
{
    const char *deck =
        ".model n nmos level=2 vto=0.7 kp=50u gamma=0.5 phi=0.7 tox=25n nsub=1e16 uo=600 "
        "lambda=0.02\n"
        ".model p pmos level=2 vto=-0.7 kp=20u gamma=0.5 phi=0.7 tox=25n nsub=1e16 uo=250 "
        "lambda=0.02\n"
        "vdd vdd 0 5\nvin vin 0 pulse(0 5 2n 1n 1n 20n 40n)\nvb b 0 pulse(0 5 10n 1n 1n 30n 60n)\n"
        "mp1 x vin vdd vdd p w=20u l=2u\nmn1 x vin 0 0 n w=10u l=2u\n"
        "mp2 y x vdd vdd p w=20u l=2u\nmp3 y b vdd vdd p w=20u l=2u\n"
        "mn2 y x m 0 n w=10u l=2u\nmn3 m b 0 0 n w=10u l=2u\n"
        "mp4 z y vdd vdd p w=20u l=2u\nmn4 z y 0 0 n w=10u l=2u\n.tran 0.5n 120n\n.end\n";
    struct Case {
        const char *method;
        int temp;
    } cases[] = {{"gear", 125}, {"trap", 125}, {"gear", 27}, {"trap", 27}};
    for (const Case &c : cases) {
        std::string net = std::string("level 2 logic\n.options temp=") + std::to_string(c.temp) +
                          " method=" + c.method + "\n" + deck;
        SCOPED_TRACE(net);
        SimRun r = simana(std::string("nand_") + c.method + std::to_string(c.temp), net);
        EXPECT_EQ(r.exitCode, 0) << r.messages;
        const RawPlot *p = r.plot("Transient Analysis");
        if (r.exitCode != 0 || !p || p->points.size() < 2) continue;
        EXPECT_DOUBLE_EQ(re(*p, p->points.size() - 1, "time"), 120e-9);
        const struct {
            double t, z;
        } levels[] = {{15e-9, 0}, {30e-9, 5}, {50e-9, 0}, {75e-9, 5}, {90e-9, 0}};
        for (const auto &l : levels)
            EXPECT_NEAR(valueAt(*p, l.t, "z"), l.z, 0.01) << l.t;
    }
}

INSTANTIATE_TEST_SUITE_P(Level, MosLevel, ::testing::Values(1, 2, 3));

} // namespace
