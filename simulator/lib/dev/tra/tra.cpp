// Lossless transmission line: each port is z0 in series with a source of the
// wave that left the other port one delay earlier; a through connection in
// DC and the phase factor of the delay in AC.
#include "tradefs.h"
#include "devshare.h"
#include "frontend.h"
#include "simutil.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int REAL_IO = PARM_REAL | PARM_ASK | PARM_SET;

IFparm TRApTable[] = {
    {"z0", TRA_Z0, REAL_IO | PARM_SECONDARY, nullptr},
    {"zo", TRA_Z0, REAL_IO | PARM_REDUNDANT, nullptr},
    {"f", TRA_FREQ, REAL_IO | PARM_AC | PARM_SECONDARY, nullptr},
    {"td", TRA_TD, REAL_IO | PARM_AC | PARM_SECONDARY, nullptr},
    {"nl", TRA_NL, REAL_IO | PARM_AC | PARM_SECONDARY, nullptr},
    {"v1", TRA_V1, REAL_IO | PARM_AC | PARM_SECONDARY, nullptr},
    {"v2", TRA_V2, REAL_IO | PARM_AC | PARM_SECONDARY, nullptr},
    {"i1", TRA_I1, REAL_IO | PARM_AC | PARM_SECONDARY, nullptr},
    {"i2", TRA_I2, REAL_IO | PARM_AC | PARM_SECONDARY, nullptr},
    {"ic", TRA_IC, PARM_REAL | PARM_VECTOR | PARM_SET, nullptr},
    {"rel", TRA_RELTOL, PARM_REAL | PARM_ASK, nullptr},
    {"abs", TRA_ABSTOL, PARM_REAL | PARM_ASK, nullptr},
    {"pos_node1", TRA_POS_NODE1, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"neg_node1", TRA_NEG_NODE1, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"pos_node2", TRA_POS_NODE2, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"neg_node2", TRA_NEG_NODE2, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"delays", TRA_DELAY, PARM_REAL | PARM_VECTOR | PARM_ASK | PARM_SECONDARY, nullptr},
};

const char *TRAnames[] = {"P1+", "P1-", "P2+", "P2-"};
int TRAnSize = 4;
int TRApTSize = static_cast<int>(sizeof(TRApTable) / sizeof(IFparm));
int TRAiSize = sizeof(TRAinstance);
int TRAmSize = sizeof(TRAmodel);

// The matrix elements, in the order set-up makes them: B = branch, I =
// internal node, P/N = the "+"/"-" terminal, 1 and 2 the port.
enum : int {
    B1B2,
    B1I1,
    B1N1,
    B1N2,
    B1P2,
    B2B1,
    B2I2,
    B2N1,
    B2N2,
    B2P1,
    I1B1,
    I1I1,
    I1P1,
    I2B2,
    I2I2,
    I2P2,
    N1B1,
    N2B2,
    P1I1,
    P1P1,
    P2I2,
    P2P2,
};

constexpr int TRA_ENTRY = 3;      // doubles in an entry of the delay table
constexpr int TRA_FIRST_ROOM = 5; // entries of a new delay table

// Calls f(instance) for every instance of the list; stops at the first
// non-zero answer.
template <typename F> int each(GENmodel *models, F f)
{
    for (GENmodel *m = models; m; m = m->GENnextModel)
        for (GENinstance *i = m->GENinstances; i; i = i->GENnextInstance)
            if (int error = f(reinterpret_cast<TRAinstance *>(i))) return error;
    return 0;
}

// Entry k of the delay table (0 the oldest kept).
double *entry(TRAinstance *here, int k)
{
    return here->TRAdelays + TRA_ENTRY * (here->TRAfirstDelay + k);
}
double &entryTime(TRAinstance *here, int k)
{
    return entry(here, k)[0];
}
double &entryX1(TRAinstance *here, int k)
{
    return entry(here, k)[1];
}
double &entryX2(TRAinstance *here, int k)
{
    return entry(here, k)[2];
}

// The waves now leaving the ports, from the solution v: the one that will
// drive port 1 (from port 2) and the one that will drive port 2.
double wave1(const TRAinstance *here, const double *v)
{
    return v[here->TRAposNode2] - v[here->TRAnegNode2] + here->TRAz0 * v[here->TRAbranch2];
}
double wave2(const TRAinstance *here, const double *v)
{
    return v[here->TRAposNode1] - v[here->TRAnegNode1] + here->TRAz0 * v[here->TRAbranch1];
}

