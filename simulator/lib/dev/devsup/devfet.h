// The frame the junction and GaAs FETs share: common instance parameters,
// load, small-signal loads, truncation, noise; each adds its law and charges.
#pragma once

#include "devsup.h"

// The fifteen matrix elements of a FET with internal drain (Dp) and source
// (Sp) nodes, in the order its set-up makes them: (drain, drain'), (gate,
// drain'), (gate, source'), (source, source'), (drain', drain), (drain',
// gate), (drain', source'), (source', gate), (source', source), (source',
// drain'), the three terminals' diagonals, (drain', drain'), (source', source').
struct DEVfetElts {
    double *dDp, *gDp, *gSp, *sSp, *DpD, *DpG, *DpSp, *SpG, *SpS, *SpDp, *dd, *gg, *ss, *DpDp,
        *SpSp;
};

// The instance parameters both FETs have, with their given flags.
struct DEVfetInput {
    double area;
    double icVDS;
    double icVGS;
    int off;
    bool areaGiven;
    bool icVDSGiven;
    bool icVGSGiven;
};

// Their ids (the same in both devices).
enum : int {
    DEVFET_AREA = 1,
    DEVFET_IC_VDS = 2,
    DEVFET_IC_VGS = 3,
    DEVFET_IC = 4, // a list: vds, then optionally vgs
    DEVFET_OFF = 5,
};

// State slots of both FETs.
enum : int {
    DEVFETvgs = 0,
    DEVFETvgd = 1,
    DEVFETcg = 2,
    DEVFETcd = 3,
    DEVFETcgd = 4,
    DEVFETgm = 5,
    DEVFETgds = 6,
    DEVFETggs = 7,
    DEVFETggd = 8,
    DEVFETqgs = 9,
    DEVFETcqgs = 10,
    DEVFETqgd = 11,
    DEVFETcqgd = 12,
    DEVFETnumStates = 13,
};

// What the shared routines see of one instance, filled by its device.
struct DEVfetView {
    GENinstance *inst;
    int state; // first of its 13 state slots
    int drain, gate, source, drainPrime, sourcePrime;
    DEVfetElts *elt;   // the instance's elements
    DEVfetInput *in;   // the instance's common parameters
    int type;          // 1 n-channel, -1 p-channel
    double gdpr, gspr; // series conductances, area scaled
    double csat;       // gate saturation current, area scaled
    double vt, vcrit;  // thermal and critical voltage of the gate junctions
    double vto;        // threshold
    double kf, af;     // flicker noise
    double temp;       // kelvin, of the thermal noise; 0 for the circuit's
    double *nVar;      // the noise state: 3 rows of 5
};

// The operating point of one evaluation: state slots 0 to 8.
struct DEVfetOp {
    double vgs, vgd, cg, cd, cgd, gm, gds, ggs, ggd;
};

using DEVfetViewFn = DEVfetView (*)(GENinstance *inst);

// What sets a FET apart in its load.
struct DEVfetLaw {
    DEVfetViewFn view;
    // the drain current of op's gate voltages into op->cd, with gm and gds
    void (*drain)(const DEVfetView &v, DEVfetOp *op);
    // the two gate charges at op's voltages into state vector 0 (slots 9
    // and 11), with their capacitances
    void (*charges)(CKTcircuit *ckt, const DEVfetView &v, const DEVfetOp &op, double *capgs,
                    double *capgd);
    // the modes in which the charges are formed (and with both
    // MODE_TRANSIENT_OP and MODE_USE_IC)
    int chargeModes;
};

// The common instance parameters: 0, or ERR_BAD_PARAMETER for another id
// or an "ic" list of neither one nor two values.
int DEVfetParam(int id, const IFvalue *value, DEVfetInput *in);
// Their queries; ERR_BAD_PARAMETER for another id.
int DEVfetAsk(int id, const DEVfetInput &in, IFvalue *value);

// Makes the fifteen elements; ERR_NO_MEMORY at the first failure.
int DEVfetMakeElts(SMPmatrix *matrix, const DEVfetView &v);

// The slot routines of both FETs, over every instance of every model.
int DEVfetLoad(GENmodel *models, CKTcircuit *ckt, const DEVfetLaw &law);
// The linearised device with the gate capacitances left in slots 9 and 11
// as admittances s*C, s = (sr, si): the AC load (sr 0, si omega) and the
// pole-zero load.
int DEVfetLinear(GENmodel *models, CKTcircuit *ckt, DEVfetViewFn view, double sr, double si);
int DEVfetTrunc(GENmodel *models, CKTcircuit *ckt, DEVfetViewFn view, CKTstepProposal *proposal);
int DEVfetNoise(int mode, int operation, GENmodel *models, CKTcircuit *ckt, Ndata *data,
                double *outNoise, DEVfetViewFn view);
int DEVfetGetic(GENmodel *models, CKTcircuit *ckt, DEVfetViewFn view);

// The slot routines in which the two FETs differ only by their view; each
// device names them for itself (JFETslots::acLoad is its AC load).
template <DEVfetViewFn view> struct DEVfetSlots {
    static int acLoad(GENmodel *models, CKTcircuit *ckt)
    {
        return DEVfetLinear(models, ckt, view, 0.0, ckt->CKTomega);
    }
    static int pzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s)
    {
        return DEVfetLinear(models, ckt, view, s->real, s->imag);
    }
    static int trunc(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal)
    {
        return DEVfetTrunc(models, ckt, view, proposal);
    }
    static int noise(int mode, int operation, GENmodel *models, CKTcircuit *ckt, Ndata *data,
                     double *outNoise)
    {
        return DEVfetNoise(mode, operation, models, ckt, data, outNoise, view);
    }
    static int getic(GENmodel *models, CKTcircuit *ckt) { return DEVfetGetic(models, ckt, view); }
};
