// Pole-zero analysis: roots of RC and RLC circuits, the output run and the
// listing lines, and the refused port and device configurations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "pzdefs.h"
#include "simbench.h"

using simtest::Bench;

using simtest::points;
using simtest::re;

namespace {

// The input port is driven by an ideal source in the analysis; this resistor
// only gives the operating point a DC path and changes no root.
void biasInput(Bench &b)
{
    b.R("rbias", "in", "0", 1.0);
}

// The circuit's elements are added before this call, and the caller runs the bench afterwards. The
// last two arguments are themselves parameter names: input is "vol" or "cur", which is "pol" or
// "pz", and each is set to 1 as a flag.
JOB *pzJob(Bench &b, const char *in, const char *inRef, const char *out, const char *outRef,
           const char *input, const char *which)
{
    JOB *job = b.job("PZ");
    b.setAnode(job, "nodei", in);
    b.setAnode(job, "nodeg", inRef);
    b.setAnode(job, "nodej", out);
    b.setAnode(job, "nodek", outRef);
    b.setA(job, input, 1);
    b.setA(job, which, 1);
    return job;
}

// Gathers the roots of one kind in column order, reading row 0 only. Passing "pole(" or "zero("
// with the parenthesis ties the match to the numbered root columns. The result is empty when no
// column matches; run is dereferenced at once, so it must not be null.
std::vector<std::complex<double>> values(const simtest::Run *run, const std::string &prefix)
{
    std::vector<std::complex<double>> v;
    for (size_t i = 0; i < run->columns.size(); i++)
        if (run->columns[i].rfind(prefix, 0) == 0)
            v.push_back(simtest::value(*run, 0, run->columns[i]));
    return v;
}

// The transfer function is 1 / (1 + sRC), with RC = 1e3 * 1e-6 = 1e-3 s, so the pole is at -1000.
// The numerator is constant, so the list of zeros must be empty even though "pz" asks for both
// kinds.
TEST(PoleZero, RcLowPassHasItsPoleAtMinusOneOverRc)
{
    Bench b;
    b.R("r1", "in", "out", 1e3);
    b.C("c1", "out", "0", 1e-6);
    biasInput(b);
    pzJob(b, "in", "0", "out", "0", "vol", "pz");
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *run = b.find("PZ");
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->ended);
    EXPECT_EQ(run->dataType, PARM_COMPLEX);
    // All roots share a single point: each is a column of its own, not a row.
    ASSERT_EQ(points(*run), 1u);
    auto poles = values(run, "pole(");
    ASSERT_EQ(poles.size(), 1u);
    EXPECT_NEAR(poles[0].real(), -1000.0, 1e-3);
    // The imaginary part is compared exactly, so a real root may not carry even a rounding residue
    // there.
    EXPECT_EQ(poles[0].imag(), 0.0);
    EXPECT_TRUE(values(run, "zero(").empty());
    EXPECT_NE(b.listing().find("LIST pole: (-1000,0) x 1"), std::string::npos) << b.listing();
}

// The denominator is s^2 + (R/L)s + 1/(LC) with R/L = 1e4 and 1/(LC) = 1e9. The real part is -1e4
// / 2 = -5000 and the imaginary part is sqrt(1e9 - 2.5e7) = 31224.99.
TEST(PoleZero, SeriesRlcHasAComplexPairListedOnce)
{
    Bench b;
    b.R("r1", "in", "a", 10.0);
    b.L("l1", "a", "out", 1e-3);
    b.C("c1", "out", "0", 1e-6);
    biasInput(b);
    pzJob(b, "in", "0", "out", "0", "vol", "pol");
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *run = b.find("PZ");
    ASSERT_NE(run, nullptr);
    auto poles = values(run, "pole(");
    ASSERT_EQ(poles.size(), 2u); // the root and its conjugate
    EXPECT_EQ(run->columns[0], "pole(1)");
    EXPECT_EQ(run->columns[1], "pole(2)");
    EXPECT_NEAR(poles[0].real(), -5000.0, 0.05);
    // Either member of the pair may come first, so only the magnitude is checked here; the next
    // check ties the second root to the first.
    EXPECT_NEAR(std::fabs(poles[0].imag()), 31224.99, 0.05);
    EXPECT_EQ(poles[1], std::conj(poles[0]));
    std::string listing = b.listing();
    // The run holds two columns for the pair, but the listing has just one line for it.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 1) << listing;
}

// The transfer function is sRC / (1 + sRC): the numerator vanishes at s = 0 and the pole stays at
// -1000.
TEST(PoleZero, HighPassHasItsZeroAtTheOrigin)
{
    Bench b;
    b.C("c1", "in", "out", 1e-6);
    b.R("r1", "out", "0", 1e3);
    biasInput(b);
    pzJob(b, "in", "0", "out", "0", "vol", "pz");
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *run = b.find("PZ");
    ASSERT_NE(run, nullptr);
    auto poles = values(run, "pole(");
    auto zeros = values(run, "zero(");
    ASSERT_EQ(poles.size(), 1u);
    ASSERT_EQ(zeros.size(), 1u);
    EXPECT_NEAR(poles[0].real(), -1000.0, 1e-3);
    EXPECT_NEAR(std::abs(zeros[0]), 0.0, 1e-6);
    // Poles first, then zeros.
    EXPECT_EQ(run->columns[0], "pole(1)");
    EXPECT_EQ(run->columns[1], "zero(1)");
}