// Whether the slopes a and b differ by more than the line's tolerance.
bool slopeChanged(const TRAinstance *here, double a, double b)
{
    return std::fabs(a - b) >= std::max(std::fabs(a), std::fabs(b)) * here->TRArel + here->TRAabs;
}

} // namespace

GENcheckHeads(TRA, TRAmodel, TRAinstance, TRAposNode1);

static void TRAdestroy(GENmodel **head);

static ZIROVdev TRAinfo = {
    .DEVpublic = {.name = "Tranline",
                  .description = "Lossless transmission line",
                  .terms = &TRAnSize,
                  .numNames = &TRAnSize,
                  .termNames = TRAnames,
                  .numInstanceParms = &TRApTSize,
                  .instanceParms = TRApTable},
    .DEVparam = TRAparam,
    .DEVload = TRAload,
    .DEVsetup = TRAsetup,
    .DEVunsetup = DEVunsetupNothing,
    .DEVpzSetup = TRAsetup,
    .DEVtemperature = TRAtemp,
    .DEVtrunc = TRAtrunc,
    .DEVacLoad = TRAacLoad,
    .DEVaccept = TRAaccept,
    .DEVdestroy = TRAdestroy,
    .DEVask = TRAask,
    .DEVinstSize = &TRAiSize,
    .DEVmodSize = &TRAmSize,
};

extern const DEVdescriptor TRAdesc = {
    .slot = 19,
    .dev = &TRAinfo,
    .card = {'t', DEV_CARD_NODES, nullptr},
    .traits = DEV_TRANSMISSION_LINE,
};

// ------------------------------------------------------------ parameters

int TRAparam(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    TRAinstance *here = reinterpret_cast<TRAinstance *>(inst);
    double x = value->rValue;
    switch (id) {
    case TRA_Z0:
        if (x == 0.0) return ERR_PARAMETER_VALUE; // its conductance would be 1/0
        here->TRAz0 = x;
        here->TRAgiven |= TRA_Z0_GIVEN;
        return 0;
    case TRA_TD:
        here->TRAtd = x;
        here->TRAgiven |= TRA_TD_GIVEN;
        return 0;
    case TRA_NL:
        here->TRAnl = x;
        here->TRAgiven |= TRA_NL_GIVEN;
        return 0;
    case TRA_FREQ:
        if (x == 0.0) return ERR_PARAMETER_VALUE; // the delay nl / f would be 1/0
        here->TRAf = x;
        here->TRAgiven |= TRA_F_GIVEN;
        return 0;
    case TRA_V1:
        here->TRAv1 = x;
        here->TRAgiven |= TRA_V1_GIVEN;
        return 0;
    case TRA_I1:
        here->TRAi1 = x;
        here->TRAgiven |= TRA_I1_GIVEN;
        return 0;
    case TRA_V2:
        here->TRAv2 = x;
        here->TRAgiven |= TRA_V2_GIVEN;
        return 0;
    case TRA_I2:
        here->TRAi2 = x;
        here->TRAgiven |= TRA_I2_GIVEN;
        return 0;
    case TRA_RELTOL:
        here->TRArel = x;
        here->TRAgiven |= TRA_REL_GIVEN;
        return 0;
    case TRA_ABSTOL:
        here->TRAabs = x;
        here->TRAgiven |= TRA_ABS_GIVEN;
        return 0;
    case TRA_IC: {
        int n = value->v.numValue;
        if (n < 1 || n > 4) return ERR_BAD_PARAMETER;
        double *ic[4] = {&here->TRAv1, &here->TRAi1, &here->TRAv2, &here->TRAi2};
        for (int i = 0; i < n; i++)
            *ic[i] = value->v.vec.rVec[i];
        return 0;
    }
    default: return ERR_BAD_PARAMETER;
    }
}

int TRAask(CKTcircuit *, GENinstance *inst, int id, IFvalue *value, IFvalue *)
{
    TRAinstance *here = reinterpret_cast<TRAinstance *>(inst);
    switch (id) {
    case TRA_Z0: value->rValue = here->TRAz0; return 0;
    case TRA_TD: value->rValue = here->TRAtd; return 0;
    case TRA_NL: value->rValue = here->TRAnl; return 0;
    case TRA_FREQ: value->rValue = here->TRAf; return 0;
    case TRA_V1: value->rValue = here->TRAv1; return 0;
    case TRA_I1: value->rValue = here->TRAi1; return 0;
    case TRA_V2: value->rValue = here->TRAv2; return 0;
    case TRA_I2: value->rValue = here->TRAi2; return 0;
    case TRA_RELTOL: value->rValue = here->TRArel; return 0;
    case TRA_ABSTOL: value->rValue = here->TRAabs; return 0;
    case TRA_POS_NODE1: value->iValue = here->TRAposNode1; return 0;
    case TRA_NEG_NODE1: value->iValue = here->TRAnegNode1; return 0;
    case TRA_POS_NODE2: value->iValue = here->TRAposNode2; return 0;
    case TRA_NEG_NODE2: value->iValue = here->TRAnegNode2; return 0;
    case TRA_DELAY: {
        // The first TRAlastDelay numbers of the table from its oldest entry.
        int n = here->TRAlastDelay;
        value->v.numValue = n;
        value->v.vec.rVec = TMALLOC<double>(static_cast<size_t>(n));
        for (int i = 0; i < n && here->TRAdelays; i++)
            value->v.vec.rVec[i] = entry(here, 0)[i];
        return 0;
    }
    default: return ERR_BAD_PARAMETER;
    }
}

