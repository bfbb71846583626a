// Ideal switches: the model parameters, the state with hysteresis and the
// conductance stamps that the voltage- and current-controlled switch share.
#pragma once

#include "devframe.h"
#include "devland.h"
#include "devnoise.h"

// Given bits of a switch model.
enum : int {
    DEV_SW_RON_GIVEN = 0x1,
    DEV_SW_ROFF_GIVEN = 0x2,
    DEV_SW_THRESHOLD_GIVEN = 0x4,
    DEV_SW_HYSTERESIS_GIVEN = 0x8,
};

// Model parameter ids, the same for both switches.
enum : int {
    DEV_SW_MOD_TYPE = 101, // "sw" / "csw": the model type word
    DEV_SW_MOD_RON = 102,
    DEV_SW_MOD_ROFF = 103,
    DEV_SW_MOD_THRESHOLD = 104,  // "vt" / "it"
    DEV_SW_MOD_HYSTERESIS = 105, // "vh" / "ih"
    DEV_SW_MOD_GON = 106,
    DEV_SW_MOD_GOFF = 107,
};

// The parameters of a switch model.
struct DEVswitchModel {
    double ron;        // on-resistance
    double roff;       // off-resistance
    double threshold;  // threshold voltage or current
    double hysteresis; // hysteresis voltage or current, as its magnitude
    double gon;        // on-conductance
    double goff;       // off-conductance
    int given;         // DEV_SW_*_GIVEN
};

// What a switch instance keeps besides its terminals and its control.
struct DEVswitchInst {
    double *posPosPtr; // (+, +)
    double *negPosPtr; // (-, +)
    double *posNegPtr; // (+, -)
    double *negNegPtr; // (-, -)
    double cond;       // conductance of the last DC or transient load
    bool initOn;       // the initial state is on
    DEVnoiseState noise;
    DEVlanding landing; // steps shortened to land on a crossing of the control
};

// Sets a model parameter; a resistance of zero is refused with
// ERR_PARAMETER_VALUE, so the conductance is never a division by zero.
int DEVswitchModParam(int id, IFvalue *value, DEVswitchModel *model);
int DEVswitchModAsk(int id, IFvalue *value, const DEVswitchModel *model);
// The values of the parameters not given.
void DEVswitchDefaults(DEVswitchModel *model, const CKTcircuit *ckt);
// "on" (on true) and "off" with their flag value.
void DEVswitchInitial(DEVswitchInst *sw, bool on, const IFvalue *value);

// The four elements between the switched equations pos and neg, and the
// state slots of the instance from *stateSlot on (the state counter
// advances by three: the state, the control of the last load, and the
// crossing of a threshold held off in the step being solved).
int DEVswitchSetup(SMPmatrix *matrix, DEVswitchInst *sw, int pos, int neg, int *stateSlot,
                   int *states);
// A DC or transient load: the state from the control with hysteresis at
// the Newton stage of the circuit's mode, then the conductance stamp. A
// transient point keeps one state, decided at the last accepted point, and
// notes where in the step the control crossed a threshold.
void DEVswitchLoad(CKTcircuit *ckt, GENinstance *inst, DEVswitchInst *sw,
                   const DEVswitchModel *model, double control);
// The step limit of a transient point: a step in which the control crossed
// a threshold well before its end is cut to end on the crossing, so that
// the state changes within a small tolerance of that moment, as on a
// breakpoint.
void DEVswitchTrunc(CKTcircuit *ckt, const GENinstance *inst, DEVswitchInst *sw, double *timeStep);
// After an accepted transient point that ends on a crossing: the point
// becomes a breakpoint, so that the step that changes the state starts
// with the first order; 0 or the code of CKTsetBreak.
int DEVswitchAccept(CKTcircuit *ckt, const GENinstance *inst);
// The AC and pole-zero stamp: the conductance of the stored state.
void DEVswitchAcLoad(CKTcircuit *ckt, GENinstance *inst, DEVswitchInst *sw,
                     const DEVswitchModel *model);
// The conductance of the stored state, for noise.
double DEVswitchStateConductance(const CKTcircuit *ckt, const GENinstance *inst,
                                 const DEVswitchModel *model);
// The current through the switch (power false) or its power, from the last
// solution and the conductance of the last load.
double DEVswitchAskIV(const CKTcircuit *ckt, const DEVswitchInst *sw, int pos, int neg, bool power);

// Calls f(model, instance) for every instance of a switch type's model list
// (records of types Model and Inst); stops at the first non-zero answer.
template <typename Model, typename Inst, typename F> int DEVswitchEach(GENmodel *models, F f)
{
    for (GENmodel *m = models; m; m = m->GENnextModel) {
        for (GENinstance *i = m->GENinstances; i; i = i->GENnextInstance) {
            if (int error = f(reinterpret_cast<Model *>(m), reinterpret_cast<Inst *>(i)))
                return error;
        }
    }
    return 0;
}
