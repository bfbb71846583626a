// The device registry: every type in its fixed slot with its card and model
// names, and a device that only this test has, plugged in by one descriptor
// and one install, read from a netlist and run through OP, AC and transient.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "devices.h"
#include "devshare.h"
#include "ftedefs.h"
#include "scratch.h"
#include "simrun.h"

namespace {

TEST(Registry, EverySlotHoldsItsTypeInTheFixedOrder)
{
    // The built types and their places; every other slot is a type not
    // built yet, which keeps its place with no routines.
    const struct {
        int slot;
        const char *name;
        char letter;
    } built[] = {
        {0, "URC", 'u'},      {1, "ASRC", 'b'},      {2, "BJT", 'q'},      {3, "Capacitor", 'c'},
        {4, "CCCS", 'f'},     {5, "CCVS", 'h'},      {6, "CSwitch", 'w'},  {7, "Diode", 'd'},
        {8, "Inductor", 'l'}, {9, "mutual", 'k'},    {10, "Isource", 'i'}, {11, "JFET", 'j'},
        {12, "LTRA", 'o'},    {13, "MES", 'z'},      {14, "Mos1", 'm'},    {15, "Mos2", 'm'},
        {16, "Mos3", 'm'},    {17, "Resistor", 'r'}, {18, "Switch", 's'},  {19, "Tranline", 't'},
        {20, "VCCS", 'g'},    {21, "VCVS", 'e'},     {22, "Vsource", 'v'},
    };
    std::set<int> builtSlots;
    for (const auto &b : built) {
        const DEVdescriptor *d = DEVregistry[b.slot];
        ASSERT_NE(d->dev, nullptr) << b.name;
        EXPECT_STREQ(d->dev->DEVpublic.name, b.name);
        EXPECT_EQ(d->card.letter, b.letter) << b.name;
        builtSlots.insert(b.slot);
    }
    std::set<char> letters;
    for (int i = 0; i < DEVMAXNUM; i++) {
        const DEVdescriptor *d = DEVregistry[i];
        EXPECT_EQ(d->slot, i);
        if (!builtSlots.count(i)) {
            EXPECT_EQ(d->dev, nullptr) << i;
        }
        // One letter, one card: only the MOSFET levels share theirs.
        if (d->card.letter && d->card.letter != 'm') {
            EXPECT_TRUE(letters.insert(d->card.letter).second) << d->card.letter;
        }
    }
}

TEST(Registry, ModelTypeNamesOfTheSharedAndTheFutureTypes)
{
    // The MOSFET levels share nmos and pmos and are told apart by level;
    // the lossy line's model type is read by the O card.
    for (int level = 1; level <= 3; level++) {
        const DEVdescriptor *d = DEVregistry[13 + level];
        EXPECT_STREQ(d->modelTypes[0].name, "nmos");
        EXPECT_STREQ(d->modelTypes[1].name, "pmos");
        EXPECT_EQ(d->modelTypes[0].level, level);
        EXPECT_EQ(d->card.letter, 'm');
    }
    EXPECT_STREQ(DEVregistry[12]->modelTypes[0].name, "ltra");
    EXPECT_EQ(DEVregistry[12]->card.letter, 'o');
    EXPECT_EQ(DEVregistry[12]->traits, DEV_TRANSMISSION_LINE | DEV_TIME_POINTS);
    EXPECT_EQ(DEVregistry[19]->card.letter, 't');
    EXPECT_EQ(DEVregistry[19]->modelTypes[0].name, nullptr);
    EXPECT_NE(DEVregistry[22]->srcHooks, nullptr);
    EXPECT_EQ(DEVregistry[17]->srcHooks, nullptr);
}

TEST(Registry, RealModelKeywordsOfTheTabledTypesReachFieldsOfTheirOwn)
{
    // The types whose real model values are kept by parameter rows: each
    // settable real keyword is set to a value of its own, in table order;
    // then each askable one must answer the value last set under its id (an
    // alias sets its keyword's value), so a keyword whose id reaches no field
    // or another keyword's field shows. The FETs' noise coefficients are set
    // but never answered.
    const struct {
        int slot;
        bool asksNoise;
    } types[] = {{2, true}, {7, true}, {11, false}, {13, false}};
    const int realIo = PARM_REAL | PARM_SET | PARM_ASK;
    for (const auto &t : types) {
        const ZIROVdev *dev = DEVregistry[t.slot]->dev;
        const IFdevice &pub = dev->DEVpublic;
        SCOPED_TRACE(pub.name);
        std::vector<char> storage((size_t)*dev->DEVmodSize);
        GENmodel *model = reinterpret_cast<GENmodel *>(storage.data());
        std::map<int, double> lastSet;
        for (int i = 0; i < *pub.numModelParms; i++) {
            const IFparm &p = pub.modelParms[i];
            if ((p.dataType & realIo) != realIo) continue;
            IFvalue v{};
            v.rValue = 1000 + i;
            ASSERT_EQ(dev->DEVmodParam(p.id, &v, model), 0) << p.keyword;
            lastSet[p.id] = v.rValue;
        }
        ASSERT_GT(lastSet.size(), 10u);
        for (int i = 0; i < *pub.numModelParms; i++) {
            const IFparm &p = pub.modelParms[i];
            if ((p.dataType & realIo) != realIo) continue;
            bool noise = !std::strcmp(p.keyword, "kf") || !std::strcmp(p.keyword, "af");
            IFvalue v{};
            int code = dev->DEVmodAsk(nullptr, model, p.id, &v);
            if (noise && !t.asksNoise) {
                EXPECT_EQ(code, ERR_BAD_PARAMETER) << p.keyword;
                continue;
            }
            ASSERT_EQ(code, 0) << p.keyword;
            EXPECT_NEAR(v.rValue, lastSet[p.id], 1e-9) << p.keyword;
        }
    }
}

// ---------------------------------------------------------------------------
// A linear conductance "g" (siemens) between two nodes: the whole device,
// as a new device folder would hold it.
// ---------------------------------------------------------------------------

struct CONDinstance;

struct CONDmodel {
    GENmodelHead(COND, CONDmodel, CONDinstance);
};

struct CONDinstance {
    GENinstanceHead(COND, CONDmodel, CONDinstance);
    int CONDposNode;
    int CONDnegNode;
    double CONDg;
    double *CONDposPosptr;
    double *CONDnegNegptr;
    double *CONDposNegptr;
    double *CONDnegPosptr;
};

GENcheckHeads(COND, CONDmodel, CONDinstance, CONDposNode);

enum : int { COND_G = 1, COND_MOD_COND = 101 };

IFparm CONDpTable[] = {{"g", COND_G, PARM_REAL | PARM_ASK | PARM_SET | PARM_PRINCIPAL, nullptr}};
IFparm CONDmPTable[] = {{"cond", COND_MOD_COND, PARM_FLAG | PARM_SET, nullptr}};
const char *CONDnames[] = {"G+", "G-"};
int CONDnSize = 2, CONDpTSize = 1, CONDmPTSize = 1;
int CONDiSize = sizeof(CONDinstance), CONDmSize = sizeof(CONDmodel);

CONDinstance *asInstance(GENinstance *inst)
{
    return reinterpret_cast<CONDinstance *>(inst);
}

int CONDparam(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    if (id != COND_G) return ERR_BAD_PARAMETER;
    asInstance(inst)->CONDg = value->rValue;
    return 0;
}

int CONDmParam(int id, IFvalue *, GENmodel *)
{
    return id == COND_MOD_COND ? 0 : ERR_BAD_PARAMETER;
}

int CONDsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *, int *)
{
    for (GENmodel *m = models; m; m = m->GENnextModel) {
        for (GENinstance *inst = m->GENinstances; inst; inst = inst->GENnextInstance) {
            CONDinstance *here = asInstance(inst);
            int p = here->CONDposNode, n = here->CONDnegNode;
            int error = DEVmakeElts(matrix, {{&here->CONDposPosptr, p, p},
                                             {&here->CONDnegNegptr, n, n},
                                             {&here->CONDposNegptr, p, n},
                                             {&here->CONDnegPosptr, n, p}});
            if (error) return error;
        }
    }
    return 0;
}

