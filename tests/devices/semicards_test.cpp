// Element cards read from netlists: the semiconductor devices' model field,
// leading area, optional substrate, unknown types and refused models, and a
// keyword where a model name may stand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "devrun.h"

using devrun::re;
using simrun::RawPlot;
using simrun::SimRun;

namespace {

const double kVt = 8.617086918058125e-05 * 300.15;

// The run, its message file with plain line ends.
SimRun simana(const std::string &caseName, const std::string &netlist)
{
    SimRun r = devrun::run("semicards_" + caseName, netlist);
    std::erase(r.messages, '\r');
    return r;
}

double opValue(const SimRun &r, const std::string &v)
{
    const RawPlot *p = r.plot("Operating Point");
    return p ? re(*p, 0, v) : NAN;
}

// A diode straight across 0.6 V: the source carries is area (e^(0.6/vt) - 1).
TEST(SemiconductorCards, DiodeAreaLeadingOrByName)
{
    const double one = 1e-14 * (std::exp(0.6 / kVt) - 1) + 0.6e-12;
    for (const char *card : {"d1 1 0 dmod 2", "d1 1 0 dmod area=2"}) {
        SimRun r = simana("area", std::string("area\nv1 1 0 0.6\n") + card +
                                      "\n.model dmod d is=1e-14\n.op\n.end\n");
        ASSERT_EQ(r.exitCode, 0) << r.messages;
        EXPECT_NEAR(-opValue(r, "v1#branch"), 2 * one - 0.6e-12, 1e-6 * one) << card;
    }
}

TEST(SemiconductorCards, MissingModelGivesTheDefaultWithAMessage)
{
    SimRun r = simana("nomodel", "no model\nv1 1 0 0.6\nd1 1 0 nomodel\n.op\n.end\n");
    EXPECT_NE(r.messages.find("unable to find definition of model nomodel - default assumed"),
              std::string::npos)
        << r.messages;
    // The default diode (is 1e-14) runs.
    const double id = 1e-14 * std::exp(0.6 / kVt);
    EXPECT_NEAR(-opValue(r, "v1#branch"), id, 1e-6 * id);
}

// q1 c b e model: the substrate is ground; with a fourth node before the
// model that node is the substrate.
TEST(SemiconductorCards, BipolarSubstrateOptional)
{
    const std::string deck = "vc 3 0 5\nvb 2 0 0.7\n.model qmod npn is=1e-16 cjs=1p\n.op\n.end\n";
    SimRun grounded = simana("qgnd", "substrate to ground\nq1 3 2 0 qmod\n" + deck);
    ASSERT_EQ(grounded.exitCode, 0) << grounded.messages;
    EXPECT_NEAR(-opValue(grounded, "vc#branch"), 5.674683e-5, 1e-10);
    const RawPlot *p = grounded.plot("Operating Point");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->var("V(5)"), -1);

    SimRun own = simana("qsub", "own substrate\nq1 3 2 0 5 qmod 2\nrs 5 0 1k\n" + deck);
    ASSERT_EQ(own.exitCode, 0) << own.messages;
    EXPECT_NEAR(opValue(own, "V(5)"), 0.0, 1e-9);
    // The leading number after the model is the area.
    EXPECT_NEAR(-opValue(own, "vc#branch"), 2 * 5.674683e-5, 2e-10);

    // A node may not share its name with a model: with a model named 5,
    // '5' is the model and 'qmod' a parameter the transistor does not have.
    SimRun named = simana("qname", "named\nq1 3 2 0 5 qmod\n.model 5 npn is=1e-15\n" + deck);
    EXPECT_NE(named.messages.find("unknown parameter (qmod)"), std::string::npos) << named.messages;
    EXPECT_NEAR(-opValue(named, "vc#branch"), 10 * 5.674683e-5, 1e-9);
}

