// Test helpers of the source tests: vector values that outlive the circuit
// (sources keep the parser's vector), loads in a chosen mode, query shortcuts.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "testfe.h"

namespace srcfix {

// A real vector value; the numbers stay valid for the whole test program.
inline IFvalue vec(std::vector<double> numbers)
{
    static std::deque<std::vector<double>> keep;
    keep.push_back(std::move(numbers));
    IFvalue v{};
    v.v.numValue = static_cast<int>(keep.back().size());
    v.v.vec.rVec = keep.back().data();
    return v;
}

// Sets the circuit up, runs its temperature pass and one load in the mode.
inline void loadIn(CKTcircuit *ckt, int mode, double srcFact = 1.0, double time = 0.0)
{
    if (!ckt->CKTisSetup) {
        ASSERT_EQ(CKTsetup(ckt), 0);
        ASSERT_EQ(CKTtemp(ckt), 0);
    }
    ckt->CKTmode = mode;
    ckt->CKTsrcFact = srcFact;
    ckt->CKTtime = time;
    ASSERT_EQ(CKTload(ckt), 0);
}

// One case of the values a source drives by mode.
struct ModeCase {
    const char *what;
    bool dc, pulse; // DC value 2; pulse 0 -> 1 with TD 1, TR 1
    int mode;
    double time, want;
};

// A source of the type between nodes 1 and 2 with the case's values (the DC
// value under dcKeyword) and a resistor across, loaded once in the case's
// mode with source stepping 0.5; the source.
inline GENinstance *loadCase(testfe::TestCircuit &c, const char *type, const ModeCase &k,
                             const char *dcKeyword)
{
    std::vector<std::pair<std::string, IFvalue>> params;
    if (k.dc) params.push_back({dcKeyword, testfe::real(2)});
    if (k.pulse) params.push_back({"pulse", vec({0, 1, 1, 1})});
    GENinstance *src = c.add(type, "s1", {"1", "2"}, params);
    c.add("Resistor", "r1", {"1", "2"}, {{"resistance", testfe::real(1)}});
    loadIn(c.ckt, k.mode, 0.5, k.time);
    return src;
}

// A real query of an instance by its parameter keyword.
inline double ask(testfe::TestCircuit &c, GENinstance *inst, int id)
{
    IFvalue v{};
    EXPECT_EQ(c.sim->askInstanceQuest(c.ckt, inst, id, &v, nullptr), 0) << id;
    return v.rValue;
}

// An AC analysis of one frequency; the complex value of a node after the run.
inline IFcomplex acAt(testfe::TestCircuit &c, double freq, const std::string &node)
{
    using testfe::integer;
    using testfe::real;
    c.analysis("AC", "ac",
               {{"lin", integer(1)},
                {"numsteps", integer(1)},
                {"start", real(freq)},
                {"stop", real(freq)}});
    EXPECT_EQ(c.run(), 0);
    const testfe::Plot &p = testfe::rec.plots.at(0);
    EXPECT_EQ(p.crows.size(), 1u);
    return p.crows.at(0).at(static_cast<std::size_t>(p.column(node)));
}

// A DC sweep of one source; the run's plot.
inline const testfe::Plot &sweep(testfe::TestCircuit &c, const std::string &source, double start,
                                 double stop, double step)
{
    using testfe::real;
    c.analysis("DC", "dc",
               {{"name1", testfe::name(source)},
                {"start1", real(start)},
                {"stop1", real(stop)},
                {"step1", real(step)}});
    EXPECT_EQ(c.run(), 0);
    return testfe::rec.plots.at(0);
}

} // namespace srcfix
