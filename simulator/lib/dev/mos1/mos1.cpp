// MOSFET level 1, the square-law transistor with channel-length modulation:
// its instance parameter table, its place in the device table, drain current
// and load.
#include "mos1defs.h"
#include "devsup.h"
#include "mosloadseq.h"
#include "mosparm.h"

#include <array>
#include <cmath>
#include <iterator>

namespace {

// ---------------------------------------------------------------------------
// Instance parameter table
// ---------------------------------------------------------------------------

constexpr int IO = PARM_REAL | PARM_ASK | PARM_SET;
constexpr int Q = PARM_REAL | PARM_ASK;
constexpr int SEC = PARM_SECONDARY;

// Level 1 numbers its instance parameters apart from levels 2 and 3: the
// level's id of a shared id (mosdefs.h), 0 for one the level does not have.
// The shared ids up to MOS_POWER are its own; temp is 20; the queries from
// MOS_CGS_SLOT to MOS_CQBS are 181 higher; the sensitivities of l and of w
// and the series resistances follow from 246.
constexpr int L1(int shared)
{
    if (shared >= MOS_W && shared <= MOS_POWER) return shared;
    if (shared == MOS_TEMP) return 20;
    if (shared >= MOS_CGS_SLOT && shared <= MOS_CQBS) return shared + 181;
    if (shared >= MOS_L_SENS_REAL && shared <= MOS_L_SENS_CPLX)
        return 246 + shared - MOS_L_SENS_REAL;
    if (shared >= MOS_W_SENS_REAL && shared <= MOS_W_SENS_CPLX)
        return 251 + shared - MOS_W_SENS_REAL;
    switch (shared) {
    case MOS_L_SENS_DC: return 256;
    case MOS_W_SENS_DC: return 257;
    case MOS_SOURCERESIST: return 258;
    case MOS_DRAINRESIST: return 259;
    default: return 0;
    }
}

IFparm MOS1pTable[] = {
    MOS_GEOMETRY_ROWS,
    {"nrd", L1(MOS_NRD), IO | SEC, nullptr},
    {"nrs", L1(MOS_NRS), IO | SEC, nullptr},
    {"off", L1(MOS_OFF), PARM_FLAG | PARM_SET, nullptr},
    {"icvds", L1(MOS_IC_VDS), IO | SEC, nullptr},
    {"icvgs", L1(MOS_IC_VGS), IO | SEC, nullptr},
    {"icvbs", L1(MOS_IC_VBS), IO | SEC, nullptr},
    {"temp", L1(MOS_TEMP), IO | SEC, nullptr},
    {"ic", L1(MOS_IC), PARM_REAL | PARM_VECTOR | PARM_SET, nullptr},
    {"sens_l", L1(MOS_L_SENS), PARM_FLAG | PARM_SET, nullptr},
    {"sens_w", L1(MOS_W_SENS), PARM_FLAG | PARM_SET, nullptr},
    {"id", L1(MOS_CD), Q, nullptr},
    {"is", L1(MOS_CS), Q, nullptr},
    {"ig", L1(MOS_CG), Q, nullptr},
    {"ib", L1(MOS_CB), Q, nullptr},
    {"ibd", L1(MOS_CBD), Q | SEC, nullptr},
    {"ibs", L1(MOS_CBS), Q | SEC, nullptr},
    {"vgs", L1(MOS_VGS), Q, nullptr},
    {"vds", L1(MOS_VDS), Q, nullptr},
    {"vbs", L1(MOS_VBS), Q, nullptr},
    {"vbd", L1(MOS_VBD), Q | SEC, nullptr},
    {"dnode", L1(MOS_DNODE), PARM_INTEGER | PARM_ASK | SEC, nullptr},
    {"gnode", L1(MOS_GNODE), PARM_INTEGER | PARM_ASK | SEC, nullptr},
    {"snode", L1(MOS_SNODE), PARM_INTEGER | PARM_ASK | SEC, nullptr},
    {"bnode", L1(MOS_BNODE), PARM_INTEGER | PARM_ASK | SEC, nullptr},
    {"dnodeprime", L1(MOS_DNODEPRIME), PARM_INTEGER | PARM_ASK | SEC, nullptr},
    {"snodeprime", L1(MOS_SNODEPRIME), PARM_INTEGER | PARM_ASK | SEC, nullptr},
    {"von", L1(MOS_VON), Q, nullptr},
    {"vdsat", L1(MOS_VDSAT), Q, nullptr},
    {"sourcevcrit", L1(MOS_SOURCEVCRIT), Q | SEC, nullptr},
    {"drainvcrit", L1(MOS_DRAINVCRIT), Q | SEC, nullptr},
    {"rs", L1(MOS_SOURCERESIST), Q, nullptr},
    {"sourceconductance", L1(MOS_SOURCECONDUCT), Q | SEC, nullptr},
    {"rd", L1(MOS_DRAINRESIST), Q, nullptr},
    {"drainconductance", L1(MOS_DRAINCONDUCT), Q | SEC, nullptr},
    {"gm", L1(MOS_GM), Q, nullptr},
    {"gds", L1(MOS_GDS), Q, nullptr},
    {"gmb", L1(MOS_GMBS), Q, nullptr},
    {"gmbs", L1(MOS_GMBS), Q | PARM_REDUNDANT, nullptr},
    {"gbd", L1(MOS_GBD), Q | SEC, nullptr},
    {"gbs", L1(MOS_GBS), Q | SEC, nullptr},
    {"cbd", L1(MOS_CAPBD), Q, nullptr},
    {"cbs", L1(MOS_CAPBS), Q, nullptr},
    {"cgs", L1(MOS_CAPGS), Q, nullptr},
    {"cgd", L1(MOS_CAPGS + 3), Q, nullptr},
    {"cgb", L1(MOS_CAPGS + 6), Q, nullptr},
    {"cqgs", L1(MOS_CAPGS + 2), Q | SEC, nullptr},
    {"cqgd", L1(MOS_CAPGS + 5), Q | SEC, nullptr},
    {"cqgb", L1(MOS_CAPGS + 8), Q | SEC, nullptr},
    {"cqbd", L1(MOS_CAPGS + 10), Q | SEC, nullptr},
    {"cqbs", L1(MOS_CAPGS + 12), Q | SEC, nullptr},
    {"cbd0", L1(MOS_CAPZEROBIASBD), Q, nullptr},
    {"cbdsw0", L1(MOS_CAPZEROBIASBDSW), Q, nullptr},
    {"cbs0", L1(MOS_CAPZEROBIASBS), Q, nullptr},
    {"cbssw0", L1(MOS_CAPZEROBIASBSSW), Q, nullptr},
    {"qgs", L1(MOS_QGS), Q | SEC, nullptr},
    {"qgd", L1(MOS_QGD), Q | SEC, nullptr},
    {"qgb", L1(MOS_QGB), Q | SEC, nullptr},
    {"qbd", L1(MOS_QBD), Q | SEC, nullptr},
    {"qbs", L1(MOS_QBS), Q | SEC, nullptr},
    {"p", L1(MOS_POWER), Q | SEC, nullptr},
    {"sens_l_dc", L1(MOS_L_SENS_DC), Q | SEC, nullptr},
    {"sens_l_real", L1(MOS_L_SENS_REAL), Q | SEC, nullptr},
    {"sens_l_imag", L1(MOS_L_SENS_IMAG), Q | SEC, nullptr},
    {"sens_l_mag", L1(MOS_L_SENS_MAG), Q | SEC, nullptr},
    {"sens_l_ph", L1(MOS_L_SENS_PH), Q | SEC, nullptr},
    {"sens_l_cplx", L1(MOS_L_SENS_CPLX), PARM_COMPLEX | PARM_ASK | SEC, nullptr},
    {"sens_w_dc", L1(MOS_W_SENS_DC), Q | SEC, nullptr},
    {"sens_w_real", L1(MOS_W_SENS_REAL), Q | SEC, nullptr},
    {"sens_w_imag", L1(MOS_W_SENS_IMAG), Q | SEC, nullptr},
    {"sens_w_mag", L1(MOS_W_SENS_MAG), Q | SEC, nullptr},
    {"sens_w_ph", L1(MOS_W_SENS_PH), Q | SEC, nullptr},
    {"sens_w_cplx", L1(MOS_W_SENS_CPLX), PARM_COMPLEX | PARM_ASK | SEC, nullptr},
};

} // namespace

