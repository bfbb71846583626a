// The M card with test devices standing in for the MOSFET levels: the level
// of the model, the leading number, wrong and missing model types.
#include <gtest/gtest.h>

#include <string>

#include "devrun.h"
#include "devshare.h"

using devrun::re;
using simrun::SimRun;

namespace {

// A stand-in for a MOSFET level: a conductance kp w / l (times the level)
// from drain to source; gate and bulk are not connected.
struct STUBinstance;

// The head macro stands first because the code casts between GENmodel and STUBmodel pointers. A
// STUBkp of zero means that the card gave none, and STUBsetup then fills it in.
struct STUBmodel {
    GENmodelHead(STUB, STUBmodel, STUBinstance);
    double STUBkp;
};

// The four node numbers stand in the order of STUBnames, which is also the order of the nodes on
// the m card. The four pointers are matrix elements that STUBsetup obtains and STUBload adds to.
struct STUBinstance {
    GENinstanceHead(STUB, STUBmodel, STUBinstance);
    int STUBdNode;
    int STUBgNode;
    int STUBsNode;
    int STUBbNode;
    double STUBl;
    double STUBw;
    double *STUBdd, *STUBss, *STUBds, *STUBsd;
};

GENcheckHeads(STUB, STUBmodel, STUBinstance, STUBdNode);

// The ids 1 and 2 here, and 101 to 103 in the model table, are the ones STUBparam and STUBmParam
// test for, so a table and its function must change together.
IFparm STUBpTable[] = {{"l", 1, PARM_REAL | PARM_ASK | PARM_SET, nullptr},
                       {"w", 2, PARM_REAL | PARM_ASK | PARM_SET, nullptr}};
IFparm STUBmPTable[] = {{"nmos", 101, PARM_FLAG | PARM_SET, nullptr},
                        {"pmos", 102, PARM_FLAG | PARM_SET, nullptr},
                        {"kp", 103, PARM_REAL | PARM_SET, nullptr}};
const char *STUBnames[] = {"Drain", "Gate", "Source", "Bulk"};
int STUBnSize = 4, STUBpTSize = 2, STUBmPTSize = 3;
int STUBiSize = sizeof(STUBinstance), STUBmSize = sizeof(STUBmodel);

STUBinstance *asInst(GENinstance *i)
{
    return reinterpret_cast<STUBinstance *>(i);
}

int STUBparam(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    if (id == 1)
        asInst(inst)->STUBl = value->rValue;
    else if (id == 2)
        asInst(inst)->STUBw = value->rValue;
    else
        return ERR_BAD_PARAMETER;
    return 0;
}

// The nmos and pmos flags are accepted but store nothing, so both polarities conduct alike; only
// kp is kept.
int STUBmParam(int id, IFvalue *value, GENmodel *model)
{
    if (id == 103) reinterpret_cast<STUBmodel *>(model)->STUBkp = value->rValue;
    return id >= 101 && id <= 103 ? 0 : ERR_BAD_PARAMETER;
}

// Must run before STUBload, which writes through the element pointers obtained here and divides by
// the length.
int STUBsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *, int *)
{
    for (GENmodel *m = models; m; m = m->GENnextModel) {
        STUBmodel *model = reinterpret_cast<STUBmodel *>(m);
        if (model->STUBkp == 0) model->STUBkp = 1e-3;
        for (GENinstance *inst = m->GENinstances; inst; inst = inst->GENnextInstance) {
            STUBinstance *here = asInst(inst);
            // A zero length means the card gave no size. Length and width then both become 1,
            // which leaves a ratio of 1 and keeps the division in STUBload away from zero.
            if (here->STUBl == 0) here->STUBl = here->STUBw = 1;
            int d = here->STUBdNode, s = here->STUBsNode;
            int error = DEVmakeElts(matrix, {{&here->STUBdd, d, d},
                                             {&here->STUBss, s, s},
                                             {&here->STUBds, d, s},
                                             {&here->STUBsd, s, d}});
            if (error) return error;
        }
    }
    return 0;
}

// Adds the conductance to the two diagonal elements and subtracts it from the two off-diagonal
// ones. LEVEL is a factor, so the current tells which level was used: kp=1e-4 with w/l=10 gives
// 1e-3 at level 1 and 2e-3 at level 2.
template <int LEVEL> int STUBload(GENmodel *models, CKTcircuit *)
{
    for (GENmodel *m = models; m; m = m->GENnextModel) {
        double kp = reinterpret_cast<STUBmodel *>(m)->STUBkp;
        for (GENinstance *inst = m->GENinstances; inst; inst = inst->GENnextInstance) {
            STUBinstance *here = asInst(inst);
            double g = LEVEL * kp * here->STUBw / here->STUBl;
            *here->STUBdd += g;
            *here->STUBss += g;
            *here->STUBds -= g;
            *here->STUBsd -= g;
        }
    }
    return 0;
}

