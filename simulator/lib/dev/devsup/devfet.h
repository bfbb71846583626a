// The frame the junction and GaAs FETs share: gate voltages with bypass and
// limiting, gate junctions, convergence, state store, stamps and noise.
#pragma once

#include "devsup.h"

// The fifteen matrix elements of a FET with internal drain (Dp) and source
// (Sp) nodes, in the order its set-up makes them.
struct DEVfetElts {
    double *dDp, *gDp, *gSp, *sSp, *DpD, *DpG, *DpSp, *SpG, *SpS, *SpDp, *dd, *gg, *ss, *DpDp,
        *SpSp;
};

// What the shared routines see of one instance.
struct DEVfetView {
    GENinstance *inst;
    int state;        // first of its 13 state slots (same layout in both devices)
    int drain, gate, source, drainPrime, sourcePrime;
    DEVfetElts *elt;  // the instance's elements
    int type;         // 1 n-channel, -1 p-channel
    bool off;
    double icVDS, icVGS;
    double gdpr, gspr; // series conductances, area scaled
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

// The operating point of one evaluation: state slots 0 to 8.
struct DEVfetOp {
    double vgs, vgd, cg, cd, cgd, gm, gds, ggs, ggd;
};

// The currents predicted from the last evaluation, for the convergence test.
struct DEVfetHat {
    double cg, cd;
    bool valid;
};

// Makes the fifteen elements; ERR_NO_MEMORY at the first failure.
int DEVfetMakeElts(SMPmatrix *matrix, const DEVfetView &v);

// The gate voltages of this iteration, by the circuit mode: the start
// values, the stored ones, or the predicted or solved ones limited with the
// junction's vt and vcrit and the threshold vto. Answers true when the
// instance may be bypassed (then op holds its stored values). *icheck is 1
// unless the limiters left both voltages alone.
bool DEVfetVoltages(CKTcircuit *ckt, const DEVfetView &v, double vt, double vcrit, double vto,
                    DEVfetOp *op, DEVfetHat *hat, int *icheck);

// The current and conductance of a gate junction at voltage v.
void DEVfetJunction(double v, double csat, double vt, double gmin, double *g, double *c);

// Convergence bookkeeping, the state store and the stamps of an evaluated
// instance.
void DEVfetFinish(CKTcircuit *ckt, const DEVfetView &v, const DEVfetOp &op, const DEVfetHat &hat,
                  int icheck);
// The stamps of the companion model alone (also for a bypassed instance).
void DEVfetStamp(CKTcircuit *ckt, const DEVfetView &v, const DEVfetOp &op);

// The linearised device with the gate capacitances of slots 9 and 11 as
// admittances s*C, s = (sr, si): the AC load (sr 0, si omega) and the
// pole-zero load.
void DEVfetLinear(CKTcircuit *ckt, const DEVfetView &v, double sr, double si);

// The truncation error of the two gate charges.
void DEVfetTrunc(CKTcircuit *ckt, const DEVfetView &v, double *timeStep);

// Noise of one instance: thermal noise of rd, rs and of the channel (2/3 gm),
// and flicker noise of the drain current.
int DEVfetNoise(int mode, int operation, CKTcircuit *ckt, Ndata *data, double *outNoise,
                const DEVfetView &v, double kf, double af, double *nVar);