// ---------------------------------------------------------------------------
// Drain current: the square law above the threshold, with the body effect
// on the threshold and channel-length modulation.
// ---------------------------------------------------------------------------

namespace {

// The block itself, inlined into the level's own load below.
[[gnu::always_inline]] inline void drain(const MOSmodel *m, const MOSloadConsts *p,
                                         const MOSbias &b, MOSchannel &out)
{
    double phi = p->phiAtTemp;
    double sarg, arg;
    if (b.vbs == 0) {
        // The root and the body factor's slope at vbs = 0, kept by the
        // temperature pass.
        sarg = p->sqrtPhi;
        arg = p->bodySlopeAtZero;
    } else if (b.vbs < 0) {
        sarg = std::sqrt(phi - b.vbs);
        arg = m->MOSgamma / (2 * sarg);
    } else {
        // A forward-biased bulk continues the root along its tangent at
        // vbs = 0, whose slope is -1 / (2 sqrt(phi)): gmbs takes that slope
        // (1 / (2 sarg) would overstate it) until the root reaches 0.
        double s = p->sqrtPhi;
        // fmax(0.0, root) without the call (whose saved registers every
        // evaluation would pay for): root where it is not below 0, -0
        // included, else 0, NaN included.
        double root = s - b.vbs / (2 * s);
        sarg = root >= 0 ? root : 0.0;
        arg = sarg > 0 ? m->MOSgamma / (2 * s) : 0;
    }
    out.von = m->MOStype * p->vbiAtTemp + m->MOSgamma * sarg;
    double vgst = b.vgs - out.von;
    out.vdsat = DEVpositivePart(vgst);
    if (vgst <= 0) {
        out.cdrain = out.gm = out.gds = out.gmbs = 0;
        return;
    }
    double lambda = m->MOSlambda;
    double betap = b.beta * (1 + lambda * b.vds);
    if (vgst <= b.vds) {
        out.cdrain = betap * vgst * vgst / 2;
        out.gm = betap * vgst;
        out.gds = lambda * b.beta * vgst * vgst / 2;
    } else {
        out.cdrain = betap * b.vds * (vgst - b.vds / 2);
        out.gm = betap * b.vds;
        out.gds = betap * (vgst - b.vds) + lambda * b.beta * b.vds * (vgst - b.vds / 2);
    }
    out.gmbs = out.gm * arg;
}

} // namespace