template <int LEVEL> ZIROVdev stubInfo(const char *name)
{
    return {.DEVpublic = {name, "MOSFET stand-in", &STUBnSize, &STUBnSize, STUBnames, &STUBpTSize,
                          STUBpTable, &STUBmPTSize, STUBmPTable, 0},
            .DEVparam = STUBparam,
            .DEVmodParam = STUBmParam,
            .DEVload = STUBload<LEVEL>,
            .DEVsetup = STUBsetup,
            .DEVdestroy = DEVdestroyList,
            .DEVinstSize = &STUBiSize,
            .DEVmodSize = &STUBmSize};
}

ZIROVdev MOS1stub = stubInfo<1>("Mos1");
ZIROVdev MOS2stub = stubInfo<2>("Mos2");
constexpr DEVcard MOScard = {'m', DEV_CARD_MODEL_LABELED, nullptr};
// Both descriptors have the card letter m and the same type names, so the number beside each name
// is what tells level 1 from level 2.
const DEVdescriptor MOS1desc = {
    .slot = 14, .dev = &MOS1stub, .card = MOScard, .modelTypes = {{"nmos", 1}, {"pmos", 1}}};
const DEVdescriptor MOS2desc = {
    .slot = 15, .dev = &MOS2stub, .card = MOScard, .modelTypes = {{"nmos", 2}, {"pmos", 2}}};

// 1 V on the drain; the source current is the stand-in's conductance.
SimRun simana(const std::string &caseName, const std::string &cards)
{
    ft_init(); // installs the registry: the stand-ins replace its levels after it
    EXPECT_EQ(DEVinstall(&MOS1desc), 0);
    EXPECT_EQ(DEVinstall(&MOS2desc), 0);
    // The text before the cards supplies the title line and the source; each caller must end its
    // cards with a newline, since .op is appended directly.
    SimRun r = simrun::runInProcess(WorkFolder("mcard_" + caseName),
                                    "m card\nvd 1 0 1\n" + cards + ".op\n.end\n");
    // The tests search for text that spans lines with a bare newline, which a carriage return
    // would break.
    std::erase(r.messages, '\r');
    return r;
}

// The branch current of a source that delivers power is negative, hence the minus sign. Without an
// operating point the result is -1, which no test expects, so a failed run cannot pass.
double drainCurrent(const SimRun &r)
{
    const simrun::RawPlot *p = r.plot("Operating Point");
    return p ? -re(*p, 0, "vd#branch") : -1;
}

TEST(MCard, TheInstanceTakesItsModelsLevel)
{
    SimRun r = simana("level", "m1 1 0 0 0 nmod l=1u w=10u\n.model nmod nmos level=2 kp=1e-4\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    EXPECT_EQ(r.messages.find("Error"), std::string::npos) << r.messages;
    // Level 2 times kp 1e-4 times w/l of 10 gives 2e-3 A at 1 V; level 1 would give half of that.
    EXPECT_NEAR(drainCurrent(r), 2 * 1e-4 * 10, 1e-12);
    // No level is given here, so level 1 applies: 1e-4 times 4u/2u is 2e-4 A.
    SimRun one = simana("level1", "m1 1 0 0 0 pmod l=2u w=4u\n.model pmod pmos kp=1e-4\n");
    EXPECT_NEAR(drainCurrent(one), 1e-4 * 2, 1e-12);
}

// The expected 1e-3 A comes from the defaults kp=1e-3 and w/l=1. Had the number been taken as the
// length, the width would have stayed zero and no current would flow.
TEST(MCard, ALeadingNumberIsRefused)
{
    SimRun r = simana("lead", "m1 1 0 0 0 nmod 1e-6\n.model nmod nmos\n");
    EXPECT_NE(r.messages.find("m1 1 0 0 0 nmod 1e-6\n\t error:  no unlabeled parameter "
                              "permitted on mosfet"),
              std::string::npos)
        << r.messages;
    // The transistor exists all the same.
    EXPECT_NEAR(drainCurrent(r), 1e-3, 1e-12);
}

TEST(MCard, AModelOfAnotherTypeMakesNoTransistor)
{
    SimRun r = simana("rmod", "m1 1 0 0 0 rmod\nr1 1 0 1k\n.model rmod r\n");
    EXPECT_NE(r.messages.find("m1 1 0 0 0 rmod\n\tincorrect model type"), std::string::npos)
        << r.messages;
    EXPECT_NEAR(drainCurrent(r), 1e-3, 1e-12); // r1 alone
}

// Level 4 matches neither descriptor's model types. Two messages are expected, one about the
// device type and one that repeats the card, and yet a transistor conducts: 1e-3 A is the default
// kp at level 1, while level 2 would give 2e-3.
TEST(MCard, AMissingLevelGivesTheDefaultLevelOne)
{
    SimRun r = simana("level4", "m1 1 0 0 0 m4\n.model m4 nmos level=4\n");
    EXPECT_NE(r.messages.find("Device type BSIM1 not available in this binary"), std::string::npos)
        << r.messages;
    EXPECT_NE(r.messages.find("m1 1 0 0 0 m4\n\tUnknown device type for model m4"),
              std::string::npos)
        << r.messages;
    EXPECT_NEAR(drainCurrent(r), 1e-3, 1e-12); // the default model "M" of level 1
}

} // namespace