int CONDload(GENmodel *models, CKTcircuit *)
{
    for (GENmodel *m = models; m; m = m->GENnextModel) {
        for (GENinstance *inst = m->GENinstances; inst; inst = inst->GENnextInstance) {
            CONDinstance *here = asInstance(inst);
            *here->CONDposPosptr += here->CONDg;
            *here->CONDnegNegptr += here->CONDg;
            *here->CONDposNegptr -= here->CONDg;
            *here->CONDnegPosptr -= here->CONDg;
        }
    }
    return 0;
}

ZIROVdev CONDinfo = {
    .DEVpublic = {.name = "Conductance",
                  .description = "Linear conductance of a test",
                  .terms = &CONDnSize,
                  .numNames = &CONDnSize,
                  .termNames = CONDnames,
                  .numInstanceParms = &CONDpTSize,
                  .instanceParms = CONDpTable,
                  .numModelParms = &CONDmPTSize,
                  .modelParms = CONDmPTable},
    .DEVparam = CONDparam,
    .DEVmodParam = CONDmParam,
    .DEVload = CONDload,
    .DEVsetup = CONDsetup,
    .DEVpzSetup = CONDsetup,
    .DEVacLoad = CONDload,
    .DEVdestroy = DEVdestroyList,
    .DEVinstSize = &CONDiSize,
    .DEVmodSize = &CONDmSize,
};