TEST(PoleZero, CurrentInputFindsTheOpenCircuitPoles)
{
    // Current into an RC pair: the pole of R parallel C, with nothing shorted.
    Bench b;
    // There is no biasInput here: r1 already gives the node a DC path, and with a current input
    // the 1 Ohm resistor would lie in parallel with c1 and move the pole to about -1e6.
    b.R("r1", "in", "0", 1e3);
    b.C("c1", "in", "0", 1e-6);
    b.R("r2", "in", "out", 1e3);
    b.R("r3", "out", "0", 1e3);
    pzJob(b, "in", "0", "out", "0", "cur", "pol");
    ASSERT_EQ(b.run(), 0);
    auto poles = values(b.find("PZ"), "pole(");
    ASSERT_EQ(poles.size(), 1u);
    // 1k parallel (1k + 1k) = 666.67 Ohm with 1 uF.
    EXPECT_NEAR(poles[0].real(), -1.0 / (2000.0 / 3.0 * 1e-6), 1e-2);
}

// One row of the table: the four port nodes, the input kind, the expected return code, and a text
// that is only printed when the check fails, not compared with any message.
struct RefusedPorts {
    const char *in, *inRef, *out, *outRef, *input;
    int code;
    const char *what;
};

TEST(PoleZero, ShortedOrTrivialPortsAreRefused)
{
    const RefusedPorts cases[] = {
        {"in", "in", "out", "0", "vol", ERR_SHORTED, "Input is shorted"},
        {"in", "0", "out", "out", "vol", ERR_SHORTED, "Output is shorted"},
        {"in", "0", "in", "0", "vol", ERR_UNITY_TRANSFER, "Transfer function is unity"},
        {"in", "0", "0", "in", "vol", ERR_UNITY_TRANSFER, "Transfer function is -1"},
    };
    for (const RefusedPorts &c : cases) {
        Bench b;
        b.R("r1", "in", "out", 1e3);
        b.C("c1", "out", "0", 1e-6);
        biasInput(b);
        pzJob(b, c.in, c.inRef, c.out, c.outRef, c.input, "pz");
        EXPECT_EQ(b.run(), c.code) << c.what;
        // A refused job must not leave a pole-zero run behind.
        EXPECT_EQ(b.find("PZ"), nullptr);
    }
}

// Neither transmission-line type has a pole-zero load: a circuit with one
// must be refused, whichever of the two it holds.
TEST(PoleZero, BothTransmissionLineTypesAreRefused)
{
    for (const char *lineType : {"Tranline", "LTRA"}) {
        static ZIROVdev fake;
        static int noSize = sizeof(GENinstance);
        static int modSize = sizeof(GENmodel);
        fake = ZIROVdev{};
        fake.DEVpublic.name = lineType;
        fake.DEVinstSize = &noSize;
        fake.DEVmodSize = &modSize;
        int slot = std::string(lineType) == "Tranline" ? 19 : 12;
        // Declared outside the block because the slot is restored only after the Bench has gone.
        ZIROVdev *saved = nullptr;
        {
            Bench b; // installs the registry: the stand-in goes in after it
            saved = DEVices[slot];
            DEVices[slot] = &fake;
            b.R("r1", "in", "out", 1e3);
            b.C("c1", "out", "0", 1e-6);
            // Only a model of the line type is added, with no instance, and that alone must bring
            // the refusal.
            b.model(lineType, "line");
            biasInput(b);
            pzJob(b, "in", "0", "out", "0", "vol", "pz");
            EXPECT_EQ(b.run(), ERR_TRANSMISSION_LINE) << lineType;
            EXPECT_EQ(b.find("PZ"), nullptr);
        }
        // The stand-in's records are destroyed with the circuit, by the
        // stand-in's own routines.
        DEVices[slot] = saved;
    }
}

TEST(PoleZero, KeepOpInfoWritesTheOperatingPointFirst)
{
    Bench b;
    b.R("r1", "in", "out", 1e3);
    b.C("c1", "out", "0", 1e-6);
    IFvalue v;
    v.iValue = 1;
    ASSERT_EQ(b.option("keepopinfo", v), 0);
    biasInput(b);
    pzJob(b, "in", "0", "out", "0", "vol", "pol");
    ASSERT_EQ(b.run(), 0);
    // Asserted rather than expected, since the next line indexes the first run.
    ASSERT_EQ(b.runs().size(), 2u);
    EXPECT_EQ(b.runs()[0].name, "Distortion Operating Point");
}

// The job is never run: the answers come straight from what pzJob stored.
TEST(PoleZero, QueriesAnswerTheSettings)
{
    Bench b;
    b.R("r1", "in", "out", 1e3);
    JOB *job = pzJob(b, "in", "0", "out", "0", "cur", "pz");
    IFvalue v;
    ASSERT_EQ(PZaskQuest(b.ckt, job, PZ_NODEJ, &v), 0);
    EXPECT_EQ(v.nValue, b.node("out"));
    ASSERT_EQ(PZaskQuest(b.ckt, job, PZ_I, &v), 0);
    EXPECT_EQ(v.iValue, 1);
    ASSERT_EQ(PZaskQuest(b.ckt, job, PZ_PZ, &v), 0);
    EXPECT_EQ(v.iValue, 1);
    ASSERT_EQ(PZaskQuest(b.ckt, job, PZ_POL, &v), 0);
    // Setting "pz" does not also raise the "pol" flag, which still reads 0.
    EXPECT_EQ(v.iValue, 0);
    EXPECT_EQ(PZsetParm(b.ckt, job, 77, &v), ERR_BAD_PARAMETER);
}

} // namespace