// ----------------------------------------------------- set-up and temperature

namespace {

int internalEquation(CKTcircuit *ckt, TRAinstance *here, int *eq, const char *suffix)
{
    if (*eq != 0) return 0;
    CKTnode *node = nullptr;
    int error = CKTmkVolt(ckt, &node, here->TRAname, suffix);
    if (!error) *eq = node->number;
    return error;
}

} // namespace

int TRAsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *)
{
    return each(models, [&](TRAinstance *here) -> int {
        int error = internalEquation(ckt, here, &here->TRAbranch1, "i1");
        if (!error) error = internalEquation(ckt, here, &here->TRAbranch2, "i2");
        if (!error) error = internalEquation(ckt, here, &here->TRAintNode1, "int1");
        if (!error) error = internalEquation(ckt, here, &here->TRAintNode2, "int2");
        if (error) return error;
        txfree(here->TRAdelays);
        here->TRAdelays = TMALLOC<double>(TRA_ENTRY * TRA_FIRST_ROOM);
        here->TRAmaxDelay = TRA_FIRST_ROOM - 1;
        here->TRAlastDelay = 0;
        here->TRAfirstDelay = 0;

        int p1 = here->TRAposNode1, n1 = here->TRAnegNode1;
        int p2 = here->TRAposNode2, n2 = here->TRAnegNode2;
        int b1 = here->TRAbranch1, b2 = here->TRAbranch2;
        int i1 = here->TRAintNode1, i2 = here->TRAintNode2;
        double **e = here->TRAelts;
        error = DEVmakeElts(
            matrix, {{&e[B1B2], b1, b2}, {&e[B1I1], b1, i1}, {&e[B1N1], b1, n1}, {&e[B1N2], b1, n2},
                     {&e[B1P2], b1, p2}, {&e[B2B1], b2, b1}, {&e[B2I2], b2, i2}, {&e[B2N1], b2, n1},
                     {&e[B2N2], b2, n2}, {&e[B2P1], b2, p1}, {&e[I1B1], i1, b1}, {&e[I1I1], i1, i1},
                     {&e[I1P1], i1, p1}, {&e[I2B2], i2, b2}, {&e[I2I2], i2, i2}, {&e[I2P2], i2, p2},
                     {&e[N1B1], n1, b1}, {&e[N2B2], n2, b2}, {&e[P1I1], p1, i1}, {&e[P1P1], p1, p1},
                     {&e[P2I2], p2, i2}, {&e[P2P2], p2, p2}});
        if (error) return error;
        if (!(here->TRAgiven & TRA_NL_GIVEN)) here->TRAnl = 0.25;
        if (!(here->TRAgiven & TRA_F_GIVEN)) here->TRAf = 1e9;
        if (!(here->TRAgiven & TRA_REL_GIVEN)) here->TRArel = 1.0;
        if (!(here->TRAgiven & TRA_ABS_GIVEN)) here->TRAabs = 1.0;
        if (!(here->TRAgiven & TRA_Z0_GIVEN)) {
            IFuid name = here->TRAname;
            SPfrontEnd->IFerror(SEVERITY_FATAL, "%s: transmission line z0 must be given", &name);
            return ERR_BAD_PARAMETER;
        }
        return 0;
    });
}

int TRAtemp(GENmodel *models, CKTcircuit *)
{
    return each(models, [](TRAinstance *here) {
        if (!(here->TRAgiven & TRA_TD_GIVEN)) here->TRAtd = here->TRAnl / here->TRAf;
        here->TRAconduct = 1.0 / here->TRAz0;
        return 0;
    });
}

// ------------------------------------------------------------------ loads