// Its descriptor: the first slot past the registry, the card letter y with
// a model name and a leading value, the model type "cond".
const DEVdescriptor CONDdesc = {
    .slot = DEVMAXNUM,
    .dev = &CONDinfo,
    .card = {'y', DEV_CARD_MODEL, "g"},
    .modelTypes = {{"cond"}},
};

TEST(Registry, ADeviceOfATestRunsThroughOpAcAndTransient)
{
    ft_init();
    ASSERT_EQ(DEVinstall(&CONDdesc), 0); // the registry line
    // 1 mS in series with 1 kohm halves the source in every analysis.
    std::string work = WorkFolder("cond");
    simrun::SimRun r = simrun::runInProcess(work, "a conductance of a test\n"
                                                  "v1 1 0 dc 2 ac 1 sin(0 1 1k)\n"
                                                  "y1 1 2 gmod 1m\n"
                                                  "r2 2 0 1k\n"
                                                  ".model gmod cond\n"
                                                  ".op\n"
                                                  ".ac lin 1 1k 1k\n"
                                                  ".tran 20u 1m\n"
                                                  ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    EXPECT_EQ(r.listing.find("unrecognized"), std::string::npos) << r.listing;

    const simrun::RawPlot *op = r.plot("Operating Point");
    ASSERT_NE(op, nullptr) << r.messages;
    EXPECT_NEAR(op->at(0, "V(2)").real(), 1.0, 1e-12);

    const simrun::RawPlot *ac = r.plot("AC Analysis");
    ASSERT_NE(ac, nullptr);
    EXPECT_NEAR(std::abs(ac->at(0, "V(2)") - 0.5), 0.0, 1e-12);

    const simrun::RawPlot *tran = r.plot("Transient Analysis");
    ASSERT_NE(tran, nullptr);
    ASSERT_GE(tran->points.size(), 50u);
    for (size_t i = 0; i < tran->points.size(); i++) {
        double t = tran->at(i, "time").real();
        EXPECT_NEAR(tran->at(i, "V(2)").real(), 0.5 * std::sin(2 * M_PI * 1e3 * t), 1e-9) << t;
    }
}

} // namespace
