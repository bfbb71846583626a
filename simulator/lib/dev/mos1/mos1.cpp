// MOSFET level 1, the square-law transistor with channel-length modulation:
// its instance parameter table, its place in the device table, drain current
// and load.
#include "mos1defs.h"
#include "devsup.h"
#include "mosloadseq.h"
#include "mosparm.h"

#include <cmath>
#include <iterator>

namespace {

// ---------------------------------------------------------------------------
// Instance parameter table
// ---------------------------------------------------------------------------

constexpr int IO = PARM_REAL | PARM_ASK | PARM_SET;
constexpr int Q = PARM_REAL | PARM_ASK;
constexpr int SEC = PARM_SECONDARY;

IFparm MOS1pTable[] = {
    MOS_GEOMETRY_ROWS,
    {"nrd", 8, IO | SEC, nullptr},
    {"nrs", 7, IO | SEC, nullptr},
    {"off", 9, PARM_FLAG | PARM_SET, nullptr},
    {"icvds", 12, IO | SEC, nullptr},
    {"icvgs", 13, IO | SEC, nullptr},
    {"icvbs", 11, IO | SEC, nullptr},
    {"temp", 20, IO | SEC, nullptr},
    {"ic", 10, PARM_REAL | PARM_VECTOR | PARM_SET, nullptr},
    {"sens_l", 15, PARM_FLAG | PARM_SET, nullptr},
    {"sens_w", 14, PARM_FLAG | PARM_SET, nullptr},
    {"id", 215, Q, nullptr},
    {"is", 18, Q, nullptr},
    {"ig", 17, Q, nullptr},
    {"ib", 16, Q, nullptr},
    {"ibd", 217, Q | SEC, nullptr},
    {"ibs", 216, Q | SEC, nullptr},
    {"vgs", 231, Q, nullptr},
    {"vds", 232, Q, nullptr},
    {"vbs", 230, Q, nullptr},
    {"vbd", 229, Q | SEC, nullptr},
    {"dnode", 203, PARM_INTEGER | PARM_ASK | SEC, nullptr},
    {"gnode", 204, PARM_INTEGER | PARM_ASK | SEC, nullptr},
    {"snode", 205, PARM_INTEGER | PARM_ASK | SEC, nullptr},
    {"bnode", 206, PARM_INTEGER | PARM_ASK | SEC, nullptr},
    {"dnodeprime", 207, PARM_INTEGER | PARM_ASK | SEC, nullptr},
    {"snodeprime", 208, PARM_INTEGER | PARM_ASK | SEC, nullptr},
    {"von", 211, Q, nullptr},
    {"vdsat", 212, Q, nullptr},
    {"sourcevcrit", 213, Q | SEC, nullptr},
    {"drainvcrit", 214, Q | SEC, nullptr},
    {"rs", 258, Q, nullptr},
    {"sourceconductance", 209, Q | SEC, nullptr},
    {"rd", 259, Q, nullptr},
    {"drainconductance", 210, Q | SEC, nullptr},
    {"gm", 219, Q, nullptr},
    {"gds", 220, Q, nullptr},
    {"gmb", 218, Q, nullptr},
    {"gmbs", 218, Q | PARM_REDUNDANT, nullptr},
    {"gbd", 221, Q | SEC, nullptr},
    {"gbs", 222, Q | SEC, nullptr},
    {"cbd", 223, Q, nullptr},
    {"cbs", 224, Q, nullptr},
    {"cgs", 233, Q, nullptr},
    {"cgd", 236, Q, nullptr},
    {"cgb", 239, Q, nullptr},
    {"cqgs", 235, Q | SEC, nullptr},
    {"cqgd", 238, Q | SEC, nullptr},
    {"cqgb", 241, Q | SEC, nullptr},
    {"cqbd", 243, Q | SEC, nullptr},
    {"cqbs", 245, Q | SEC, nullptr},
    {"cbd0", 225, Q, nullptr},
    {"cbdsw0", 226, Q, nullptr},
    {"cbs0", 227, Q, nullptr},
    {"cbssw0", 228, Q, nullptr},
    {"qgs", 234, Q | SEC, nullptr},
    {"qgd", 237, Q | SEC, nullptr},
    {"qgb", 240, Q | SEC, nullptr},
    {"qbd", 242, Q | SEC, nullptr},
    {"qbs", 244, Q | SEC, nullptr},
    {"p", 19, Q | SEC, nullptr},
    {"sens_l_dc", 256, Q | SEC, nullptr},
    {"sens_l_real", 246, Q | SEC, nullptr},
    {"sens_l_imag", 247, Q | SEC, nullptr},
    {"sens_l_mag", 248, Q | SEC, nullptr},
    {"sens_l_ph", 249, Q | SEC, nullptr},
    {"sens_l_cplx", 250, PARM_COMPLEX | PARM_ASK | SEC, nullptr},
    {"sens_w_dc", 257, Q | SEC, nullptr},
    {"sens_w_real", 251, Q | SEC, nullptr},
    {"sens_w_imag", 252, Q | SEC, nullptr},
    {"sens_w_mag", 253, Q | SEC, nullptr},
    {"sens_w_ph", 254, Q | SEC, nullptr},
    {"sens_w_cplx", 255, PARM_COMPLEX | PARM_ASK | SEC, nullptr},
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

// Level 1 numbers its queries apart from levels 2 and 3: the shared id of
// a level 1 id, or 0 for an id it does not have.
int sharedId(int id)
{
    if (id >= 1 && id <= 19) return id;
    if (id == 20) return MOS_TEMP;
    if (id >= 201 && id <= 245) return id - 181;
    if (id >= 246 && id <= 250) return MOS_L_SENS_REAL + (id - 246);
    if (id >= 251 && id <= 255) return MOS_W_SENS_REAL + (id - 251);
    switch (id) {
    case 256: return MOS_L_SENS_DC;
    case 257: return MOS_W_SENS_DC;
    case 258: return MOS_SOURCERESIST;
    case 259: return MOS_DRAINRESIST;
    default: return 0;
    }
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