namespace {

// The stamps every analysis shares: the two resistances z0 and the
// incidence of the branch currents.
void stampCommon(TRAinstance *here)
{
    double **e = here->TRAelts;
    double g = here->TRAconduct;
    *e[B1I1] += 1.0;
    *e[B1N1] -= 1.0;
    *e[B2I2] += 1.0;
    *e[B2N2] -= 1.0;
    *e[I1B1] += 1.0;
    *e[I1I1] += g;
    *e[I1P1] -= g;
    *e[I2B2] += 1.0;
    *e[I2I2] += g;
    *e[I2P2] -= g;
    *e[N1B1] -= 1.0;
    *e[N2B2] -= 1.0;
    *e[P1I1] -= g;
    *e[P1P1] += g;
    *e[P2I2] -= g;
    *e[P2P2] += g;
}

// The coupling of each branch row to the other port: its voltage and z0
// times its current, times the factor re + j im (imaginary parts only in AC).
void stampCoupling(TRAinstance *here, double re, double im, double z0, bool ac)
{
    double **e = here->TRAelts;
    auto add = [&](double *elt, double scale) {
        elt[0] += scale * re;
        if (ac) *SMPimagOf(elt) += scale * im;
    };
    add(e[B1B2], -z0);
    add(e[B2B1], -z0);
    add(e[B1N2], 1.0);
    add(e[B1P2], -1.0);
    add(e[B2N1], 1.0);
    add(e[B2P1], -1.0);
}

// The first iteration of the transient: the sources start from the
// initial conditions or the operating point, and the table holds them at
// -2 td, -td and 0.
void startTable(TRAinstance *here, CKTcircuit *ckt)
{
    if (ckt->CKTmode & MODE_USE_IC) {
        here->TRAinput1 = here->TRAv2 + here->TRAz0 * here->TRAi2;
        here->TRAinput2 = here->TRAv1 + here->TRAz0 * here->TRAi1;
    } else {
        here->TRAinput1 = wave1(here, ckt->CKTrhsOld);
        here->TRAinput2 = wave2(here, ckt->CKTrhsOld);
    }
    here->TRAfirstDelay = 0;
    for (int k = 0; k < 3; k++) {
        entryTime(here, k) = (k - 2) * here->TRAtd;
        entryX1(here, k) = here->TRAinput1;
        entryX2(here, k) = here->TRAinput2;
    }
    here->TRAlastDelay = 2;
}

// The first iteration of a later point: the waves one delay ago,
// interpolated quadratically in the table. False when the three points
// used share a time; the sources then stay as they were and this
// iteration loads none.
bool interpolate(TRAinstance *here, CKTcircuit *ckt)
{
    double ta = ckt->CKTtime - here->TRAtd;
    int i = 2;
    while (i < here->TRAlastDelay && entryTime(here, i) <= ta)
        i++;
    double t1 = entryTime(here, i - 2), t2 = entryTime(here, i - 1), t3 = entryTime(here, i);
    if (t2 == t1 || t3 == t2) return false;
    double f1 = (ta - t2) * (ta - t3) / ((t1 - t2) * (t1 - t3));
    double f2 = (ta - t1) * (ta - t3) / ((t2 - t1) * (t2 - t3));
    double f3 = (ta - t1) * (ta - t2) / ((t3 - t1) * (t3 - t2));
    here->TRAinput1 = f1 * entryX1(here, i - 2) + f2 * entryX1(here, i - 1) + f3 * entryX1(here, i);
    here->TRAinput2 = f1 * entryX2(here, i - 2) + f2 * entryX2(here, i - 1) + f3 * entryX2(here, i);
    return true;
}

} // namespace

int TRAload(GENmodel *models, CKTcircuit *ckt)
{
    const int mode = ckt->CKTmode;
    return each(models, [&](TRAinstance *here) {
        stampCommon(here);
        if (mode & (MODE_DC_OP | MODE_TRANSIENT_OP | MODE_DC_SWEEP)) {
            // A through connection: each branch row ties its port to the other.
            stampCoupling(here, 1.0, 0.0, (1.0 - ckt->CKTopt.gmin) * here->TRAz0, false);
            return 0;
        }
        bool load = true;
        if (mode & INIT_TRANSIENT)
            startTable(here, ckt);
        else if (mode & INIT_PREDICT)
            load = interpolate(here, ckt);
        if (load) {
            ckt->CKTrhs[here->TRAbranch1] += here->TRAinput1;
            ckt->CKTrhs[here->TRAbranch2] += here->TRAinput2;
        }
        return 0;
    });
}

int TRAacLoad(GENmodel *models, CKTcircuit *ckt)
{
    return each(models, [&](TRAinstance *here) {
        stampCommon(here);
        double phase = ckt->CKTomega * here->TRAtd;
        stampCoupling(here, std::cos(phase), -std::sin(phase), here->TRAz0, true);
        return 0;
    });
}