// j and z cards: nodes, model, a leading area.
TEST(SemiconductorCards, JfetAndMesfetCards)
{
    SimRun r = simana("fets", "fets\n"
                              "vd 1 0 5\nvg 2 0 0\n"
                              "j1 1 2 0 jm 2\n"
                              "vd2 3 0 5\n"
                              "z1 3 2 0 zm\n"
                              ".model jm njf vto=-2 beta=1e-4\n"
                              ".model zm nmf\n"
                              ".op\n.end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    EXPECT_NEAR(-opValue(r, "vd#branch"), 2 * 4.0e-4, 1e-10);
    EXPECT_NEAR(-opValue(r, "vd2#branch"), 6.25e-3, 1e-10);
}

TEST(SemiconductorCards, ModelOfAnotherTypeMakesNoInstance)
{
    SimRun r = simana("wrongtype", "wrong type\nv1 1 0 1\nd1 1 0 qm\n.model qm npn\n.op\n.end\n");
    EXPECT_NE(r.messages.find("incorrect model type"), std::string::npos) << r.messages;
    EXPECT_NEAR(-opValue(r, "v1#branch"), 0.0, 1e-15);
}

// A model whose values its formulas cannot take is refused on its card;
// every element that names it gets the default model and says so.
TEST(SemiconductorCards, RefusedModelOnItsCard)
{
    SimRun r = simana("refused", "refused\nv1 1 0 0.6\n"
                                 "d1 1 0 dbad\n"
                                 "d2 1 0 dbad\n"
                                 ".model dbad d n=0 is=1e-13\n"
                                 ".op\n.end\n");
    EXPECT_NE(r.messages.find(".model dbad d n=0 is=1e-13\n\tmodel dbad: n = 0 must be positive; "
                              "model refused"),
              std::string::npos)
        << r.messages;
    size_t first = r.messages.find("d1 1 0 dbad\n\t model dbad refused - default assumed");
    size_t second = r.messages.find("d2 1 0 dbad\n\t model dbad refused - default assumed");
    EXPECT_NE(first, std::string::npos) << r.messages;
    EXPECT_NE(second, std::string::npos) << r.messages;
    // Both run on the default diode: two of is 1e-14, not of 1e-13.
    double one = 1e-14 * (std::exp(0.6 / kVt) - 1);
    EXPECT_NEAR(-opValue(r, "v1#branch"), 2 * one, 1e-5 * one);
}

// A word that an "=" follows is a parameter, never a model name: the value
// on the card stays the element's, and the card's tail sets the parameter.
// 1 mA into node a shows the value (1k is 1 V; a diode of area 1 and a
// default transistor of W/L 10 their own voltages).
TEST(SemiconductorCards, AKeywordIsNeverAModelName)
{
    const double diode = kVt * std::log(1e-3 / 1e-14 + 1);
    const struct {
        const char *cards;
        const char *quantity;
        double value;
    } cases[] = {
        {"i1 0 a 1m\nr1 a 0 1k temp=100\n", "a", 1.0},
        {"i1 0 a 1m\nr1 a 0 1k temp=27\n", "a", 1.0},
        {"i1 0 a 1m\nr1 a 0 1k l=100\n", "a", 1.0},
        {"i1 0 a 1m\nr1 a 0 1k w=2u\n", "a", 1.0},
        {"i1 0 a 1m\nr1 a 0 1k temp = 100\n", "a", 1.0},
        // a model before the keyword is still the model: 1k at 100 C with tc1
        {"i1 0 a 1m\nr1 a 0 1k rm temp=100\n.model rm r tc1=1e-3\n", "a", 1.073},
        // no model: the default diode, of area 1 at 27 C
        {"i1 0 a 1m\nd1 a 0 temp=27\n", "a", diode},
        // no model: the default transistor, W/L = 10 in saturation
        {"vd d 0 5\nvg g 0 1\nm1 d g 0 0 l=1u w=10u\n", "vd#branch", -2e-5 / 2 * 10},
    };
    for (const auto &c : cases) {
        SimRun r = simana("keyword", std::string("keyword\n") + c.cards + ".op\n.end\n");
        ASSERT_EQ(r.exitCode, 0) << r.messages;
        EXPECT_NEAR(opValue(r, c.quantity), c.value, 1e-6 * std::fabs(c.value)) << c.cards;
        for (const char *word : {"temp", "l", "w"})
            EXPECT_EQ(r.messages.find(std::string("model ") + word + " "), std::string::npos)
                << c.cards << r.messages;
        EXPECT_EQ(r.messages.find("unknown parameter"), std::string::npos) << r.messages;
        EXPECT_EQ(r.messages.find("no unlabeled parameter"), std::string::npos) << r.messages;
    }

    // A transistor card whose substrate and model are missing: the keyword
    // is no substrate node either.
    SimRun q = simana("keyword_q", "keyword\ni1 0 a 1m\nq1 a a 0 temp=27\n.op\n.end\n");
    ASSERT_EQ(q.exitCode, 0) << q.messages;
    const RawPlot *p = q.plot("Operating Point");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->var("temp"), -1) << q.messages;
    EXPECT_EQ(q.messages.find("model 27 "), std::string::npos) << q.messages;
}

} // namespace