void MOS1drain(const MOSmodel *m, const MOSloadConsts *p, const MOSbias &b, MOSchannel &out)
{
    drain(m, p, b, out);
}

namespace {

// The shared id of each level 1 id (L1 turned round); 0 where there is none.
constexpr int LEVEL1_IDS = L1(MOS_DRAINRESIST) + 1;
constexpr auto sharedIds = [] {
    std::array<int, LEVEL1_IDS> ids{};
    for (int shared = MOS_W; shared <= MOS_DRAINRESIST; shared++)
        if (L1(shared)) ids[L1(shared)] = shared;
    return ids;
}();

// The shared id of a level 1 id, or 0 for an id it does not have.
int sharedId(int id)
{
    return id > 0 && id < LEVEL1_IDS ? sharedIds[id] : 0;
}

const MOSlevel MOS1level = {
    .level = 1,
    .askRoutine = "MOS1ask",
    .drainSuffix = "drain",
    .sourceSuffix = "source",
    .nsubMessage = "%s: Nsub < Ni",
    .drain = MOS1drain,
    .check = MOSmCheckOf<MOS1level>,
    .instId = sharedId,
    .doubledSmallSignalCaps = true,
};

// The family's load sequence with this level's block inlined.
int MOS1load(GENmodel *models, CKTcircuit *ckt)
{
    return MOSloadWith<drain>(models, ckt, MOS1level);
}

int MOS1pTSize = static_cast<int>(std::size(MOS1pTable));
ZIROVdev MOS1info = MOSdevice<MOS1level, MOS1load>(
    "Mos1", "Level 1 MOSfet model with Meyer capacitance model", MOS1pTable, &MOS1pTSize);

} // namespace

extern const DEVdescriptor MOS1desc = {
    .slot = 14,
    .dev = &MOS1info,
    .card = {'m', DEV_CARD_MODEL_LABELED, nullptr},
    .modelTypes = {{"nmos", 1}, {"pmos", 1}},
    .modelCheck = MOSmCheckOf<MOS1level>,
};