// ------------------------------------------------ accepted points and steps

namespace {

// Drops the entries no longer needed: the table keeps two entries before
// the first one that lies within one delay of the present time. The
// dropped entries stay where they are; the table's start moves past them,
// so a point costs the same however many entries the delay holds.
void trim(TRAinstance *here, double time)
{
    if (time - here->TRAtd <= entryTime(here, 2)) return;
    int i = 2;
    while (i < here->TRAlastDelay && time > here->TRAtd + entryTime(here, i))
        i++;
    int drop = i - 2;
    here->TRAfirstDelay += drop;
    here->TRAlastDelay -= drop;
}

// Room for one more entry at the end: the kept entries move down to the
// first place when the dropped ones before them fill at least half the
// table (so each entry moves about once for every entry dropped), else the
// table grows by half its size at least, so that a long delay at small
// steps does not copy it at every few points.
void makeRoom(TRAinstance *here)
{
    if (here->TRAfirstDelay + here->TRAlastDelay < here->TRAmaxDelay) return;
    int first = here->TRAfirstDelay;
    if (first > 0 && 2 * first >= here->TRAmaxDelay + 1) {
        std::memmove(here->TRAdelays, here->TRAdelays + TRA_ENTRY * first,
                     sizeof(double) * TRA_ENTRY * (static_cast<size_t>(here->TRAlastDelay) + 1));
        here->TRAfirstDelay = 0;
        return;
    }
    here->TRAmaxDelay += std::max(5, here->TRAmaxDelay / 2);
    here->TRAdelays = static_cast<double *>(
        trealloc(here->TRAdelays,
                 sizeof(double) * TRA_ENTRY * (static_cast<size_t>(here->TRAmaxDelay) + 1)));
}

void append(TRAinstance *here, CKTcircuit *ckt)
{
    makeRoom(here);
    int n = ++here->TRAlastDelay;
    entryTime(here, n) = ckt->CKTtime;
    entryX1(here, n) = wave1(here, ckt->CKTrhsOld);
    entryX2(here, n) = wave2(here, ckt->CKTrhsOld);
}

// Whether one of the waves bent at the entry before the newest.
bool bentAtPrevious(TRAinstance *here, CKTcircuit *ckt)
{
    int n = here->TRAlastDelay;
    double (*xs[2])(TRAinstance *, int) = {
        [](TRAinstance *h, int k) { return entryX1(h, k); },
        [](TRAinstance *h, int k) { return entryX2(h, k); },
    };
    for (auto x : xs) {
        double a = (x(here, n) - x(here, n - 1)) / ckt->CKTdeltaOld[0];
        double b = (x(here, n - 1) - x(here, n - 2)) / ckt->CKTdeltaOld[1];
        if (slopeChanged(here, a, b)) return true;
    }
    return false;
}

} // namespace

int TRAaccept(CKTcircuit *ckt, GENmodel *models)
{
    return each(models, [&](TRAinstance *here) {
        trim(here, ckt->CKTtime);
        if (ckt->CKTtime - entryTime(here, here->TRAlastDelay) <= ckt->CKTopt.minBreak) return 0;
        append(here, ckt);
        // A corner at the previous point reaches the other port one delay later.
        if (here->TRAlastDelay >= 2 && bentAtPrevious(here, ckt))
            return CKTsetBreak(ckt, entryTime(here, here->TRAlastDelay - 1) + here->TRAtd);
        return 0;
    });
}

int TRAtrunc(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal)
{
    return each(models, [&](TRAinstance *here) {
        int n = here->TRAlastDelay;
        if (n < 1) return 0;
        double now[2] = {wave1(here, ckt->CKTrhsOld), wave2(here, ckt->CKTrhsOld)};
        for (int w = 0; w < 2; w++) {
            auto x = [&](int k) { return w == 0 ? entryX1(here, k) : entryX2(here, k); };
            double a = (now[w] - x(n)) / ckt->CKTdeltaOld[1];
            double b = (x(n) - x(n - 1)) / ckt->CKTdeltaOld[2];
            if (slopeChanged(here, a, b)) {
                DEVlimitStep(proposal, reinterpret_cast<GENinstance *>(here),
                             entryTime(here, n) + here->TRAtd - ckt->CKTtime);
                break;
            }
        }
        return 0;
    });
}

static void TRAdestroy(GENmodel **head)
{
    each(*head, [](TRAinstance *here) {
        FREE(here->TRAdelays);
        return 0;
    });
    DEVdestroyList(head);
}
